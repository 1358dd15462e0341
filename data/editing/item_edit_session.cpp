/*
 * Carries one item's edit from dialog to data file so that it can be undone at each stage. The
 * constructor opens or joins a transaction, ApplyOk writes the edit, and Cancel, also reached
 * through the destructor, takes back what was written. Two undo means work side by side: the
 * database rollback for a transaction of its own, and the row journal for a joined one or for a
 * single failed ApplyOk. Objects in memory are put back separately, from a TSourceState taken
 * before the first change. The finished flag ends the session once, and the damaged flag bars
 * further saves after an incomplete undo.
 */
#include "data/editing/item_edit_session.h"

#include <algorithm>
#include <vector>

#include "data/dm/data_module.h"
#include "data/editing/row_journal.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"

namespace zelvane {

namespace {

constexpr int kTaskItemType = 1;

// Checked anew at each use, since the data module outlives no promise made when the session began:
// a closed database raises here instead of failing inside a later step.
TDM& Module() {
  if (DM == nullptr || DM->DB == nullptr || !DM->DB->Connected()) {
    throw ESessionError("No data file is open, so the item cannot be edited.");
  }
  return *DM;
}

// The IDs of the attachment rows the open attachments query shows with no
// item yet (added while the item was new).
std::vector<std::int32_t> UnownedAttachments(vsx::TVSXQuery& attachments) {
  std::vector<std::int32_t> ids;
  if (!attachments.Active()) return ids;
  platform::TField* id = attachments.FieldByName("ID");
  platform::TField* item = attachments.FieldByName("ID_Item");
  for (attachments.First(); !attachments.Eof(); attachments.Next()) {
    if (item->GetAsInteger() == 0) ids.push_back(id->GetAsInteger());
  }
  return ids;
}

// Counts by walking the rows, which leaves the query's cursor at the end. A closed query counts as
// 0.
int RowCount(vsx::TVSXQuery& query) {
  if (!query.Active()) return 0;
  int count = 0;
  for (query.First(); !query.Eof(); query.Next()) ++count;
  return count;
}

// Runs under the data module's own database and session names, so that the statement belongs to
// the same transaction as the other writes.
void Exec(TDM& dm, const std::string& sql) {
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName(dm.DB->DatabaseName());
  query.SetSessionName(dm.DB->SessionName());
  query.SetSQLText(sql);
  query.ExecSQL();
}

}  // namespace

// Everything the source holds before a step, to give it back exactly: a
// detached copy for the values Assign copies, and the rest by hand.
struct TItemEditSession::TSourceState {
  // Must be made before the source is touched. Linking remembers which items already pointed at
  // the source, so that UndoStep can tell a newly made one from them; an item with ID 0 has none
  // to look up.
  explicit TSourceState(TAppointment& source) : Values(std::make_unique<TAppointment>(nullptr)) {
    Values->Assign(source);
    ID = source.ID();
    UID = source.UID;
    NextAlarm = source.NextAlarm;
    LastChanged = source.LastChanged;
    TaskOrder = source.TaskOrder;
    Completed = source.Completed;
    DateCompleted = source.DateCompleted;
    Status = source.Status;
    if (source.List() != nullptr && ID != 0) Linking = source.List()->ItemsLinkedTo(ID);
  }

  void RestoreInto(TAppointment& source) const {
    source.Assign(*Values);
    // Assign copies rolled-up values; the item's own ones go back.
    source.Completed = Completed;
    source.DateCompleted = DateCompleted;
    source.Status = Status;
    source.UID = UID;
    source.NextAlarm = NextAlarm;
    source.LastChanged = LastChanged;
    source.TaskOrder = TaskOrder;
    // A new item that got an ID during the failed save goes back to 0, so the next ApplyOk treats
    // it as new again.
    if (source.ID() != ID) source.SetID(ID);
    // Comes last, so that nothing cached from the failed edit outlives the restored completion
    // values.
    TAppointment::ResetCompletedCache(&source);
  }

  std::unique_ptr<TAppointment> Values;
  std::int32_t ID = 0;
  QString UID;
  double NextAlarm = 0;
  double LastChanged = 0;
  double TaskOrder = 0;
  std::int32_t Completed = 0;
  double DateCompleted = 0;
  TItemStatus Status = kStatusActive;
  std::vector<TAppointment*> Linking;  // items of the list linked to the source
};

TItemEditSession::TItemEditSession(TAppointment& source) : m_source(source) {
  TDM& dm = Module();
  m_journal = std::make_unique<TRowJournal>(dm.DB->DatabaseName(), dm.DB->SessionName());
  vsx::TVSXQuery& attachments = *dm.Q_Attachment;
  m_attachmentsWereOpen = attachments.Active();
  if (m_attachmentsWereOpen) {
    // Read before OpenAttachments below, which points the same query at this item; afterwards the
    // earlier parameters would be lost.
    m_attachmentsItemType = attachments.ParamByName("AItemType")->GetAsInteger();
    m_attachmentsItemID = attachments.ParamByName("AItemID")->GetAsInteger();
  }
  if (dm.DB->InTransaction()) {
    m_mode = TMode::Joined;
  } else {
    dm.DB->StartTransaction();
    m_mode = TMode::Own;
  }
  try {
    dm.OpenAttachments(kTaskItemType, source.ID());
  } catch (...) {
    // The destructor does not run when a constructor throws, so a transaction started here has to
    // be rolled back by hand.
    if (m_mode == TMode::Own && dm.DB->InTransaction()) dm.DB->Rollback();
    m_finished = true;
    throw;
  }
}

TItemEditSession::~TItemEditSession() {
  if (m_finished) return;
  try {
    Cancel();
  } catch (...) {
    // Nothing can be reported from here; an own transaction is gone either
    // way, and a joined one belongs to its owner, who rolls it back.
  }
}

void TItemEditSession::BeforeNameAdded(const std::string& table) {
  // In Own mode the rollback removes the added name, so no note is needed.
  if (m_mode == TMode::Joined) m_journal->NoteNewRowsAbove(table);
}

TAppointment* TItemEditSession::ApplyOk(TAppointment& edited, const TOkRequest& request) {
  if (m_finished) throw ESessionError("The item's edit has already ended.");
  if (m_damaged) {
    throw ESessionError(
        "An earlier save of this item failed and could not be undone completely. Cancel the dialog: "
        "its changes cannot be saved any more.");
  }
  TDM& dm = Module();
  const TSourceState before(m_source);
  // Marks where this step's notes begin. Notes made earlier by the dialog stay in the journal for
  // a later Cancel, while a failed step undoes only what lies after this mark.
  const std::size_t position = m_journal->Position();
  TAppointment* made = nullptr;
  try {
    // Noted in Own mode too, because a failed save leaves the transaction open and must not leave
    // half its rows in it. A new item has no ID yet, so its UID identifies the row.
    if (before.ID != 0) {
      m_journal->NoteRow("TTask", before.ID);
      m_journal->NoteRowsWhere("TTaskCategory", "ID_Task", before.ID);
      m_journal->NoteRowsWhere("TTaskContact", "ID_Task", before.ID);
    } else {
      m_journal->NoteNewRow("TTask", m_source.UID);
    }
    m_source.Assign(edited);
    m_source.NrAttachments = RowCount(*dm.Q_Attachment);
    if (request.Schedule) made = m_source.CreateScheduledItem(request.ScheduleAt);
    m_source.UpdateNextAlarm(false, false);
    m_source.SaveToDataset(*dm.Q_Task);
    // Comes after the save, which gives a new item the ID written below. The IDs are gathered
    // first, so the updates do not run while the query is being walked.
    const std::vector<std::int32_t> unowned = UnownedAttachments(*dm.Q_Attachment);
    for (std::int32_t attachment : unowned) {
      m_journal->NoteRow("TAttachment", attachment);
      Exec(dm, "UPDATE TAttachment SET ID_Item = " + std::to_string(m_source.ID()) +
                   " WHERE ID = " + std::to_string(attachment));
    }
    if (m_mode == TMode::Own) dm.DB->Commit(true);
  } catch (...) {
    UndoStep(position, before, made);
    throw;
  }
  // Set only after the commit, so an error before this point leaves the session open for another
  // OK or a Cancel.
  m_finished = true;
  ReopenPreviousAttachments();
  return made;
}

// Runs while an exception is being handled, so nothing may escape: each failure is kept in
// m_damaged and the remaining steps still run. The order matters, as the source's new ID is needed
// to find rows and linked items until RestoreInto takes it away.
void TItemEditSession::UndoStep(std::size_t journalPosition, const TSourceState& before, TAppointment* made) noexcept {
  // Rows the step added under IDs it only now knows.
  try {
    if (before.ID == 0 && m_source.ID() != 0) {
      m_journal->NoteNewRowsWhere("TTaskCategory", "ID_Task", m_source.ID());
      m_journal->NoteNewRowsWhere("TTaskContact", "ID_Task", m_source.ID());
    }
  } catch (...) {
    m_damaged = true;
  }
  // A scheduled item made by the step (also one whose save failed, which
  // CreateScheduledItem did not get to return).
  std::vector<TAppointment*> madeItems;
  if (made != nullptr) madeItems.push_back(made);
  if (TAppointmentList* list = m_source.List(); list != nullptr && m_source.ID() != 0) {
    for (TAppointment* item : list->ItemsLinkedTo(m_source.ID())) {
      // Tasks and items linked before the step are not its work and must survive.
      if (item->IsATask || std::find(before.Linking.begin(), before.Linking.end(), item) != before.Linking.end()) {
        continue;
      }
      if (std::find(madeItems.begin(), madeItems.end(), item) == madeItems.end()) madeItems.push_back(item);
    }
  }
  for (TAppointment* item : madeItems) {
    try {
      // These notes read nothing from the table, so they may be made after the write; they only
      // tell Restore what to delete.
      m_journal->NoteNewRow("TTask", item->UID);
      if (item->ID() != 0) {
        m_journal->NoteNewRowsWhere("TTaskCategory", "ID_Task", item->ID());
        m_journal->NoteNewRowsWhere("TTaskContact", "ID_Task", item->ID());
      }
    } catch (...) {
      m_damaged = true;
    }
    // Taken out of the list before it is freed, so that the list keeps no pointer to a deleted
    // item.
    if (TAppointmentList* list = item->List(); list != nullptr && item->InList()) list->Extract(item);
    delete item;
  }
  before.RestoreInto(m_source);
  try {
    m_journal->Restore(journalPosition);
  } catch (...) {
    m_damaged = true;
  }
}

void TItemEditSession::Cancel() {
  if (m_finished) return;
  // Set before the work, so that a Cancel that raises is not tried a second time by the
  // destructor.
  m_finished = true;
  TDM& dm = Module();
  std::exception_ptr failure;
  try {
    if (m_mode == TMode::Own) {
      if (dm.DB->InTransaction()) dm.DB->Rollback();
    } else {
      // Taken before Restore, which erases the entries it has put back and with them the table
      // names.
      const std::vector<std::string> tables = m_journal->Tables();
      m_journal->Restore();
      // The shared lists of names read the restored rows again.
      for (const std::string& table : tables) {
        vsx::TVSXQuery* query = table == "TCategory" ? dm.Q_Category : table == "TContact" ? dm.Q_Contact : nullptr;
        if (query != nullptr && query->Active()) {
          query->Close();
          query->Open();
        }
      }
    }
  } catch (...) {
    // Held back until the earlier attachments are open again, then passed on.
    failure = std::current_exception();
  }
  ReopenPreviousAttachments();
  if (failure) std::rethrow_exception(failure);
}

void TItemEditSession::ReopenPreviousAttachments() noexcept {
  if (!m_attachmentsWereOpen || DM == nullptr) return;
  try {
    DM->OpenAttachments(m_attachmentsItemType, m_attachmentsItemID);
  } catch (...) {
    // The attachments shown before stay closed; their owner opens them again.
  }
}

}  // namespace zelvane
