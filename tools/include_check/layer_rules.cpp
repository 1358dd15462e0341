/*
 * Turns a root-relative path into its place in the layer order and judges an include by comparing
 * two places. PlaceOf strips the test or benchmark prefix and looks the rest up in the folder
 * table, where the first matching prefix gives the rank. IncludeFault then runs its checks in a
 * fixed order: the special cases come first, and the plain comparison of ranks decides what they
 * leave over.
 */
#include "tools/include_check/layer_rules.h"

#include <array>

namespace include_check {
namespace {

struct LayerFolder {
  // Ends with a slash, so that "data/" does not match a folder whose name merely begins with data.
  std::string_view prefix;
  int rank;
  bool hook = false;
  bool tableKind = false;
};

// Shared by the table kinds, other storage folders and storage's tests, so ranks alone never
// forbid an include among them.
constexpr int kStorageTop = 6;

// Deeper folders first: the first prefix that matches decides.
constexpr std::array kLayerFolders{
    LayerFolder{"platform/", 0},
    LayerFolder{"engine/storage/base/", 1},
    LayerFolder{"engine/sql/values/", 2},
    LayerFolder{"engine/storage/file/", 3},
    LayerFolder{"engine/storage/btree/", 4},
    LayerFolder{"engine/storage/table/", 5},
    LayerFolder{"engine/storage/memory/", kStorageTop, false, true},
    LayerFolder{"engine/storage/temp/", kStorageTop, false, true},
    LayerFolder{"engine/storage/disk/", kStorageTop, false, true},
    LayerFolder{"engine/storage/", kStorageTop},
    LayerFolder{"engine/sql/parse/", 7},
    LayerFolder{"engine/sql/exec/", 8},
    LayerFolder{"engine/sql/components/", 9},
    LayerFolder{"engine/", 9},
    LayerFolder{"data/", 10},
    LayerFolder{"exchange/", 11},
    LayerFolder{"ui/controls/", 12},
    LayerFolder{"ui/dialogs/", 13},
    LayerFolder{"ui/", 14},
    LayerFolder{"hook/", 0, true},
};

// The places that choose a table kind by the database's name or file (the
// built-in MEMORY and TEMP databases, a session opening a file, a cursor
// reaching a file's locks): files of table/ whose names begin so.
constexpr std::array<std::string_view, 3> kKindChoosers{
    "engine/storage/table/built_in_databases",
    "engine/storage/table/local_session",
    "engine/storage/table/local_cursor",
};

// Matches by the beginning of the name, so the header and the source of local_cursor both qualify.
bool ChoosesKind(std::string_view path) {
  for (std::string_view chooser : kKindChoosers) {
    if (path.starts_with(chooser)) return true;
  }
  return false;
}

std::optional<Place> LayerPlace(std::string_view path, Place::Kind kind) {
  for (const LayerFolder& folder : kLayerFolders) {
    if (!path.starts_with(folder.prefix)) continue;
    Place place{kind, folder.hook, folder.tableKind, false, folder.rank,
                std::string(folder.prefix.substr(0, folder.prefix.size() - 1))};
    // Only product files can be kind choosers. A helper in engine/storage/btree/ goes from rank 4
    // to 6, while one in engine/storage/base/ keeps rank 1.
    if (kind == Place::Kind::Product) {
      place.choosesKind = ChoosesKind(path);
    } else if (path.starts_with("engine/storage/") && !path.starts_with("engine/storage/base/")) {
      // Tests and benchmarks of storage rank as its top (layer_rules.h).
      place.rank = kStorageTop;
      // With the mark cleared, a test of one kind may include another kind.
      place.tableKind = false;
    }
    return place;
  }
  return std::nullopt;
}

// The mirrored layer folder of a helper path, past its tests/, tests/fuzz/ or bench/.
Place HelperPlace(std::string_view inner) {
  if (auto place = LayerPlace(inner, Place::Kind::Helper)) return *place;
  // A helper without a layer becomes Stray, which is reported, whereas an unknown product path
  // yields nothing and is passed over.
  return Place{Place::Kind::Stray, false, false, false, 0, ""};
}

bool IsHelper(const Place& p) {
  return p.kind == Place::Kind::Helper;
}

}  // namespace

// The longer test prefixes must be tried before "tests/": otherwise "tests/fuzz/data/x.cpp" would
// be looked up as "fuzz/data/x.cpp" and end as Stray.
std::optional<Place> PlaceOf(std::string_view path) {
  if (path.starts_with("tests/support/")) return Place{Place::Kind::Shared, false, false, false, 0, "tests/support"};
  if (path.starts_with("tests/fuzz/")) return HelperPlace(path.substr(11));
  if (path.starts_with("tests/")) return HelperPlace(path.substr(6));
  if (path.starts_with("bench/")) return HelperPlace(path.substr(6));
  return LayerPlace(path, Place::Kind::Product);
}

std::optional<std::string> IncludeFault(const Place& from, const Place& to) {
  using Kind = Place::Kind;
  if (to.kind == Kind::Stray) return "a file outside every layer folder";
  if (to.kind != Kind::Product && from.kind == Kind::Product) {
    return "a test or benchmark file, from product code (" + from.layer + ")";
  }
  if (to.kind == Kind::Shared) return std::nullopt;
  if (from.kind == Kind::Shared) {
    if (IsHelper(to)) return "a layer's own test helper, from the shared helpers (" + to.layer + ")";
    if (to.hook) return "hook/, from the shared helpers";
    return std::nullopt;
  }
  // Ranks cannot catch this, since hook/ and platform/ both have rank 0.
  if (from.hook != to.hook) {
    return from.hook ? "something of ours (" + to.layer + "), from hook/, which stands alone"
                     : "hook/, from " + from.layer + "; hook/ stands alone";
  }
  // Must precede the rank check: local_cursor.cpp has rank 5 and engine/storage/disk/ has rank 6,
  // so the include would otherwise count as upward.
  if (to.tableKind && from.choosesKind) return std::nullopt;
  // The kinds share one rank, so memory/ including temp/ would pass the comparison below.
  if (to.tableKind && from.tableKind && to.layer != from.layer) {
    return to.layer + ", another table kind, from " + from.layer + "; each kind stands on engine/storage/table alone";
  }
  // Equal ranks pass. From data/ (10) to exchange/ (11) is a fault, and the reverse is allowed.
  if (to.rank > from.rank) {
    return (IsHelper(to) ? "a helper of " + to.layer : to.layer) + ", above its own layer " + from.layer;
  }
  return std::nullopt;
}

}  // namespace include_check
