// The report writers at scale, on Qt's offscreen platform, written to PDF
// files in a scratch folder (fixed seeds; lists in memory, no data file):
//   PrintStandardReport100000Tasks   the standard to-do report of 100 000
//                                    tasks in trees three deep
//   PrintScheduleYear20000Items      the schedule report of a year with
//                                    20 000 scheduled items, 1 000 of them
//                                    recurring (daily, weekly, monthly)
//   ScheduleDaysOfYear               the schedule's days alone: one pass over
//                                    the items, each rule expanded once
//   ScheduleDaysPerDayScan/Days      the yardstick: the items of each day
//                                    asked of the list day by day
//                                    (ItemsBetween), beside ScheduleDays/Days
//                                    for the same days
//   PreviewThousandPages             a preview holding 1 000 pages of the
//                                    standard report: the memory it takes
//                                    (resident set growth, per page) and the
//                                    time to render the page shown
// Counters: pages, pages per second, MB and KB per page where they apply.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "bench/ui/controls/bench_application.h"
#include "data/items/appointment_list.h"
#include "platform/date_time.h"
#include "ui/dialogs/print/preview.h"
#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/printer_target.h"
#include "ui/dialogs/print/report_frame.h"
#include "ui/dialogs/print/schedule_report.h"
#include "ui/dialogs/print/todo_standard_report.h"

namespace zelvane {
namespace {

class TQuietHost : public TReportHost {
 public:
  void ShowError(const QString& message) override { Errors += message; }
  QString Errors;
};

const char* const kWords[] = {"call", "review", "draft", "budget", "garden", "invoice", "meeting", "plan",
                              "order", "parts", "letter", "school", "trip", "repair", "report", "team"};

QString Sentence(std::mt19937& random, int words) {
  QString text;
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += u' ';
    text += QString::fromLatin1(kWords[random() % std::size(kWords)]);
  }
  return text;
}

// 100 000 tasks: 10 000 trees of a task, three subtasks and six under those.
TAppointmentList& Tasks() {
  static TAppointmentList list;
  if (list.Count() > 0) return list;
  std::mt19937 random(52);
  const double first = platform::EncodeDate(2024, 1, 1);
  std::int32_t id = 0;
  auto add = [&](std::int32_t parent) {
    auto* task = new TAppointment(&list);
    task->IsATask = true;
    task->SetID(++id);
    if (parent != 0) task->SetID_Parent(parent);
    task->Description = Sentence(random, 2 + static_cast<int>(random() % 8));
    task->BeginDate = first + random() % 365;
    task->Duration = 15 * (random() % 16);
    task->Completed = random() % 5 == 0 ? 100 : 0;
    task->Priority = static_cast<TItemPriority>(random() % 9);
    if (random() % 10 == 0) task->Notes = QStringList{Sentence(random, 12)};
    list.Add(task);
    return id;
  };
  for (int tree = 0; tree < 10000; ++tree) {
    const std::int32_t root = add(0);
    for (int child = 0; child < 3; ++child) {
      const std::int32_t middle = add(root);
      if (child < 2) {
        for (int leaf = 0; leaf < 3; ++leaf) add(middle);
      }
    }
  }
  return list;
}

// A year with 20 000 scheduled items: 19 000 once, 1 000 recurring.
TAppointmentList& Schedule() {
  static TAppointmentList list;
  if (list.Count() > 0) return list;
  std::mt19937 random(2024);
  const double first = platform::EncodeDate(2024, 1, 1);
  const char* const days[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
  for (int i = 0; i < 20000; ++i) {
    auto* item = new TAppointment(&list);
    item->IsATask = false;
    item->SetID(i + 1);
    item->Description = Sentence(random, 2 + static_cast<int>(random() % 5));
    item->BeginDate = first + random() % 366;
    item->Time = (random() % 48) / 48.0;
    item->Duration = 15 + 15 * (random() % 12);
    item->WholeDay = random() % 25 == 0;
    list.Add(item);
    if (i >= 1000) continue;
    item->BeginDate = first + random() % 30;
    if (i < 300) {
      item->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
    } else if (i < 800) {
      item->SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=") + QLatin1String(days[random() % 7]));
    } else {
      item->SetRecurringString(QStringLiteral("RRULE:FREQ=MONTHLY"));
    }
  }
  return list;
}

// The resident set size, in kilobytes.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 16, '\n');
  }
  return 0;
}

void ReportPages(benchmark::State& state, int pages, double seconds) {
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = seconds > 0 ? pages / seconds : 0;
  state.counters["seconds"] = seconds;
}

// Writes a report to a PDF file; returns its pages.
int WritePdf(TReportWriter& writer, const QString& file) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(file);
  TPrinterTarget target(printer);
  int pages = 0;
  struct TCountingHost : TQuietHost {
  } host;
  // The target's page number while writing is the last page when it ends.
  class TCounted : public TReportWriter {
   public:
    TCounted(TReportWriter& inner, int& pages) : m_inner(inner), m_pages(pages) {}
    QString Title() override { return m_inner.Title(); }
    QString DocumentName() override { return m_inner.DocumentName(); }
    bool Collect() override { return m_inner.Collect(); }
    TPageHeaderHook HeaderHook() override { return m_inner.HeaderHook(); }
    void WriteRows(TReportPage& page) override {
      m_inner.WriteRows(page);
      m_pages = page.Target().PageNumber();
    }

   private:
    TReportWriter& m_inner;
    int& m_pages;
  } counted(writer, pages);
  if (WriteReport(counted, target, host) != TReportResult::Written) {
    throw std::runtime_error(host.Errors.toStdString());
  }
  return pages;
}

void BM_PrintStandardReport100000Tasks(benchmark::State& state) {
  bench::Application();
  TPrintSources sources;
  sources.Appointments = &Tasks();
  sources.TaskTree = TaskTreeInListOrder(Tasks());
  QTemporaryDir folder;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TTodoStandardReport report(sources, {});
    const int pages = WritePdf(report, folder.filePath(QStringLiteral("standard.pdf")));
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    ReportPages(state, pages, seconds.count());
  }
  state.counters["rows"] = static_cast<double>(sources.TaskTree.size());
}
BENCHMARK(BM_PrintStandardReport100000Tasks)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrintScheduleYear20000Items(benchmark::State& state) {
  bench::Application();
  TPrintSources sources;
  sources.Appointments = &Schedule();
  TScheduleChoices choices;
  choices.From = QDate(2024, 1, 1);
  choices.To = QDate(2024, 12, 31);
  QTemporaryDir folder;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    TScheduleReport report(sources, choices);
    const int pages = WritePdf(report, folder.filePath(QStringLiteral("schedule.pdf")));
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    ReportPages(state, pages, seconds.count());
  }
}
BENCHMARK(BM_PrintScheduleYear20000Items)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ScheduleDaysOfYear(benchmark::State& state) {
  const TAppointmentList& list = Schedule();
  std::size_t listed = 0;
  for (auto _ : state) {
    listed = 0;
    for (const TScheduleDay& day : CollectScheduleDays(list, QDate(2024, 1, 1), QDate(2024, 12, 31))) {
      listed += day.Items.size();
    }
    benchmark::DoNotOptimize(listed);
  }
  state.counters["listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_ScheduleDaysOfYear)->Unit(benchmark::kMillisecond);

void BM_ScheduleDays(benchmark::State& state) {
  const TAppointmentList& list = Schedule();
  const int days = static_cast<int>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(CollectScheduleDays(list, QDate(2024, 3, 1), QDate(2024, 3, 1).addDays(days - 1)));
  }
}
BENCHMARK(BM_ScheduleDays)->Arg(7)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_ScheduleDaysPerDayScan(benchmark::State& state) {
  const TAppointmentList& list = Schedule();
  const int days = static_cast<int>(state.range(0));
  const double first = platform::EncodeDate(2024, 3, 1);
  for (auto _ : state) {
    for (int d = 0; d < days; ++d) benchmark::DoNotOptimize(list.ItemsBetween(false, first + d, first + d + 1));
  }
}
BENCHMARK(BM_ScheduleDaysPerDayScan)->Arg(7)->Arg(31)->Unit(benchmark::kMillisecond);

void BM_PreviewThousandPages(benchmark::State& state) {
  bench::Application();
  // About 15 rows a page: the first 15 000 rows of the tree.
  TPrintSources sources;
  sources.Appointments = &Tasks();
  sources.TaskTree = TaskTreeInListOrder(Tasks());
  sources.TaskTree.resize(15000);
  QPrinter printer(QPrinter::HighResolution);
  for (auto _ : state) {
    const long before = ResidentKb();
    TPreview preview;
    preview.SetPageSize(TPreview::PageSizeFor(printer, TPreview::ScreenDpi()));
    TTodoStandardReport report(sources, {});
    TQuietHost host;
    if (WriteReport(report, preview, host) != TReportResult::Written) state.SkipWithError("not written");
    const long after = ResidentKb();
    // The page shown, rendered as the preview window paints it.
    QImage shown(preview.PageSize(), QImage::Format_RGB32);
    const auto start = std::chrono::steady_clock::now();
    shown.fill(Qt::white);
    QPainter painter(&shown);
    painter.drawPicture(0, 0, preview.Page(preview.PageCount() / 2));
    painter.end();
    const std::chrono::duration<double, std::milli> render = std::chrono::steady_clock::now() - start;
    const int pages = preview.PageCount();
    state.counters["pages"] = pages;
    state.counters["MB"] = (after - before) / 1024.0;
    state.counters["KB_per_page"] = pages > 0 ? static_cast<double>(after - before) / pages : 0;
    state.counters["render_ms"] = render.count();
    // A bitmap page at screen resolution, for comparison.
    state.counters["bitmap_KB_per_page"] = preview.PageSize().width() * preview.PageSize().height() * 3 / 1024.0;
  }
}
BENCHMARK(BM_PreviewThousandPages)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace zelvane
