/*
 * Shows a borderless pop-up of today's items and pending alarms and turns its rows into links.
 * ShowTrayHint creates the window, records it in the static pointer behind Open, places it and
 * shows it. The constructor fills two panels from FillTrayHint and then installs the window as
 * event filter on its child widgets. The filter recolours an entry under the mouse and sends a
 * left release to ClickEntry or ClickBackground, which run the caller's actions and then close the
 * pop-up. What a row stands for travels as dynamic properties on its label.
 */
#include "ui/dialogs/tray_hint.h"

#include <QGuiApplication>
#include <QLabel>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "data/reminders/tray_hint_entries.h"
#include "data/shared/clock.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"
#include "data/texts/localized_texts.h"
#include <QPainter>

namespace zelvane {

namespace {

TLocalizedTexts& Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmTrayHint"),
                               {
                                   {"Label2.Caption", "   Tasks for Today"},
                                   {"Label1.Caption", "   Pending alarms"},
                                   {"IDS_0", "( None )"},
                               });
  return texts;
}

QString T(const char* key) { return Texts().Text(QString::fromLatin1(key)); }

// The single record of the open pop-up. QPointer turns null when the window is destroyed, so a
// pop-up closed by other means does not block the next ShowTrayHint.
QPointer<TfrmTrayHint>& Open() {
  static QPointer<TfrmTrayHint> open;
  return open;
}

// Property names under which AddEntries stores an entry's data on its label; ClickEntry and
// eventFilter read them back, so plain QLabels serve as links.
const char* kItemID = "zelvaneItemID";
const char* kIsTask = "zelvaneIsTask";
const char* kLook = "zelvaneLook";

QColor LookColour(TTrayHintLook look) {
  switch (look) {
    case TTrayHintLook::Overdue:
      return QColor(Qt::red);
    case TTrayHintLook::Started:
      return QColor(Qt::gray);
    // Bold lands here too: it is black, and its weight is set separately in AddEntries.
    default:
      return QColor(Qt::black);
  }
}

// Starts from the label's present palette and font and changes just the colour and the underline,
// so a bold entry stays bold through hovering.
void Paint(QLabel& label, const QColor& colour, bool underline) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, colour);
  label.setPalette(palette);
  QFont font = label.font();
  font.setUnderline(underline);
  label.setFont(font);
}

// Image 0 a task (a ticked box), 1 a scheduled item (a calendar leaf),
// drawn at the screen's pixel ratio.
QPixmap KindImage(bool task, qreal ratio) {
  // The pixmap holds physical pixels while the drawing below stays in 16 by 16 logical units: at
  // ratio 1.5 it is 24 by 24 pixels. The ratio must be set before the painter starts, or the
  // shapes would fill only part of the image.
  QPixmap image(QSize(16, 16) * ratio);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (task) {
    painter.setPen(QPen(QColor(0x30, 0x60, 0xa0), 1.2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    painter.setPen(QPen(QColor(0x20, 0x90, 0x30), 2));
    painter.drawPolyline(QPolygonF({QPointF(5, 8), QPointF(7.5, 10.5), QPointF(11.5, 5)}));
  } else {
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(2.5, 3.5, 11, 10));
    // The band spans x 3 to 13, which is exactly between the inner edges of the outline: that runs
    // from 2.5 to 13.5 with a pen one unit wide.
    painter.fillRect(QRectF(3, 4, 10, 3), QColor(0xc0, 0x30, 0x30));
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    for (double x : {5.0, 8.0, 11.0}) painter.drawPoint(QPointF(x, 9.5));
  }
  return image;
}

QLabel* Heading(QWidget* parent, const QString& text, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0, 0));  // maroon band
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setContentsMargins(0, 2, 0, 2);
  return label;
}

}  // namespace

TfrmTrayHint::TfrmTrayHint(const TAppointmentList& items, const TAppointmentList& alarmQueue,
                           TTrayHintActions actions)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_actions(std::move(actions)) {
  setObjectName(QStringLiteral("frmTrayHint"));
  // close() also frees the window, so it must be created with new and must not be deleted by its
  // creator.
  setAttribute(Qt::WA_DeleteOnClose);
  setAutoFillBackground(true);
  QPalette tip = palette();
  tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::WindowText, Qt::black);
  setPalette(tip);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  auto* dateLabel = new QLabel(this);
  dateLabel->setObjectName(QStringLiteral("DateLabel"));
  dateLabel->setText(FormatDateCaption(SerialToDateTime(ClockToday()).date(), false, false));
  QFont dateFont = dateLabel->font();
  dateFont.setBold(true);
  dateLabel->setFont(dateFont);
  dateLabel->setContentsMargins(8, 6, 8, 6);
  layout->addWidget(dateLabel);

  const TTrayHintContent content = FillTrayHint(items, alarmQueue);
  layout->addWidget(Heading(this, T("Label2.Caption"), "Label2"));
  layout->addWidget(AddEntries("TodayPanel", content.Today));
  layout->addWidget(Heading(this, T("Label1.Caption"), "Label1"));
  layout->addWidget(AddEntries("AlarmPanel", content.Alarms));
  // findChildren searches all levels but sees only what exists now, so this has to follow both
  // panels. A widget added later would get neither hover nor click handling.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  adjustSize();
  int width = sizeHint().width();
  // The widest label plus 60 for margins and image sets the least width: a 300 pixel label asks
  // for 360. The primary screen's width is the upper limit.
  for (QLabel* label : findChildren<QLabel*>()) width = std::max(width, label->sizeHint().width() + 60);
  if (QScreen* screen = QGuiApplication::primaryScreen()) width = std::min(width, screen->availableGeometry().width());
  resize(width, sizeHint().height());
}

TfrmTrayHint::~TfrmTrayHint() = default;

// Returns a panel owned by this window. An empty list gives a single label with the "( None )"
// text, which is not named "Entry" and so acts as background.
QWidget* TfrmTrayHint::AddEntries(const char* name,
                                  const std::vector<TTrayHintEntry>& entries) {
  auto* panel = new QWidget(this);
  panel->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->setSpacing(8);
  if (entries.empty()) {
    auto* none = new QLabel(T("IDS_0"), panel);
    none->setObjectName(QStringLiteral("NoneLabel"));
    none->setContentsMargins(18, 0, 0, 0);
    layout->addWidget(none);
    return panel;
  }
  for (const TTrayHintEntry& entry : entries) {
    auto* row = new QWidget(panel);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    auto* image = new QLabel(row);
    image->setObjectName(QStringLiteral("EntryImage"));
    image->setPixmap(KindImage(entry.IsTask, devicePixelRatioF()));
    auto* label = new QLabel(entry.Text, row);
    label->setObjectName(QStringLiteral("Entry"));
    label->setTextFormat(Qt::PlainText);
    label->setCursor(Qt::PointingHandCursor);
    label->setProperty(kItemID, entry.ItemID);
    label->setProperty(kIsTask, entry.IsTask);
    // The look is kept as an int so that the Leave event can bring back the colour that hovering
    // replaced.
    label->setProperty(kLook, static_cast<int>(entry.Look));
    if (entry.Look == TTrayHintLook::Bold) {
      QFont bold = label->font();
      bold.setBold(true);
      label->setFont(bold);
    }
    Paint(*label, LookColour(entry.Look), false);
    rowLayout->addWidget(image);
    rowLayout->addWidget(label, 1);
    layout->addWidget(row);
  }
  return panel;
}

// Uses the window's current size, so it has to run after the constructor's resize. If the icon's
// centre lies on no screen the primary one is used, and with no screen at all the window stays
// where it is.
void TfrmTrayHint::PlaceNear(const QRect& iconArea) {
  QScreen* screen = iconArea.isEmpty() ? QGuiApplication::primaryScreen() : QGuiApplication::screenAt(iconArea.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect work = screen->availableGeometry();
  QRect bounds(QPoint(0, 0), size());
  if (iconArea.isEmpty()) {
    bounds.moveBottomRight(work.bottomRight());
  } else {
    bounds.moveLeft(iconArea.center().x() - bounds.width() / 2);
    // An icon in the upper half of the work area gets the pop-up below it, otherwise above.
    if (iconArea.center().y() < work.center().y()) {
      bounds.moveTop(iconArea.bottom() + 1);
    } else {
      bounds.moveBottom(iconArea.top() - 1);
    }
    // QRect's right and bottom are inclusive, hence the + 1. The inner max keeps the upper bound
    // from falling below the lower, which std::clamp does not allow; a pop-up larger than the work
    // area then starts at its left or top edge. Example: work area y 0 to 1039, icon top 1045,
    // height 300. The bottom goes to 1044 and the top to 745, which is clamped to 740, so the
    // window ends at 1039.
    bounds.moveLeft(std::clamp(bounds.left(), work.left(), std::max(work.left(), work.right() - bounds.width() + 1)));
    bounds.moveTop(std::clamp(bounds.top(), work.top(), std::max(work.top(), work.bottom() - bounds.height() + 1)));
  }
  move(bounds.topLeft());
}

void TfrmTrayHint::ClickEntry(QObject* label) {
  // Both values are read before any action runs. After that only locals and the free function
  // CloseTrayHint are used, so an action may itself close the pop-up.
  const auto id = label->property(kItemID).toInt();
  const bool isTask = label->property(kIsTask).toBool();
  TTrayHintActions actions = m_actions;  // the pop-up closes on the way
  if (actions.Restore) actions.Restore();
  if (isTask && actions.GoToTask) actions.GoToTask(id);
  if (!isTask && actions.GoToScheduledItem) actions.GoToScheduledItem(id);
  CloseTrayHint();
}

void TfrmTrayHint::ClickBackground() {
  TTrayHintActions actions = m_actions;
  if (actions.Restore) actions.Restore();
  CloseTrayHint();
}

// Reached for releases on the window's own surface, such as its one pixel margin; those on child
// widgets are taken by eventFilter.
void TfrmTrayHint::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ClickBackground();
}

bool TfrmTrayHint::eventFilter(QObject* watched, QEvent* event) {
  // The object name set in AddEntries is what makes a label a link, and the casts to QLabel below
  // rely on it.
  const bool entry = watched->objectName() == QLatin1String("Entry");
  switch (event->type()) {
    case QEvent::Enter:
      if (entry) Paint(*static_cast<QLabel*>(watched), QColor(Qt::blue), true);
      break;
    case QEvent::Leave:
      if (entry) {
        Paint(*static_cast<QLabel*>(watched),
              LookColour(static_cast<TTrayHintLook>(watched->property(kLook).toInt())), false);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
      if (entry) {
        ClickEntry(watched);
      } else {
        ClickBackground();
      }
      // Stops the release here. Otherwise it could travel on to the parent widgets, which are
      // filtered too, and run Restore a second time.
      return true;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

TfrmTrayHint* OpenTrayHint() { return Open().data(); }

void ShowTrayHint(const TAppointmentList& items, const TAppointmentList& alarmQueue, const QRect& iconArea,
                  TTrayHintActions actions) {
  if (Open()) return;
  auto* hint = new TfrmTrayHint(items, alarmQueue, std::move(actions));
  Open() = hint;
  hint->PlaceNear(iconArea);
  hint->show();
  hint->raise();
  hint->activateWindow();
}

bool CloseTrayHint() {
  TfrmTrayHint* hint = Open().data();
  if (hint == nullptr) return false;
  // Cleared before close, so OpenTrayHint reports none at once and a nested call returns false
  // instead of closing again.
  Open() = nullptr;
  hint->close();
  return true;
}

}  // namespace zelvane
