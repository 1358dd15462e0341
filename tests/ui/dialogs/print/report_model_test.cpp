// The reports checked against independent models: a data file is filled
// through the item model, each report is printed from the print dialog (the
// Print button) to a PDF file and read back with pdftotext, and what it
// must show is worked out here from the rules of the reports and from the
// data as the test made it: which tasks and items pass, their order and
// grouping, hours per task and per group, days taken and overdue, which
// occurrences of recurring items fall on which day of the range (by the
// independent recurrence model), across midnight, the clock changes and
// excluded occurrences, long texts that wrap and non-Latin text.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "data/rtf/plain_text_rtf.h"
#include "data/shared/clock.h"
#include "data/shared/display_switches.h"
#include "tests/data/recurrence/recurrence_model.h"
#include "tests/data/scoped_time_zone.h"
#include "tests/ui/dialogs/print/print_dialog_steps.h"

namespace zelvane {
namespace {

namespace rm = recurrence_model;

// Every test builds its data twice, as items saved through the item model and as plain structs the
// test can reason about, then prints through the dialog and walks the printed lines in the order
// the structs give. ReportModel holds the task side and ScheduleModel adds the dated items. Items
// are added first, then Load() is called, then the dialog is opened. Dates reach the items as day
// numbers counted from this date, so March(5) becomes 45356 and a stored 0 can serve as "no date".
const QDate kSerialBase(1899, 12, 30);

double Day(const QDate& d) {
  return static_cast<double>(kSerialBase.daysTo(d));
}
// The time of day is the fraction of the day number: 09:00 is 540 / 1440, so At(March(5), 9) is
// 45356.375.
double At(const QDate& d, int hh, int mm = 0) {
  return Day(d) + (hh * 60 + mm) / 1440.0;
}
QDate March(int day) {
  return QDate(2024, 3, day);
}
QString Short(const QDate& d) {
  return d.toString(QStringLiteral("dd/MM/yyyy"));
}
// QString::number writes a point whatever the locale, and two decimals round the value: 45 minutes
// give "0.75", 100 give "1.67".
QString Hours(long long minutes) {
  return QString::number(static_cast<double>(minutes) / 60.0, 'f', 2);
}
// The names come from a fixed table, so the expected text doesn't vary with the machine's locale.
// March(5) gives "Tuesday, 05/03/2024". The date must be valid: dayOfWeek() is 0 for an invalid
// one, which would index before the table.
QString Caption(const QDate& d) {
  static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  return QString::fromLatin1(kNames[d.dayOfWeek() - 1]) + QStringLiteral(", ") + Short(d);
}

// The PDF's lines with their runs of blanks made one blank (columns apart
// by one), empty ones left out.
QStringList Lines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(u'\n')) {
    // simplified() also strips the form feed pdftotext puts between pages; left in, it would break
    // the startsWith checks on a page's first line.
    if (!line.trimmed().isEmpty()) lines << line.simplified();
  }
  return lines;
}

// Finds, from `from` on, the first line `matches` accepts; -1 when none.
template <class F>
int NextLine(const QStringList& lines, int from, F matches) {
  // The search includes `from` itself. A caller that must not match the same line twice passes the
  // position after it.
  for (int i = std::max(from, 0); i < lines.size(); ++i) {
    if (matches(lines[i])) return i;
  }
  return -1;
}

// One task as the test makes it; the model's view of it.
struct ModelTask {
  // The defaults let a test name just the leading values, and {} in a date's place makes an
  // invalid QDate, read throughout as "none".
  ModelTask(QString name, int parent, QDate due, int completed = 0, QDate created = {}, QDate completedOn = {},
            QString categories = {}, QString assignees = {}, int minutes = 0)
      : Name(std::move(name)), Parent(parent), Due(due), Completed(completed), Created(created),
        CompletedOn(completedOn), Categories(std::move(categories)), Assignees(std::move(assignees)),
        Minutes(minutes) {}

  QString Name;
  int Parent = -1;  // index into the model's tasks
  QDate Due;        // invalid: none
  int Completed = 0;
  QDate Created;
  QDate CompletedOn;
  QString Categories;
  QString Assignees;
  // The task's own minutes. RolledMinutes ignores them as soon as the task has children.
  int Minutes = 0;
  // Filled in by AddTask. Children added later read it to find their parent's item.
  TAppointment* Item = nullptr;
};

class ReportModel : public test::PrintDialogTest<test::PrintDataTest> {
 protected:
  // The categories and the two contacts, whose initials AL and BR the tasks use as assignees, go
  // in before any task that names them. The refresh comes last so that it covers all these rows.
  void SetUp() override {
    PrintDialogTest::SetUp();
    Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
    Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
    AddContact("Ann", "Lee", "AL", true);
    AddContact("Bob", "Ray", "BR", true);
    dm->RefreshAllDatasets();
  }

  // A parent must be added before its children, since its Item is read here. The returned index is
  // the task's position in `tasks` and is what children pass as Parent, so entries must never be
  // removed or reordered.
  int AddTask(ModelTask task) {
    TAppointment* parent = task.Parent >= 0 ? tasks[task.Parent].Item : nullptr;
    TAppointment* item = Task(made, task.Name, parent);
    item->BeginDate = task.Due.isValid() ? Day(task.Due) : 0;  // a new task starts today
    item->Completed = task.Completed;
    // Without a given date the item keeps whatever the new task came with; only the due date is
    // forced to 0 when missing.
    if (task.Created.isValid()) item->DateCreated = Day(task.Created);
    if (task.CompletedOn.isValid()) item->DateCompleted = Day(task.CompletedOn);
    item->Duration = task.Minutes;
    if (!task.Categories.isEmpty()) item->SetCategoriesText(task.Categories, false, false);
    if (!task.Assignees.isEmpty()) item->SetAssigneesText(task.Assignees, false, false);
    Save(item, true);
    // Set before the push_back, because the vector stores a copy of `task`.
    task.Item = item;
    tasks.push_back(task);
    return static_cast<int>(tasks.size()) - 1;
  }

  // The rolled-up values of the item model's rules, worked out on the
  // model's own tree.
  std::vector<int> ChildrenOf(int parent) const {
    // The indices come out ascending, which is the order the tasks were made in. A parent of -1
    // yields the top-level tasks.
    std::vector<int> children;
    for (int i = 0; i < static_cast<int>(tasks.size()); ++i) {
      if (tasks[i].Parent == parent) children.push_back(i);
    }
    return children;
  }
  // Only leaves count. In the standard report's data, Charlie's own 120 minutes give way to
  // Delta's 30, and Alpha gets Bravo's 60 plus those 30, which is 90.
  long long RolledMinutes(int i) const {
    const auto children = ChildrenOf(i);
    if (children.empty()) return tasks[i].Minutes;
    long long sum = 0;
    for (int c : children) sum += RolledMinutes(c);
    return sum;
  }
  // A parent's percentage is its children's, weighted by their minutes. Alpha has Bravo at 100
  // with 60 minutes and Charlie at 0 with 30: w is 60, d is 90, and 66.67 rounds to 67.
  int RolledCompleted(int i) const {
    const auto children = ChildrenOf(i);
    if (children.empty()) return tasks[i].Completed;
    double c = 0, d = 0, w = 0;
    for (int child : children) {
      const int cc = RolledCompleted(child);
      double dd = static_cast<double>(RolledMinutes(child));
      // A child without minutes weighs as one minute, so it still counts and d can't be zero.
      if (dd <= 0) dd = 1;
      c += cc;
      d += dd;
      w += dd * cc / 100.0;
    }
    const double n = static_cast<double>(children.size());
    // d exceeds n only if some child has more than one minute. Otherwise all weights are 1 and the
    // plain average below gives the result.
    if (d > n) {
      int result = static_cast<int>(std::nearbyint(w / d * 100));
      // Keeps rounding from completing a parent too early. With one child at 100 for 1000 minutes
      // and one at 0 for a single minute, 99.9 rounds to 100 while the plain average is 50, so the
      // result is 99 and the parent still passes as pending.
      if (result == 100 && std::nearbyint(c / n) != 100) result = 99;
      return result;
    }
    return static_cast<int>(std::nearbyint(c / n));
  }
  // The earliest rolled-up due date among the unfinished children wins over the task's own. Alpha
  // is due 5 March itself, but Bravo is finished and Charlie takes 7 March from Delta, so Alpha
  // shows 7 March. With no such child the own date stands, and it may be invalid.
  QDate RolledDue(int i) const {
    QDate best;
    for (int c : ChildrenOf(i)) {
      const QDate d = RolledDue(c);
      if (d.isValid() && RolledCompleted(c) < 100 && (!best.isValid() || d < best)) best = d;
    }
    return best.isValid() ? best : tasks[i].Due;
  }
  // Pre-order of the tree, tasks in the order they were made.
  void PreOrder(int parent, std::vector<int>& out) const {
    for (int c : ChildrenOf(parent)) {
      out.push_back(c);
      PreOrder(c, out);
    }
  }

  // The list all of a test's items are made in. Items deleted from it have no entry in `tasks`, so
  // the model knows nothing of them.
  TAppointmentList made;
  std::vector<ModelTask> tasks;
};

// One run of the print dialog. An invalid From means no date range, and the date fields are then
// left untouched. Name goes into the PDF's file name as well as the trace, which keeps the runs'
// files apart. The last two switches are read by the hours test alone.
struct TodoCase {
  const char* Name;
  const char* Which;  // radio button
  QDate From, To;
  int Completion;  // 0 all, 1 pending, 2 completed
  bool ByAssignee = false;
  bool SummariesOnly = false;
};

// `choice` is the index set in ComboBox1. A parent held at 99 by RolledCompleted counts as
// pending.
bool PassesCompletion(int completed, int choice) {
  return choice == 0 || (choice == 1 && completed <= 99) || (choice == 2 && completed == 100);
}

// The tree mixes a finished child, a nested one, an undated task, a wrapping name and non-Latin
// text. In the "range" case only Alpha, Charlie and Delta are expected, all through Delta's 7
// March: Bravo's 3 March and Golf's 8 March lie outside, although Alpha's own 5 March would fit
// too.
TEST_F(ReportModel, StandardReportListsTheTreeAsTheModelSays) {
  const int alpha = AddTask({"Alpha project", -1, March(5), 0, {}, {}, "Home", "AL", 0});
  AddTask({"Bravo finished", alpha, March(3), 100, March(1), March(4), {}, {}, 60});
  const int charlie = AddTask({"Charlie open", alpha, March(6), 20, {}, {}, {}, {}, 120});
  AddTask({"Delta nested", charlie, March(7), 0, {}, {}, "Work", "BR", 30});
  AddTask({"Echo undated", -1, {}, 0, {}, {}, {}, {}, 0});
  // As long as the description column holds (100 characters).
  AddTask({QStringLiteral("Foxtrot ") + QStringLiteral("words that wrap around ").repeated(3) + QStringLiteral("tail"),
           -1, March(10), 0, {}, {}, {}, {}, 45});
  AddTask({QString::fromUtf8("Golf Ελληνικά Кириллица"), -1, March(8), 100, {}, {}, {}, {}, 10});
  Load();

  const TodoCase cases[] = {
      {"all", "RadioButton4", {}, {}, 0},
      {"pending", "RadioButton4", {}, {}, 1},
      {"completed", "RadioButton4", {}, {}, 2},
      {"range", "RadioButton6", March(5), March(7), 0},
      {"one_day", "RadioButton6", March(8), March(8), 0},
  };
  std::vector<int> order;
  PreOrder(-1, order);
  for (const TodoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<int> expected;
    for (int i : order) {
      if (c.From.isValid()) {
        // The rolled-up date decides, both ends of the range are included, and an undated task
        // falls out of every range.
        const QDate due = RolledDue(i);
        if (!due.isValid() || due < c.From || due > c.To) continue;
      }
      if (!PassesCompletion(RolledCompleted(i), c.Completion)) continue;
      expected.push_back(i);
    }
    const QString pdf = PdfPath((std::string("model_todo_standard_") + c.Name).c_str());
    auto form = Open(pdf);
    Choose(*form, c.Which);
    if (c.From.isValid()) {
      Child<QDateEdit>(*form, "TasksDTP1").setDate(c.From);
      Child<QDateEdit>(*form, "TasksDTP2").setDate(c.To);
    }
    Child<QComboBox>(*form, "ComboBox1").setCurrentIndex(c.Completion);
    const QString text = PrintAndRead(*form, pdf);
    const QStringList lines = Lines(text);
    // A range of a single day is titled with one caption, as in "To-do for Friday, 08/03/2024",
    // rather than the same day twice.
    const QString title =
        !c.From.isValid() ? QStringLiteral("To-do")
        : c.From == c.To  ? QStringLiteral("To-do for ") + Caption(c.From)
                          : QStringLiteral("To-do for ") + Caption(c.From) + QStringLiteral(" - ") + Caption(c.To);
    EXPECT_EQ(lines.value(0), title);
    int at = 0;
    for (int i : expected) {
      // Two words are enough to tell the tasks apart and stay on the first printed line even when
      // the whole name wraps.
      const QString first = tasks[i].Name.section(u' ', 0, 1);
      // The search only moves forward from the last hit, so a task printed too early is reported
      // just like a missing one.
      at = NextLine(lines, at, [&](const QString& l) { return l.contains(first); });
      ASSERT_GE(at, 0) << first.toStdString() << " missing or out of order in\n" << text.toStdString();
      const QDate due = RolledDue(i);
      if (due.isValid()) {
        EXPECT_TRUE(lines[at].endsWith(Short(due))) << lines[at].toStdString();
      } else {
        // An undated task must show no date at all, so a stored 0 printed as a date in 1899 would
        // fail here.
        EXPECT_FALSE(lines[at].contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4}"))))
            << lines[at].toStdString();
      }
    }
    for (int i = 0; i < static_cast<int>(tasks.size()); ++i) {
      if (std::find(expected.begin(), expected.end(), i) != expected.end()) continue;
      // The first word alone is looked for, since it would show up even if the rest of the name
      // were wrapped. This needs first words that differ between tasks.
      EXPECT_FALSE(text.contains(tasks[i].Name.section(u' ', 0, 0))) << tasks[i].Name.toStdString();
    }
    // The long description wraps: every word of it is printed.
    if (std::find(expected.begin(), expected.end(), 5) != expected.end()) {
      // Index 5 is Foxtrot, the sixth task added. Its phrase is repeated three times and holds
      // "wrap" once each, so a lost or doubled line changes the count.
      EXPECT_EQ(text.count(QStringLiteral("wrap")), 3);
      EXPECT_TRUE(text.contains(QStringLiteral("tail")));
    }
  }
}

// Tasks appear here through the scheduled items linked to them. The data holds tasks with empty
// categories or assignees, a task with two categories, one task without items (Idle), and items
// that must count nowhere. Draft is added after Slides but due a day earlier, which shows the sort
// by due date within Work and BR.
TEST_F(ReportModel, HoursReportSumsAsTheModelSays) {
  const int garden = AddTask({"Garden", -1, March(3), 0, {}, {}, "Home", "AL"});
  const int taxes = AddTask({"Taxes", -1, March(4), 100, {}, {}, "Work", "AL"});
  const int slides = AddTask({"Slides", -1, March(2), 0, {}, {}, "Work", "BR"});
  const int misc = AddTask({"Miscellany", -1, March(6), 0, {}, {}, {}, {}});
  const int shed = AddTask({"Shed", garden, March(1), 0, {}, {}, "Home", {}});
  const int budget = AddTask({"Budget", -1, March(5), 0, {}, {}, "Home;Work", "BR"});
  AddTask({"Idle", -1, March(5), 0, {}, {}, "Work", "BR"});
  const int draft = AddTask({"Draft", -1, March(1), 0, {}, {}, "Work", "BR"});

  // A scheduled item linked to the task at index Task. Rule is the recurrence text, or null for a
  // single item.
  struct Item {
    int Task;
    QDate Date;
    int Minutes;
    const char* Rule = nullptr;
  };
  // Some dates sit on the edges of the 3 to 10 March case: Garden's item on 10 March counts,
  // Draft's on 11 March doesn't.
  const std::vector<Item> items = {
      {garden, March(4), 30},  {garden, March(5), 45},  {garden, March(10), 60}, {taxes, March(2), 90},
      {taxes, March(20), 25},  {slides, March(6), 50, "RRULE:FREQ=DAILY;COUNT=3"},
      {misc, March(7), 10},    {misc, March(8), 1439},  {shed, March(9), 35},    {budget, March(1), 20},
      {budget, March(15), 40}, {draft, QDate(2024, 2, 28), 15},                  {draft, March(11), 100},
  };
  for (const Item& i : items) {
    TAppointment* item = Scheduled(made, tasks[i.Task].Name + QStringLiteral(" work"), At(i.Date, 9), i.Minutes,
                                   tasks[i.Task].Item);
    if (i.Rule != nullptr) item->SetRecurringString(QString::fromLatin1(i.Rule));
    Save(item, false);
  }
  // Its 200 minutes belong to no task, so they must be missing from the total too.
  Save(Scheduled(made, "Unlinked", At(March(5), 12), 200, nullptr), false);
  // Deleted items count nowhere: a scheduled item of a task, and a task
  // with its scheduled item (which stays, unlinked).
  TAppointment* gone = Scheduled(made, "Deleted work", At(March(4), 9), 500, tasks[garden].Item);
  // Saved before it is deleted, so the deletion acts on an item that was already stored. If it
  // still counted, Garden's sum would be 500 minutes too high.
  Save(gone, false);
  made.DeleteItem(gone);
  TAppointment* removed = Task(made, "Removed", nullptr);
  removed->SetCategoriesText(QStringLiteral("Home"), false, false);
  Save(removed, true);
  Save(Scheduled(made, "Removed work", At(March(4), 9), 700, removed), false);
  made.DeleteItem(removed);
  Load();

  const TodoCase cases[] = {
      {"all", "RadioButton4", {}, {}, 0},
      {"range_pending_by_assignee", "RadioButton6", March(3), March(10), 1, true},
      {"completed", "RadioButton4", {}, {}, 2},
      {"summaries", "RadioButton4", {}, {}, 0, false, true},
  };
  for (const TodoCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The model: minutes per task of the passing items, tasks grouped by
    // primary and secondary text (ordinal), then by due date.
    std::map<int, long long> minutes;
    for (const Item& i : items) {
      // The item's own date is tested, not the task's due date; the completion test below looks at
      // the task.
      if (c.From.isValid() && (i.Date < c.From || i.Date > c.To)) continue;
      if (!PassesCompletion(RolledCompleted(i.Task), c.Completion)) continue;
      // A recurring item adds its minutes once, whatever its rule: Slides gets 50, not 150. A task
      // none of whose items pass never enters the map and so gets no line.
      minutes[i.Task] += i.Minutes;
    }
    auto primary = [&](int t) { return c.ByAssignee ? tasks[t].Assignees : tasks[t].Categories; };
    auto secondary = [&](int t) { return c.ByAssignee ? tasks[t].Categories : tasks[t].Assignees; };
    std::vector<int> order;
    for (const auto& [t, m] : minutes) order.push_back(t);
    // std::sort may reorder equal entries, so tasks with the same primary and secondary text need
    // different due dates in this data.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
      if (primary(a) != primary(b)) return primary(a) < primary(b);
      if (secondary(a) != secondary(b)) return secondary(a) < secondary(b);
      return RolledDue(a) < RolledDue(b);
    });
    struct Line {
      QString Text;
      long long Minutes;
    };
    std::vector<Line> expected;
    long long total = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const int t = order[k];
      const bool group = k == 0 || primary(t) != primary(order[k - 1]);
      if (group) {
        long long sum = 0;
        for (int u : order) sum += primary(u) == primary(t) ? minutes[u] : 0;
        expected.push_back({primary(t).isEmpty() ? QStringLiteral("None") : primary(t), sum});
      }
      // A new primary group opens a new secondary one even when the secondary text stays the same.
      // In the "all" case Miscellany and Shed both lack an assignee, but Shed comes under Home, so
      // a second "None" line with its own sum is expected.
      if (group || secondary(t) != secondary(order[k - 1])) {
        long long sum = 0;
        for (int u : order) sum += primary(u) == primary(t) && secondary(u) == secondary(t) ? minutes[u] : 0;
        expected.push_back({secondary(t).isEmpty() ? QStringLiteral("None") : secondary(t), sum});
      }
      if (!c.SummariesOnly) expected.push_back({tasks[t].Name, minutes[t]});
      // Added per task and not per group line, so no minute counts twice. The "all" case comes to
      // 1959 minutes, 32.65 hours; the pending range by assignee to 1669, 27.82 hours.
      total += minutes[t];
    }

    const QString pdf = PdfPath((std::string("model_todo_hours_") + c.Name).c_str());
    auto form = Open(pdf);
    ChooseReportType(*form, 1);
    Choose(*form, c.Which);
    if (c.From.isValid()) {
      Child<QDateEdit>(*form, "TasksDTP1").setDate(c.From);
      Child<QDateEdit>(*form, "TasksDTP2").setDate(c.To);
    }
    Child<QComboBox>(*form, "ComboBox1").setCurrentIndex(c.Completion);
    if (c.ByAssignee) Choose(*form, "RadioGroup1Item1");
    if (c.SummariesOnly) Child<QCheckBox>(*form, "SpTBXCheckBox1").setChecked(true);
    const QString text = PrintAndRead(*form, pdf);
    const QStringList lines = Lines(text);
    int at = 1;
    for (const Line& e : expected) {
      const QString hours = Hours(e.Minutes) + QStringLiteral(" h");
      at = NextLine(lines, at, [&](const QString& l) {
        // The character after the text must be a blank or nothing, or else "Home" would also
        // accept the line for "Home;Work".
        return l.startsWith(e.Text) && l.endsWith(hours) && l.mid(e.Text.size(), 1).trimmed().isEmpty();
      });
      ASSERT_GE(at, 0) << "no line '" << e.Text.toStdString() << " ... " << hours.toStdString() << "' in order in\n"
                       << text.toStdString();
      // Each expected line uses up one printed line. Miscellany's primary and secondary groups are
      // both "None" with 24.15 h, and without this step one printed line would satisfy both.
      ++at;
    }
    EXPECT_GE(NextLine(lines, at, [&](const QString& l) {
                return l == QStringLiteral("Total: ") + Hours(total) + QStringLiteral(" hours");
              }),
              0)
        << "Total " << Hours(total).toStdString() << " in\n"
        << text.toStdString();
    for (const char* never : {"Idle", "Unlinked", "Removed"}) EXPECT_FALSE(text.contains(QString::fromLatin1(never)));
    if (c.SummariesOnly) {
      // Works because no task name is part of a group's text or of the title.
      for (const ModelTask& t : tasks) EXPECT_FALSE(text.contains(t.Name)) << t.Name.toStdString();
    }
  }
}

// Covers each way the days column can be filled: days taken for finished tasks, days overdue with
// a star, or nothing. "Took three days" runs from 1 to 4 March and gives 3, "Overdue by one" gives
// "1*", and "Long ago" gives "80*" across the leap day.
TEST_F(ReportModel, CompletionReportCountsDaysAsTheModelSays) {
  const QDate today = March(20);
  // Fixed before the tasks are made and kept to the end of the test, so the data and the report
  // share one "today". The hour is in the afternoon, yet the expected counts are whole days.
  TScopedClock clock(At(today, 15));
  AddTask({"Took three days", -1, March(5), 100, March(1), March(4)});
  AddTask({"Done without date", -1, March(6), 100, March(2), {}});
  AddTask({"Overdue by one", -1, March(19), 10, March(2), {}});
  AddTask({"Due today", -1, today, 0, March(2), {}});
  AddTask({"Due later", -1, March(25), 0, March(2), {}});
  AddTask({"No due date", -1, {}, 0, March(2), {}});
  AddTask({"Long ago", -1, QDate(2023, 12, 31), 50, QDate(2023, 12, 1), {}});
  AddTask({"Across the year", -1, QDate(2024, 1, 2), 100, QDate(2023, 12, 30), QDate(2024, 1, 2)});
  Load();

  std::vector<int> order(tasks.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    // An undated task sorts as 0, which puts it ahead of every dated one.
    const double da = tasks[a].Due.isValid() ? Day(tasks[a].Due) : 0;
    const double db = tasks[b].Due.isValid() ? Day(tasks[b].Due) : 0;
    return da < db;
  });

  const QString pdf = PdfPath("model_todo_completion");
  auto form = Open(pdf);
  ChooseReportType(*form, 2);
  const QString text = PrintAndRead(*form, pdf);
  const QStringList lines = Lines(text);
  int at = 0;
  for (int i : order) {
    const ModelTask& t = tasks[i];
    at = NextLine(lines, at, [&](const QString& l) { return l.startsWith(t.Name); });
    ASSERT_GE(at, 0) << t.Name.toStdString() << " missing or out of order in\n" << text.toStdString();
    // The cells in column order. Missing ones are left out instead of kept as blanks, because
    // Lines has already squeezed the gaps between columns.
    QStringList cells;
    if (t.Created.isValid()) cells << Short(t.Created);
    if (t.Due.isValid()) cells << Short(t.Due);
    QString days;
    if (t.Completed == 100) {
      // A finished task without a completion date shows question marks and no day count.
      cells << (t.CompletedOn.isValid() ? Short(t.CompletedOn) : QStringLiteral("???"));
      if (t.CompletedOn.isValid()) days = QString::number(t.Created.daysTo(t.CompletedOn));
    } else if (t.Due.isValid() && t.Due < today) {
      days = QString::number(t.Due.daysTo(today)) + u'*';
    }
    if (!days.isEmpty()) cells << days;
    const QString rest = lines[at].mid(t.Name.size()).simplified();
    // The whole rest of the line is compared, so a surplus cell fails as well as a missing one.
    EXPECT_EQ(rest, cells.join(u' ')) << lines[at].toStdString();
  }
}

// A scheduled item of the schedule tests: a rule of the independent model
// (with its excluded ranges), or none.
struct Sched {
  Sched(QString name, QDateTime start, int minutes, bool wholeDay = false, std::optional<rm::Rule> rule = {})
      : Name(std::move(name)), Start(std::move(start)), Minutes(minutes), WholeDay(wholeDay), Rule(std::move(rule)) {}

  QString Name;
  QDateTime Start;  // wall clock
  int Minutes;
  bool WholeDay = false;
  // Add writes this rule into the item as text and Expected expands the same rule, so both sides
  // start from one definition.
  std::optional<rm::Rule> Rule;
};

// Pairs each saved item with a Sched entry. Tests go through Add for what the model should know,
// and make an item directly when the model must not expect it.
class ScheduleModel : public ReportModel {
 protected:
  void Add(const Sched& s) {
    TAppointment* item = Scheduled(made, s.Name, At(s.Start.date(), s.Start.time().hour(), s.Start.time().minute()),
                                   s.Minutes, nullptr);
    item->WholeDay = s.WholeDay;
    if (s.Rule) item->SetRecurringString(QString::fromStdString(s.Rule->ToText()));
    Save(item, false);
    scheduled.push_back(s);
  }

  // Day by day, the items whose occurrences start on it, by time of day
  // (whole days first), equal times in the order they were made.
  std::map<QDate, std::vector<const Sched*>> Expected(const QDate& from, const QDate& to) const {
    std::map<QDate, std::vector<std::pair<int, const Sched*>>> days;
    for (const Sched& s : scheduled) {
      std::vector<QDate> starts;
      const QDateTime start = s.WholeDay ? QDateTime(s.Start.date(), QTime(0, 0), Qt::UTC) : s.Start;
      if (!s.Rule) {
        starts.push_back(start.date());
      } else {
        const rm::Time t = rm::FromWall(start);
        // The last argument, 1 January 2025, lies well beyond the ranges the tests print, so no
        // occurrence they ask about is cut off.
        for (const rm::Range& o : rm::Expander::Expand(*s.Rule, t, t + std::chrono::minutes(s.Minutes),
                                                       rm::At(2025, 1, 1))) {
          const auto ymd = rm::Ymd(o.first);
          starts.push_back(QDate(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                                 static_cast<int>(static_cast<unsigned>(ymd.day()))));
        }
      }
      // An item is listed once under each day one of its occurrences starts
      // on (an hourly one too), with its own start time.
      std::sort(starts.begin(), starts.end());
      // unique() drops only neighbouring repeats, hence the sort before it. "Every three hours"
      // starts several times on 8 March and ends up with one entry there.
      starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
      for (const QDate& d : starts) {
        // A whole-day item sorts as time 0, the same as one at midnight. On 6 March "Midnight
        // start" therefore comes before "Conference", being added first. The stored pointers lead
        // into `scheduled`, so nothing may be added while the result is in use.
        if (d >= from && d <= to) days[d].push_back({s.WholeDay ? 0 : start.time().msecsSinceStartOfDay(), &s});
      }
    }
    std::map<QDate, std::vector<const Sched*>> result;
    for (auto& [d, list] : days) {
      std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (const auto& [time, s] : list) result[d].push_back(s);
    }
    return result;
  }

  // The printed schedule against the model.
  void CheckSchedule(const QString& text, const QDate& from, const QDate& to) {
    // The page headers and footers of later pages left out.
    QStringList lines = Lines(text);
    const QString title = lines.value(0);
    // Runs backwards so that a removal doesn't shift lines still to be visited, and stops before
    // index 0 to keep the first title.
    for (qsizetype i = lines.size() - 1; i > 0; --i) {
      if (lines[i] == title || lines[i].startsWith(QStringLiteral("Printed with Zelvane"))) lines.removeAt(i);
    }
    const auto expected = Expected(from, to);
    // With an empty model the loops below would hardly check anything, so ranges without items
    // have a test of their own.
    ASSERT_FALSE(expected.empty());
    int at = 1;
    std::map<QString, int> printed;
    for (const auto& [day, items] : expected) {
      at = NextLine(lines, at, [&](const QString& l) { return l == Caption(day); });
      ASSERT_GE(at, 0) << "no heading " << Caption(day).toStdString() << " in order in\n" << text.toStdString();
      for (const Sched* s : items) {
        // QTime wraps at midnight: "Late show" at 23:00 for 120 minutes reads "23:00 01:00" and
        // stays under the day it starts on.
        const QString times =
            s->WholeDay ? QStringLiteral("Whole day")
                        : s->Start.time().toString(QStringLiteral("HH:mm")) + u' ' +
                              s->Start.time().addSecs(60 * s->Minutes).toString(QStringLiteral("HH:mm"));
        const int line = NextLine(lines, at + 1, [&](const QString& l) { return l.startsWith(times) && l.contains(s->Name); });
        // The item must be on the very next line, so an unexpected line between two entries fails
        // here.
        ASSERT_EQ(line, at + 1) << day.toString().toStdString() << ": expected '" << times.toStdString() << " "
                                << s->Name.toStdString() << "' next in\n"
                                << text.toStdString();
        at = line;
        ++printed[s->Name];
      }
    }
    // Nothing else: each item as often as the model has it.
    for (const Sched& s : scheduled) {
      // An item outside the range has no entry in `printed`, which then gives 0, so its name must
      // not occur at all. Names must not contain one another, since count() finds parts of words.
      EXPECT_EQ(text.count(s.Name), printed[s.Name]) << s.Name.toStdString() << " in\n" << text.toStdString();
    }
    // No heading for a day without items.
    for (QDate d = from; d <= to; d = d.addDays(1)) {
      if (!expected.count(d)) {
        EXPECT_FALSE(lines.contains(Caption(d))) << Caption(d).toStdString();
      }
    }
  }

  QString PrintSchedule(const char* name, const QDate& from, const QDate& to) {
    const QString pdf = PdfPath(name);
    auto form = Open(pdf);
    ChooseTab(*form, TfrmPrint::kScheduleTab);
    Child<QDateEdit>(*form, "ScheduleDTP1").setDate(from);
    Child<QDateEdit>(*form, "ScheduleDTP2").setDate(to);
    // Cleared whatever state the dialog opens them in, so the expected lines don't depend on their
    // defaults.
    for (const char* box : {"CheckBox5", "CheckBox6", "CheckBox7"}) Child<QCheckBox>(*form, box).setChecked(false);
    return PrintAndRead(*form, pdf);
  }

  std::vector<Sched> scheduled;
};

// Built in UTC, which has no clock changes, so that any wall time can be expressed, even 02:15 on
// 31 March, which Berlin skips.
QDateTime Wall(const QDate& d, int hh, int mm = 0) {
  return QDateTime(d, QTime(hh, mm), Qt::UTC);
}

// The range of 4 to 12 March cuts through series that begin before it. "Standup" starts in
// February and is expected every day but 6 March, which is excluded.
TEST_F(ScheduleModel, DaysAndOccurrencesFollowTheModel) {
  Add({"Breakfast meeting", Wall(March(5), 8), 30});
  Add({"Late show", Wall(March(5), 23), 120});
  Add({"Midnight start", Wall(March(6), 0), 45});
  Add({"Conference", Wall(March(6), 0), 1439, true});
  Add({QString::fromUtf8("Συνάντηση Встреча"), Wall(March(7), 13, 15), 60});
  {
    rm::Rule r = rm::Simple(rm::Daily, 0);
    r.exDates = {{rm::FromWall(Wall(March(6), 7)), rm::FromWall(Wall(March(6), 7, 15))}};
    Add({"Standup", Wall(QDate(2024, 2, 20), 7), 15, false, r});
  }
  {
    // The weeks alternate from that of 1 March, so 5 and 8 March fall in the week left out and
    // only Tuesday 12 March is in the range.
    rm::Rule r = rm::Simple(rm::Weekly, 0, 2);
    r.until = rm::At(2024, 4, 30);
    r.byDay = {3, 6};  // Tuesday, Friday
    Add({"Fortnightly", Wall(March(1), 18), 60, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Monthly, 6);
    r.byDay = {22};  // the second Monday
    Add({"Second Monday", Wall(QDate(2024, 2, 12), 10), 30, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Hourly, 4, 3);
    r.exDates = {{rm::FromWall(Wall(March(8), 12)), rm::FromWall(Wall(March(8), 12, 30))}};
    Add({"Every three hours", Wall(March(8), 6), 30, false, r});
  }
  {
    rm::Rule r = rm::Simple(rm::Daily, 4);
    const rm::Time day = rm::FromWall(Wall(March(10), 0));
    // The excluded range of a whole-day item is its midnight with no length. The series then
    // leaves 9, 11 and 12 March.
    r.exDates = {{day, day}};
    Add({"Holiday days", Wall(March(9), 0), 1439, true, r});
  }
  // Known to the model but outside the range, so CheckSchedule expects its name zero times.
  Add({"Outside", Wall(March(20), 9), 30});
  // Made without Add, so the model doesn't count it and the last check has to look for its name.
  TAppointment* cancelled = Scheduled(made, "Cancelled", At(March(5), 9), 30, nullptr);
  Save(cancelled, false);
  made.DeleteItem(cancelled);
  Load();
  const QDate from = March(4);
  const QDate to = March(12);
  const QString text = PrintSchedule("model_schedule", from, to);
  EXPECT_EQ(Lines(text).value(0), QStringLiteral("Schedule for ") + Caption(from) + QStringLiteral(" - ") + Caption(to));
  CheckSchedule(text, from, to);
  EXPECT_FALSE(text.contains(QStringLiteral("Cancelled"))) << "a deleted item";
}

// Items are made under each zone and then all printed under each of three, and the wall times must
// come out the same. The range holds both changes: New York skips 02:30 on 10 March, Berlin 02:15
// on 31 March.
TEST_F(ScheduleModel, TheNightsTheClocksChangeKeepTheirTimes) {
  for (const char* zone : {"Europe/Berlin", "America/New_York"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    // The zone's name is part of the item's name because CheckSchedule counts by name. Thirty
    // nights from 8 March reach past 1 April, so every day of the range has an entry.
    Add({QStringLiteral("Nightly ") + QString::fromLatin1(zone).section(u'/', 1), Wall(March(8), 2, 30), 60, false,
         rm::Simple(rm::Daily, 30)});
    Add({QStringLiteral("Skipped ") + QString::fromLatin1(zone).section(u'/', 1), Wall(March(31), 2, 15), 30});
    Add({QStringLiteral("Overnight ") + QString::fromLatin1(zone).section(u'/', 1), Wall(March(30), 22), 300});
  }
  Load();
  for (const char* zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone tz(zone);
    const QString text = PrintSchedule("model_schedule_clocks", March(9), QDate(2024, 4, 1));
    CheckSchedule(text, March(9), QDate(2024, 4, 1));
  }
}

// The series ends on 3 March and the single item is on the 5th, so 6 to 9 March is empty although
// the file has items. The dialog must then show its message and leave no PDF behind.
TEST_F(ScheduleModel, ARangeWithoutItemsPrintsNothing) {
  Add({"Only item", Wall(March(5), 9), 30});
  {
    rm::Rule r = rm::Simple(rm::Daily, 3);
    Add({"Short series", Wall(March(1), 9), 30, false, r});
  }
  Load();
  const QString pdf = PdfPath("model_schedule_empty");
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kScheduleTab);
  Child<QDateEdit>(*form, "ScheduleDTP1").setDate(March(6));
  Child<QDateEdit>(*form, "ScheduleDTP2").setDate(March(9));
  EXPECT_EQ(PrintExpectingMessage(*form), QStringLiteral("Nothing to print"));
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportModel, NotesAndContactsPrintLongAndNonLatinTextWhole) {
  QStringList words;
  for (int i = 0; i < 60; ++i) words << QStringLiteral("w%1").arg(i);
  AddNote(At(March(5), 8), words.join(u' '));
  // Rich text, as the notes editor stores text the notes column's code page
  // lacks.
  AddNote(At(March(5), 9, 30), QString::fromLatin1(PlainTextToRtf(QString::fromUtf8("Ελληνικά και Кириллица"))));
  // One minute before midnight: the fraction 1439 / 1440 must not round into the next day.
  AddNote(At(March(6), 23, 59), QStringLiteral("Last minute"));
  TContact& zoe = AddContact(QString::fromUtf8("Zoë"), QString::fromUtf8("Παπαδοπούλου"), "ZP", false);
  zoe.City = QString::fromUtf8("Θεσσαλονίκη");
  zoe.Notes = QStringList{QString::fromLatin1(PlainTextToRtf(words.join(u' ')))};
  // The city and notes were set after AddContact returned, so the contact is saved again for
  // Load() to find them.
  zoe.SaveToDataset(*dm->Q_Contact);
  Load();

  {
    const QString pdf = PdfPath("model_quick_notes");
    auto form = Open(pdf);
    ChooseTab(*form, TfrmPrint::kNotesTab);
    const QString text = PrintAndRead(*form, pdf);
    const QStringList lines = Lines(text);
    // Under its day's heading, in the list's order (newest first or not, as
    // set); the long note wraps and keeps every word.
    const int at = NextLine(lines, 0, [&](const QString& l) { return l == Caption(March(5)); });
    ASSERT_GE(at, 0) << text.toStdString();
    // Searched from the top and not from `at`, because the later day may be printed first.
    const int next = NextLine(lines, 0, [&](const QString& l) { return l == Caption(March(6)); });
    ASSERT_GE(next, 0) << text.toStdString();
    EXPECT_EQ(lines.value(next + 1), QStringLiteral("23:59 Last minute"));
    const int first = NextLine(lines, at, [&](const QString& l) { return l.startsWith(QStringLiteral("08:00 w0 w1")); });
    ASSERT_GT(first, at) << text.toStdString();
    // Holds for both list orders: the 6 March heading comes either before that of 5 March or after
    // this note.
    EXPECT_TRUE(next < at || first < next) << "a note under another day's heading";
    // The word boundaries keep "w1" from matching inside "w10". A count of exactly 1 catches words
    // lost at a line break and words printed twice.
    for (const QString& w : words) EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(w))), 1) << w.toStdString();
    EXPECT_GE(NextLine(lines, at, [](const QString& l) {
                return l == QString::fromUtf8("09:30 Ελληνικά και Кириллица");
              }),
              0)
        << text.toStdString();
  }
  {
    const QString pdf = PdfPath("model_contacts");
    auto form = Open(pdf);
    ChooseTab(*form, TfrmPrint::kContactsTab);
    const QString text = PrintAndRead(*form, pdf);
    EXPECT_TRUE(text.contains(QString::fromUtf8("Zoë Παπαδοπούλου"))) << text.toStdString();
    EXPECT_TRUE(LineWith(text, QStringLiteral("City:")).contains(QString::fromUtf8("Θεσσαλονίκη")));
    for (const QString& w : words) EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(w))), 1) << w.toStdString();
  }
}

// Two contacts that share a UID (files from other programs can give one
// twice): a selected card with it prints the first in the contacts' order.
TEST_F(ReportModel, ASelectedCardPrintsTheFirstContactWithItsUID) {
  for (const char* name : {"Twin one", "Twin two"}) {
    TContact& twin = AddContact(QString::fromLatin1(name).section(u' ', 0, 0), QString::fromLatin1(name).section(u' ', 1),
                                "TW", false);
    twin.UID = QStringLiteral("twin-uid");
    twin.SaveToDataset(*dm->Q_Contact);
  }
  Load();
  // A single UID that both contacts match, so the choice between them is left to the report.
  sources.SelectedContactUIDs = {QStringLiteral("twin-uid")};
  const QString pdf = PdfPath("model_contacts_twins");
  auto form = Open(pdf);
  ChooseTab(*form, TfrmPrint::kContactsTab);
  Choose(*form, "SpTBXRadioButton3");
  const QString text = PrintAndRead(*form, pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Twin one"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Twin two"))) << text.toStdString();
}

}  // namespace
}  // namespace zelvane
