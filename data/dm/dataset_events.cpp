// The data module's dataset and database events: stamping posts, the one
// TSystem row, calculated fields, the links of a deleted category, and what
// the main window hears of refreshes, contacts and maintenance progress.
#include <QString>
#include <string>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/dm/item_times.h"
#include "data/settings/program_settings.h"
#include "data/shared/uid.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/blob_fields.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"

namespace zelvane {

namespace {

// Fills both calculated times from four stored fields of the current row. Q_Task and Q_App share
// it and differ only in wholeDayEnd.
void SetItemTimes(platform::TDataSet& dataSet, bool wholeDayEnd) {
  const TItemTimes times = CalcItemTimes(
      dataSet.FieldByName("WholeDay")->GetAsBoolean(), dataSet.FieldByName("BeginDate")->GetAsDateTime(),
      dataSet.FieldByName("Time")->GetAsDateTime(), dataSet.FieldByName("Duration")->GetAsInteger(), wholeDayEnd);
  dataSet.FieldByName("CalcBeginTime")->SetAsDateTime(times.Begin);
  dataSet.FieldByName("CalcEndTime")->SetAsDateTime(times.End);
}

}  // namespace

// --- Posting ------------------------------------------------------------------

void TDM::TablesBeforePost(platform::TDataSet& dataSet) {
  // Stamped on each post, so a value the caller put in LastChanged is overwritten.
  dataSet.FieldByName("LastChanged")->SetAsDateTime(platform::Now());
  platform::TField* uid = dataSet.FieldByName("UID");
  // Only a null or empty UID is filled; an existing one is kept, so editing a row does not change
  // its identity.
  if (uid->IsNull() || uid->GetAsString().empty()) uid->SetAsString(NewUID().toStdString());
}

// The emptiness test keeps the table at one row, since the lock poll closes and reopens it again
// and again.
void TDM::T_SystemAfterOpen() {
  if (!T_System->IsEmpty()) return;
  T_System->Append();
  T_System->FieldByName("LastBackup")->SetAsDateTime(platform::Now());
  T_System->Post();
}

// The row carries the lock requests that other instances poll for, so a post is flushed at once.
void TDM::T_SystemAfterPost() { DB->FlushBuffers(); }

// Runs while the category's ID can still be read. For ID 7 it deletes the TTaskCategory rows whose
// ID_Category is 7; a null ID has no links to remove.
void TDM::Q_CategoryBeforeDelete() {
  platform::TField* id = Q_Category->FieldByName("ID");
  if (id->IsNull()) return;
  vsx::TVSXQuery links(nullptr);
  links.SetDatabaseName(Q_Category->DatabaseName());
  // The ID is an integer of the program's own row, never text a user typed.
  links.SetSQLText("DELETE FROM TTaskCategory\nWHERE ID_Category = " + std::to_string(id->GetAsInteger()));
  links.ExecSQL();
}

// --- Calculated fields ----------------------------------------------------------

void TDM::Q_TaskCalcFields() { SetItemTimes(*Q_Task, false); }

void TDM::Q_AppCalcFields() { SetItemTimes(*Q_App, true); }

// An attachment that is not embedded gets Size 0, whatever FileContent holds.
void TDM::Q_AttachmentCalcFields() {
  std::int64_t size = 0;
  if (Q_Attachment->FieldByName("Embedded")->GetAsBoolean())
    size = static_cast<platform::TBlobField*>(Q_Attachment->FieldByName("FileContent"))->BlobSize();
  Q_Attachment->FieldByName("Size")->SetAsInteger(static_cast<std::int32_t>(size));
}

// --- What the main window hears -----------------------------------------------

void TDM::Q_TaskAfterOpen() { Q_LinkedNumber->Open(); }

// The reminder timer stays stopped until the alarm queue is rebuilt from the reloaded items.
// Q_LinkedNumber is refreshed even without a host, and before the tree is rebuilt.
void TDM::Q_TaskAfterRefresh() {
  TDMHost* host = DMHost();
  if (host) {
    host->StopReminderTimer();
    host->ClearNotesPaneObject();
    host->ReloadItemList(*Q_Task);
  }
  Q_LinkedNumber->Refresh();
  if (host) {
    host->RebuildTaskTree();
    host->RebuildAlarmQueue();
    host->StartReminderTimer();
  }
}

void TDM::Q_AppAfterRefresh() {
  if (TDMHost* host = DMHost()) host->RequerySchedule();
}

void TDM::Q_ContactAfterRefresh() {
  if (TDMHost* host = DMHost()) host->RedrawContactCards();
}

// The old contact is freed first, so an empty query leaves the window with none. The action states
// are updated in either case.
void TDM::Q_ContactAfterScroll() {
  TDMHost* host = DMHost();
  if (!host) return;
  host->FreeCurrentContact();
  if (!Q_Contact->IsEmpty()) {
    host->MakeCurrentContact(*Q_Contact);
    // The setting is tested first, so the host is asked about focus only when contacts may use the
    // notes pane.
    if (Settings().Values().GetBool(QStringLiteral("UseForTaskNotes")) && host->NotesMemoCanFocus() &&
        host->ContactCardsFocused())
      host->ShowCurrentContactInNotesPane();
  }
  host->UpdateActionStates();
}

// The position returns to 0 before the new message, so an earlier run's percentage does not stand
// beside it.
void TDM::DBBeforeCompact() {
  if (TDMHost* host = DMHost()) {
    host->SetProgressPosition(0);
    host->SetProgressMessage(siLang_DM().Text(84));
  }
}

void TDM::DBBeforeRepair() {
  if (TDMHost* host = DMHost()) {
    host->SetProgressPosition(0);
    host->SetProgressMessage(siLang_DM().Text(85));
  }
}

void TDM::DBCompactProgress(int percentDone) {
  if (TDMHost* host = DMHost()) host->SetProgressPosition(percentDone);
}

// Shares the progress position with compacting.
void TDM::DBChangeDatabaseSettingsProgress(int percentDone) {
  if (TDMHost* host = DMHost()) host->SetProgressPosition(percentDone);
}

}  // namespace zelvane
