// include_check ROOT
// Checks every #include of the tree under ROOT (platform/, engine/, data/,
// exchange/, ui/, hook/, tests/, bench/) against the layer order of
// layer_rules.h. The include root is shared by every layer, so the compiler
// cannot see an upward include; linking catches only some. Prints each fault
// as "file:line: ..." and exits 1 when there is any, 0 otherwise.
// Includes of our files are written from the root ("tests/data/x.h"); one
// written relative to the including file's folder is a fault too, since the
// layer of what it names is not in its text.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/include_check/include_scan.h"
#include "tools/include_check/layer_rules.h"

namespace fs = std::filesystem;
using namespace include_check;

namespace {

constexpr std::string_view kScannedFolders[] = {"platform", "engine", "data",  "exchange",
                                                "ui",       "hook",   "tests", "bench"};
constexpr std::string_view kSourceExtensions[] = {".h",   ".hh",  ".hpp", ".hxx", ".c",  ".cc",
                                                  ".cpp", ".cxx", ".inc", ".ipp", ".tpp"};

bool IsSource(const fs::path& path) {
  const std::string extension = path.extension().string();
  return std::ranges::find(kSourceExtensions, extension) != std::end(kSourceExtensions);
}

std::vector<std::string> SourcesBelow(const fs::path& root) {
  std::vector<std::string> found;
  for (std::string_view folder : kScannedFolders) {
    const fs::path top = root / folder;
    if (!fs::is_directory(top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (entry.is_regular_file() && IsSource(entry.path())) {
        found.push_back(entry.path().lexically_relative(root).generic_string());
      }
    }
  }
  std::ranges::sort(found);
  return found;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsOurs(std::string_view include) {
  const std::string_view top = include.substr(0, include.find('/'));
  return top.size() < include.size() && std::ranges::find(kScannedFolders, top) != std::end(kScannedFolders);
}

// Faults of one file, each as "file:line: ...".
std::vector<std::string> CheckFile(const fs::path& root, const std::string& file) {
  std::vector<std::string> faults;
  const std::optional<Place> from = PlaceOf(file);
  if (!from) return faults;
  if (from->kind == Place::Kind::Stray) {
    faults.push_back(file + ":1: lies outside every layer folder; tests and benchmarks go below the " +
                     "folder of the layer they exercise");
    return faults;
  }
  for (const IncludeDirective& include : ScanIncludes(ReadAll(root / file))) {
    const std::string where = file + ":" + std::to_string(include.line) + ": \"" + include.path + "\" is ";
    if (!IsOurs(include.path)) {
      const fs::path beside = (root / file).parent_path() / include.path;
      if (!include.angled && fs::is_regular_file(beside)) {
        faults.push_back(
            where + "written from the including folder; write \"" +
            fs::weakly_canonical(beside).lexically_relative(fs::weakly_canonical(root)).generic_string() +
            "\"");
      }
      continue;
    }
    const std::optional<Place> to = PlaceOf(include.path);
    if (!to) continue;
    if (auto fault = IncludeFault(*from, *to)) faults.push_back(where + *fault);
  }
  return faults;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: include_check SOURCE_ROOT\n";
    return 2;
  }
  const fs::path root = argv[1];
  const std::vector<std::string> files = SourcesBelow(root);
  std::size_t faultCount = 0;
  for (const std::string& file : files) {
    for (const std::string& fault : CheckFile(root, file)) {
      std::cout << fault << '\n';
      ++faultCount;
    }
  }
  if (faultCount != 0) {
    std::cout << faultCount << " include fault(s); the layer order is in tools/include_check/layer_rules.h\n";
    return 1;
  }
  std::cout << files.size() << " files, every include within the layer order\n";
  return 0;
}
