// The contact cards, the quick-notes combo and embedded attachments on a
// data file made through the data module: 20 000 contacts, 10 000 quick
// notes.
//   ContactCardsFill        the cards read from the contact query (every
//                           row), then every card's texts read once as a
//                           scroll from the first card to the last does;
//                           counter rss_kb: resident memory the cards added
//   QuickNotesComboFill     the combo's lines made from the notes list
//                           (sorted by date, day headings), then every
//                           line's text read once (a scroll through it)
//   EmbedFile/200           a 200 MB file streamed into an attachment row;
//                           counter peak_rss_growth_kb: how far the peak
//                           resident memory rose, which stays near a few
//                           BLOB blocks, never the file's size
// The file is built once per run in a scratch folder, removed at exit.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "bench/engine/storage/sqlite_yardstick.h"
#include "data/attachments/attachment_store.h"
#include "data/contacts/contact_card_model.h"
#include "data/dm/data_module.h"
#include "data/items/note_list.h"
#include "data/notes/quick_notes_model.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/field.h"

namespace {

constexpr int kContacts = 20000;
constexpr int kNotes = 10000;

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKB(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(name) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return 0;
}

class World {
 public:
  static World& Get() {
    static World* world = new World();
    return *world;
  }

  std::unique_ptr<zelvane::TDM> dm;
  zelvane::TNoteList notes;
  bench::ScratchDir dir;

 private:
  World() {
    vsx::StartUpComponentLayer();
    dm = std::make_unique<zelvane::TDM>();
    zelvane::DM = dm.get();
    dm->CreateDataFile(QString::fromStdString(dir.File("bench.zlv")));
    std::mt19937 random(48);
    std::uniform_int_distribution<int> letter('a', 'z');
    auto word = [&](int length) {
      std::string text;
      for (int i = 0; i < length; ++i) text += static_cast<char>(letter(random));
      text[0] = static_cast<char>(text[0] - 'a' + 'A');
      return text;
    };
    dm->DB->StartTransaction();
    vsx::TVSXQuery contacts(nullptr);
    contacts.SetDatabaseName("db");
    contacts.SetRequestLive(true);
    contacts.SetSQLText("SELECT * FROM TContact");
    contacts.Open();
    for (int i = 0; i < kContacts; ++i) {
      const std::string first = word(6);
      const std::string last = word(8);
      const std::string display = last + ", " + first;
      contacts.Append();
      contacts.FieldByName("UID")->SetAsString("c" + std::to_string(i));
      contacts.FieldByName("FirstName")->SetAsWideString(std::u16string(first.begin(), first.end()));
      contacts.FieldByName("LastName")->SetAsWideString(std::u16string(last.begin(), last.end()));
      contacts.FieldByName("DisplayAs")->SetAsWideString(std::u16string(display.begin(), display.end()));
      contacts.FieldByName("Email")->SetAsString(first + "@example.org");
      if (i % 3 == 0) contacts.FieldByName("City")->SetAsWideString(u"Bergen");
      contacts.Post();
    }
    contacts.Close();
    vsx::TVSXQuery noteRows(nullptr);
    noteRows.SetDatabaseName("db");
    noteRows.SetRequestLive(true);
    noteRows.SetSQLText("SELECT * FROM TNote");
    noteRows.Open();
    for (int i = 0; i < kNotes; ++i) {
      noteRows.Append();
      noteRows.FieldByName("DateTime")->SetAsFloat(45000.0 + i / 7.0);
      noteRows.FieldByName("Content")->SetAsString("{\\rtf1\\ansi {\\b note} " + std::to_string(i) + "\\par " +
                                                   word(20) + "}");
      noteRows.Post();
    }
    noteRows.Close();
    dm->DB->Commit(true);
    dm->RefreshAllDatasets();
    notes.LoadFromDataset(*dm->Q_Note);
    std::atexit([] {
      World& w = Get();
      w.notes.Clear();
      zelvane::DM = nullptr;
      w.dm.reset();
      w.dir.Remove();
    });
  }
};

void ContactCardsFill(benchmark::State& state) {
  World& world = World::Get();
  long grown = 0;
  for (auto _ : state) {
    const long before = StatusKB("VmRSS");
    zelvane::TContactCardModel cards;
    cards.SetDataSource(world.dm->DSQ_Contact);
    cards.Reload();
    std::size_t characters = 0;
    for (int row = 0; row < cards.rowCount(); ++row) {
      const QModelIndex index = cards.index(row);
      for (int role : {int(Qt::DisplayRole), int(zelvane::TContactCardModel::FirstNameRole),
                       int(zelvane::TContactCardModel::EmailRole), int(zelvane::TContactCardModel::CityRole)})
        characters += index.data(role).toString().size();
    }
    grown = StatusKB("VmRSS") - before;
    benchmark::DoNotOptimize(characters);
    if (cards.rowCount() != kContacts) state.SkipWithError("not every contact became a card");
    cards.SetDataSource(nullptr);
  }
  state.counters["rss_kb"] = static_cast<double>(grown);
  state.counters["cards"] = kContacts;
}

void QuickNotesComboFill(benchmark::State& state) {
  World& world = World::Get();
  for (auto _ : state) {
    zelvane::TQuickNotesModel combo;
    combo.SetNotes(&world.notes);
    combo.Fill();
    std::size_t characters = 0;
    for (int row = 0; row < combo.rowCount(); ++row) characters += combo.index(row).data().toString().size();
    benchmark::DoNotOptimize(characters);
  }
  state.counters["notes"] = kNotes;
}

void EmbedFile(benchmark::State& state) {
  World& world = World::Get();
  const std::int64_t size = state.range(0) * 1024 * 1024;
  const std::string path = world.dir.File("big.bin");
  {
    // Text-like bytes: compressible, as most attached documents are.
    std::ofstream out(path, std::ios::binary);
    std::mt19937 random(7);
    std::string block(1 << 20, ' ');
    for (std::int64_t written = 0; written < size; written += static_cast<std::int64_t>(block.size())) {
      for (std::size_t i = 0; i < block.size(); i += 8) block[i] = static_cast<char>('a' + random() % 26);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  world.dm->OpenAttachments(2, 1);
  zelvane::TAttachmentStore store(*world.dm->Q_Attachment);
  long peakGrowth = 0;
  for (auto _ : state) {
    const long before = StatusKB("VmHWM");
    store.AddEmbeddedFile(QString::fromStdString(path), false);
    peakGrowth = StatusKB("VmHWM") - before;
    state.PauseTiming();
    store.DeleteCurrent();
    state.ResumeTiming();
  }
  QFile::remove(QString::fromStdString(path));
  state.counters["peak_rss_growth_kb"] = static_cast<double>(peakGrowth);
  state.SetBytesProcessed(state.iterations() * size);
}

}  // namespace

BENCHMARK(ContactCardsFill)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickNotesComboFill)->Unit(benchmark::kMillisecond);
BENCHMARK(EmbedFile)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
