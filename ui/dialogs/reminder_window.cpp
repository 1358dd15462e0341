/*
 * Shows one item's reminder in a modal window and writes the user's answer back to the item.
 * ShowReminder builds the form, starts the sound and the repeat timer, and runs the dialog.
 * Dismiss, Snooze and reject each look the item up again by its ID, change it and save it through
 * the list's store. They share m_answered, which keeps reject from snoozing a reminder that
 * already has its answer. The event filter on the controls stops the repeats, drags the window and
 * catches Enter.
 */
#include "ui/dialogs/reminder_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWindow>

#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/rtf/rich_text.h"
#include "data/settings/program_settings.h"
#include "data/shared/control_lists.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/open_link.h"
#include "ui/dialogs/reminder_sound.h"

namespace zelvane {

namespace {

TLocalizedTexts& Texts() {
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmAlarm"),
      {
          {"Label1.Caption", "Upcoming event"},
          {"Label4.Caption", "Remind me again in"},
          {"ComboBox2.Hint", "Remind again"},
          {"ComboBox2.Text", "5 minutes"},
          {"ComboBox1.Hint", "From now or before event"},
          {"ComboBox1.Items.0", "from now"},
          {"ComboBox1.Items.1", "before start"},
          {"SpeedButton1.Caption", "Dismiss"},
          {"SpeedButton1.Hint", "Dismiss alarm"},
          {"SpeedButton2.Caption", "Snooze"},
          {"SpeedButton2.Hint", "Snooze alarm"},
          {"IDS_0", "By date: "},
          {"IDS_1", "The time \"%1\" cannot be read. Type a time such as \"10 minutes\" or \"2 hours\"."},
          {"IDS_2", "That time has already passed. Choose a shorter time, or \"from now\"."},
      });
  return texts;
}

QString T(const char* key) { return Texts().Text(QString::fromLatin1(key)); }

constexpr int kRepeatMs = 10 * 1000;

}  // namespace

// The item is read only while the window is built; afterwards just its ID is kept. The list is
// held by reference and must outlive the window.
TfrmAlarm::TfrmAlarm(TAppointmentList& list, TAppointment& item, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_list(list),
      m_id(item.ID()),
      m_isTask(item.IsATask),
      m_title(new QLabel(T("Label1.Caption"), this)),
      m_description(new QLabel(item.Description, this)),
      m_when(new QLabel(ReminderWhenText(item, T("IDS_0")), this)),
      m_notes(new QTextBrowser(this)),
      m_lead(new QComboBox(this)),
      m_from(new QComboBox(this)),
      m_dismiss(new QPushButton(T("SpeedButton1.Caption"), this)),
      m_snooze(new QPushButton(T("SpeedButton2.Caption"), this)) {
  setObjectName(QStringLiteral("frmAlarm"));
  setWindowTitle(T("Label1.Caption"));
  // The info-tip colours of the desktop, as a reminder is a note to the user.
  setAutoFillBackground(true);
  QPalette tip = palette();
  tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
  tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
  setPalette(tip);

  auto* band = new QWidget(this);
  band->setObjectName(QStringLiteral("Panel2"));
  // A plain child widget shows its parent's background, so without this the highlight colour would
  // not appear.
  band->setAutoFillBackground(true);
  QPalette bandColours = band->palette();
  bandColours.setColor(QPalette::Window, bandColours.color(QPalette::Highlight));
  bandColours.setColor(QPalette::WindowText, bandColours.color(QPalette::HighlightedText));
  band->setPalette(bandColours);
  auto* bandLayout = new QHBoxLayout(band);
  bandLayout->setContentsMargins(8, 4, 8, 4);
  m_title->setParent(band);
  m_title->setObjectName(QStringLiteral("Label1"));
  QFont titleFont = m_title->font();
  titleFont.setBold(true);
  m_title->setFont(titleFont);
  bandLayout->addWidget(m_title);

  m_description->setObjectName(QStringLiteral("Label2"));
  // Plain text shows a description containing markup characters as typed, where the label would
  // otherwise guess at rich text.
  m_description->setTextFormat(Qt::PlainText);
  m_description->setWordWrap(true);
  QFont descriptionFont = m_description->font();
  descriptionFont.setBold(true);
  descriptionFont.setPointSizeF(descriptionFont.pointSizeF() * 1.2);
  m_description->setFont(descriptionFont);
  m_when->setObjectName(QStringLiteral("Label3"));
  m_when->setTextFormat(Qt::PlainText);

  m_notes->setObjectName(QStringLiteral("Memo1"));
  m_notes->setReadOnly(true);
  // With link opening off the browser never leaves the notes for the link's target; it still emits
  // anchorClicked, and OpenLink decides what happens.
  m_notes->setOpenLinks(false);
  m_notes->setOpenExternalLinks(false);
  m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  if (!item.Notes.isEmpty()) LoadRichText(item.Notes.join(QLatin1Char('\n')).toUtf8(), *m_notes->document());
  connect(m_notes, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { OpenLink(url); });

  auto* leadLabel = new QLabel(T("Label4.Caption"), this);
  leadLabel->setObjectName(QStringLiteral("Label4"));
  m_lead->setObjectName(QStringLiteral("ComboBox2"));
  m_lead->setEditable(true);
  // Otherwise Enter would add the typed lead time to the list.
  m_lead->setInsertPolicy(QComboBox::NoInsert);
  QStringList leads;
  FillReminderList(leads, false);
  m_lead->addItems(leads);
  // Set after addItems, because filling an empty combo box selects its first entry and would
  // replace this text.
  m_lead->setEditText(T("ComboBox2.Text"));
  m_lead->setToolTip(T("ComboBox2.Hint"));
  m_from->setObjectName(QStringLiteral("ComboBox1"));
  m_from->addItem(T("ComboBox1.Items.0"));
  // Tasks get only "from now", so index 1, which Snooze reads as "before start", can occur for
  // scheduled items only.
  if (!m_isTask) m_from->addItem(T("ComboBox1.Items.1"));
  m_from->setCurrentIndex(0);
  m_from->setToolTip(T("ComboBox1.Hint"));
  m_dismiss->setObjectName(QStringLiteral("SpeedButton1"));
  m_dismiss->setToolTip(T("SpeedButton1.Hint"));
  // A focused button without auto-default does not take Enter as a click but lets it reach the
  // dialog, so Enter snoozes even when Dismiss has the focus.
  m_dismiss->setAutoDefault(false);
  m_snooze->setObjectName(QStringLiteral("SpeedButton2"));
  m_snooze->setToolTip(T("SpeedButton2.Hint"));
  m_snooze->setAutoDefault(false);
  connect(m_dismiss, &QPushButton::clicked, this, &TfrmAlarm::Dismiss);
  connect(m_snooze, &QPushButton::clicked, this, &TfrmAlarm::Snooze);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(10, 8, 10, 10);
  body->addWidget(m_description);
  body->addWidget(m_when);
  body->addWidget(m_notes, 1);
  auto* snoozeRow = new QHBoxLayout;
  snoozeRow->addWidget(leadLabel);
  snoozeRow->addWidget(m_lead, 1);
  snoozeRow->addWidget(m_from);
  body->addLayout(snoozeRow);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_dismiss);
  buttons->addWidget(m_snooze);
  body->addLayout(buttons);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  outer->setSpacing(0);
  outer->addWidget(band);
  outer->addLayout(body, 1);
  resize(QSize(420, 300).expandedTo(sizeHint()));

  // Any mouse movement over the window or a control stops the repeats; the
  // band and the labels drag the borderless window.
  setMouseTracking(true);
  installEventFilter(this);
  // Runs after all the controls are made and parented, since findChildren sees only what exists
  // now; it also reaches inner widgets such as the combo box's line edit. Without mouse tracking,
  // moves would be reported only while a button is held down.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->setMouseTracking(true);
    child->installEventFilter(this);
  }
  m_repeat.setInterval(kRepeatMs);
  connect(&m_repeat, &QTimer::timeout, this, &TfrmAlarm::Repeat);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // move places the top left corner, so half the window is taken off the screen's centre: for
    // 420 x 300 and a centre of (960, 520) that is (960 - 209, 520 - 149) = (751, 371).
    move(screen->availableGeometry().center() - rect().center());
  }
  m_lead->setFocus();
}

TfrmAlarm::~TfrmAlarm() = default;

// An ID of 0 counts as no item. The pointer is good only for the moment: callers use it at once
// and do not keep it, as the list may change while the dialog runs events.
TAppointment* TfrmAlarm::Item() const { return m_id != 0 ? m_list.FindByID(m_id) : nullptr; }

void TfrmAlarm::StartSound() {
  const auto& settings = Settings().Values();
  if (settings.GetBool(QStringLiteral("PlaySound"))) {
    m_soundName = ReminderSoundName(settings.GetString(QStringLiteral("SoundFile")));
    PlayReminderSound(m_soundName);
  }
  // Started even when the sound is off, because each repeat also flashes the window.
  m_repeat.start();
}

void TfrmAlarm::Repeat() {
  QApplication::alert(this, 0);
  const auto& settings = Settings().Values();
  // The settings are read again on each tick, so switching either off silences an open reminder.
  // If "PlaySound" was off at the start, the name is empty and the repeats stay silent.
  if (!m_soundName.isEmpty() && settings.GetBool(QStringLiteral("PlaySound")) &&
      settings.GetBool(QStringLiteral("RepeatIfNoActivity"))) {
    PlayReminderSound(m_soundName);
  }
}

void TfrmAlarm::StopRepeating() { m_repeat.stop(); }

void TfrmAlarm::SaveItem(TAppointment& item) {
  if (item.IsATask) {
    m_list.Store().SaveTask(item);
  } else {
    m_list.Store().SaveScheduled(item);
  }
}

void TfrmAlarm::Dismiss() {
  // An item that has gone still counts as dismissed: the window closes and ShowReminder returns
  // true.
  m_answered = true;
  if (TAppointment* item = Item()) {
    DismissReminder(*item);
    SaveItem(*item);
  }
  m_dismissed = true;
  accept();
}

void TfrmAlarm::Snooze() {
  TAppointment* item = Item();
  // With the item gone there is nothing to move, so the window closes as answered but not as
  // dismissed.
  if (item == nullptr) {
    m_answered = true;
    accept();
    return;
  }
  const TSnoozeFrom from = m_from->currentIndex() == 1 ? TSnoozeFrom::BeforeStart : TSnoozeFrom::Now;
  const QString lead = m_lead->currentText();
  // Only Done sets m_answered. After the two failures the window stays open and unanswered, so
  // closing it then still snoozes through reject.
  switch (SnoozeReminder(*item, lead, from)) {
    case TSnoozeResult::Done:
      m_answered = true;
      SaveItem(*item);
      accept();
      return;
    case TSnoozeResult::Unreadable:
      QMessageBox::warning(this, ApplicationTitle(), T("IDS_1").arg(lead));
      break;
    case TSnoozeResult::InThePast:
      QMessageBox::warning(this, ApplicationTitle(), T("IDS_2"));
      break;
  }
  m_lead->setFocus();
  // The whole text is selected so that typing replaces the refused lead time.
  m_lead->lineEdit()->selectAll();
}

void TfrmAlarm::reject() {
  // Closed without a choice: it comes back after the lead time shown, never at once.
  if (!m_answered) {
    m_answered = true;
    if (TAppointment* item = Item()) {
      SnoozeOnClose(*item, m_lead->currentText());
      SaveItem(*item);
    }
  }
  QDialog::reject();
}

void TfrmAlarm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter is not passed on, so QDialog's default-button handling never sees it; other keys, Esc
    // among them, go to the base class.
    Snooze();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfrmAlarm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) StopRepeating();
  if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QString name = watched->objectName();
    const bool handle = watched == this || qobject_cast<QLabel*>(watched) != nullptr ||
                        name == QLatin1String("Panel2");
    // The press is swallowed only if the window system took over the move; without a native
    // window, or where such moves are unsupported, it goes on as a normal click.
    if (handle && windowHandle() != nullptr && windowHandle()->startSystemMove()) return true;
  }
  // Enter in either combo box snoozes (the editable one's line edit first).
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        (watched == m_lead || watched == m_from || watched == m_lead->lineEdit())) {
      Snooze();
      // Returning true stops the key here; passed on, it could reach keyPressEvent and snooze a
      // second time.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool ShowReminder(TAppointment& item) {
  // An item without a list cannot be found again or saved, so no window is shown. After the form
  // is built the item is not touched here, as exec runs events that may delete it.
  TAppointmentList* list = item.List();
  if (list == nullptr) return false;
  TfrmAlarm form(*list, item);
  QApplication::alert(&form, 0);
  form.StartSound();
  form.exec();
  return form.Dismissed();
}

}  // namespace zelvane
