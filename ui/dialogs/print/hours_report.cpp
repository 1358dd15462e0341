/*
 * Adds up the minutes of scheduled items per linked task and prints the hours under two levels of
 * headings. Data passes through three stages: CollectHoursItems filters the items, PlanHours turns
 * them into a flat list of heading and task lines with finished totals, and WriteRows draws that
 * list from top to bottom. Collect runs the first two and stores m_plan, which WriteRows only
 * reads. Totals are complete before drawing starts because a heading prints its sum above the
 * tasks it covers.
 */
#include "ui/dialogs/print/hours_report.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/shared/user_formats.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/task_selection.h"

namespace zelvane {
namespace {

// Dates within one millisecond count as equal.
std::int64_t Milliseconds(double dateTime) {
  // A day has 86,400,000 ms, so 0.5 becomes 43,200,000. Comparing rounded integers gives the sort
  // a consistent order, which a tolerance test between doubles would not.
  return std::llround(dateTime * 86400000.0);
}

QString NumberText(double value) {
  // QString::number writes a dot whatever the locale and no digit grouping, so the replacement
  // touches just the decimal point: 2.25 becomes "2,25" for a comma user.
  QString text = QString::number(value, 'f', 2);
  return text.replace(u'.', UserFormats().DecimalSeparator);
}

}  // namespace

QString HoursText(double hours) {
  return NumberText(hours) + QStringLiteral(" h");
}

std::vector<THoursItem> CollectHoursItems(const TPrintSources& sources, const TTodoChoices& choices) {
  std::vector<THoursItem> items;
  if (sources.Appointments == nullptr) return items;
  const auto selected = SelectedTasks(sources);
  const bool byCategory = choices.GroupBy == THoursGrouping::CategoryThenAssignee;
  for (TAppointment* item : *sources.Appointments) {
    if (item->IsATask) continue;
    TAppointment* task = item->GetLinked();
    if (task == nullptr || !task->IsATask) continue;
    if (!PassesWhichTasks(*task, selected.contains(task), item->GetBeginDate(), choices, sources)) continue;
    if (!PassesCompletionChoice(*task, choices.Completion)) continue;
    const QString categories = task->GetCategoriesText();
    const QString assignees = task->GetAssigneesText();
    // The whole categories or assignees text is one key, so a task with several categories falls
    // into one group and its hours are not counted twice.
    items.push_back({task, byCategory ? categories : assignees, byCategory ? assignees : categories,
                     task->GetBeginDate(), item->GetDuration()});
  }
  return items;
}

THoursPlan PlanHours(const std::vector<THoursItem>& items) {
  struct TTask {
    const THoursItem* First;
    double Hours = 0;
  };
  std::vector<TTask> tasks;
  std::unordered_map<const TAppointment*, std::size_t> taskIndex;
  for (const THoursItem& item : items) {
    // The offered index is the place a new task would take at the end of tasks. For a known task
    // try_emplace keeps the old index, so items of 90 and 45 minutes add up to 2.25 hours in one
    // entry.
    auto [it, added] = taskIndex.try_emplace(item.Task, tasks.size());
    if (added) tasks.push_back({&item});
    tasks[it->second].Hours += static_cast<double>(item.Minutes) / 60.0;
  }
  // Brings equal keys together, which the heading tests below rely on as they compare neighbours
  // only. Empty texts sort first, and full ties keep the order in which the tasks were first met.
  // The indexes in taskIndex no longer fit after this.
  std::stable_sort(tasks.begin(), tasks.end(), [](const TTask& a, const TTask& b) {
    if (const int c = a.First->Primary.compare(b.First->Primary); c != 0) return c < 0;
    if (const int c = a.First->Secondary.compare(b.First->Secondary); c != 0) return c < 0;
    return Milliseconds(a.First->TaskBeginDate) < Milliseconds(b.First->TaskBeginDate);
  });

  THoursPlan plan;
  std::size_t group = 0;
  std::size_t subGroup = 0;
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    const THoursItem& task = *tasks[i].First;
    const bool newGroup = i == 0 || task.Primary != tasks[i - 1].First->Primary;
    if (newGroup) {
      // Kept as an index, since a later push_back may move the lines and would leave a reference
      // dangling.
      group = plan.Lines.size();
      plan.Lines.push_back({THoursLine::TKind::Group, task.Primary, 0, nullptr});
    }
    // A new group forces a new sub-group even when the secondary text repeats; otherwise the
    // task's hours would go to the sub-group of the previous group.
    if (newGroup || task.Secondary != tasks[i - 1].First->Secondary) {
      subGroup = plan.Lines.size();
      plan.Lines.push_back({THoursLine::TKind::SubGroup, task.Secondary, 0, nullptr});
    }
    const double hours = tasks[i].Hours;
    plan.Lines.push_back({THoursLine::TKind::Task, QString(), hours, task.Task});
    // Headings start at 0 and grow with each task: tasks of 1.5 and 0.75 hours under one heading
    // leave it at 2.25.
    plan.Lines[group].Hours += hours;
    plan.Lines[subGroup].Hours += hours;
    plan.Total += hours;
  }
  return plan;
}

QString THoursPerTaskReport::Title() {
  if (m_choices.Which == TWhichTasks::DateRange) return DateRangeTitle(PrintText(0), m_choices.From, m_choices.To);
  return PrintText(2);
}

QString THoursPerTaskReport::DocumentName() {
  return PrintText(3);
}

bool THoursPerTaskReport::Collect() {
  m_plan = PlanHours(CollectHoursItems(m_sources, m_choices));
  return !m_plan.Lines.empty();
}

int THoursPerTaskReport::PrintTotal(TReportPage& page, double hours) {
  const QString text = HoursText(hours);
  const int r = page.Right();
  PrintWrappedText(page, text, r - page.Canvas().TextWidth(text), r, false);
  // The limit comes from a fixed ten-letter width, not from this total, so texts in the same font
  // end at the same place whatever their hours.
  return r - page.Canvas().TextWidth(QStringLiteral("XXXXXXXXXX")) - page.Mm(3);
}

void THoursPerTaskReport::WriteRows(TReportPage& page) {
  const int m = page.Margin();
  const int r = page.Right();
  const int f = m_choices.FontSize;
  int c = r;
  // The placeholder is put in only while printing; the plan keeps the empty text for sorting and
  // grouping.
  auto headingText = [](const QString& text) { return text.isEmpty() ? PrintText(4) : text; };
  for (const THoursLine& line : m_plan.Lines) {
    switch (line.Kind) {
      case THoursLine::TKind::Group: {
        page.Canvas().SetFont({f, true, false});
        page.Y += page.Mm(10);
        // The total goes first because it yields the limit c for the heading text; should it start
        // a new page, the heading follows through page.Y.
        c = PrintTotal(page, line.Hours);
        PrintWrappedText(page, headingText(line.Text), m, c, false);
        TPrintCanvas& canvas = page.Canvas();
        const int h = canvas.TextHeight(QStringLiteral("X"));
        canvas.SetPenWidth(page.Mm(0.5));
        canvas.Polyline({{m, page.Y - page.Mm(0.2)}, {r, page.Y - page.Mm(0.2)}});
        canvas.SetPenWidth(page.Mm(0.1));
        canvas.Polyline({{m, page.Y + h}, {r, page.Y + h}});
        page.Y += h;
        break;
      }
      case THoursLine::TKind::SubGroup: {
        page.Canvas().SetFont({8, true, false});
        page.Y += page.Mm(5);
        c = PrintTotal(page, line.Hours);
        PrintWrappedText(page, headingText(line.Text), m + page.Mm(5), c, false);
        TPrintCanvas& canvas = page.Canvas();
        const int h = canvas.TextHeight(QStringLiteral("X"));
        canvas.SetPenWidth(page.Mm(0.1));
        canvas.Polyline({{m + page.Mm(5), page.Y + h}, {r, page.Y + h}});
        page.Y += h;
        break;
      }
      case THoursLine::TKind::Task: {
        // Leaves only the switch. The headings already include this task's hours, so their totals
        // stay the same.
        if (m_choices.SummariesOnly) break;
        TAppointment& task = *line.Task;
        page.Canvas().SetFont({8, false, false});
        page.Y += page.Canvas().TextHeight(task.Description);
        c = PrintTotal(page, line.Hours);
        page.Canvas().SetFont({8, true, StruckOut(task, m_choices.Completion)});
        // Wraps short of the hours column, then leaves Y at the description's last line; the step
        // below moves past it.
        PrintWrappedText(page, task.Description, m + page.Mm(10), c, true);
        page.Y += page.Canvas().TextHeight(task.Description);
        break;
      }
    }
  }
  page.Canvas().SetFont({f, true, false});
  page.Y += page.Mm(10);
  // c still holds the limit set by the last heading or task printed.
  PrintWrappedText(page, PrintText(13) + NumberText(m_plan.Total) + PrintText(14), m, c, false);
  TPrintCanvas& canvas = page.Canvas();
  canvas.SetPenWidth(page.Mm(0.5));
  canvas.Polyline({{m, page.Y - page.Mm(0.2)}, {r, page.Y - page.Mm(0.2)}});
}

}  // namespace zelvane
