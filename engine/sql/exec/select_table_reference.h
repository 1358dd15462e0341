// engine/sql/exec/select_table_reference.h
// TVSXTableReference: one parsed item of a FROM clause: a table (Kind 0),
// a join of two references (Kind 1) or a derived table, a parenthesised
// query (Kind 2).
//  * MakeJoin(Right, JoinKind, Natural, UsingColumns, OnCondition): the
//    reference's present content moves into a new Left; Right joins it.
//  * Database: the session of another database file the table was opened
//    in, kept while the statement's operators read through it.
// Ownership: a reference owns its sides, its ON condition, its derived
// query and that session.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/parse/expression.h"

namespace vsx {

class TVSXLocalSession;
class TVSXSQLUnion;

enum TVSXTableReferenceKind : std::uint8_t { trkTable = 0, trkJoin = 1, trkDerived = 2 };

struct TVSXTableReference {
  TVSXTableReference();
  ~TVSXTableReference();
  TVSXTableReference(const TVSXTableReference&) = delete;
  TVSXTableReference& operator=(const TVSXTableReference&) = delete;

  void MakeJoin(std::unique_ptr<TVSXTableReference> right, std::uint8_t joinKind, bool natural,
                std::vector<std::string> usingColumns, std::unique_ptr<TVSXExpression> onCondition);

  std::uint8_t Kind = trkTable;
  std::string DatabaseName;
  std::string TableName;
  std::string Alias;
  std::string Password;
  bool InMemory = false;
  bool Natural = false;
  std::uint8_t JoinKind = 0;  // TVSXJoinKind
  std::unique_ptr<TVSXTableReference> Left;
  std::unique_ptr<TVSXTableReference> Right;
  std::vector<std::string> UsingColumns;
  bool HasUsing = false;
  std::unique_ptr<TVSXExpression> OnCondition;
  std::unique_ptr<TVSXSQLUnion> Query;
  std::unique_ptr<TVSXLocalSession> Database;
};

}  // namespace vsx
