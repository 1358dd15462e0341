// tools/include_check/layer_rules.h
// The layer table of DESIGN.md as data: where a file of the tree lies in the
// layer order, and whether one file may include another.
//
// The order, bottom up (a layer may include its own and those below):
//   platform/ < engine/storage/base/ < engine/sql/values/
//   < engine/storage/file/ < engine/storage/btree/ < engine/storage/table/
//   < the table kinds engine/storage/memory/, temp/ and disk/ (and any other
//   engine/storage/ folder)
//   < engine/sql/parse/ < engine/sql/exec/ < engine/sql/components/ (and any
//   other engine/ folder) < data/ < exchange/ < ui/controls/ < ui/dialogs/
//   < ui/ (main/ and any other sub-folder).
// The three table kinds stand side by side on table/: none includes another.
// Only the places that choose a kind may include the kinds from table/: the
// built-in databases, the local session and the local cursor (kKindChoosers
// in layer_rules.cpp).
// hook/ stands apart: it includes nothing of ours and nothing includes it.
//
// Tests and benchmarks mirror that tree: tests/<folder>/, tests/fuzz/<folder>/
// and bench/<folder>/ rank as <folder>. They may include their layer and those
// below, helpers under tests/ or bench/ of the same or a lower layer, and the
// shared helpers of tests/support/ (which may use any layer but hook/, and no
// layer-specific helper). Inside storage they rank as its top: a B-tree test
// keys its trees by the record layout of table/, and the table contract runs
// over every kind. Product code includes no test or bench file. A test or
// benchmark outside a layer folder has no place: CMake would not build it.
// Threads: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace include_check {

struct Place {
  enum class Kind {
    Product,  // platform/, engine/, data/, exchange/, ui/, hook/
    Helper,   // tests/ and bench/ below a layer folder
    Shared,   // tests/support/
    Stray,    // tests/ or bench/, outside every layer folder
  };
  Kind kind = Kind::Product;
  bool hook = false;        // hook/ and its tests: a world of its own
  bool tableKind = false;   // engine/storage/memory/, temp/ or disk/ (product)
  bool choosesKind = false; // a listed place that may include every table kind
  int rank = 0;             // position in the order; larger is higher
  std::string layer;        // the layer's folder, for messages ("engine/storage/table")
};

// The place of a root-relative path ("engine/sql/parse/lexer.h"); nothing for
// a path outside our folders (a system or library header, tools/...).
std::optional<Place> PlaceOf(std::string_view path);

// Why `from` may not include `to`, or nothing when it may.
std::optional<std::string> IncludeFault(const Place& from, const Place& to);

}  // namespace include_check
