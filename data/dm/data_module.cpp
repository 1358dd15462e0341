/*
 * Creates the module's database, queries, tables, data sources and timers in code and connects
 * their events to the module's handlers. The constructor runs this in a fixed order: components
 * first, then events, timers and texts, and the lock poll last. The queries and tables reach the
 * file through one shared database name, and the two item queries feed the rest of the program
 * through data sources. The services below act on those components: they refresh the shared
 * datasets as a group, reopen the attachments for one item, or reopen a query without losing its
 * row.
 */
#include "data/dm/data_module.h"

#include <QCoreApplication>
#include <QTimer>

#include "data/dm/dataset_fields.h"
#include "data/dm/date_window.h"
#include "data/dm/query_lines.h"
#include "data/dm/schema_script.h"
#include "data/shared/control_lists.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/table.h"
#include "platform/component.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/field.h"

namespace zelvane {

TDM* DM = nullptr;

namespace {

// Given to DB and to every query and table made here; a component with another name would not find
// this connection.
const std::string kDatabaseName = "db";

}  // namespace

// The language observer is registered before the components exist. Its callback only reloads
// texts, so it needs none of them. BindEvents must follow MakeComponents because it dereferences
// the pointers set there.
TDM::TDM()
    : m_components(std::make_unique<platform::TComponent>(nullptr)),
      m_lockTimer(std::make_unique<QTimer>()),
      m_languageLink(TLanguageManager::Instance().AddObserver([this] { siLang_DMChangeLanguage(); })) {
  MakeComponents();
  BindEvents();
  // LockTimer is a plain pointer to the timer that m_lockTimer owns; it must not be deleted
  // through this pointer.
  LockTimer = m_lockTimer.get();
  LockTimer->setInterval(m_lockTimings.PollMs);
  QObject::connect(LockTimer, &QTimer::timeout, [this] { LockTimerTimer(); });
  m_waitTimer = std::make_unique<QTimer>();
  QObject::connect(m_waitTimer.get(), &QTimer::timeout, [this] { WaitRetryTimer(); });
  // Single shot: one start leads to one RunPendingRefresh, not to a repeating one.
  m_laterTimer = std::make_unique<QTimer>();
  m_laterTimer->setSingleShot(true);
  QObject::connect(m_laterTimer.get(), &QTimer::timeout, [this] { RunPendingRefresh(); });
  UpdateStrings();
  DB->Close();
  StartLockTimer();
}

// Callbacks are cut off first, so neither a language change nor a timer reaches the module while
// it is taken apart. A failed close is swallowed because an exception leaving a destructor would
// end the program.
TDM::~TDM() {
  m_languageLink.Reset();
  StopLockWork();
  m_laterTimer->stop();
  // Datasets first (queries before tables), then the file: as DB.Close does.
  try {
    DB->Close();
  } catch (...) {
    // Nothing to report to at the end of the module; the owner frees the rest.
  }
}

void TDM::MakeComponents() {
  platform::TComponent* owner = m_components.get();
  DB = new vsx::TVSXDatabase(owner);
  DB->SetDatabaseName(kDatabaseName);
  DB->SetExclusive(false);
  DB->SetMultiUser(true);
  DB->SetHandleShared(true);
  DB->SetMaxConnections(vsx::TVSXDatabase::kDefaultMaxConnections);
  DB->SetSessionName("Default");
  DB->SetSilentMode(true);

  // Empty lines leave the SQL unset, as Q_Temp needs; live asks for a result that can be edited.
  auto query = [&](const QStringList& lines, bool live) {
    auto* made = new vsx::TVSXQuery(owner);
    made->SetDatabaseName(kDatabaseName);
    made->SetRequestLive(live);
    if (!lines.isEmpty()) SetSQLLines(*made, lines);
    return made;
  };
  Q_Task = query({"SELECT * FROM TTask", "WHERE NOT Deleted", "ORDER BY TaskOrder, ID"}, true);
  // The unrestricted text matches the cached bounds 0 and 0, which stand for no window.
  Q_App = query(AppAllItemsSQL(), true);
  Q_Contact = query({"SELECT * FROM TContact", "WHERE NOT Deleted", "ORDER BY DisplayAs"}, true);
  Q_Category = query({"SELECT * FROM TCategory", "ORDER BY Name"}, true);
  Q_Note = query({"SELECT * FROM TNote", "WHERE NOT Deleted"}, true);
  Q_TaskContact = query({"SELECT * FROM TTaskContact", "ORDER BY ID_Task"}, true);
  Q_TaskCategory = query({"SELECT * FROM TTaskCategory", "ORDER BY ID_Task"}, true);
  Q_LinkedNumber = query({"SELECT ID_Linked, COUNT (*) FROM TTask AS TTask2", "GROUP BY ID_Linked", "ORDER BY ID_Linked"},
                         true);
  Q_Attachment = query({"SELECT * FROM TAttachment", "WHERE (ItemType = :AItemType) AND (ID_Item = :AItemID)",
                        "ORDER BY FileName"},
                       true);
  Q_Temp = query({}, true);
  // The whole schema script goes in as a single entry. It is run with ExecSQL and returns no rows
  // to edit, hence not live.
  Q_CreateTables = query({QString::fromUtf8(kCreateTablesScript)}, false);

  // An empty name leaves the table unnamed until a user of T_Temp sets one.
  auto table = [&](const std::string& name) {
    auto* made = new vsx::TVSXTable(owner);
    made->SetDatabaseName(kDatabaseName);
    made->SetExclusive(false);
    if (!name.empty()) made->SetTableName(name);
    return made;
  };
  T_System = table("TSystem");
  T_Temp = table("");

  AddItemFields(*Q_Task, owner);
  AddItemFields(*Q_App, owner);
  AddAttachmentFields(*Q_Attachment, owner);

  auto source = [&](platform::TDataSet* dataSet) {
    auto* made = new platform::TDataSource(owner);
    made->SetDataSet(dataSet);
    return made;
  };
  DSQ_Task = source(Q_Task);
  DSQ_App = source(Q_App);
  DSQ_Contact = source(Q_Contact);
  DSQ_Category = source(Q_Category);
  DSQ_LinkedNumber = source(Q_LinkedNumber);
  DSQ_Temp = source(Q_Temp);
  DSQ_Attachment = source(Q_Attachment);
}

// The lambdas capture this, which holds because the module owns the components. Most drop the
// dataset argument, since their handler serves one known dataset; stamp passes it on because four
// datasets share it.
void TDM::BindEvents() {
  auto stamp = [this](platform::TDataSet& dataSet) { TablesBeforePost(dataSet); };
  Q_Task->AfterOpen = [this](platform::TDataSet&) { Q_TaskAfterOpen(); };
  Q_Task->BeforePost = stamp;
  Q_Task->AfterRefresh = [this](platform::TDataSet&) { Q_TaskAfterRefresh(); };
  Q_Task->OnCalcFields = [this](platform::TDataSet&) { Q_TaskCalcFields(); };
  Q_App->BeforePost = stamp;
  Q_App->AfterRefresh = [this](platform::TDataSet&) { Q_AppAfterRefresh(); };
  Q_App->OnCalcFields = [this](platform::TDataSet&) { Q_AppCalcFields(); };
  Q_Contact->BeforePost = stamp;
  Q_Contact->AfterScroll = [this](platform::TDataSet&) { Q_ContactAfterScroll(); };
  Q_Contact->AfterRefresh = [this](platform::TDataSet&) { Q_ContactAfterRefresh(); };
  Q_Category->BeforeDelete = [this](platform::TDataSet&) { Q_CategoryBeforeDelete(); };
  Q_Note->BeforePost = stamp;
  Q_Attachment->OnCalcFields = [this](platform::TDataSet&) { Q_AttachmentCalcFields(); };
  T_System->AfterOpen = [this](platform::TDataSet&) { T_SystemAfterOpen(); };
  T_System->AfterPost = [this](platform::TDataSet&) { T_SystemAfterPost(); };

  DB->BeforeCompact = [this](platform::TObject*) { DBBeforeCompact(); };
  DB->BeforeRepair = [this](platform::TObject*) { DBBeforeRepair(); };
  DB->OnCompactProgress = [this](platform::TObject*, int percent, bool&) { DBCompactProgress(percent); };
  // Copies the handler as it is now, so it must come after the assignment above; changing
  // OnCompactProgress later does not change this one.
  DB->OnRepairProgress = DB->OnCompactProgress;
  DB->OnChangeDatabaseSettingsProgress = [this](platform::TObject*, int percent, bool&) {
    DBChangeDatabaseSettingsProgress(percent);
  };
  BindErrorHandlers();
}

// --- Texts ------------------------------------------------------------------

void TDM::UpdateStrings() {
  const TLocalizedTexts& texts = siLang_DM();
  strErrExclusive = texts.Text(QStringLiteral("strErrExclusive"));
  // The position is the status index: StatusNames[1] gets IDS_41. StatusNames may not outgrow this
  // list, since the loop runs to its size.
  const char* statusKeys[] = {"strWideString", "IDS_41", "IDS_42", "IDS_44", "IDS_7"};
  for (std::size_t i = 0; i < StatusNames.size(); ++i) StatusNames[i] = texts.Text(QString::fromLatin1(statusKeys[i]));
}

void TDM::siLang_DMChangeLanguage() { UpdateStrings(); }

// --- Dataset services --------------------------------------------------------

std::array<vsx::TVSXQuery*, 7> TDM::SharedDatasets() const {
  return {Q_TaskContact, Q_TaskCategory, Q_Task, Q_App, Q_Contact, Q_Category, Q_Note};
}

// Eleven queries and two tables; a new dataset must be added here and the array size in the header
// raised.
std::array<platform::TDataSet*, 13> TDM::OwnDataSets() const {
  return {Q_Task,         Q_App,        Q_Contact, Q_Category,     Q_Note,   Q_TaskContact, Q_TaskCategory,
          Q_LinkedNumber, Q_Attachment, Q_Temp,    Q_CreateTables, T_System, T_Temp};
}

// T_System opens before the controls are disabled, so a failure there leaves them as they were. A
// later failure enables them again and passes on; datasets already handled stay refreshed, the
// rest are untouched.
void TDM::RefreshAllDatasets() {
  if (!T_System->Active()) T_System->Open();
  const auto datasets = SharedDatasets();
  SetControlsEnabled(false);
  try {
    for (vsx::TVSXQuery* dataSet : datasets) {
      if (dataSet->Active()) dataSet->Refresh();
      else dataSet->Open();
    }
  } catch (...) {
    SetControlsEnabled(true);
    throw;
  }
  SetControlsEnabled(true);
}

void TDM::SetControlsEnabled(bool enabled) {
  for (vsx::TVSXQuery* dataSet : SharedDatasets()) {
    if (enabled) dataSet->EnableControls();
    else dataSet->DisableControls();
  }
}

// The parameters take effect at the next open, hence the close first. With itemType 2 and itemId
// 15 the result holds only rows with ItemType 2 and ID_Item 15.
void TDM::OpenAttachments(int itemType, int itemId) {
  Q_Attachment->Close();
  Q_Attachment->ParamByName("AItemType")->SetAsInteger(itemType);
  Q_Attachment->ParamByName("AItemID")->SetAsInteger(itemId);
  Q_Attachment->Open();
}

// The key is read as text before the close, because the current row is lost with it. If that row
// held 42, Locate looks for "42" in the new result, wherever the row now stands. A closed or empty
// query gives an empty text, which is still searched for. The query ends up open even when the
// answer is false, unless an error passes on.
bool TDM::ReopenKeepingRecord(vsx::TVSXQuery& query, const QString& keyField) {
  const std::string name = keyField.toStdString();
  std::u16string value;
  if (query.Active() && query.FindField(name) != nullptr && !query.IsEmpty())
    value = query.FieldByName(name)->GetAsWideString();
  query.Close();
  query.Open();
  if (query.FindField(name) == nullptr) return false;
  return query.Locate(name, platform::VarFromWideString(value), 0);
}

}  // namespace zelvane
