// An item and its row: loading, saving, the category and assignee rows, and
// the data module's item store.
#include <QByteArray>
#include <string>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/item_save_batch.h"
#include "data/items/item_store.h"
#include "data/items/item_text.h"
#include "engine/sql/components/database.h"
#include "engine/sql/exec/engine_row_error.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

// The record-level error of an edit or post whose row another process
// deleted.
constexpr std::int32_t kUpdateDeletedByOther = -6;

bool Locate(platform::TDataSet& dataSet, const char* field, std::int32_t value) {
  return dataSet.Locate(field, platform::VarFromInteger(value), 0);
}

// Q_App is saved without its date window, so that every scheduled item's row
// can be found; the window is forgotten afterwards and rebuilt by the next
// view that sets one.
class TAppWindowLift {
 public:
  explicit TAppWindowLift(vsx::TVSXQuery& query) : m_lifted(DM != nullptr && &query == DM->Q_App) {
    if (!m_lifted) return;
    query.DisableControls();
    try {
      DM->RemoveAppDateWindow();
    } catch (...) {
      query.EnableControls();
      throw;
    }
  }
  ~TAppWindowLift() {
    if (!m_lifted) return;
    DM->InvalidateAppDateWindow();
    DM->Q_App->EnableControls();
  }
  TAppWindowLift(const TAppWindowLift&) = delete;
  TAppWindowLift& operator=(const TAppWindowLift&) = delete;

 private:
  bool m_lifted;
};

// Refreshes a query without telling its AfterRefresh listener (the main
// window would reload its item list under the save).
void RefreshQuietly(vsx::TVSXQuery& query) {
  TDataSetEventAside aside(query.AfterRefresh);
  query.Refresh();
}

// Whether the table behind `query` still holds the item's row, not deleted.
bool RowIsLive(vsx::TVSXQuery& query, std::int32_t id) {
  vsx::TVSXQuery probe(nullptr);
  probe.SetDatabaseName(query.DatabaseName());
  probe.SetSessionName(query.SessionName());
  probe.SetSQLText("SELECT ID FROM TTask WHERE ID = " + std::to_string(id) + " AND NOT Deleted");
  probe.Open();
  return !probe.IsEmpty();
}

void LoadLinkIDs(platform::TDataSet& query, const char* column, std::int32_t id, TArrayOfInteger& ids) {
  ids.clear();
  if (!query.Active() || query.IsEmpty()) return;
  query.First();
  if (!Locate(query, "ID_Task", id)) return;
  platform::TField* task = query.FieldByName("ID_Task");
  platform::TField* value = query.FieldByName(column);
  // The query is ordered by ID_Task: the item's rows follow one another.
  for (; !query.Eof() && task->GetAsInteger() == id; query.Next()) ids.push_back(value->GetAsInteger());
}

// Whether the item's link rows already hold exactly the values of `ids`
// (every row's value among them, every one of them in a row): the common
// case of a save, answered by one search and the item's own rows, where the
// filter below would go over the query and, with a plug-in saving thousands
// of tasks, cost most of the save.
bool LinkRowsMatch(vsx::TVSXQuery& query, const char* column, std::int32_t id, const TArrayOfInteger& ids) {
  if (!Locate(query, "ID_Task", id)) return ids.empty();
  platform::TField* task = query.FieldByName("ID_Task");
  platform::TField* value = query.FieldByName(column);
  TArrayOfInteger present;
  // The query is ordered by ID_Task: the item's rows follow one another.
  for (; !query.Eof() && task->GetAsInteger() == id; query.Next()) {
    if (!IntArrayContains(value->GetAsInteger(), ids)) return false;
    present.push_back(value->GetAsInteger());
  }
  for (std::int32_t wanted : ids)
    if (!IntArrayContains(wanted, present)) return false;
  return true;
}

void SaveLinkIDs(vsx::TVSXQuery& query, const char* column, std::int32_t id, const TArrayOfInteger& ids) {
  if (!query.Active()) query.Open();
  if (LinkRowsMatch(query, column, id, ids)) return;
  query.DisableControls();
  try {
    query.SetFilter("ID_Task = " + std::to_string(id));
    query.SetFiltered(true);
    platform::TField* value = query.FieldByName(column);
    query.First();
    while (!query.Eof()) {
      if (!IntArrayContains(value->GetAsInteger(), ids)) {
        query.Delete();
      } else {
        query.Next();
      }
    }
    for (std::int32_t wanted : ids) {
      if (Locate(query, column, wanted)) continue;
      query.Append();
      query.FieldByName("ID_Task")->SetAsInteger(id);
      value->SetAsInteger(wanted);
      query.Post();
    }
  } catch (...) {
    if (query.State() == platform::dsEdit || query.State() == platform::dsInsert) query.Cancel();
    query.SetFiltered(false);
    query.EnableControls();
    throw;
  }
  query.SetFiltered(false);
  query.EnableControls();
}

// The link rows of a row just appended: its ID is new, so it has none yet
// and nothing needs to be searched or removed (each search would read the
// link table under its read lock).
void AppendLinkIDs(vsx::TVSXQuery& query, const char* column, std::int32_t id, const TArrayOfInteger& ids) {
  if (ids.empty()) return;
  if (!query.Active()) query.Open();
  query.DisableControls();
  try {
    TArrayOfInteger written;
    for (std::int32_t wanted : ids) {
      // A value named twice gets one row (the pair is the table's key).
      if (IntArrayContains(wanted, written)) continue;
      query.Append();
      query.FieldByName("ID_Task")->SetAsInteger(id);
      query.FieldByName(column)->SetAsInteger(wanted);
      query.Post();
      written.push_back(wanted);
    }
  } catch (...) {
    if (query.State() == platform::dsInsert) query.Cancel();
    query.EnableControls();
    throw;
  }
  query.EnableControls();
}

// A memo column takes `bytes`; an empty value is not written into a column
// that is null already (it reads back the same, and writing it would open
// the column's BLOB under the table's lock).
void SetMemoBytes(platform::TField& field, const std::string& bytes) {
  if (bytes.empty() && field.IsNull()) return;
  field.SetAsString(bytes);
}

class TDataModuleItemStore final : public TItemStore {
 public:
  void SaveTask(TAppointment& item) override {
    if (DM != nullptr) item.SaveToDataset(*DM->Q_Task);
  }
  void SaveScheduled(TAppointment& item) override {
    if (DM != nullptr) item.SaveToDataset(*DM->Q_App);
  }
  void MarkDeleted(TAppointment& item) override {
    if (DM == nullptr || item.ID() == 0 || !DM->Q_Task->Active()) return;
    vsx::TVSXQuery& tasks = *DM->Q_Task;
    if (!Locate(tasks, "ID", item.ID())) return;
    tasks.Edit();
    tasks.FieldByName("Deleted")->SetAsBoolean(true);
    tasks.Post();
  }
  void ReloadTask(TAppointment& item) override {
    if (DM != nullptr && item.ID() != 0 && DM->Q_Task->Active()) item.LoadFromDataset(*DM->Q_Task, true);
  }
  void AsOne(const std::function<void()>& work) override {
    TItemSaveBatch batch;
    vsx::TVSXDatabase* db = DM != nullptr ? DM->DB : nullptr;
    if (db == nullptr || !db->Connected() || db->InTransaction()) {
      work();
      return;
    }
    db->StartTransaction();
    try {
      work();
    } catch (...) {
      db->Rollback();
      throw;
    }
    db->Commit(true);
  }
};

}  // namespace

TItemStore& DataModuleItemStore() {
  static TDataModuleItemStore store;
  return store;
}

void TAppointment::ReadRowValues(const TItemColumns& c) {
  const QString uid = FieldText(*c.UID);
  if (!uid.isEmpty()) UID = uid;
  SetIsATask(c.IsATask->GetAsBoolean());
  DateCreated = c.DateCreated->GetAsDateTime();
  Color = c.Color->GetAsInteger();
  BeginDate = c.BeginDate->GetAsDateTime();
  WholeDay = c.WholeDay->GetAsBoolean();
  Description = FieldWideText(*c.Description);
  Completed = c.Completed->GetAsInteger();
  m_completedCache = -1;
  Duration = c.Duration->GetAsInteger();
  NextAlarm = c.NextAlarm->GetAsDateTime();
  if (c.Notes->IsNull()) {
    Notes.clear();
  } else {
    const std::string bytes = c.Notes->GetAsString();
    Notes = NotesFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  Priority = static_cast<TItemPriority>(c.Priority->GetAsInteger());
  Time = c.Time->GetAsDateTime();
  DateCompleted = c.DateCompleted->GetAsDateTime();
  RecurringInfo.Recurring = c.Recurring->GetAsBoolean();
  const QString rule = FieldText(*c.RecurringString);
  try {
    SetRecurringString(rule);
  } catch (const platform::EConvertError&) {
    // A rule text that cannot be read is kept as it is (saving must not lose
    // it); its questions report the error when they are asked.
    m_recurringString = rule;
  }
  RemindInfo.Remind = c.Remind->GetAsBoolean();
  RemindInfo.RemindTime = c.RemindTime->GetAsDateTime();
  RemindInfo.RemindMinBefore = c.RemindMinBefore->GetAsInteger();
  LastChanged = c.LastChanged->GetAsDateTime();
  TaskOrder = c.TaskOrder->GetAsFloat();
  AlwaysVisible = c.AlwaysVisible->GetAsBoolean();
  Status = static_cast<TItemStatus>(c.Status->GetAsInteger());
  NrAttachments = c.NrAttachments->GetAsInteger();
}

void TAppointment::LoadFromDataset(platform::TDataSet& dataSet, bool locate) {
  if (dataSet.IsEmpty()) return;
  const TItemColumns c(dataSet);
  if (locate) {
    if (c.ID->GetAsInteger() != m_id && !Locate(dataSet, "ID", m_id)) return;
  } else {
    SetID(c.ID->GetAsInteger());
  }
  ReadRowValues(c);
  SetID_Linked(c.ID_Linked->GetAsInteger());
  const std::int32_t parentID = c.ID_Parent->GetAsInteger();
  try {
    SetID_Parent(parentID);
  } catch (const EItemError&) {
    // The row would close a loop of parents (another instance moved the
    // tasks): this task goes to the top level.
    SetID_Parent(0);
  }
  if (DM != nullptr) {
    LoadAssigneeIDs(*DM->Q_TaskContact, m_assigneeIDs);
    LoadCategoryIDs(*DM->Q_TaskCategory, m_categoryIDs);
  }
  m_assigneesText.clear();
  m_categoriesText.clear();
}

void TAppointment::LoadAssigneeIDs(platform::TDataSet& query, TArrayOfInteger& ids) const {
  LoadLinkIDs(query, "ID_Contact", m_id, ids);
}

void TAppointment::LoadCategoryIDs(platform::TDataSet& query, TArrayOfInteger& ids) const {
  LoadLinkIDs(query, "ID_Category", m_id, ids);
}

void TAppointment::SaveAssigneeIDs(vsx::TVSXQuery& query, const TArrayOfInteger& ids) const {
  SaveLinkIDs(query, "ID_Contact", m_id, ids);
}

void TAppointment::SaveCategoryIDs(vsx::TVSXQuery& query, const TArrayOfInteger& ids) const {
  SaveLinkIDs(query, "ID_Category", m_id, ids);
}

void TAppointment::WriteRowValues(const TItemColumns& c) {
  SetFieldText(*c.UID, UID);
  c.IsATask->SetAsBoolean(IsATask);
  c.DateCreated->SetAsDateTime(DateCreated);
  c.Color->SetAsInteger(Color);
  c.BeginDate->SetAsDateTime(BeginDate);
  c.WholeDay->SetAsBoolean(WholeDay);
  SetFieldWideText(*c.Description, Description);
  c.ID_Linked->SetAsInteger(m_idLinked);
  c.ID_Parent->SetAsInteger(m_idParent);
  c.Completed->SetAsInteger(Completed);
  c.Duration->SetAsInteger(static_cast<std::int32_t>(Duration));
  c.NextAlarm->SetAsDateTime(NextAlarm);
  SetMemoBytes(*c.Notes, NotesToBytes(Notes).toStdString());
  c.Priority->SetAsInteger(Priority);
  c.Time->SetAsDateTime(Time);
  c.DateCompleted->SetAsDateTime(GetDateCompleted());
  c.Recurring->SetAsBoolean(RecurringInfo.Recurring);
  SetMemoBytes(*c.RecurringString, ToWindows1252(m_recurringString).toStdString());
  c.Remind->SetAsBoolean(RemindInfo.Remind);
  c.RemindTime->SetAsDateTime(RemindInfo.RemindTime);
  c.RemindMinBefore->SetAsInteger(RemindInfo.RemindMinBefore);
  c.TaskOrder->SetAsFloat(TaskOrder);
  c.AlwaysVisible->SetAsBoolean(AlwaysVisible);
  c.Status->SetAsInteger(Status);
  c.NrAttachments->SetAsInteger(NrAttachments);
}

void TAppointment::SaveToDataset(vsx::TVSXQuery& query) {
  TAppWindowLift lift(query);
  // A row gone meanwhile is this routine's to answer (below), not the data
  // module's error handler's.
  TDM::TRowGoneHandledByCaller rowGone(DM);
  // A parent set before it had an ID is named by its ID from now on.
  GetParent();
  GetLinked();
  auto appendRow = [&] {
    if (TItemSaveBatch::RefreshBeforeAppend(query)) RefreshQuietly(query);
    query.Append();
  };
  auto writeAndPost = [&] {
    WriteRowValues(TItemColumns(query));
    query.Post();
  };
  auto cancel = [&] {
    if (query.State() == platform::dsEdit || query.State() == platform::dsInsert) query.Cancel();
  };
  // Its own row when it is there; a row another instance deleted since the
  // query read it counts as gone, and the item is written as a new row.
  bool appended = true;
  if (m_id != 0 && Locate(query, "ID", m_id)) {
    try {
      query.Edit();
      appended = false;
    } catch (const vsx::EVSXEngineError& error) {
      if (error.ErrorCode() != kUpdateDeletedByOther) throw;
    }
  } else if (m_id != 0 && RowIsLive(query, m_id)) {
    // The row is there but not among this query's rows (a task saved
    // through the schedule's query): a second row would split the item.
    throw EItemError("The item cannot be saved through a query that does not hold its row.");
  }
  if (appended) appendRow();
  try {
    writeAndPost();
  } catch (const vsx::EVSXEngineError& error) {
    cancel();
    if (appended || error.ErrorCode() != kUpdateDeletedByOther) throw;
    appendRow();
    appended = true;
    try {
      writeAndPost();
    } catch (...) {
      cancel();
      throw;
    }
  } catch (...) {
    cancel();
    throw;
  }

  LastChanged = query.FieldByName("LastChanged")->GetAsDateTime();
  if (query.FieldByName("ID")->GetAsInteger() == 0 && DM != nullptr) {
    DM->ReopenKeepingRecord(query, QStringLiteral("UID"));
  }
  const std::int32_t rowID = query.FieldByName("ID")->GetAsInteger();
  const std::int32_t oldID = m_id;
  if (m_id == 0) {
    SetID(rowID);
  } else if (appended && rowID != 0 && rowID != m_id) {
    // The item's row had gone (purged, or deleted by another instance): the
    // item is the new row from now on, and what named its old ID follows.
    SetID(rowID);
    if (m_list != nullptr && !m_list->IsView()) m_list->FollowNewID(*this, oldID);
  }
  if (DM == nullptr) return;
  if (appended) {
    AppendLinkIDs(*DM->Q_TaskContact, "ID_Contact", m_id, m_assigneeIDs);
    AppendLinkIDs(*DM->Q_TaskCategory, "ID_Category", m_id, m_categoryIDs);
  } else {
    SaveAssigneeIDs(*DM->Q_TaskContact, m_assigneeIDs);
    SaveCategoryIDs(*DM->Q_TaskCategory, m_categoryIDs);
  }
}

}  // namespace zelvane
