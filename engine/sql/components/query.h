// engine/sql/components/query.h
// TVSXQuery: a dataset (dataset.h) over the result of SQL text. The text,
// a script of one or more statements, runs through the SQL processor
// (engine/sql/exec/sql_processor.h) that the engine session of the query's
// database component hands out, bound to that session.
//
//  * Open runs the whole text and shows the last statement's result cursor
//    (positioned on its first row); a last statement without one fails with
//    20001 "Error creating table handle" after the text has run.
//  * ExecSQL runs the whole text without showing a result; RowsAffected is
//    the sum of the rows the statements changed (low 32 bits): read from the
//    processor while prepared, else the value kept when it was freed (-1
//    after construction, after each prepare and after a run that ended in a
//    cursor).
//  * Params: ":name" (and '?') parameters of the text. With ParamCheck (the
//    default) a change of SQL rebuilds the list from the text, keeping the
//    values of parameters of the same name; a colon inside quotes is no
//    parameter. Values reach the statements only as parameter values, never
//    as text: a TParam with a data type gives a value of that type (30289
//    "Unknown DataType: '%s'" for one the engine lacks), ftTime a TIME,
//    ftBlob / ftGraphic a BLOB of the parameter's bytes, a null TParam
//    NULL.
//  * DataSource: a master whose fields fill the parameters that were not
//    set (Bound) by name; the query reopens when the master moves or opens.
//    A master linked back to the query: "Circular datalinks are not
//    allowed".
//  * RequestLive asks for an updatable result (a single table without
//    grouping, joins or DISTINCT); otherwise, or on a ReadOnly database,
//    the result is read-only.
//  * Prepare makes the processor and keeps the database component in use
//    (use flag 1) until UnPrepare; Open and ExecSQL prepare on their own and
//    unprepare when the last use flag goes (Close, the end of ExecSQL).
//    Preparing while a result cursor is held: 30141 "Cannot perform this
//    operation on an open dataset"; a text shorter than 2 characters 30142
//    "No SQL statement available", an empty SQL list 20034 (same text).
//  * Changing SQL closes and unprepares the query.
// Errors of the SQL text come from the processor unchanged; ExecSQL's use
// of the database ends and the query is unprepared also on failure. A
// password named in the text (a table of another database file) never
// appears in a message.
// Ownership: the query owns SQL, Params, the processor (and with it the
// result cursor) and its master link.
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/components/dataset.h"
#include "platform/data_access/params.h"
#include "platform/strings.h"

namespace platform {
class TDataSource;
}

namespace vsx {

class TVSXLocalSQLProcessor;
class TVSXQueryDataLink;

class TVSXQuery : public TVSXDataSet {
 public:
  explicit TVSXQuery(platform::TComponent* owner);
  ~TVSXQuery() override;
  std::string ClassName() const override { return "TVSXQuery"; }

  // --- Properties
  platform::TStrings& SQL() noexcept { return m_sql; }
  // The lines of text, replacing the old ones (nothing when equal).
  void SetSQL(const platform::TStrings& lines);
  void SetSQLText(const std::string& text);
  platform::TParams& Params() noexcept { return m_params; }
  // Takes the values of same-named parameters of params.
  void SetParams(const platform::TParams& params) { m_params.AssignValues(params); }
  platform::TParam* ParamByName(const std::string& name) { return m_params.ParamByName(name); }
  bool ParamCheck = true;
  bool RequestLive() const noexcept { return m_requestLive; }
  void SetRequestLive(bool value);
  platform::TDataSource* DataSource() const;
  void SetDataSource(platform::TDataSource* source);

  // --- Running
  void ExecSQL();
  std::int32_t RowsAffected() const;
  bool Prepared() const noexcept { return m_processor != nullptr; }
  void Prepare();
  void UnPrepare();

  // --- Platform and dataset contract
  bool IsQuery() const noexcept override { return true; }
  void CloseDataSet() override;
  platform::TDataSource* GetDataSource() override { return DataSource(); }
  void PSExecute() override { ExecSQL(); }
  platform::TParams* PSGetParams() override { return &m_params; }
  void PSSetParams(platform::TParams* params) override;
  void PSSetCommandText(const std::string& text) override;
  std::string PSGetTableName() override;
  // Master fields that fill parameters, and this query's fields of the same
  // names.
  void GetDetailLinkFields(std::vector<platform::TField*>& masterFields,
                           std::vector<platform::TField*>& detailFields);

 protected:
  void OpenCursor(bool infoQuery) override;
  void InternalRefresh() override;
  void ReleaseDatabase() override;

 private:
  friend class TVSXQueryDataLink;

  void SetPrepared(bool value);
  // Runs the text; the last statement's cursor with getCursor, else null.
  TVSXCursor* Execute(bool getCursor);
  void CopyParamsToProcessor();
  void SetParamsFromMaster();
  void ReopenForMaster();
  void SQLChanged();
  std::string SQLText() const;

  platform::TStringList m_sql;
  platform::TParams m_params;
  std::unique_ptr<TVSXQueryDataLink> m_dataLink;
  std::unique_ptr<TVSXLocalSQLProcessor> m_processor;
  std::int32_t m_rowsAffected = -1;
  bool m_requestLive = false;
  bool m_noCursor = true;
};

}  // namespace vsx
