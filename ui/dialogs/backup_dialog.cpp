// ui/dialogs/backup_dialog.cpp
#include "ui/dialogs/backup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/table.h"
#include "exchange/backup/backup_folder_column.h"
#include "exchange/backup/backup_run.h"
#include "platform/data_access/field.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

TBackupExclusiveAccess& ExclusiveAccess() {
  static TBackupExclusiveAccess access;
  return access;
}

constexpr int kTickMs = 1000;
// With the countdown switched off the backup still goes through the timer, so the dialog gets to
// be shown before the run starts.
constexpr int kAtOnceMs = 50;

QVariant Setting(const char* name) { return Settings().Values().GetValue(QLatin1String(name)); }
void SetSetting(const char* name, bool value) { Settings().Values().SetValue(QLatin1String(name), value); }

}  // namespace

void SetBackupExclusiveAccess(TBackupExclusiveAccess access) { ExclusiveAccess() = std::move(access); }
TBackupExclusiveAccess BackupExclusiveAccess() { return ExclusiveAccess(); }

// The table is a function-local static, so one set serves each dialog instance. The IDS_ entries
// are fetched by number: Text(1) names the default folder, Text(2) is the countdown message,
// Text(3) the OK caption and Text(6) the reason given when asking for exclusive access.
TLocalizedTexts& TfrmBackup::Texts() {
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmBackup"),
      {
          {"Caption", "Backup"},
          {"Label1.Caption", "Backup path"},
          {"AdvDirectoryEdit1.Hint", "Enter backup folder"},
          {"AdvDirectoryEdit1.BrowseDialogText", "Select Directory"},
          {"SpTBXCheckBox1.Caption", "Remember last path"},
          {"SpTBXCheckBox1.Hint", "Check to remember last path used"},
          {"SpTBXCheckBox2.Caption", "Don't countdown"},
          {"SpTBXCheckBox2.Hint", "Check to not display countdown when doing automatic backup"},
          {"SpTBXCheckBox3.Caption", "Run on startup"},
          {"SpTBXCheckBox3.Hint", "Run backup on startup"},
          {"SpTBXCheckBox4.Caption", "Run on shutdown"},
          {"SpTBXCheckBox4.Hint", "Run backup on shutdown"},
          {"Label2.Caption", "Next backup in"},
          {"AdvSpinEdit1.Hint", "Backup period"},
          {"Label3.Caption", "days (0 - never)"},
          {"Button1.Caption", "&Ok"},
          {"Button2.Caption", "&Cancel"},
          {"IDS_1", "Zelvane Backups"},
          {"IDS_2", "Backup will start automatically in %d seconds. Choose Cancel to skip."},
          {"IDS_3", "&Ok"},
          {"IDS_6", "Backup data..."},
      });
  return texts;
}

TfrmBackup::TfrmBackup(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmBackup"));
  auto named = [](QWidget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
  };
  m_label1 = static_cast<QLabel*>(named(new QLabel(this), "Label1"));
  m_folder = static_cast<QLineEdit*>(named(new QLineEdit(this), "AdvDirectoryEdit1"));
  m_browse = static_cast<QToolButton*>(named(new QToolButton(this), "AdvDirectoryEdit1Browse"));
  m_browse->setText(QStringLiteral("..."));
  m_label1->setBuddy(m_folder);
  m_remember = static_cast<QCheckBox*>(named(new QCheckBox(this), "SpTBXCheckBox1"));
  m_dontCountdown = static_cast<QCheckBox*>(named(new QCheckBox(this), "SpTBXCheckBox2"));
  m_onStartup = static_cast<QRadioButton*>(named(new QRadioButton(this), "SpTBXCheckBox3"));
  m_onShutdown = static_cast<QRadioButton*>(named(new QRadioButton(this), "SpTBXCheckBox4"));
  m_label2 = static_cast<QLabel*>(named(new QLabel(this), "Label2"));
  m_period = static_cast<QSpinBox*>(named(new QSpinBox(this), "AdvSpinEdit1"));
  m_period->setRange(0, 9999);
  m_label2->setBuddy(m_period);
  m_label3 = static_cast<QLabel*>(named(new QLabel(this), "Label3"));
  m_countdown = static_cast<QLabel*>(named(new QLabel(this), "Label4"));
  m_countdown->setAlignment(Qt::AlignCenter);
  m_countdown->setWordWrap(true);
  m_countdown->setTextFormat(Qt::PlainText);
  m_progress = static_cast<QProgressBar*>(named(new QProgressBar(this), "ProgressBar1"));
  m_progress->setRange(0, 100);
  m_progress->setFormat(QStringLiteral("%p%"));
  m_progress->hide();
  m_button1 = static_cast<QPushButton*>(named(new QPushButton(this), "Button1"));
  m_button1->setDefault(true);
  m_button2 = static_cast<QPushButton*>(named(new QPushButton(this), "Button2"));
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  m_timer->setInterval(kTickMs);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(m_browse);
  auto* periodRow = new QHBoxLayout;
  periodRow->addWidget(m_label2);
  periodRow->addWidget(m_period);
  periodRow->addWidget(m_label3);
  periodRow->addStretch();
  auto* choices = new QGridLayout;
  choices->addWidget(m_remember, 0, 0);
  choices->addWidget(m_onStartup, 0, 1);
  choices->addWidget(m_dontCountdown, 1, 0);
  choices->addWidget(m_onShutdown, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_button1);
  buttons->addWidget(m_button2);
  auto* column = new QVBoxLayout(this);
  column->addWidget(m_label1);
  column->addLayout(folderRow);
  column->addLayout(choices);
  column->addLayout(periodRow);
  column->addWidget(m_countdown);
  column->addWidget(m_progress);
  column->addLayout(buttons);

  m_remember->setChecked(true);
  connect(m_folder, &QLineEdit::textEdited, this, [this] { UserChanged(); });
  connect(m_browse, &QToolButton::clicked, this, [this] {
    // Stops before the folder picker opens: its own event loop would let the timer go on ticking
    // and start the backup behind it. The setText below emits no textEdited, so nothing else would
    // stop the countdown.
    StopCountdown();
    const QString folder = QFileDialog::getExistingDirectory(
        this, Texts().Text(QStringLiteral("AdvDirectoryEdit1.BrowseDialogText")), m_folder->text());
    if (!folder.isEmpty()) m_folder->setText(folder);
  });
  // valueChanged also fires when code sets the value, unlike textEdited and clicked; m_loading
  // lets UserChanged tell the two apart.
  connect(m_period, &QSpinBox::valueChanged, this, [this] { UserChanged(); });
  for (QCheckBox* box : {m_remember, m_dontCountdown}) connect(box, &QCheckBox::clicked, this, [this] { UserChanged(); });
  for (QRadioButton* radio : {m_onStartup, m_onShutdown})
    connect(radio, &QRadioButton::clicked, this, [this] { RadioClicked(); });
  connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(m_button2, &QPushButton::clicked, this, [this] {
    StopCountdown();
    reject();
  });
  connect(m_timer, &QTimer::timeout, this, [this] { Timer1Timer(); });
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

TfrmBackup::~TfrmBackup() = default;

// Runs from the constructor and again on each language change, possibly in the middle of a
// countdown. Texts come first and sizes last, because the size hints are measured from the new
// captions.
void TfrmBackup::UpdateStrings() {
  auto text = [](const char* key) { return Texts().Text(QLatin1String(key)); };
  setWindowTitle(text("Caption"));
  m_label1->setText(text("Label1.Caption"));
  m_folder->setToolTip(text("AdvDirectoryEdit1.Hint"));
  m_browse->setToolTip(text("AdvDirectoryEdit1.BrowseDialogText"));
  m_remember->setText(text("SpTBXCheckBox1.Caption"));
  m_remember->setToolTip(text("SpTBXCheckBox1.Hint"));
  m_dontCountdown->setText(text("SpTBXCheckBox2.Caption"));
  m_dontCountdown->setToolTip(text("SpTBXCheckBox2.Hint"));
  m_onStartup->setText(text("SpTBXCheckBox3.Caption"));
  m_onStartup->setToolTip(text("SpTBXCheckBox3.Hint"));
  m_onShutdown->setText(text("SpTBXCheckBox4.Caption"));
  m_onShutdown->setToolTip(text("SpTBXCheckBox4.Hint"));
  m_label2->setText(text("Label2.Caption"));
  m_period->setToolTip(text("AdvSpinEdit1.Hint"));
  m_label3->setText(text("Label3.Caption"));
  m_button2->setText(text("Button2.Caption"));
  if (CountingDown()) {
    ShowCountdown();
  } else {
    m_button1->setText(text("IDS_3"));
  }
  // The countdown's longest text decides the width, so counting never
  // resizes the dialog.
  m_countdown->setMinimumHeight(m_countdown->fontMetrics().height() * 2);
  const QSize buttonSize = UniformButtonSize({m_button1, m_button2});
  m_button1->setMinimumSize(buttonSize + QSize(m_button1->fontMetrics().horizontalAdvance(QStringLiteral(" (10)")), 0));
  m_button2->setMinimumSize(m_button1->minimumSize());
  m_folder->setMinimumWidth(m_folder->fontMetrics().averageCharWidth() * 40);
  setMinimumSize(sizeHint());
  // A visible dialog keeps a larger size the user gave it and grows only if the new texts need
  // more; a hidden one takes the minimum.
  resize(isVisible() ? minimumSize().expandedTo(size()) : minimumSize());
}

// Fills the controls from two places: the countdown box and the radio buttons from the program
// settings, the folder and the period from T_System in the data file. Call it before the dialog is
// shown, because showEvent reads the countdown box to choose how to start.
void TfrmBackup::LoadSettings() {
  m_loading = true;
  m_dontCountdown->setChecked(Setting("BackupDontCountdown").toBool());
  m_onStartup->setChecked(Setting("BackupOnStartup").toBool());
  m_onShutdown->setChecked(Setting("BackupOnShutdown").toBool());
  QString folder;
  int days = 0;
  if (DM != nullptr && DM->T_System->Active()) {
    folder = BackupFolderFromColumn(*DM->T_System->FieldByName("BackupPath"));
    days = DM->T_System->FieldByName("BackupDays")->GetAsInteger();
  }
  m_folder->setText(folder.isEmpty() ? DefaultBackupFolder(Texts().Text(1)) : folder);
  m_period->setValue(days);
  m_loading = false;
}

bool TfrmBackup::CountingDown() const { return m_timer->isActive(); }

// Starts the countdown on the first show only; m_shown keeps a later show event from starting it
// again once the user has stopped it. A dialog not opened as automatic never starts the timer
// here.
void TfrmBackup::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (m_shown || !Automatic) return;
  m_shown = true;
  if (m_dontCountdown->isChecked()) {
    m_timer->setInterval(kAtOnceMs);
    // The first tick lowers this to -1, which is not above 0, so Timer1Timer goes straight to
    // DoBackup.
    m_secondsLeft = 0;
    m_timer->start();
  } else {
    m_timer->setInterval(kTickMs);
    m_secondsLeft = kCountdownSeconds;
    m_timer->start();
    ShowCountdown();
  }
}

void TfrmBackup::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Puts the number in by plain text replacement, so a translation without %d is shown as it stands.
// With 9 seconds left the button text is "&Ok (9)".
void TfrmBackup::ShowCountdown() {
  QString message = Texts().Text(2);
  message.replace(QStringLiteral("%d"), QString::number(m_secondsLeft));
  m_countdown->setText(message);
  m_button1->setText(Texts().Text(3) + QStringLiteral(" (") + QString::number(m_secondsLeft) + QLatin1Char(')'));
}

// Starting from 10, the first tick shows 9 and the tenth reaches 0 and runs the backup, about ten
// seconds after the dialog appeared. It calls DoBackup directly, so the period is not consulted
// here, even when it is 0.
void TfrmBackup::Timer1Timer() {
  --m_secondsLeft;
  if (m_secondsLeft > 0) {
    ShowCountdown();
    return;
  }
  DoBackup();
}

void TfrmBackup::StopCountdown() {
  m_timer->stop();
  m_countdown->clear();
  m_button1->setText(Texts().Text(3));
}

void TfrmBackup::UserChanged() {
  if (!m_loading) StopCountdown();
}

// Writes both flags on each click, since choosing one radio button clears the other. They are
// stored at once, so closing with Cancel does not take them back.
void TfrmBackup::RadioClicked() {
  UserChanged();
  SetSetting("BackupOnStartup", m_onStartup->isChecked());
  SetSetting("BackupOnShutdown", m_onShutdown->isChecked());
}

// The countdown choice is stored only here, so Cancel discards a change to it, and a backup
// started by the timer does not store it either.
void TfrmBackup::Button1Click() {
  SetSetting("BackupDontCountdown", m_dontCountdown->isChecked());
  if (m_period->value() > 0) {
    DoBackup();
    return;
  }
  // Period 0 means no backup now: the folder is stored with 0 days and the dialog closes with
  // mrOk. If storing fails, the dialog stays open for another try.
  if (DM != nullptr) {
    try {
      StoreBackupSettings(*DM, m_folder->text(), 0);
    } catch (const std::exception& error) {
      ShowExceptionMessage(error);
      return;
    }
  }
  done(mrOk);
}

// Shared by OK and the timer. It stops the timer, settles the folder, takes exclusive access,
// runs, gives the access back, and closes only after success.
void TfrmBackup::DoBackup() {
  // The timer repeats, so it has to stop before a message box or the progress callback lets events
  // through; otherwise the next tick would start a second run inside this one.
  StopCountdown();
  if (m_folder->text().trimmed().isEmpty()) m_folder->setText(DefaultBackupFolder(Texts().Text(1)));
  TBackupExclusiveAccess& access = ExclusiveAccess();
  const bool locking = LockDatabase && access.Request;
  if (locking) {
    while (!access.Request(Texts().Text(6), 10)) {
      const QString refused = access.RefusedMessage.isEmpty() && DM != nullptr ? DM->strErrExclusive
                                                                                : access.RefusedMessage;
      // Each Retry asks again. Abort returns before the buttons are disabled, so the dialog is
      // usable as it was, apart from the stopped countdown.
      if (MessageDlg(refused, TMsgDlgType::mtError, TMsgDlgBtn::mbAbort | TMsgDlgBtn::mbRetry) != mrRetry) return;
    }
  }
  m_button1->setEnabled(false);
  m_button2->setEnabled(false);
  m_countdown->hide();
  m_progress->setValue(0);
  m_progress->show();
  // Paints at once, because RunBackup blocks this thread and a normal paint event would have to
  // wait.
  repaint();
  bool made = false;
  try {
    // Thrown inside the try so that a missing data module takes the same path as a failed run:
    // error box, controls restored, dialog left open.
    if (DM == nullptr) throw std::runtime_error("No data file is open");
    const TBackupRun run{m_folder->text(), m_remember->isChecked(), m_period->value()};
    m_lastArchive = RunBackup(
        *DM, run, [] { return SerialToDateTime(ClockNow()); },
        [this](int percent) {
          m_progress->setValue(percent);
          m_progress->repaint();
          // Lets paints and timers through but holds back mouse and keyboard input, so the user
          // cannot click or type into the dialog halfway through a run.
          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    made = true;
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  m_progress->hide();
  m_button1->setEnabled(true);
  m_button2->setEnabled(true);
  if (locking && access.Release) access.Release();
  // A failed run leaves the dialog open, so the user can pick another folder.
  if (made) done(mrCancel);
}

// The flags and settings must be in place before exec, since showEvent and DoBackup read them. If
// T_System cannot be opened, the error is shown and the result is false without a dialog. A
// finished backup also gives false, because DoBackup closes with mrCancel.
bool ShowBackupDialog(bool automatic, bool lockDatabase) {
  if (DM != nullptr && DM->DB != nullptr && !DM->T_System->Active()) {
    try {
      DM->T_System->Open();
    } catch (const std::exception& error) {
      ShowExceptionMessage(error);
      return false;
    }
  }
  TfrmBackup form;
  form.Automatic = automatic;
  form.LockDatabase = lockDatabase;
  form.LoadSettings();
  CenterOnScreen(form);
  return form.exec() == mrOk;
}

}  // namespace zelvane
