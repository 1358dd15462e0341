/*
 * Checks a web page for a newer program version and, with the user's consent, downloads and opens
 * the installation file. StartCheck fetches the page, PageRead compares versions and asks,
 * ShowInfoAndDownload starts the transfer, and Downloaded hands over to the caller's hooks; errors
 * arrive in TransferFailed. ShowCheckForUpdates runs this as a modal dialog whose timer starts the
 * check after showing. StartSilentUpdateCheck calls StartCheck on a hidden dialog, which appears
 * only when there is a newer version. Flags for started, downloading, listening and finished keep
 * late signals and repeated show or close events from acting twice.
 */
#include "ui/dialogs/update/check_updates.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "data/settings/ini_file.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/folders.h"
#include "data/texts/localized_texts.h"
#include "exchange/update/update_page.h"
#include "exchange/update/update_signature.h"
#include "ui/controls/application.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/themed_progress_bar.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {
namespace {

TLocalizedTexts& Texts() {
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmCheckUpdates"),
      {
          {"Label1.Caption", "Check for updates"},
          {"Label2.Caption", "Checking..."},
          {"Label5.Caption", "Current version:"},
          {"Label6.Caption", "New version:"},
          {"Label3.Caption", "0 / 0 KB"},
          {"CloseBtn.Caption", "&Cancel"},
          {"InfoDownload", "&Download"},
          {"InfoCancel", "&Cancel"},
          {"InfoCheck", "C&heck for updates in the future"},
          {"IDS_0", "Cannot run installation file. Please close Zelvane and run and/or download it manually."},
          {"IDS_1", "Downloading..."},
          {"IDS_2", "Error accessing data from the web!"},
          {"IDS_3", "Are you sure you want to abort downloading?"},
          {"IDS_4", "New version: "},
          {"IDS_5", "There is new version of software available for "},
          {"IDS_6", "download at the Morrowtide Software website."},
          {"IDS_7", "Do you want to see what's new?"},
          {"IDS_8", "You have the latest version"},
          {"IDS_9", "&Close"},
          {"IDS_10", "Error executing downloaded file!"},
          {"IDS_11", "Current version: "},
      });
  return texts;
}

QString Caption(const char* key) { return Texts().Text(QString::fromLatin1(key)); }

// The information window: what the page offers, and whether to download.
bool AskToDownload(const QMap<QString, QString>& values, QWidget* parent) {
  QDialog info(parent);
  info.setObjectName(QStringLiteral("Tfrm_ShowInfoUpdate"));
  info.setWindowTitle(ApplicationTitle());
  auto* text = new QLabel(&info);
  text->setObjectName(QStringLiteral("InfoText"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  QString product = MetaValue(values, kMetaProduct);
  if (product.isEmpty()) product = ApplicationTitle();
  text->setText(product + QLatin1Char(' ') + MetaValue(values, kMetaVersion) + QLatin1Char('\n') +
                CleanDownloadFileName(MetaValue(values, kMetaClientSideName).isEmpty()
                                          ? MetaValue(values, kMetaDownload)
                                          : MetaValue(values, kMetaClientSideName)));
  auto* check = new QCheckBox(Caption("InfoCheck"), &info);
  check->setObjectName(QStringLiteral("CheckFuture"));
  check->setChecked(Settings().Values().GetBool(QStringLiteral("AutoCheck")));
  auto* buttons = new QDialogButtonBox(&info);
  QPushButton* download = buttons->addButton(Caption("InfoDownload"), QDialogButtonBox::AcceptRole);
  download->setObjectName(QStringLiteral("OKButton"));
  QPushButton* cancel = buttons->addButton(Caption("InfoCancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  SetUniformButtonSize({download, cancel});
  QObject::connect(buttons, &QDialogButtonBox::accepted, &info, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &info, &QDialog::reject);
  auto* layout = new QVBoxLayout(&info);
  layout->addWidget(text);
  layout->addWidget(check);
  layout->addWidget(buttons);
  info.setMinimumWidth(360);
  const bool accepted = info.exec() == QDialog::Accepted;
  // Stored whichever button closed the window, so declining the download still keeps a changed
  // check box.
  Settings().Values().SetValue(QStringLiteral("AutoCheck"), check->isChecked());
  return accepted;
}

}  // namespace

// Builds the table key from the number: Text(8) looks up "IDS_8", the "latest version" text.
QString TfrmCheckUpdates::Text(int ids) { return Texts().Text(QStringLiteral("IDS_%1").arg(ids)); }

// Reads the address straight from the settings file. A file that does not load, a missing entry
// and a blank one all lead to the default address.
QUrl TfrmCheckUpdates::ConfiguredPageUrl() {
  TIniFile ini;
  QString address;
  if (ini.LoadFromFile(GetSettingsFileName())) {
    address = ini.ReadString(QStringLiteral("\\Unsorted"), QStringLiteral("UpdateURL"), QString()).trimmed();
  }
  return QUrl(address.isEmpty() ? kDefaultUpdateURL : address);
}

TfrmCheckUpdates::TfrmCheckUpdates(TUpdateConfig config, THooks hooks, QWidget* parent)
    : QDialog(parent),
      m_hooks(std::move(hooks)), m_client(new TUpdateClient(std::move(config), this)) {
  setObjectName(QStringLiteral("frmCheckUpdates"));
  setWindowTitle(ApplicationTitle());
  m_heading = new QLabel(Caption("Label1.Caption"), this);
  m_heading->setObjectName(QStringLiteral("Label1"));
  QFont bold = m_heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  m_heading->setFont(bold);
  m_status = new QLabel(Caption("Label2.Caption"), this);
  m_status->setObjectName(QStringLiteral("Label2"));
  m_address = new QLabel(this);
  m_address->setObjectName(QStringLiteral("Label4"));
  m_address->setTextFormat(Qt::PlainText);
  m_address->setMinimumWidth(200);
  m_current = new QLabel(Text(11) + ProgramVersionText(), this);
  m_current->setObjectName(QStringLiteral("Label5"));
  m_newVersion = new QLabel(Caption("Label6.Caption"), this);
  m_newVersion->setObjectName(QStringLiteral("Label6"));
  m_newVersion->setTextFormat(Qt::PlainText);
  m_newVersion->hide();
  m_size = new QLabel(Caption("Label3.Caption"), this);
  m_size->setObjectName(QStringLiteral("Label3"));
  m_size->hide();
  m_progress = new TzqTBXProgressBar(this);
  m_progress->setObjectName(QStringLiteral("ProgressBar"));
  // With a maximum of 100 the position is a percentage, as DownloadProgress computes it.
  m_progress->SetMax(100);
  m_progress->hide();
  m_closeButton = new QPushButton(Caption("CloseBtn.Caption"), this);
  m_closeButton->setObjectName(QStringLiteral("CloseBtn"));
  // Keeps Enter from pressing the button and so cancelling the check.
  m_closeButton->setAutoDefault(false);
  SetUniformButtonSize({m_closeButton});
  connect(m_closeButton, &QPushButton::clicked, this, &TfrmCheckUpdates::CloseBtnClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_heading);
  layout->addSpacing(8);
  layout->addWidget(m_status);
  layout->addWidget(m_address);
  layout->addSpacing(8);
  layout->addWidget(m_current);
  layout->addWidget(m_newVersion);
  layout->addStretch();
  layout->addWidget(m_size);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_closeButton);
  layout->addLayout(buttons);
  resize(QSize(465, 332).expandedTo(minimumSizeHint()));
  // Comes after the resize because SetElided measures against the dialog's width.
  SetElided(*m_address, m_client->Config().PageUrl.toString());

  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer1"));
  m_timer->setSingleShot(true);
  m_timer->setInterval(500);
  connect(m_timer, &QTimer::timeout, this, &TfrmCheckUpdates::StartCheck);
  connect(m_client, &TUpdateClient::PageRead, this, &TfrmCheckUpdates::PageRead);
  connect(m_client, &TUpdateClient::Progress, this, &TfrmCheckUpdates::DownloadProgress);
  connect(m_client, &TUpdateClient::Downloaded, this, &TfrmCheckUpdates::Downloaded);
  connect(m_client, &TUpdateClient::Failed, this, &TfrmCheckUpdates::TransferFailed);
  CenterOnMainWindow(*this);
}

TfrmCheckUpdates::~TfrmCheckUpdates() = default;

// Shortens the text in the middle, so the start and the file name at the end stay readable, and
// keeps the whole in the tool tip. Before the layout has run the label's own width means little,
// so the dialog's width less 40 is the minimum: 425 for a dialog 465 wide.
void TfrmCheckUpdates::SetElided(QLabel& label, const QString& text) {
  const int width = std::max(label.width(), this->width() - 40);
  label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, width));
  label.setToolTip(text);
}

void TfrmCheckUpdates::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once. The test keeps a second show from restarting a check,
  // above all when PageRead shows a silent dialog whose check has already run.
  if (!m_checkStarted && !m_timer->isActive() && !m_finished) m_timer->start();
}

void TfrmCheckUpdates::StartCheck() {
  // The silent path calls this directly; stopping the timer rules out a second start.
  m_timer->stop();
  m_checkStarted = true;
  // Written when the check begins, so a failed check counts as well, and so does one the user
  // started.
  Settings().Values().SetValue(QStringLiteral("LastAutoCheck"), ClockNow());
  m_client->FetchPage();
}

// Ends the dialog with Accepted whatever happened; whether the user agreed to an update is told by
// m_updateAccepted alone. done emits finished, on which the silent check cleans up, so callers
// return straight afterwards.
void TfrmCheckUpdates::Finish() {
  m_finished = true;
  done(QDialog::Accepted);
}

void TfrmCheckUpdates::PageRead(const QMap<QString, QString>& values) {
  const QString version = MetaValue(values, kMetaVersion);
  // A page without a version counts as no news, as does a version equal to or older than the
  // running one.
  if (version.isEmpty() || CompareVersions(version, ProgramVersionText()) <= 0) {
    if (Silent) {
      Finish();
      return;
    }
    // The window stays open with the answer, and its button changes from Cancel to Close.
    m_newVersion->setText(Text(8));
    m_newVersion->show();
    m_closeButton->setText(Text(9));
    return;
  }
  m_newVersion->setText(Text(4) + version);
  m_newVersion->show();
  if (!isVisible()) {
    // A silent check has something to say: it shows itself now, beside the
    // window (the question and the information window are modal).
    show();
  }
  const QString question = Text(5) + QStringLiteral("\r\n") + Text(6) + QStringLiteral("\r\n\r\r") + Text(7);
  if (MessageDlg(question, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) {
    Finish();
    return;
  }
  if (m_hooks.RemoveTrayIcon) m_hooks.RemoveTrayIcon();
  // Set once the tray icon has been removed. Both entry functions read it to decide on putting the
  // icon back, so it stays set even if the information window is then declined.
  m_updateAccepted = true;
  ShowInfoAndDownload(values);
}

void TfrmCheckUpdates::ShowInfoAndDownload(const QMap<QString, QString>& values) {
  if (!AskToDownload(values, this)) {
    Finish();
    return;
  }
  const QString address = MetaValue(values, kMetaDownload);
  QString name = CleanDownloadFileName(MetaValue(values, kMetaClientSideName));
  if (name.isEmpty()) name = CleanDownloadFileName(address);
  // An address relative to the page is completed from the page's own: "setup.exe" named by a page
  // in /updates/ becomes /updates/setup.exe. A full address is taken as it is.
  const QUrl url = m_client->Config().PageUrl.resolved(QUrl(address));
  if (name.isEmpty() || address.isEmpty()) {
    // Goes through the common failure path; m_downloading is still false here, so it is reported
    // like a failed page.
    TransferFailed(TUpdateError::Refused, QStringLiteral("The page names no file to download"));
    return;
  }
  // The name is appended directly, so GetSettingsFolder has to end in a separator.
  m_target = GetSettingsFolder() + QStringLiteral("Update/") + name;
  m_status->setText(Text(1));
  SetElided(*m_address, QDir::toNativeSeparators(m_target));
  m_size->show();
  m_progress->SetPosition(0);
  m_progress->show();
  // Set before the transfer starts, so that a failure reported from within Download is already
  // seen as a download failure.
  m_downloading = true;
  m_client->Download(url, m_target);
}

void TfrmCheckUpdates::DownloadProgress(qint64 received, qint64 total) {
  // Rounds to whole KB, 1536 bytes giving 2, and shows a negative count as 0.
  const auto kb = [](qint64 bytes) { return QString::number(std::llround(static_cast<double>(std::max<qint64>(bytes, 0)) / 1024.0)); };
  m_size->setText(kb(received) + QStringLiteral(" / ") + kb(total) + QStringLiteral(" KB"));
  // The bar moves only when the total is known, which also avoids dividing by zero: 512 of 2048
  // bytes gives 25.
  if (total > 0) m_progress->SetPosition(static_cast<int>(std::lround(received * 100.0 / total)));
}

void TfrmCheckUpdates::Downloaded(const QString& fileName) {
  m_downloading = false;
  m_size->hide();
  m_progress->hide();
  // The data is saved and shut down before the file is opened, so a failed opening has to reopen
  // the data file below. A missing OpenFile hook counts as a failure.
  if (m_hooks.SaveAndShutDown) m_hooks.SaveAndShutDown();
  const bool opened = m_hooks.OpenFile ? m_hooks.OpenFile(fileName) : false;
  if (!opened) {
    MessageDlg(Text(0), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    // The program stays usable: its data file comes back.
    if (m_hooks.ReopenDataFile) m_hooks.ReopenDataFile();
    Finish();
    return;
  }
  // The dialog is finished before the program is told to terminate. m_hooks can still be used
  // afterwards: the silent dialog is deleted later, and the modal one only after exec has
  // returned.
  Finish();
  if (m_hooks.CloseDatabaseAndTerminate) m_hooks.CloseDatabaseAndTerminate();
}

void TfrmCheckUpdates::TransferFailed(TUpdateError error, const QString& /*detail*/) {
  // Remembered before the flag is cleared, since the signature case below depends on it.
  const bool wasDownloading = m_downloading;
  m_downloading = false;
  m_size->hide();
  m_progress->hide();
  // After the user has cancelled, or once a failure has been reported, further failures only hide
  // the progress display.
  if (!m_listening) return;
  // A file that fails its signature check ends the dialog with a message, in silent mode too; it
  // never reaches OpenFile. A bad signature outside a download is handled as a general failure
  // below.
  if (error == TUpdateError::BadSignature && wasDownloading) {
    MessageDlg(Text(0), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    Finish();
    return;
  }
  m_listening = false;
  if (Silent) {
    Finish();
    return;
  }
  MessageDlg(Text(2), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  m_closeButton->setText(Text(9));
}

// Asks only while a download runs; a refusal leaves everything going. Listening stops before
// Cancel, so a failure reported by the cancelled transfer brings up no error message.
void TfrmCheckUpdates::CloseBtnClick() {
  if (m_downloading &&
      MessageDlg(Text(3), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) {
    return;
  }
  m_listening = false;
  m_client->Cancel();
  m_downloading = false;
  Finish();
}

// Escape arrives here, so it asks the same question as the button.
void TfrmCheckUpdates::reject() { CloseBtnClick(); }

void TfrmCheckUpdates::closeEvent(QCloseEvent* event) {
  if (m_downloading) {
    // Ignoring the event keeps the window open if the user chooses to go on; otherwise
    // CloseBtnClick ends the dialog itself.
    event->ignore();
    CloseBtnClick();
    return;
  }
  // For a visible dialog the base handler calls reject, which leads to CloseBtnClick and Finish.
  QDialog::closeEvent(event);
}

TUpdateConfig ProgramUpdateConfig() {
  TUpdateConfig config;
  config.PageUrl = TfrmCheckUpdates::ConfiguredPageUrl();
  config.PublicKey = MakerPublicKey();
  return config;
}

void ShowCheckForUpdates(TUpdateConfig config, TfrmCheckUpdates::THooks hooks, QWidget* owner) {
  // Copied first because hooks is moved into the dialog on the next line.
  const std::function<void()> addTray = hooks.AddTrayIcon;
  auto* dialog = new TfrmCheckUpdates(std::move(config), std::move(hooks), owner);
  dialog->exec();
  const bool accepted = dialog->UpdateAccepted();
  // Ends any transfer still running before the dialog and its client are deleted. The consent was
  // read above, while the dialog still existed.
  dialog->Client().Cancel();
  delete dialog;
  if (accepted && addTray) addTray();
}

// The dialog deletes itself after finishing, so the caller must not delete the returned pointer or
// rely on it beyond that.
TfrmCheckUpdates* StartSilentUpdateCheck(TUpdateConfig config, TfrmCheckUpdates::THooks hooks, QWidget* owner) {
  const std::function<void()> addTray = hooks.AddTrayIcon;
  auto* dialog = new TfrmCheckUpdates(std::move(config), std::move(hooks), owner);
  dialog->Silent = true;
  // Connected before StartCheck, so a check that ends at once is still cleaned up.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, addTray] {
    const bool accepted = dialog->UpdateAccepted();
    dialog->Client().Cancel();
    // Later: the check may still be on its way out of a hook.
    dialog->deleteLater();
    if (accepted && addTray) addTray();
  });
  dialog->StartCheck();
  return dialog;
}

}  // namespace zelvane
