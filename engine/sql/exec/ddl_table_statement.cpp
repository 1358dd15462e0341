/*
 * Holds the steps the table statements share between parsing and running. Parsing fills the name
 * fields, ColumnDefs and IndexClauses; ApplyColumn and AddIndexClauses then carry the parsed parts
 * into a table definition, and OpenTarget uses the names to reach the table. OpenTarget therefore
 * needs ParseTargetName, or an equivalent, to have run first.
 */
#include "engine/sql/exec/ddl_table_statement.h"

#include "engine/sql/exec/statement_context.h"
#include "engine/sql/exec/table_definition.h"
#include "engine/storage/base/engine_error.h"

namespace vsx {

// Primary is tested first, so a clause marked both primary and unique is named C_PK.
std::string DefaultIndexName(const TSQLIndexDef& clause) {
  std::string name = clause.Primary ? "C_PK" : clause.Unique ? "C_Unique" : "i";
  for (const TVSXIndexField& column : clause.Columns) name += "$" + column.Name;
  return name;
}

TVSXDDLTableManipulation::~TVSXDDLTableManipulation() = default;

// With true it only peeks, and moves on just when a token follows, so that the error names that
// token: in "(a INTEGER) x" it reports x. With false the current token is itself the surplus one.
void TVSXDDLTableManipulation::ExpectStatementEnd(bool currentIsLast) {
  if (currentIsLast) {
    TToken next;
    if (!m_lexer.PeekNextToken(next)) return;
    NextToken();
  } else if (AtEnd()) {
    return;
  }
  RaiseAtToken(30246, "Unexpected token '%s' found at line %d, column %d");
}

void TVSXDDLTableManipulation::ParseTargetName() {
  ParseTableName(DatabaseName, TableName, Alias, Password, InMemory);
}

// Attributes that were not written leave the column's present values alone, so it also works on a
// definition that is already filled.
void TVSXDDLTableManipulation::ApplyColumn(const TSQLFieldDef& parsed, TVSXColumnDefinition& column) {
  column.Name = parsed.Name;
  if (parsed.DataType) column.DataType = *parsed.DataType;
  if (parsed.Size) column.Size = *parsed.Size;
  if (parsed.NotNull) column.Required = *parsed.NotNull;
  if (parsed.Increment) column.AutoincIncrement = *parsed.Increment;
  if (parsed.InitialValue) column.AutoincInitialValue = *parsed.InitialValue;
  if (parsed.Minimum) column.AutoincMinValue = *parsed.Minimum;
  if (parsed.Maximum) column.AutoincMaxValue = *parsed.Maximum;
  if (parsed.Cycled) column.AutoincCycled = *parsed.Cycled;
  if (parsed.BLOBBlockSize) column.BLOBBlockSize = *parsed.BLOBBlockSize;
  if (parsed.CompressionAlgorithm) column.BLOBCompressionAlgorithm = *parsed.CompressionAlgorithm;
  if (parsed.CompressionMode) column.BLOBCompressionMode = *parsed.CompressionMode;
  // The flag decides, not the value: whatever DefaultValue holds is assigned once the clause was
  // given.
  if (parsed.DefaultGiven) column.DefaultValue.Assign(parsed.DefaultValue, true);
  if (parsed.MinValueGiven) column.MinValue.Assign(parsed.MinValue, true);
  if (parsed.MaxValueGiven) column.MaxValue.Assign(parsed.MaxValue, true);
}

void TVSXDDLTableManipulation::AddIndexClauses(TVSXTableDefinition& definition) const {
  for (const TSQLIndexDef& clause : IndexClauses) {
    TVSXIndexDef& index = definition.Indexes().AddCreated();
    index.SetName(clause.Name.empty() ? DefaultIndexName(clause) : clause.Name);
    index.SetUnique(clause.Unique);
    index.SetPrimary(clause.Primary);
    // The count is set before the loop so that GetColumn has an entry for each i.
    index.SetColumnCount(static_cast<std::int32_t>(clause.Columns.size()));
    for (std::size_t i = 0; i < clause.Columns.size(); ++i) {
      TVSXIndexColumn& column = index.GetColumn(static_cast<std::int32_t>(i));
      column.FieldName = clause.Columns[i].Name;
      column.Descending = clause.Columns[i].Descending;
      column.CaseInsensitive = clause.Columns[i].CaseInsensitive;
    }
  }
}

TVSXTargetTable TVSXDDLTableManipulation::OpenTarget() {
  return OpenTargetTable(*m_query, DatabaseName, TableName, Password, InMemory);
}

}  // namespace vsx
