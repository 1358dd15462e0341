// engine/storage/table/index_defs.h
// TVSXIndexDefs: the indexes of a table, and the search for an index that
// serves a list of fields.
//
// FindIndexOnFields(FieldNames, Directions, CaseOptions, SessionID, FieldDefs)
// returns the ObjectID of the first index, in list order, that serves the
// fields, or -1:
//  1. FieldNames and Directions of unequal length raise 10276, FieldNames and
//     CaseOptions 10277, "Error - different list lengths. L1 = %d, L2 = %d".
//  2. Indexes with fewer columns than names, and temporary indexes of another
//     session, are skipped.
//  3. Column k fails on: another field name (compared upper-cased); direction
//     "ASC" on a descending or "DESC" on an ascending column; option "CASE" on
//     a case-insensitive column of a field with a string base type (the field
//     looked up by name in FieldDefs); option "NO_CASE" on a case-sensitive
//     column whatever the field's type. Other texts match either way, and an
//     index with more columns matches on its leading ones.
//
// Stream form: only the stored indexes are written: the number of
// non-temporary indexes (write 10343, read 10159), then each of them in list
// order. Temporary indexes are never written.
// Threads: see meta_object_defs.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/storage/table/index_def.h"
#include "engine/storage/table/meta_object_defs.h"

namespace vsx {

class TVSXFieldDefs;

class TVSXIndexDefs : public TVSXDefList<TVSXIndexDef> {
 public:
  TVSXIndexDef& GetIndexDef(std::int32_t index) const { return Get(index); }
  // Frees the definition at index and stores def there.
  void SetIndexDef(std::int32_t index, std::unique_ptr<TVSXIndexDef> def) { ReplaceItem(index, std::move(def)); }
  TVSXIndexDef& AddCreated() { return static_cast<TVSXIndexDef&>(InternalAddCreated()); }

  std::int32_t FindIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                                 std::span<const std::string> caseOptions, std::int32_t sessionID,
                                 const TVSXFieldDefs& fieldDefs) const;
  bool HasIndexOnFields(std::span<const std::string> fieldNames, std::span<const std::string> directions,
                        std::span<const std::string> caseOptions, std::int32_t sessionID,
                        const TVSXFieldDefs& fieldDefs) const {
    return FindIndexOnFields(fieldNames, directions, caseOptions, sessionID, fieldDefs) != -1;
  }

  void SaveToStream(platform::TStream& stream) const override;

 protected:
  std::unique_ptr<TVSXMetaObjectDef> CreateDef() const override { return std::make_unique<TVSXIndexDef>(); }
  std::string ClassName() const override { return "TVSXIndexDefs"; }
  // Header, type, two flags, column count, root page.
  std::int64_t MinStoredDef() const override { return 5 + 1 + 1 + 1 + 4 + 4; }
};

}  // namespace vsx
