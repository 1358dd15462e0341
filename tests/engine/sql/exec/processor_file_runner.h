// tests/engine/sql/exec/processor_file_runner.h
// TProcessorFileRunner: runs an SQL test file (sql_test_file.h) through the
// SQL processor over a fresh database file, reading results from the
// processor's result cursor: the columns it shows and their values as text.
// It installs the expression and statement layers itself and shuts the
// storage down when it goes, so each file starts from nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/exec/sql_processor.h"
#include "engine/sql/exec/sql_processor_install.h"
#include "engine/sql/parse/expression_factory.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/built_in_databases.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "tests/engine/sql/exec/cursor_rows.h"
#include "tests/engine/sql/exec/filled_table.h"
#include "tests/engine/sql/exec/new_database_session.h"
#include "tests/engine/sql/exec/sql_test_file.h"
#include "tests/platform/child_process.h"

namespace vsx::sqltest {

class TProcessorFileRunner : public TSqlFileRunner {
 public:
  explicit TProcessorFileRunner(std::string path) : TSqlFileRunner(std::move(path)) {
    InstallExpressionLayer();
    InstallStatementLayer();
    m_session = exectest::NewDatabaseSession(m_dir.File("test.vsx"));
    m_memory = std::make_unique<TVSXLocalSession>();
    m_memory->DatabaseName = "MEMORY";
    m_memory->SetConnected(true);
    m_processor = std::make_unique<TVSXLocalSQLProcessor>(*m_session);
  }
  ~TProcessorFileRunner() override {
    m_processor.reset();
    m_memory.reset();
    m_session.reset();
    RemoveStatementLayer();
    ShutDownEngineStorage();
  }

  // A BLOB field's row holds a reference: its value is read whole, as a
  // user's dataset reads it, and a wide memo shown as ANSI text.
  static std::string CellText(TVSXCursor& cursor, const TVSXFieldDef& field, const TVSXVariant& value) {
    if (!IsBLOBBaseType(field.BaseType())) return value.GetAsString();
    std::string bytes;
    cursor.ReadBLOBValue(field.FieldNo(), cursor.CurrentRecord, bytes);
    if (field.BaseType() != btWideMemo) return bytes;
    TVSXVariant wide;
    bytes.append(2, '\0');
    wide.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()), btWideString, false);
    return wide.GetAsString();
  }

  // The rows of a result cursor as text, and the names of the columns it
  // shows.
  static QueryResult ReadRows(TVSXCursor& cursor) {
    QueryResult result;
    const TVSXFieldDefs& shown = cursor.FieldDefs ? *cursor.FieldDefs : *cursor.TableFieldDefs;
    for (std::int32_t i = 0; i < shown.GetCount(); ++i) result.Names += (i ? "|" : "") + shown.GetFieldDef(i).Name();
    result.Rows = exectest::CursorRows(cursor, [&cursor](const TVSXFieldDef& field, const TVSXVariant& value) {
      return CellText(cursor, field, value);
    });
    cursor.First();
    return result;
  }

 protected:
  bool MakeTable(const TableSpec& table) override {
    TVSXFieldDefs fields;
    fields.Assign(table.Fields);
    TVSXIndexDefs indexes;
    indexes.Assign(table.Indexes);
    return exectest::MakeFilledTable(table.InMemory ? *m_memory : *m_session, table.Name, fields, table.Rows,
                                     &indexes);
  }

  void AddParam(const ParamSpec& spec) override {
    TVSXSQLParam& param = *m_processor->Params().AddParam();
    param.Name = spec.Name;
    if (spec.Type == "integer") {
      param.Clear(btInteger);
      param.SetAsInteger(std::stoi(spec.Value));
    } else if (spec.Type == "largeint") {
      param.Clear(btLargeint);
      param.SetAsLargeint(std::stoll(spec.Value));
    } else if (spec.Type == "double") {
      param.Clear(btFloat);
      param.SetAsDouble(std::stod(spec.Value));
    } else if (spec.Type == "boolean") {
      param.Clear(btLogical);
      param.SetAsBoolean(spec.Value == "true");
    } else if (spec.Type == "null") {
      param.Clear(btInteger);
    } else {
      param.Clear(btString);
      param.SetAsString(spec.Value);
    }
  }

  void ClearParams() override { m_processor->Params().Clear(); }

  void SetOption(const std::string& name, bool on) override {
    if (name == "requestlive") m_processor->RequestLive = on;
    if (name == "inmemory") m_processor->InMemorySetting = on;
  }

  QueryResult OpenQuery(const std::string& sql) override {
    m_processor->SetSQLText(sql);
    TVSXCursor* cursor = m_processor->ExecuteScript();
    if (!cursor) throw std::runtime_error("query gave no cursor");
    QueryResult result = ReadRows(*cursor);
    result.ReadOnly = m_processor->ResultReadOnly;
    return result;
  }

  std::int64_t ExecuteScript(const std::string& sql) override {
    m_processor->SetSQLText(sql);
    m_processor->ExecuteScript();
    return m_processor->RowsAffected;
  }

 private:
  testing_support::TempDir m_dir;
  std::unique_ptr<TVSXLocalSession> m_session;
  std::unique_ptr<TVSXLocalSession> m_memory;
  std::unique_ptr<TVSXLocalSQLProcessor> m_processor;
};

}  // namespace vsx::sqltest
