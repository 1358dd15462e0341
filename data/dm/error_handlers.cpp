// The data module's answers to dataset errors (edit, post, delete), the
// password of an encrypted data file, the repair question, and the main
// window's refresh and repair run once the operation that needed them has
// returned.
//
// A row another process changed (-4 on edit, -5 on delete) is read again
// and the operation retried at once: the item lists are not reloaded under
// the save or delete that is still running (its item would be freed under
// it); the main window's refresh follows when the module is idle again. A
// row another process deleted (-6, -7) is reported, the operation given up,
// and the refresh follows the same way.
#include <QCoreApplication>
#include <QTimer>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/exec/engine_row_error.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "engine/storage/base/secret_text.h"
#include "platform/code_page.h"
#include "platform/data_access/database_error.h"

namespace zelvane {

namespace {

enum TEngineCode : std::int32_t {
  kModifiedOnUpdate = -4,
  kModifiedOnDelete = -5,
  kDeletedOnUpdate = -6,
  kDeletedOnDelete = -7,
  kConstraint = -8,
  kRecordLocked = -12,
  kTableLocked = -13,
};

// How often a busy module looks again whether the due refresh can run.
constexpr int kBusyRecheckMs = 250;

QString Text(int ids) { return siLang_DM().Text(ids); }

void ShowError(const QString& text) { DMMessageBox(text, TDMBoxType::Error, TDMBoxButtons::Ok); }

platform::TDataAction AskRetry(const QString& question) {
  return DMMessageBox(question, TDMBoxType::Warning, TDMBoxButtons::YesNo) == TDMAnswer::Yes ? platform::daRetry
                                                                                           : platform::daAbort;
}

// The engine's record error, or nullptr once the error's own message was
// shown (any other database error).
const vsx::EVSXEngineError* RecordErrorOrShow(const platform::EDatabaseError& error) {
  const auto* engine = dynamic_cast<const vsx::EVSXEngineError*>(&error);
  if (engine == nullptr) ShowError(QString::fromUtf8(error.what()));
  return engine;
}

// Overwrites the typed text; a copy Qt shares elsewhere is beyond reach.
void WipeText(QString& text) {
  text.fill(QChar(u'\0'));
  text.clear();
}

bool FitsCodePage(const QString& text) {
  for (QChar c : text)
    if (!platform::IsCp1252Char(c.unicode())) return false;
  return true;
}

}  // namespace

void TDM::BindErrorHandlers() {
  auto edit = [this](platform::TDataSet& d, platform::EDatabaseError& e, platform::TDataAction& a) {
    Q_TaskEditError(d, e, a);
  };
  auto erase = [this](platform::TDataSet& d, platform::EDatabaseError& e, platform::TDataAction& a) {
    Q_TaskDeleteError(d, e, a);
  };
  auto post = [this](platform::TDataSet& d, platform::EDatabaseError& e, platform::TDataAction& a) {
    Q_TaskPostError(d, e, a);
  };
  for (platform::TDataSet* dataSet : std::initializer_list<platform::TDataSet*>{
           Q_Task, Q_App, Q_Contact, Q_TaskContact, Q_TaskCategory, Q_LinkedNumber, Q_Temp, Q_Attachment, T_System}) {
    dataSet->OnEditError = edit;
    dataSet->OnDeleteError = erase;
    dataSet->OnPostError = post;
  }
  // A category is edited only to be renamed; its edit errors read as a
  // delete's.
  Q_Category->OnEditError = erase;
  Q_Category->OnDeleteError = erase;
  Q_Category->OnPostError = post;
  DB->OnPassword = [this](platform::TObject*, bool& continueOpen) { DBPassword(continueOpen); };
  DB->OnNeedRepair = [this](platform::TObject*, bool& doRepair) { DBNeedRepair(doRepair); };
}

// --- Dataset errors -----------------------------------------------------------

bool TDM::RetryWithRowReread(platform::TDataSet& dataSet, platform::TDataAction& action) {
  try {
    // The buffers read again from the file, the current row among them, so
    // that the retried operation starts from what the other process wrote.
    dataSet.Resync(platform::rmExact);
  } catch (const std::exception&) {
    return false;
  }
  action = platform::daRetry;
  RefreshLater();
  return true;
}

void TDM::Q_TaskEditError(platform::TDataSet& dataSet, platform::EDatabaseError& error,
                          platform::TDataAction& action) {
  action = platform::daAbort;
  const vsx::EVSXEngineError* engine = RecordErrorOrShow(error);
  if (engine == nullptr) return;
  switch (engine->ErrorCode()) {
    case kTableLocked:
      action = AskRetry(Text(61) + Text(60));
      return;
    case kRecordLocked:
      action = AskRetry(Text(58) + Text(60));
      return;
    case kDeletedOnUpdate:
      if (m_rowGoneHandledByCaller > 0) {
        action = platform::daFail;
        return;
      }
      break;
    case kModifiedOnUpdate:
      if (RetryWithRowReread(dataSet, action)) return;
      // Gone as well by now: as a deleted row.
      break;
    default:
      ShowError(QString::fromUtf8(error.what()));
      return;
  }
  DMMessageBox(Text(65) + Text(68), TDMBoxType::Warning, TDMBoxButtons::Ok);
  RefreshLater();
}

void TDM::Q_TaskDeleteError(platform::TDataSet& dataSet, platform::EDatabaseError& error,
                            platform::TDataAction& action) {
  action = platform::daAbort;
  const vsx::EVSXEngineError* engine = RecordErrorOrShow(error);
  if (engine == nullptr) return;
  switch (engine->ErrorCode()) {
    case kTableLocked:
      action = AskRetry(Text(71) + Text(60));
      return;
    case kRecordLocked:
      action = AskRetry(Text(69) + Text(60));
      return;
    case kDeletedOnDelete:
      break;
    case kModifiedOnDelete:
      DMMessageBox(Text(73) + Text(74), TDMBoxType::Warning, TDMBoxButtons::Ok);
      if (!RetryWithRowReread(dataSet, action)) RefreshLater();
      return;
    default:
      ShowError(QString::fromUtf8(error.what()));
      return;
  }
  DMMessageBox(Text(75) + Text(68), TDMBoxType::Warning, TDMBoxButtons::Ok);
  RefreshLater();
}

void TDM::Q_TaskPostError(platform::TDataSet&, platform::EDatabaseError& error, platform::TDataAction& action) {
  action = platform::daAbort;
  const vsx::EVSXEngineError* engine = RecordErrorOrShow(error);
  if (engine == nullptr) return;
  switch (engine->ErrorCode()) {
    case kConstraint:
      ShowError(QString::fromUtf8(engine->ErrorText()) + Text(77));
      return;
    case kTableLocked:
      action = AskRetry(Text(71) + Text(79));
      return;
    case kDeletedOnUpdate:
      if (m_rowGoneHandledByCaller > 0) {
        action = platform::daFail;
        return;
      }
      [[fallthrough]];
    default:
      ShowError(QString::fromUtf8(error.what()));
      return;
  }
}

// --- The main window's refresh and repair, once the operation returned ----------

void TDM::RefreshLater() {
  m_refreshPending = true;
  if (QCoreApplication::instance() != nullptr) m_laterTimer->start(0);
}

void TDM::RepairLater() {
  m_repairPending = true;
  if (QCoreApplication::instance() != nullptr) m_laterTimer->start(0);
}

void TDM::RunPendingRefresh() {
  // Without a file there is nothing to read again; coming back from
  // waiting reads everything anyway.
  if (!DB->Connected() && m_lockState == TLockState::Normal) m_refreshPending = false;
  if (!m_refreshPending && !m_repairPending) return;
  const bool refreshable = m_lockState == TLockState::Normal && DB->Connected() && IsDatabaseIdle();
  const bool repairable = m_lockState == TLockState::Normal && !DB->InTransaction();
  if ((m_refreshPending && !refreshable) || (m_repairPending && !repairable)) {
    // An edit or a transaction still runs (a dialog's): look again later.
    if (QCoreApplication::instance() != nullptr) m_laterTimer->start(kBusyRecheckMs);
    return;
  }
  TDMHost* host = DMHost();
  try {
    if (m_refreshPending) {
      m_refreshPending = false;
      if (host != nullptr) host->ARefresh();
    }
    if (m_repairPending) {
      m_repairPending = false;
      if (host != nullptr) host->ARepair();
    }
  } catch (const platform::EAbort&) {
  } catch (const std::exception& failure) {
    // Run from a timer: nobody above to report to but the user.
    ShowError(QString::fromUtf8(failure.what()));
  }
}

// --- Password and repair -------------------------------------------------------

void TDM::DBPassword(bool& continueOpen) {
  continueOpen = false;
  for (;;) {
    QString typed;
    if (!AskForPassword(typed)) {
      WipeText(typed);
      return;
    }
    if (FitsCodePage(typed)) {
      std::string password = platform::Utf16ToCp1252(
          std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()), static_cast<std::size_t>(typed.size())));
      WipeText(typed);
      DB->SetPassword(password);
      vsx::WipeSecret(password);
      continueOpen = true;
      return;
    }
    // Written in the file's code page it would be another password.
    WipeText(typed);
    ShowError(siLang_DM().Text(QStringLiteral("strErrPasswordChars")));
  }
}

void TDM::DBNeedRepair(bool& doRepair) {
  doRepair = false;
  if (DMMessageBox(Text(86), TDMBoxType::Warning, TDMBoxButtons::YesNo) == TDMAnswer::Yes) RepairLater();
}

}  // namespace zelvane
