/*
 * Makes, copies, saves and loads a table's constraint list, and derives a constraint from an
 * index. Copying and loading both pick the class from a type byte through NewConstraint, then let
 * the new object fill itself with its own Assign or LoadFromStream. Saving writes that type byte
 * ahead of each definition, so the two stream methods must keep the same order. The list owns what
 * is added; the references and pointers handed back only borrow it.
 */
#include "engine/storage/table/constraint_defs.h"

#include <memory>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/stream_items.h"
#include "engine/storage/table/index_def.h"

namespace vsx {
namespace {

// A new constraint of a stored or copied kind; null for an unknown kind.
std::unique_ptr<TVSXConstraintDef> NewConstraint(std::uint8_t constraintType) {
  // An unknown kind gives null instead of raising, because each caller reports it with its own
  // code: 30035 when copying, 30316 when loading.
  switch (constraintType) {
    case ctPrimaryKey:
      return std::make_unique<TVSXConstraintDefPrimary>();
    case ctUnique:
      return std::make_unique<TVSXConstraintDefUnique>();
    case ctNotNull:
      return std::make_unique<TVSXConstraintDefNotNull>();
    case ctCheck:
      return std::make_unique<TVSXConstraintDefCheck>();
    default:
      return nullptr;
  }
}

}  // namespace

TVSXConstraintDefNotNull& TVSXConstraintDefs::AddNotNull() {
  return Add(std::make_unique<TVSXConstraintDefNotNull>());
}
TVSXConstraintDefCheck& TVSXConstraintDefs::AddCheck() {
  return Add(std::make_unique<TVSXConstraintDefCheck>());
}
TVSXConstraintDefPrimary& TVSXConstraintDefs::AddPrimaryKey() {
  return Add(std::make_unique<TVSXConstraintDefPrimary>());
}
TVSXConstraintDefUnique& TVSXConstraintDefs::AddUnique() {
  return Add(std::make_unique<TVSXConstraintDefUnique>());
}

void TVSXConstraintDefs::Assign(const TVSXMetaObjectDefs& source) {
  // Without this test Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  for (std::int32_t i = 0; i < source.GetCount(); ++i) {
    const auto* def = dynamic_cast<const TVSXConstraintDef*>(&source.GetItem(i));
    // An item that is no constraint at all ends in the same null, and so the same error, as an
    // unknown kind.
    std::unique_ptr<TVSXConstraintDef> fresh = def == nullptr ? nullptr : NewConstraint(def->ConstraintType());
    if (fresh == nullptr) throw EVSXException(30035, "Not implemented yet");
    Add(std::move(fresh)).Assign(*def);
  }
}

void TVSXConstraintDefs::SaveToStream(platform::TStream& stream) const {
  stream_items::WriteI32(stream, GetCount(), 10158);
  for (std::int32_t i = 0; i < GetCount(); ++i) {
    const TVSXConstraintDef& def = GetConstraintDef(i);
    stream_items::WriteU8(stream, def.ConstraintType(), 10219);
    def.SaveToStream(stream);
  }
}

void TVSXConstraintDefs::LoadFromStream(platform::TStream& stream) {
  Clear();
  const std::int32_t count = stream_items::ReadCount(stream, 10159, MinStoredDef());
  for (std::int32_t i = 0; i < count; ++i) {
    const std::uint8_t type = stream_items::ReadU8(stream, 10220);
    std::unique_ptr<TVSXConstraintDef> def = NewConstraint(type);
    if (def == nullptr)
      throw EVSXException::CreateFmt(30316, "Unknown Constraint Type: '%d'", {static_cast<int>(type)});
    // The definition is read before it joins the list, so a read that raises frees it here and
    // leaves only fully loaded constraints in the list.
    def->LoadFromStream(stream);
    Add(std::move(def));
  }
}

TVSXConstraintDef* CreateConstraintFromIndexDef(const TVSXIndexDef& indexDef, TVSXConstraintDefs& constraintDefs) {
  TVSXConstraintDefUnique* constraint = nullptr;
  std::string name;
  // Primary is tested first, so an index that is both primary and unique yields one PRIMARY KEY
  // and no UNIQUE.
  if (indexDef.Primary()) {
    constraint = &constraintDefs.AddPrimaryKey();
    name = "C_PK";
  } else if (indexDef.Unique()) {
    constraint = &constraintDefs.AddUnique();
    name = "C_Unique";
  } else {
    return nullptr;
  }
  for (std::int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    const TVSXIndexColumn& column = indexDef.GetColumn(i);
    // The name and the column list grow together in index column order: a unique index on A and B
    // ends as "C_Unique$A$B" with columns A, B.
    name += "$" + column.FieldName;
    constraint->Columns().push_back(TVSXObjectRef{ShortStringOf(column.FieldName), 0});
  }
  constraint->SetName(name);
  constraint->ObjectRef() = TVSXObjectRef{indexDef.Name(), indexDef.ObjectID()};
  return constraint;
}

}  // namespace vsx
