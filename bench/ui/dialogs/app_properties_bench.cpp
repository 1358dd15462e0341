// Opening the item properties dialog on a task of a large data file made
// through the data module: 100 000 tasks in the item list, 5 000 categories
// and 5 000 assignees (the dialog's completion lists read them all) and a
// note of about 1 MB on the task opened.
//   AppPropertiesOpen/0   a task without notes
//   AppPropertiesOpen/1   the task with the 1 MB note
// One open is what a user waits for until the dialog runs: EditAppointment
// starts the edit (transaction, copy, attachment rows), builds and fills the
// form (the completion lists read every category and assignee) and shows
// it. The dialog is then cancelled at once; cancel_ms is that Cancel (the
// rollback). Reported: milliseconds per open and per cancel. Qt's offscreen
// platform; the file is built once per run in a scratch folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "bench/ui/controls/bench_application.h"
#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"
#include "ui/dialogs/app_properties.h"

namespace zelvane {
namespace {

constexpr int kTasks = 100'000;
constexpr int kCategories = 5'000;
constexpr int kContacts = 5'000;
constexpr int kNoteBytes = 1 << 20;

// The one application of ui_bench, shared with its other benchmarks.
void EnsureApplication() { bench::Application(); }

// A note of plain paragraphs in RTF, about `bytes` long, as the notes column
// holds it (lines of rich text).
QStringList LargeNote(int bytes) {
  QStringList lines{QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20")};
  const QString paragraph = QStringLiteral(
      "The seedlings go out after the last frost; water them every morning and cover them at night.\\par");
  for (int size = 0; size < bytes; size += static_cast<int>(paragraph.size())) lines.append(paragraph);
  lines.append(QStringLiteral("}"));
  return lines;
}

class World {
 public:
  static World& Get() {
    static World* world = new World();
    return *world;
  }

  TAppointmentList list;
  TAppointment* plainTask = nullptr;
  TAppointment* notedTask = nullptr;

 private:
  World() {
    EnsureApplication();
    vsx::StartUpComponentLayer();
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    m_dm->CreateDataFile(m_dir.filePath(QStringLiteral("bench.zlv")));
    Fill();
    m_dm->RefreshAllDatasets();
    list.LoadFromDataset(*m_dm->Q_Task);
    plainTask = list.FindByID(kTasks / 2);
    notedTask = list.FindByID(kTasks / 2 + 1);
    notedTask->Notes = LargeNote(kNoteBytes);
    m_dm->DB->StartTransaction();
    notedTask->SaveToDataset(*m_dm->Q_Task);
    m_dm->DB->Commit(true);
    std::atexit([] {
      World& w = Get();
      w.list.Clear();
      DM = nullptr;
      w.m_dm.reset();
      w.m_dir.remove();
    });
  }

  void Append(const char* sql, const std::function<void(vsx::TVSXQuery&, int)>& row, int count) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    query.SetRequestLive(true);
    query.SetSQLText(sql);
    query.Open();
    for (int i = 1; i <= count; ++i) {
      query.Append();
      row(query, i);
      query.Post();
    }
    query.Close();
  }

  void Fill() {
    const double base = platform::EncodeDate(2024, 1, 1);
    m_dm->DB->StartTransaction();
    Append(
        "SELECT * FROM TTask",
        [base](vsx::TVSXQuery& q, int i) {
          q.FieldByName("UID")->SetAsString(std::string("u").append(std::to_string(i)));
          q.FieldByName("IsATask")->SetAsBoolean(true);
          q.FieldByName("TaskOrder")->SetAsFloat(i * 100.0);
          q.FieldByName("BeginDate")->SetAsDateTime(base + i % 400);
          q.FieldByName("ID_Parent")->SetAsInteger(i > 100 ? (i - 1) / 50 : 0);
          q.FieldByName("Duration")->SetAsInteger(60);
          q.FieldByName("Priority")->SetAsInteger(4);
          const std::string text = std::string("task ").append(std::to_string(i));
          q.FieldByName("Description")->SetAsWideString(std::u16string(text.begin(), text.end()));
        },
        kTasks);
    Append(
        "SELECT * FROM TCategory",
        [](vsx::TVSXQuery& q, int i) { q.FieldByName("Name")->SetAsString(std::string("Category ").append(std::to_string(i))); },
        kCategories);
    Append(
        "SELECT * FROM TContact",
        [](vsx::TVSXQuery& q, int i) {
          const std::string n = std::to_string(i);
          const std::string first = std::string("First").append(n);
          const std::string last = std::string("Last").append(n);
          q.FieldByName("FirstName")->SetAsString(first);
          q.FieldByName("LastName")->SetAsString(last);
          q.FieldByName("DisplayAs")->SetAsString(first + ' ' + last);
          q.FieldByName("Initials")->SetAsString(std::string("F").append(n));
          q.FieldByName("Assignee")->SetAsBoolean(true);
        },
        kContacts);
    m_dm->DB->Commit(true);
  }

  QTemporaryDir m_dir;
  std::unique_ptr<TDM> m_dm;
};

using TClock = std::chrono::steady_clock;

// Cancels the dialog as soon as its modal run shows it, noting when that was.
void CancelWhenShown(TClock::time_point& shown) {
  QTimer::singleShot(0, [&shown] {
    if (frmAppProperties != nullptr && frmAppProperties->isVisible()) {
      shown = TClock::now();
      frmAppProperties->reject();
    } else {
      CancelWhenShown(shown);
    }
  });
}

double Milliseconds(TClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The time per iteration is the open (until the dialog runs); the counter
// cancel_ms is what the Cancel that follows costs.
void AppPropertiesOpen(benchmark::State& state) {
  World& world = World::Get();
  TAppointment& task = state.range(0) == 0 ? *world.plainTask : *world.notedTask;
  double cancel = 0;
  for (auto _ : state) {
    TClock::time_point shown;
    CancelWhenShown(shown);
    const TClock::time_point start = TClock::now();
    if (EditAppointment(task, false)) state.SkipWithError("the dialog was not cancelled");
    const TClock::time_point end = TClock::now();
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    cancel += Milliseconds(end - shown);
  }
  state.counters["cancel_ms"] = cancel / static_cast<double>(state.iterations());
  state.counters["note_kB"] = static_cast<double>(task.Notes.join(QChar('\n')).size()) / 1024;
}

BENCHMARK(AppPropertiesOpen)->Arg(0)->Arg(1)->ArgName("note")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
