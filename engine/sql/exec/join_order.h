// engine/sql/exec/join_order.h
// The FROM list's join order: the items of a comma-separated FROM list are
// joined left-deep in an order chosen from the WHERE condition's equality
// terms between them and their sizes, so that each join has key pairs
// wherever the condition relates the tables, and the work grows with the
// rows, not with the product of every table taken so far in the written
// order.
//
//  * ChooseJoinOrder(Items, Where): greedy. The first item is the smallest
//    one that some equality term relates to another; then, while items
//    remain, the smallest item related to one already taken, else (nothing
//    related) the smallest one left, joined without keys. A table counts its
//    rows; any other item (a derived table, a JOIN of its own) counts as
//    large. Ties keep the written order. With fewer than three items, no
//    condition or no equality term between items, the written order.
//  * JoinFromList(Items, Where): the items joined in that order. Each join
//    takes from Where the equality terms between the tree so far and the
//    item added (ExtractJoinFieldPairs) as its key pairs; without one it is
//    a CROSS join. Whatever the order, every join lists its columns in the
//    written order of the items and names them as the written order names
//    them (ID, ID_1, ...), so SELECT * and qualified or unqualified names
//    see the tables as written.
// A term whose names cannot be told apart (Ambiguous field reference) does
// not count as relating two items; it raises where the join takes it.
// Threads: one statement's thread.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "engine/sql/exec/operator_base.h"
#include "engine/sql/parse/column_names.h"

namespace vsx {

class TVSXExpression;

// A join's key list from the names ExtractJoinFieldPairs took.
void AppendJoinFields(const std::vector<TVSXQualifiedFieldName>& names, TVSXFields& fields);
std::vector<std::size_t> ChooseJoinOrder(std::span<const std::unique_ptr<TVSXAOBase>> items, TVSXExpression* where);
std::unique_ptr<TVSXAOBase> JoinFromList(std::vector<std::unique_ptr<TVSXAOBase>> items, TVSXExpression* where);

}  // namespace vsx
