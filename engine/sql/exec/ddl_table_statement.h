// engine/sql/exec/ddl_table_statement.h
// The data definition statements' shared grammar and their base.
//
// TSQLFieldDef: one column of a column list as written; every attribute is
// handed on only when the statement names it (the optionals, and the
// Given flags of the values).
// TSQLIndexDef: one PRIMARY KEY, [UNIQUE] INDEX or column-level PRIMARY
// KEY / UNIQUE clause; TVSXIndexField one of its columns.
//
// TVSXDDLTableManipulation (base of CREATE, DROP, TRUNCATE, ALTER and
// RENAME TABLE):
//  * ParseColumnList: '(' entries separated by ',' ')' (columns and index
//    clauses); the statement is left on the ')'. Grammar and codes:
//      '(' first: 30226; an entry's first token: 30227; IF NOT EXISTS:
//      30488 / 30489; the type: 30228, 30232 unknown, sizes 30233 / 30235 /
//      30236; AUTOINC options 30290 / 30291 / 30292 / 30294 / 30295; NOT
//      NULL: 30237 / 2011; BLOB options: 30292 / 30291; MINVALUE /
//      MAXVALUE: 30300 at the end; DEFAULT: 30297, 30299 given twice; after
//      an attribute a name, word, ')' or ',' must follow: 30229; index
//      clauses: 30267 / 30268 / 30269, their columns 30274 / 30333. The end
//      of the statement where an entry goes on: 30161.
//  * ParseIndexColumns: '(' column [ASC | DESC | CASE | NOCASE]... ')'.
//  * ExpectStatementEnd(CurrentIsLast): the statement ends on the current
//    token (a closing ')'), or, after a name, no token is left (30246
//    "Unexpected token '%s' found at line %d, column %d").
//  * ApplyColumn: the given attributes of a parsed column onto a column
//    definition; AddIndexClauses: each clause as an engine index definition
//    of the table definition, named by the clause or "C_PK", "C_Unique" or
//    "i" followed by "$" and the column names joined with "$".
//  * OpenTarget: the statement's table through OpenTargetTable.
// DEFAULT keeps NOW, CURRENT_TIMESTAMP, CURRENT_TIME, CURRENT_DATE and
// SYSDATE as their text (a per-row default), a quoted string as the text in
// double quotes (inner double quotes doubled), anything else as the text of
// the value expression's value, evaluated at once (a NULL value makes no
// default).
// Ownership: the statement owns its definitions.
// Threads: one statement's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/sql/exec/command.h"
#include "engine/sql/exec/command_target_table.h"
#include "engine/sql/values/variant.h"

namespace vsx {

class TVSXBaseSession;
class TVSXTableDefinition;
struct TVSXColumnDefinition;

struct TVSXIndexField {
  std::string Name;
  bool Descending = false;
  bool CaseInsensitive = false;
};

struct TSQLIndexDef {
  std::string Name;  // may be empty
  bool Unique = false;
  bool Primary = false;
  std::vector<TVSXIndexField> Columns;
};

struct TSQLFieldDef {
  std::string Name;
  bool IfNotExists = false;
  std::optional<std::uint8_t> DataType;
  std::optional<std::int32_t> Size;
  std::optional<bool> NotNull;
  std::optional<std::int64_t> Increment;
  std::optional<std::int64_t> InitialValue;
  std::optional<std::int64_t> Minimum;
  std::optional<std::int64_t> Maximum;
  std::optional<bool> Cycled;
  std::optional<std::int32_t> BLOBBlockSize;
  std::optional<std::uint8_t> CompressionAlgorithm;
  std::optional<std::uint8_t> CompressionMode;
  bool DefaultGiven = false;
  TVSXVariant DefaultValue;
  bool MinValueGiven = false;
  TVSXVariant MinValue;
  bool MaxValueGiven = false;
  TVSXVariant MaxValue;
};

using TSQLFieldDefs = std::vector<std::unique_ptr<TSQLFieldDef>>;

// ASC, DESC, CASE or NOCASE after an index column sets its flags (ASC and
// CASE reset them); false for any other token.
bool ApplyIndexColumnOption(const TToken& token, TVSXIndexField& column) noexcept;

// The name of an index clause without one: C_PK$A$B, C_Unique$A, i$A$B.
std::string DefaultIndexName(const TSQLIndexDef& clause);

class TVSXDDLTableManipulation : public TVSXSQLCommand {
 public:
  using TVSXSQLCommand::TVSXSQLCommand;
  ~TVSXDDLTableManipulation() override;

  std::string Password;
  std::string DatabaseName;
  std::string TableName;
  bool InMemory = false;
  std::string Alias;
  TSQLFieldDefs ColumnDefs;
  std::vector<TSQLIndexDef> IndexClauses;

 protected:
  void ParseColumnList();
  void ParseIndexColumns(std::vector<TVSXIndexField>& columns);
  void ExpectStatementEnd(bool currentIsLast);
  // The statement's table name and its database, MEMORY flag and password.
  void ParseTargetName();

  static void ApplyColumn(const TSQLFieldDef& parsed, TVSXColumnDefinition& column);
  void AddIndexClauses(TVSXTableDefinition& definition) const;
  TVSXTargetTable OpenTarget();

 private:
  void ParseColumn(TSQLFieldDef& def);
  void ParseColumnType(TSQLFieldDef& def);
  void ParseAutoincOptions(TSQLFieldDef& def);
  // Leaves the statement on the token after the default; true when that
  // token is already read.
  bool ParseDefault(TSQLFieldDef& def, bool& valueGiven);
  void ParseIndexClause(bool unique);
  void ParsePrimaryKeyClause();
  // The integer after an option (an optional '-' sign), endCode at the end.
  std::int64_t ParseOptionInteger(int endCode);
  std::string ParseBoundText(int endCode);
};

}  // namespace vsx
