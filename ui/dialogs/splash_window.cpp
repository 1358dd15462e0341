/*
 * Draws the start-up window and keeps it up for a minimum time. Showing it starts a one-shot
 * timer, a click stops the timer early, and WaitAndClose runs events until the timer is idle and
 * then closes the window. A separate global pointer lets other code reach the current splash.
 */
#include "ui/dialogs/splash_window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/dialogs/frame_texts.h"

namespace zelvane {

namespace {

// The start-up picture: drawn, so that no image file has to be found.
QPixmap SplashPicture() {
  QPixmap picture(408, 281);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, 281);
  gradient.setColorAt(0, QColor(0x2E, 0x7D, 0x5B));
  gradient.setColorAt(1, QColor(0x17, 0x4A, 0x36));
  painter.fillRect(picture.rect(), gradient);
  painter.setPen(Qt::white);
  QFont font(QStringLiteral("Sans Serif"), 36, QFont::Bold);
  painter.setFont(font);
  painter.drawText(picture.rect(), Qt::AlignCenter, FrameTexts().Text(QStringLiteral("About.Product")));
  return picture;
}

}  // namespace

TfrmSplash::TfrmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("frmSplash"));
  // Closing only hides the window; whoever created it still owns it and may use it after
  // WaitAndClose.
  setAttribute(Qt::WA_DeleteOnClose, false);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(SplashPicture());
  layout->addWidget(Image1);
  Label1 = new QLabel(FrameTexts().Text(QStringLiteral("Splash.Text")), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  QFont bold = Label1->font();
  bold.setPointSize(10);
  bold.setBold(true);
  Label1->setFont(bold);
  layout->addWidget(Label1);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(3000);
  // Single shot, so the timer turns inactive after its tick, which is what Waiting and
  // WaitAndClose test.
  Timer1->setSingleShot(true);
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

namespace {
// Not owned. Whoever sets it must set it back to null before the splash is destroyed.
TfrmSplash* g_splash = nullptr;
}  // namespace

TfrmSplash* CurrentSplash() { return g_splash; }
void SetCurrentSplash(TfrmSplash* splash) { g_splash = splash; }

bool TfrmSplash::Waiting() const { return Timer1->isActive(); }

void TfrmSplash::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Timer1->start();
}

// Labels ignore mouse presses, so clicks on the picture or the text arrive here too.
void TfrmSplash::mousePressEvent(QMouseEvent* /*event*/) { Timer1->stop(); }

void TfrmSplash::WaitAndClose() {
  // Bounded: the timer ends within its 3 s however the events come.
  QDeadlineTimer deadline(Timer1->interval() + 2000);
  // The tick and the click are delivered by processEvents; without it the timer would look active
  // until the deadline, 3000 + 2000 = 5000 ms after the call.
  while (Timer1->isActive() && !deadline.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  }
  close();
}

}  // namespace zelvane
