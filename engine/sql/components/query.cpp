// The query component: SQL text and its parameters, preparing the SQL
// processor, running the text for a result cursor or for its changes, and
// the master link that fills parameters.
#include "engine/sql/components/query.h"

#include <utility>

#include "engine/sql/components/database.h"
#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/parse/lexer.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/local_session.h"
#include "platform/data_access/data_link.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/field.h"
#include "platform/data_access/field_defs.h"

namespace vsx {
namespace {

// Use flags of the dataset's database (dataset.h): 1 held while prepared by
// Prepare, 2 while ExecSQL runs.
constexpr int kDatabaseUsePrepared = 1;
constexpr int kDatabaseUseExecSQL = 2;

// Sets the database component's SilentMode for one scope: an open asks
// nothing of the user.
class SilentScope {
 public:
  // A null database turns the scope into a no-op. The previous value is saved and put back, so a
  // component that was already silent stays silent afterwards.
  explicit SilentScope(TVSXDatabase* database) : m_database(database) {
    if (m_database) {
      m_saved = m_database->SilentMode();
      m_database->SetSilentMode(true);
    }
  }
  ~SilentScope() {
    if (m_database) m_database->SetSilentMode(m_saved);
  }
  // A copy would restore the saved mode a second time, possibly too early.
  SilentScope(const SilentScope&) = delete;
  SilentScope& operator=(const SilentScope&) = delete;

 private:
  TVSXDatabase* m_database;
  bool m_saved = false;
};

}  // namespace

// The detail link to the master data source.
class TVSXQueryDataLink final : public platform::TDetailDataLink {
 public:
  explicit TVSXQueryDataLink(TVSXQuery& query) : m_query(query) {}
  std::string ClassName() const override { return "TVSXQueryDataLink"; }
  platform::TDataSet* GetDetailDataSet() const override { return &m_query; }

 protected:
  void ActiveChanged() override {
    if (m_query.Active()) m_query.ReopenForMaster();
  }
  // A null field means the whole record changed, as when the master moves. A change to a single
  // field is ignored, so editing the master does not rerun the query on each edit.
  void RecordChanged(platform::TField* field) override {
    if (field == nullptr && m_query.Active()) m_query.ReopenForMaster();
  }
  void CheckBrowseMode() override {
    if (m_query.Active()) m_query.CheckBrowseMode();
  }

 private:
  TVSXQuery& m_query;
};

TVSXQuery::TVSXQuery(platform::TComponent* owner)
    : TVSXDataSet(owner), m_params(this), m_dataLink(std::make_unique<TVSXQueryDataLink>(*this)) {
  m_sql.OnChange = [this](platform::TObject*) { SQLChanged(); };
}

// The change handler is removed first so that nothing done to the SQL list can call SQLChanged on
// a query being destroyed. Closing happens here, not in the base destructor, because virtual calls
// such as ReleaseDatabase still reach this class and the processor still exists. The link leaves
// its data source last.
TVSXQuery::~TVSXQuery() {
  Destroying();
  m_sql.OnChange = nullptr;
  try {
    CloseDataSet();
  } catch (...) {
    // Nothing is reported while the query goes.
  }
  m_dataLink->SetDataSource(nullptr);
}

// --- Properties --------------------------------------------------------------

void TVSXQuery::SetSQL(const platform::TStrings& lines) {
  // Equal text returns early, so an open or prepared query stays as it is.
  if (m_sql.Equals(lines)) return;
  CloseDataSet();
  // The update bracket makes the replacement count as one change instead of one for each line.
  // EndUpdate must run on failure too, or the list would stay locked and later changes would go
  // unnoticed.
  m_sql.BeginUpdate();
  try {
    m_sql.Assign(lines);
  } catch (...) {
    m_sql.EndUpdate();
    throw;
  }
  m_sql.EndUpdate();
}

void TVSXQuery::SetSQLText(const std::string& text) {
  platform::TStringList lines;
  lines.SetText(text);
  SetSQL(lines);
}

// The lines joined by line breaks, without one after the last.
std::string TVSXQuery::SQLText() const {
  std::string text;
  for (int i = 0; i < m_sql.Count(); ++i) {
    if (i > 0) text += m_sql.LineBreak;
    text += m_sql.Get(i);
  }
  return text;
}

void TVSXQuery::SQLChanged() {
  // While the component is being read from a stream, the stored parameters must not be rebuilt
  // from the text.
  if (HasState(platform::csReading)) return;
  CloseDataSet();
  if (ParamCheck || HasState(platform::csDesigning)) {
    // A colon inside quotes is text, not a parameter (the parser skips
    // quoted parts).
    platform::TParams fresh(this);
    // The new list takes over the old values before it replaces them. Going from "a = :x and b =
    // :y" to "a = :x" keeps the value of x and drops y.
    fresh.ParseSQL(SQLText(), true);
    fresh.AssignValues(m_params);
    m_params.Assign(fresh);
  }
  DataEvent(platform::dePropertyChange, 0);
}

void TVSXQuery::SetRequestLive(bool value) {
  // Setting the value it already has is allowed on an open query; only a real change needs it
  // closed.
  if (value == m_requestLive) return;
  CheckInactive();
  m_requestLive = value;
}

platform::TDataSource* TVSXQuery::DataSource() const {
  return m_dataLink->DataSource();
}

void TVSXQuery::SetDataSource(platform::TDataSource* source) {
  // The circle test precedes the assignment, so a refused source leaves the present link in place.
  if (source != nullptr && IsLinkedTo(source)) platform::DatabaseError(platform::db_text::kCircularDataLink, this);
  m_dataLink->SetDataSource(source);
}

// --- Preparing -----------------------------------------------------------------

void TVSXQuery::SetPrepared(bool value) {
  // With a result cursor held, preparing is refused, while unpreparing lets go of the cursor first
  // because the processor that owns it is freed below.
  if (ExternalCursor() != nullptr) {
    if (value) throw EVSXException(30141, "Cannot perform this operation on an open dataset");
    SetExternalCursor(nullptr);
  }
  if (value == Prepared()) return;
  if (value) {
    // The reset comes before the checks, so a prepare refused by them also leaves RowsAffected at
    // -1.
    m_rowsAffected = -1;
    m_noCursor = true;
    if (SQLText().size() < 2) throw EVSXException(30142, "No SQL statement available");
    TVSXLocalSession* session = EngineSession();
    if (session == nullptr) platform::DatabaseError("Cannot perform this operation on a closed database", this);
    m_processor = std::make_unique<TVSXLocalSQLProcessor>(*session);
    m_processor->RequestLive = m_requestLive;
    m_processor->InMemorySetting = InMemory();
    m_processor->DisableTempFilesSetting = Database() != nullptr && Database()->DisableTempFiles();
    m_processor->SetSQLText(SQLText());
    return;
  }
  // The count has to be fetched before the processor is freed. After a run that ended in a cursor,
  // m_noCursor is false and the -1 set by the prepare remains.
  if (m_noCursor) m_rowsAffected = static_cast<std::int32_t>(m_processor->RowsAffected);
  m_processor.reset();
}

void TVSXQuery::Prepare() {
  if (m_sql.Count() == 0) throw EVSXException(20034, "No SQL statement available");
  // The use flag is taken before SetPrepared, which needs the engine session. On failure it is
  // dropped only if this call took it, so an earlier successful Prepare keeps its hold on the
  // database.
  const bool held = DatabaseFlag(kDatabaseUsePrepared);
  SetDatabaseFlag(kDatabaseUsePrepared, true);
  try {
    SetPrepared(true);
  } catch (...) {
    if (!held) SetDatabaseFlag(kDatabaseUsePrepared, false);
    throw;
  }
}

void TVSXQuery::UnPrepare() {
  SetPrepared(false);
  SetDatabaseFlag(kDatabaseUsePrepared, false);
}

void TVSXQuery::CloseDataSet() {
  // The dataset must stop using the result cursor before UnPrepare frees the processor that owns
  // it.
  Close();
  UnPrepare();
}

// The processor reads through the component's engine session: it goes
// before the component is given back.
void TVSXQuery::ReleaseDatabase() {
  SetPrepared(false);
  TVSXDataSet::ReleaseDatabase();
}

// --- Running ---------------------------------------------------------------------

void TVSXQuery::CopyParamsToProcessor() {
  TVSXSQLParams& target = m_processor->Params();
  // The processor's list is rebuilt for each run in the order of m_params, so no value of an
  // earlier run can remain.
  target.Clear();
  for (int i = 0; i < m_params.Count(); ++i) {
    const platform::TParam& param = *m_params[i];
    TVSXSQLParam& value = *target.AddParam();
    value.Name = param.Name;
    // The type is set before the null test, so a null parameter still goes in as a NULL of its
    // type. A parameter of unknown type gets no type here.
    if (param.DataType != platform::ftUnknown)
      value.Clear(AdvancedTypeToBaseType(FieldTypeToAdvancedType(param.DataType)));
    if (param.IsNull()) continue;
    switch (param.DataType) {
      case platform::ftTime:
        value.SetAsTime(param.GetAsDateTime());
        break;
      case platform::ftBlob:
      case platform::ftGraphic: {
        const std::string bytes = param.GetAsString();
        value.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()), btBlob, true);
        break;
      }
      case platform::ftMemo:
      case platform::ftFmtMemo: {
        // A memo is text of any length: it goes in as a string (with its
        // terminator), which MEMO columns take and compare with; the value
        // type MEMO itself has no conversion from text.
        const std::string text = param.GetAsString();
        // The length counts the terminator: "abc" goes in with 4 bytes here, but with 3 in the
        // blob case above.
        value.SetData(text.c_str(), static_cast<std::int32_t>(text.size() + 1), btString, true);
        break;
      }
      default:
        value.SetAsVariant(param.Value());
        break;
    }
  }
}

// The order matters: the processor must exist before parameters can be copied to it, and master
// values must be in m_params before the copy. A processor that is already prepared is used again,
// since SetPrepared returns early for it.
TVSXCursor* TVSXQuery::Execute(bool getCursor) {
  if (m_sql.Count() == 0) throw EVSXException(20034, "No SQL statement available");
  SetPrepared(true);
  if (DataSource() != nullptr) SetParamsFromMaster();
  CopyParamsToProcessor();
  TVSXCursor* cursor = m_processor->ExecuteScript();
  // The caller wants no result, so the cursor stays with the processor and the run counts as one
  // without a cursor, which lets SetPrepared keep its row count.
  if (!getCursor) cursor = nullptr;
  if (cursor != nullptr)
    ReadOnly = m_processor->ResultReadOnly || (Database() != nullptr && Database()->ReadOnly());
  m_noCursor = cursor == nullptr;
  return cursor;
}

void TVSXQuery::ExecSQL() {
  CheckInactive();
  // The flag keeps the database in use for the run. When it was the last one, dropping it releases
  // the database, and ReleaseDatabase then saves the row count and frees the processor. After an
  // explicit Prepare, flag 1 is still held and the processor remains for the next run.
  SetDatabaseFlag(kDatabaseUseExecSQL, true);
  try {
    Execute(false);
  } catch (...) {
    SetDatabaseFlag(kDatabaseUseExecSQL, false);
    throw;
  }
  SetDatabaseFlag(kDatabaseUseExecSQL, false);
}

std::int32_t TVSXQuery::RowsAffected() const {
  if (Prepared()) return static_cast<std::int32_t>(m_processor->RowsAffected);
  return m_rowsAffected;
}

// Opening runs the text with the database in use (flag 0, which the
// dataset's open takes) and shows the result cursor the processor keeps.
void TVSXQuery::OpenCursor(bool infoQuery) {
  // The text is run only when no cursor has been supplied yet and a database is named; otherwise
  // the inherited open works with what is there.
  if (ExternalCursor() == nullptr && !DatabaseName().empty()) {
    SetDatabaseFlag(0, true);
    SilentScope silent(Database());
    TVSXCursor* result = Execute(true);
    SetExternalCursor(result);
    if (result != nullptr) MarkCursorListsFresh();
  }
  TVSXDataSet::OpenCursor(infoQuery);
}

void TVSXQuery::InternalRefresh() {
  if (!Active()) return;
  // A read-only result is brought up to date by running the text again through Close and Open; an
  // updatable one uses the inherited refresh.
  if (ReadOnly) {
    Close();
    Open();
    return;
  }
  TVSXDataSet::InternalRefresh();
}

// --- Master --------------------------------------------------------------------

void TVSXQuery::SetParamsFromMaster() {
  platform::TDataSet* master = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
  if (master == nullptr) return;
  master->FieldDefs().Update();
  for (int i = 0; i < m_params.Count(); ++i) {
    platform::TParam& param = *m_params[i];
    // A parameter that was set explicitly wins over the master's field of the same name.
    if (param.Bound) continue;
    platform::TField* field = master->FindField(param.Name);
    if (field == nullptr) continue;
    param.AssignField(*field);
    // Bound goes back to false so that the next master record can fill this parameter again; the
    // test above would otherwise skip it.
    param.Bound = false;
    // A null master value is passed as an integer NULL whatever the field's type is, so the
    // parameter has a definite type.
    if (param.IsNull()) param.DataType = platform::ftInteger;
  }
}

void TVSXQuery::ReopenForMaster() {
  DisableControls();
  try {
    platform::TDataSet* master = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
    // A master in dsSetKey state holds search values, not a record, so it must not drive the
    // query. When the master is closed, nothing is reopened and the query keeps its present rows.
    // Controls are disabled around the pair so that they do not show the closed state in between.
    if (master != nullptr && master->Active() && master->State() != platform::dsSetKey) {
      Close();
      Open();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TVSXQuery::GetDetailLinkFields(std::vector<platform::TField*>& masterFields,
                                    std::vector<platform::TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
  platform::TDataSet* master = DataSource() != nullptr ? DataSource()->DataSet() : nullptr;
  if (master == nullptr) return;
  for (int i = 0; i < m_params.Count(); ++i) {
    platform::TField* masterField = master->FindField(m_params[i]->Name);
    if (masterField == nullptr) continue;
    masterFields.push_back(masterField);
    // The two lists need not be of equal length. With parameters id and region both found in the
    // master, but only region in this query, masterFields gets two entries and detailFields one,
    // so callers cannot pair them by index.
    if (platform::TField* own = FindField(m_params[i]->Name)) detailFields.push_back(own);
  }
}

// --- Provider support ------------------------------------------------------------

void TVSXQuery::PSSetParams(platform::TParams* params) {
  // A null or empty list keeps the present parameters, but the query is closed in either case.
  if (params != nullptr && params->Count() > 0) m_params.Assign(*params);
  Close();
}

void TVSXQuery::PSSetCommandText(const std::string& text) {
  if (!text.empty()) SetSQLText(text);
}

// The first table named after FROM, as written.
std::string TVSXQuery::PSGetTableName() {
  try {
    TVSXLexer lexer(SQLText(), nullptr);
    if (!lexer.NextCommand()) return "";
    TToken token;
    bool more = lexer.GetCurrentToken(token);
    while (more && !TokenIsKeyword(token, KeywordId("FROM"))) more = lexer.NextToken(token);
    if (!more || !lexer.NextToken(token)) return "";
    // MEMORY is a qualifier and not the name: "SELECT * FROM MEMORY orders" gives "orders". Only
    // the first command is searched, and text that cannot be read gives an empty name.
    if (TokenIsKeyword(token, KeywordId("MEMORY")) && !lexer.NextToken(token)) return "";
    return token.Text;
  } catch (const std::exception&) {
    return "";
  }
}

// A provider's statement runs in a query of its own over this dataset's
// database, with the statement's parameters.
int TVSXDataSet::PSExecuteStatement(const std::string& sql, platform::TParams* params) {
  // This number differs from the flags 0, 1 and 2 used in this class, so ending the provider's use
  // leaves this dataset's own holds on the database alone.
  constexpr int kDatabaseUseProvider = 10;
  SetDatabaseFlag(kDatabaseUseProvider, true);
  try {
    TVSXQuery query(nullptr);
    query.SetDatabaseName(DatabaseName());
    query.SetSessionName(SessionName());
    if (InMemory()) query.SetInMemory(true);
    query.SetSQLText(sql);
    if (params != nullptr) query.Params().Assign(*params);
    query.ExecSQL();
    // ExecSQL has already freed the temporary query's processor by now, so this reads the count
    // saved at that moment.
    const int rows = query.RowsAffected();
    SetDatabaseFlag(kDatabaseUseProvider, false);
    return rows;
  } catch (...) {
    SetDatabaseFlag(kDatabaseUseProvider, false);
    throw;
  }
}

}  // namespace vsx
