// Reading a data file of the format before the database:
//   ReadItems  a keyed version 2.0 file of 50 000 items (every tenth a
//              subtask of the one before, every fifth a scheduled item linked
//              with the task before it both ways, three lines of notes each)
//              and 1 000 notes, read into the item and note lists with the
//              parents, links and notes rebuilt.
// The bytes are written once in memory by the tests' writer of the format.
#include <benchmark/benchmark.h>

#include "data/items/appointment_list.h"
#include "data/items/note_list.h"
#include "data/oldformat/legacy_file.h"
#include "data/oldformat/legacy_file_stream.h"
#include "tests/data/oldformat/legacy_file_writer.h"

namespace {

constexpr int kItems = 50000;
constexpr int kNotes = 1000;

const QByteArray& OldFile() {
  static const QByteArray bytes = [] {
    std::vector<zelvane::legacytest::TLegacyItem> items(kItems);
    for (int i = 0; i < kItems; ++i) {
      auto& item = items[static_cast<std::size_t>(i)];
      item.Description = "Item " + QByteArray::number(i);
      item.Notes = {"{\\rtf1\\ansi first line", "second line", "third line}"};
      item.Project = i % 2 ? "Home" : "Work";
      if (i % 10 == 1) item.Parent = i - 1;
      if (i % 5 == 4) {
        item.IsATask = false;
        item.Link = i - 1;
        items[static_cast<std::size_t>(i - 1)].Link = i;
      }
    }
    std::vector<zelvane::legacytest::TLegacyNote> notes(kNotes);
    return zelvane::legacytest::LegacyDataFile(2.0, items, notes, "benchmark key");
  }();
  return bytes;
}

void ReadItems(benchmark::State& state) {
  const QByteArray& bytes = OldFile();
  for (auto _ : state) {
    auto stream = zelvane::TMyFileStream::FromBytes(bytes);
    stream->Key = "benchmark key";
    zelvane::TAppointmentList items;
    zelvane::TNoteList notes;
    zelvane::TLegacyNames names;
    zelvane::LoadLegacyDataFile(*stream, items, notes, &names);
    benchmark::DoNotOptimize(items.Count());
  }
  state.counters["items"] = kItems;
  state.counters["MB"] = static_cast<double>(bytes.size()) / (1 << 20);
}

BENCHMARK(ReadItems)->Name("OldFormat/ReadItems")->Unit(benchmark::kMillisecond);

}  // namespace
