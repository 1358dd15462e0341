#include "tools/include_check/layer_rules.h"

#include <array>

namespace include_check {
namespace {

struct LayerFolder {
  std::string_view prefix;
  int rank;
  bool hook;
};

// Deeper folders first: the first prefix that matches decides.
constexpr std::array kLayerFolders{
    LayerFolder{"platform/", 0, false},
    LayerFolder{"engine/storage/base/", 1, false},
    LayerFolder{"engine/sql/values/", 2, false},
    LayerFolder{"engine/storage/", 3, false},
    LayerFolder{"engine/sql/parse/", 4, false},
    LayerFolder{"engine/sql/exec/", 5, false},
    LayerFolder{"engine/sql/components/", 6, false},
    LayerFolder{"engine/", 6, false},
    LayerFolder{"data/", 7, false},
    LayerFolder{"exchange/", 8, false},
    LayerFolder{"ui/controls/", 9, false},
    LayerFolder{"ui/dialogs/", 10, false},
    LayerFolder{"ui/", 11, false},
    LayerFolder{"hook/", 0, true},
};

std::optional<Place> LayerPlace(std::string_view path, Place::Kind kind) {
  for (const LayerFolder& folder : kLayerFolders) {
    if (path.starts_with(folder.prefix)) {
      return Place{kind, folder.hook, folder.rank,
                   std::string(folder.prefix.substr(0, folder.prefix.size() - 1))};
    }
  }
  return std::nullopt;
}

// The mirrored layer folder of a helper path, past its tests/, tests/fuzz/ or bench/.
Place HelperPlace(std::string_view inner) {
  if (auto place = LayerPlace(inner, Place::Kind::Helper)) return *place;
  return Place{Place::Kind::Stray, false, 0, ""};
}

bool IsHelper(const Place& p) {
  return p.kind == Place::Kind::Helper;
}

}  // namespace

std::optional<Place> PlaceOf(std::string_view path) {
  if (path.starts_with("tests/support/")) return Place{Place::Kind::Shared, false, 0, "tests/support"};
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
  if (from.hook != to.hook) {
    return from.hook ? "something of ours (" + to.layer + "), from hook/, which stands alone"
                     : "hook/, from " + from.layer + "; hook/ stands alone";
  }
  if (to.rank > from.rank) {
    return (IsHelper(to) ? "a helper of " + to.layer : to.layer) + ", above its own layer " + from.layer;
  }
  return std::nullopt;
}

}  // namespace include_check
