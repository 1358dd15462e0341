// The find window's search and the deleted-items window's work at scale.
//   FindAllAreas      one word over 100 000 tasks (each with an RTF note)
//                     and 20 000 quick notes: time to the end ("first"
//                     counts the candidates tried before the first result)
//   DeletedList       the deleted-items listing over 10 000 deleted rows
//                     (tasks, notes, contacts) of a data file
//   EmptyDeleted      purging all of them in one transaction
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "data/deleted/deleted_items.h"
#include "data/dm/data_module.h"
#include "data/find/find_search.h"
#include "data/items/appointment_list.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"

namespace {

using namespace zelvane;

constexpr int kTasks = 100000;
constexpr int kNotes = 20000;
constexpr int kDeleted = 10000;

// The lists and the search words are built before the timed loop, so a round costs only getting
// each item's texts and matching them. No round stops at a hit; every task and every quick note is
// tried.
void FindAllAreas(benchmark::State& state) {
  TAppointmentList items;
  for (std::int32_t id = 1; id <= kTasks; ++id) {
    auto* task = new TAppointment(&items);
    task->IsATask = true;
    task->SetID(id);
    task->Description = QStringLiteral("task %1").arg(id);
    task->Notes = {QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Call the supplier about "
                                  "order %1.\\par}")
                       .arg(id)};
    items.Add(task);
  }
  TNoteList notes;
  for (int i = 0; i < kNotes; ++i) notes.Add(new TNote(&notes, QStringLiteral("note %1 about the garden").arg(i)));
  const TFindOptions options{TFindMode::AnyWord, false, true};
  const QStringList words = FindWords(QStringLiteral("order 99999"), options.Mode);
  // Declared outside the loop so that the counter can report the last round; it stays -1 when no
  // task matches.
  int first = -1;
  for (auto _ : state) {
    int tried = 0;
    int found = 0;
    first = -1;
    for (int i = 0; i < items.Count(); ++i) {
      ++tried;
      if (CandidateMatches(words, options, AppointmentTexts(*items.GetItem(i)))) {
        // tried was already raised for this task, so a hit on the very first one gives 1, not 0.
        if (first < 0) first = tried;
        ++found;
      }
    }
    // The text given to these notes holds neither "order" nor "99999", so this pass measures
    // candidates that are read and turned down.
    for (const auto& note : notes) found += CandidateMatches(words, options, NoteTexts(*note)) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["first"] = first;
}
BENCHMARK(FindAllAreas)->Unit(benchmark::kMillisecond)->Iterations(2);

// A fresh data file for one benchmark run, with the global DM pointing at its module while it
// lives. LoadDeletedItems and PurgeItems take no module argument, so an instance must exist before
// they are called.
struct DeletedFile {
  DeletedFile() {
    vsx::StartUpComponentLayer();
    dm = std::make_unique<TDM>();
    DM = dm.get();
    dm->CreateDataFile(folder.filePath(QStringLiteral("bench.zlv")));
  }
  // The module has to go before the component layer it was created under is shut down. The folder,
  // a member, is removed only after this body has run.
  ~DeletedFile() {
    DM = nullptr;
    dm.reset();
    vsx::ShutDownComponentLayer();
  }
  // Adds kDeleted rows on each call without clearing earlier ones: for i from 0 to 9999, 3334
  // tasks, 3333 notes and 3333 contacts, committed together.
  void Fill() {
    dm->DB->StartTransaction();
    for (int i = 0; i < kDeleted; ++i) {
      vsx::TVSXQuery query(nullptr);
      query.SetDatabaseName("db");
      switch (i % 3) {
        case 0:
          query.SetSQLText("INSERT INTO TTask (IsATask, Description, Deleted) VALUES (True, 'Deleted task', True)");
          break;
        case 1:
          query.SetSQLText("INSERT INTO TNote (Content, Deleted) VALUES ('{\\rtf1\\ansi Old note\\par}', True)");
          break;
        default:
          query.SetSQLText("INSERT INTO TContact (DisplayAs, Deleted) VALUES ('Old contact', True)");
      }
      query.ExecSQL();
    }
    dm->DB->Commit(true);
  }
  QTemporaryDir folder;
  std::unique_ptr<TDM> dm;
};

void DeletedList(benchmark::State& state) {
  DeletedFile file;
  file.Fill();
  for (auto _ : state) benchmark::DoNotOptimize(LoadDeletedItems().size());
}
BENCHMARK(DeletedList)->Unit(benchmark::kMillisecond)->Iterations(2);

void EmptyDeleted(benchmark::State& state) {
  DeletedFile file;
  for (auto _ : state) {
    state.PauseTiming();
    file.Fill();
    // Collected anew each round, after Fill, because the purge needs the IDs of the rows just
    // inserted. Kind goes along since the rows come from three tables.
    TDeletedIDs ids;
    for (const TDeletedRow& row : LoadDeletedItems()) ids.Add(row.Kind, row.ID);
    state.ResumeTiming();
    PurgeItems(ids);
  }
}
// The count is fixed because paused time is not measured: a count chosen from the measured time
// alone could repeat the costly Fill many times.
BENCHMARK(EmptyDeleted)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
