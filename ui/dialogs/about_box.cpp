/*
 * Builds a frameless dialog in its constructor and closes it on nearly any click. The controls are
 * made first, with texts from FrameTexts; then the executable's version is read, and the version
 * and prerelease lines are filled in or hidden. Event filters on the labels and the strip turn
 * presses there into accept, while the link label has a branch of its own that only recolours it.
 * ShowAbout runs the dialog modally from the stack, so it returns once the box is closed.
 */
#include "ui/dialogs/about_box.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <stdexcept>

#include "data/window/program_version.h"
#include "data/window/web_addresses.h"
#include "ui/controls/click_label.h"
#include "ui/controls/open_link.h"
#include "ui/dialogs/frame_texts.h"

namespace zelvane {

TfrmAbout::TfrmAbout(const QString& exeFile, QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("frmAbout"));
  // ShowAbout holds the dialog on the stack, so Qt must not delete it on close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  const TLocalizedTexts& texts = FrameTexts();
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The coloured strip on the left.
  auto* strip = new QWidget(this);
  strip->setObjectName(QStringLiteral("Strip"));
  strip->setFixedWidth(24);
  QPalette stripPalette = strip->palette();
  stripPalette.setColor(QPalette::Window, QColor(0x2E, 0x7D, 0x5B));
  strip->setPalette(stripPalette);
  // A plain child widget does not paint its Window colour by itself; without this the white of the
  // dialog would show through.
  strip->setAutoFillBackground(true);
  outer->addWidget(strip);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 14, 16, 12);
  outer->addLayout(body, 1);
  Label1 = new QLabel(texts.Text(QStringLiteral("About.Product")), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  QFont title = Label1->font();
  title.setPointSize(16);
  title.setBold(true);
  Label1->setFont(title);
  body->addWidget(Label1);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  body->addWidget(Label2);
  Label4 = new QLabel(texts.Text(QStringLiteral("About.PreRelease")), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setFont(bold);
  QPalette red = Label4->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label4->setPalette(red);
  body->addWidget(Label4);
  body->addStretch(1);
  Label3 = new TClickLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setText(texts.Text(QStringLiteral("About.Maker")));
  Label3->setCursor(Qt::PointingHandCursor);
  QFont underlined = Label3->font();
  underlined.setUnderline(true);
  Label3->setFont(underlined);
  QPalette blue = Label3->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label3->setPalette(blue);
  Label3->setAttribute(Qt::WA_Hover);
  Label3->installEventFilter(this);
  connect(Label3, &TClickLabel::clicked, this, [] { OpenLink(QUrl(CompanyPageAddress())); });
  body->addWidget(Label3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button1 = new QPushButton(texts.Text(QStringLiteral("About.OK")), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  buttons->addWidget(Button1);
  body->addLayout(buttons);

  // Only a std::runtime_error is caught here: the box then opens without the two lines that depend
  // on the version. Other exceptions leave the constructor.
  try {
    const TFileVersion version = ReadFileVersion(exeFile);
    Label2->setText(
        VersionLine(texts.Text(QStringLiteral("About.Version")), version, texts.Text(QStringLiteral("About.Build"))));
    Label4->setVisible(version.PreRelease);
  } catch (const std::runtime_error&) {
    Label2->hide();
    Label4->hide();
  }
  // Label3 already has the filter from above. The OK button gets none, because a filtered press
  // would close the box before the button could be clicked.
  for (QLabel* label : {Label1, Label2, Label4}) label->installEventFilter(this);
  strip->installEventFilter(this);
  setMinimumSize(392, 216);
  // Sized last, when the version text is set and hidden lines no longer take room; 392 by 216 is
  // the floor.
  adjustSize();
}

void TfrmAbout::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) accept();
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label3) {
    // Red under the mouse, blue again when it leaves.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
      QPalette palette = Label3->palette();
      palette.setColor(QPalette::WindowText, event->type() == QEvent::Enter ? Qt::red : Qt::blue);
      Label3->setPalette(palette);
    }
    // False lets the label go on to handle the event, so its own click still reaches the link
    // handler.
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ShowAbout(QWidget* parent) {
  TfrmAbout about(QCoreApplication::applicationFilePath(), parent);
  about.exec();
}

}  // namespace zelvane
