// engine/storage/table/sql_seam.h
// The seam between storage and the SQL layer. Storage sits below the SQL
// parser, the relational operators and the dataset components, yet a few of
// its routines must call them: a field's default value that is computed per
// row (NOW), the scan conditions a search collects from a filter, the filter
// and locate conditions of a cursor, the dataset's record filter and the
// dataset's BLOB stream that wraps an engine one. Storage declares here the
// little it needs; the SQL layer implements it and installs its factory when
// the engine starts. The classes it names are only forward-declared, so
// storage never includes engine/sql/parse, exec or components.
//
//  TVSXAbstractExpression  one expression tree, as storage uses it: bound to a
//                          record buffer or a cursor, evaluated, and rewritten
//                          by the search (scan conditions in, condition nodes
//                          out and back). The SQL layer's TVSXExpression
//                          derives from it.
//  TVSXExpressionFactory   makes expressions: a dataset filter, a locate or
//                          field-value condition, a default value's
//                          expression. InstallExpressionFactory sets the one
//                          in use; with none installed a default value stays
//                          a constant and RequireExpressionFactory raises.
//  TVSXRecordFilterCallback  the dataset's OnFilterRecord, as a cursor calls it.
//  TVSXBlobStreamOwner     the dataset's BLOB stream that wraps an engine one.
//
// Ownership: expressions made by the factory belong to the caller. Scan
// conditions and the expressions' condition nodes only borrow each other
// (engine/storage/table/scan_search_condition.h).
// Threads: the factory is installed at start-up before any session exists
// (and removed after the last one is gone); it is read without a lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// The class library's variant, which locate key values come in (a value type
// of the values layer, which storage may use).
#include "engine/sql/values/platform_variant.h"

namespace vsx {

class TVSXAO;        // a relational operator of the SQL layer
class TVSXCursor;    // the abstract cursor
class TVSXExprNode;  // a node of an expression tree
class TVSXIndexDef;
class TVSXIndexDefs;
struct TVSXKeyAlternatives;
class TVSXScanSearchCondition;
class TVSXScanSearchConditionArray;
class TVSXVariant;

class TVSXAbstractExpression {
 public:
  virtual ~TVSXAbstractExpression() = default;

  // Points the field references of one side (inner or outer) at a raw record
  // buffer in memory form; the buffer must outlive the next evaluation.
  virtual void BindRecordBuffer(std::byte* recordBuffer, bool outerSide) = 0;
  // Binds the field references to a cursor's fields, falling back to an outer
  // cursor or operator (any of them may be null).
  virtual void BindFieldSources(TVSXCursor* cursor, TVSXAO* op, TVSXCursor* outerCursor) = 0;

  // The root's value (null without a root; the expression keeps it). Unless
  // keepNull, a NULL result reads as false.
  virtual TVSXVariant* GetResultValue(bool keepNull) = 0;
  virtual bool EvaluateAsBoolean() = 0;
  // No root, or a Boolean root with no operands.
  virtual bool IsEmpty() const = 0;

  // Adds to conditions an index condition for every term that an index of
  // indexDefs can serve (temporary indexes of other sessions left out).
  virtual void CollectScanConditions(const TVSXIndexDefs& indexDefs, TVSXScanSearchConditionArray& conditions,
                                     std::int32_t sessionID) = 0;
  // Appends, for every term that is met when one of several keys of an
  // index is (an IN list), those keys as alternatives. None by default.
  virtual void CollectKeyAlternatives(const TVSXIndexDefs& /*indexDefs*/,
                                      std::vector<std::unique_ptr<TVSXKeyAlternatives>>& /*alternatives*/,
                                      std::int32_t /*sessionID*/) {}
  // Extends condition's key by the next column of indexDef when a term can;
  // false when none can or every column is covered.
  virtual bool ApplyIndexToScanCondition(TVSXScanSearchCondition& condition, const TVSXIndexDef& indexDef) = 0;
  // Unlinks from the tree the nodes that the conditions at index1 and index2
  // took over from this expression (positions above 255 are ignored).
  virtual void RemoveConditionNodes(TVSXScanSearchConditionArray& conditions, std::int32_t index1,
                                    std::int32_t index2) = 0;
  // Puts a node back among the root AND's operands (or makes it the root).
  virtual void AppendConditionNode(TVSXExprNode* node) = 0;
  // Whether the value depends on nothing but the row of cursor it is bound
  // to: no subquery, no other cursor's or operator's field, no clock, row
  // counter or random number. Rows read ahead are filtered early only then.
  // False by default.
  virtual bool ReadsOnlyRowOf(const TVSXCursor& /*cursor*/) const { return false; }
};

class TVSXExpressionFactory {
 public:
  virtual ~TVSXExpressionFactory() = default;

  // A dataset filter text as one search condition bound to cursor.
  virtual std::unique_ptr<TVSXAbstractExpression> ParseFilter(TVSXCursor& cursor, std::string_view text,
                                                              bool caseInsensitive, bool partialCompare) = 0;
  // An AND of field = value comparisons: fieldNames ';'-separated, keyValues
  // one value or an array of one value per field.
  virtual std::unique_ptr<TVSXAbstractExpression> BuildLocateCondition(TVSXCursor& cursor,
                                                                       std::string_view fieldNames,
                                                                       const TPlatformVariant& keyValues,
                                                                       bool caseInsensitive, bool partialKey) = 0;
  // One comparison of a field with a value by the comparison kind operatorKind.
  virtual std::unique_ptr<TVSXAbstractExpression> BuildFieldValueCondition(TVSXCursor& cursor,
                                                                           std::string_view fieldName,
                                                                           int operatorKind,
                                                                           const TVSXVariant& value) = 0;
  // The expression of a default value that must be computed per row (NOW),
  // or null when the default is a constant.
  virtual std::unique_ptr<TVSXAbstractExpression> CreateDefaultExpression(const TVSXVariant& defaultValue) = 0;
};

// The factory stays the caller's; null removes it.
void InstallExpressionFactory(TVSXExpressionFactory* factory) noexcept;
TVSXExpressionFactory* InstalledExpressionFactory() noexcept;
// The installed factory; without one raises nativeError "SQL expressions are
// not available: no expression factory is installed".
TVSXExpressionFactory& RequireExpressionFactory(int nativeError);

// The dataset's record filter: true accepts the record. The buffer is a fresh
// cursor record buffer holding the row followed by its position.
using TVSXRecordFilterCallback = std::function<bool(std::byte* recordBuffer)>;

// The dataset's BLOB stream that wraps an engine BLOB stream.
class TVSXBlobStreamOwner {
 public:
  // The engine drops the stream this owner wraps (its cursor closes or frees
  // its BLOB streams): the owner lets go of the engine stream and never
  // touches it again; the owner's own lifetime stays its holder's.
  virtual void ReleaseOwner() = 0;

 protected:
  ~TVSXBlobStreamOwner() = default;
};

}  // namespace vsx
