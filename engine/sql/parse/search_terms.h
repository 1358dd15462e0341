// engine/sql/parse/search_terms.h
// What comparisons and null tests share to offer index searches: finding the
// side an index can search, checking the index column, and building the key
// conditions of a table search (engine/storage/table/scan_search_condition.h).
//
// Searchable side: an inner field reference, or UPPER / LOWER over one; the
// value side: a constant or an outer field reference. Under UPPER (LOWER)
// the value must be a string constant equal to its own upper-case
// (lower-case) form, else the term offers no search.
//
// A key condition stands in for its term only where the index alone decides
// the same rows as the term: the term's node is recorded in the condition
// (Owners / Nodes, so the search takes it out of its expression while the
// index serves it) unless the comparison is strict about NULLs and its rows
// could include NULL keys (a value side that may be NULL, or < and <= from
// the field's view, since NULL keys order before every value). An
// unrecorded condition still narrows the scan; the term is evaluated on each
// row as well.
#pragma once

#include <cstdint>

namespace vsx {

class TVSXAbstractExpression;
class TVSXExprNode;
class TVSXExprNodeField;
class TVSXIndexDef;
class TVSXScanSearchCondition;
class TVSXScanSearchConditionArray;
class TVSXVariant;

struct TVSXSearchSides {
  TVSXExprNodeField* Field = nullptr;
  TVSXExprNode* Value = nullptr;  // none for a null test
  bool FieldOnRight = false;
  bool UnderCaseFunction = false;
};

// The sides of a comparison's two operands; false when it offers no search.
bool FindComparisonSides(TVSXExprNode& comparison, TVSXSearchSides& sides);
// The field of a null test; false when its operand is no inner field.
bool FindNullTestSide(TVSXExprNode& nullTest, TVSXSearchSides& sides);
// The field of "field BETWEEN low AND high" with constant or outer-reference
// bounds; false when it offers no search. The bounds are operands 1 and 2.
bool FindBetweenSide(TVSXExprNode& between, TVSXSearchSides& sides);

// A constant or an outer field reference.
bool IsSearchValue(TVSXExprNode& node);

// The field names index column columnNo, and for column 0 the index is not a
// temporary index of another session.
bool FieldNamesIndexColumn(const TVSXExprNodeField& field, const TVSXIndexDef& indexDef, std::int32_t columnNo,
                           std::int32_t sessionID);
// A value of the value side's type compares with the field exactly as it
// does once converted into the field's type (the index key's type).
bool ValueKeepsFieldOrder(const TVSXExprNodeField& field, TVSXExprNode& value);

// The search kind (1 = ... 5 >=) of comparison kind seen from the field, for
// an index column in ascending or descending order.
std::uint8_t SearchKindOf(std::uint8_t comparisonKind, bool fieldOnRight, bool descending) noexcept;
// The comparison kind as seen from the field (< and > swap when it stands on
// the right).
std::uint8_t KindSeenFromField(std::uint8_t comparisonKind, bool fieldOnRight) noexcept;

// Appends a key condition on indexDef with the field's column set to value
// (null: a NULL key). nilCode / indexCode: the raise sites' codes for a field
// without a cursor and an index without columns. recordNode: the node the
// condition stands for, or null to leave the term to row evaluation.
// nullKeysMatch: the term holds for NULL keys, which the scan must keep.
void AddKeyCondition(TVSXScanSearchConditionArray& conditions, const TVSXIndexDef& indexDef,
                     const TVSXExprNodeField& field, std::uint8_t searchKind, bool partialKey,
                     const TVSXVariant* value, TVSXAbstractExpression* owner, TVSXExprNode* recordNode,
                     int nilCode, int indexCode, bool nullKeysMatch = false);
// Sets the condition's next key column to value and counts it.
void ExtendKeyCondition(TVSXScanSearchCondition& condition, const TVSXExprNodeField& field,
                        const TVSXVariant* value, TVSXAbstractExpression* owner, TVSXExprNode* recordNode,
                        int nilCode);

}  // namespace vsx
