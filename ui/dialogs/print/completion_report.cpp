/*
 * Prints a table of tasks with their completion state, one block per task. Collect filters and
 * sorts the tasks into m_tasks, and WriteRows then turns each into cell texts and draws them, so
 * Collect has to run first. The page headings and the rows both take their column edges from
 * CompletionColumns, which measures text on the canvas. Both set the same regular 8-point font
 * beforehand; a different font in one of them would shift headings against cells.
 */
#include "ui/dialogs/print/completion_report.h"

#include <algorithm>
#include <cmath>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/shared/clock.h"
#include "platform/round_half_even.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_target.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/task_selection.h"

namespace zelvane {
namespace {

const QString kX = QStringLiteral("X");
const QString kDateWidth = QStringLiteral("XX/XX/XXXX");

// Converts days to whole milliseconds, so 0.5 becomes 43200000. Rounding makes two times equal
// when they differ only by floating-point noise.
std::int64_t Milliseconds(double dateTime) {
  return std::llround(dateTime * 86400000.0);
}

// A text at the left edge of its column, clipped to it and to one line.
void DrawInColumn(TPrintCanvas& canvas, const TColumn& column, int y, const QString& text) {
  canvas.DrawText(column.Left, y, text, QRect(column.Left, y, column.Right - column.Left, canvas.TextHeight(kX)));
}

}  // namespace

// A task must pass three tests in turn: being a task, the choice of which tasks, and the
// completion choice. The result points at the items in the source list and is empty when there is
// no list.
std::vector<TAppointment*> CollectCompletionTasks(const TPrintSources& sources, const TTodoChoices& choices) {
  std::vector<TAppointment*> tasks;
  if (sources.Appointments == nullptr) return tasks;
  const auto selected = SelectedTasks(sources);
  for (TAppointment* item : *sources.Appointments) {
    if (!item->IsATask) continue;
    if (!PassesWhichTasks(*item, selected.contains(item), item->GetBeginDate(), choices, sources)) continue;
    if (!PassesCompletionChoice(*item, choices.Completion)) continue;
    tasks.push_back(item);
  }
  // Stable, so tasks with the same begin time keep their order in the source list. An undated task
  // has begin date 0 and comes before those with later dates.
  std::stable_sort(tasks.begin(), tasks.end(), [](const TAppointment* a, const TAppointment* b) {
    return Milliseconds(a->GetBeginDate()) < Milliseconds(b->GetBeginDate());
  });
  return tasks;
}

// Builds the texts of one row; a cell without a value stays empty. Days has two meanings: the time
// taken for a completed task, and the days overdue, starred and bold, for an open one.
TCompletionCells CompletionCells(TAppointment& task, double today) {
  TCompletionCells cells;
  const bool completed = task.GetCompleted() == 100;
  const double due = std::trunc(task.GetBeginDate());
  if (completed && task.GetDateCompleted() != 0) {
    // Each date is cut to its day before subtracting, which counts calendar days: created at
    // 45000.9 and completed at 45003.1 gives 3, although only 2.2 days passed.
    const double days = std::trunc(task.GetDateCompleted()) - std::trunc(task.DateCreated);
    cells.Days = QString::number(static_cast<long long>(days));
  } else if (!completed && due != 0 && due < std::trunc(today)) {
    // Due on 45000 with today at 45004.6 gives "4*". A task due today is not overdue, because the
    // comparison is strict.
    cells.Days = QString::number(static_cast<long long>(std::trunc(today) - due)) + u'*';
    cells.DaysBold = true;
  }
  if (completed) {
    // A completed task without a completion date shows question marks here, and its Days cell
    // stays empty because no duration can be worked out.
    cells.Completed = task.GetDateCompleted() == 0 ? QStringLiteral("???") : ShortDateText(task.GetDateCompleted());
  }
  if (task.GetBeginDate() != 0) cells.ByDate = ShortDateText(task.GetBeginDate());
  if (task.DateCreated != 0) cells.Created = ShortDateText(task.DateCreated);
  cells.Assignee = task.GetAssigneesText();
  cells.Project = task.GetCategoriesText();
  return cells;
}

// Lays the columns out from the right margin leftwards, each ending one gap before its neighbour.
// With the right edge at 1000, a Days width of 60 and a gap of 10, Days spans 940 to 1000 and
// Completed ends at 930. The description gets whatever width is left.
TCompletionColumns CompletionColumns(TPrintCanvas& canvas) {
  const int dpi = canvas.Dpi();
  const int m = MmToDevice(dpi, 20);
  const int gap = MmToDevice(dpi, 2);
  const int right = ClipRight(canvas) - m;
  TCompletionColumns columns;
  columns.Days = {right - canvas.TextWidth(PrintText(164)), right};
  auto leftOf = [&](const TColumn& next, const QString& widthText) {
    const int r = next.Left - gap;
    return TColumn{r - canvas.TextWidth(widthText), r};
  };
  columns.Completed = leftOf(columns.Days, kDateWidth);
  columns.ByDate = leftOf(columns.Completed, kDateWidth);
  columns.Created = leftOf(columns.ByDate, kDateWidth);
  columns.Assignee = leftOf(columns.Created, QStringLiteral("XXXXXXXX"));
  columns.Project = leftOf(columns.Assignee, QStringLiteral("XXXXXXXXXXX"));
  columns.DescriptionRight = columns.Project.Left - MmToDevice(dpi, 3);
  return columns;
}

// Draws the headings at y and moves y past them, so the caller continues below. Days has a heading
// of two lines; the others stand level with its second line.
void PrintCompletionColumnHeadings(TPrintTarget& target, int& y) {
  TPrintCanvas& canvas = target.Canvas();
  const int dpi = canvas.Dpi();
  const int m = MmToDevice(dpi, 20);
  canvas.SetFont({8, false, false});
  const int h = canvas.TextHeight(kX);
  const TCompletionColumns columns = CompletionColumns(canvas);
  DrawInColumn(canvas, columns.Days, y, PrintText(165));
  // A line step of 1.1 text heights: a height of 30 moves y by 33.
  y += static_cast<int>(platform::RoundHalfEven(1.1 * h));
  canvas.SetFont({8, true, false});
  DrawInColumn(canvas, columns.Days, y, PrintText(166));
  canvas.SetFont({8, false, false});
  DrawInColumn(canvas, columns.Completed, y, PrintText(5));
  DrawInColumn(canvas, columns.ByDate, y, PrintText(169));
  DrawInColumn(canvas, columns.Created, y, PrintText(24));
  DrawInColumn(canvas, columns.Assignee, y, PrintText(10));
  DrawInColumn(canvas, columns.Project, y, PrintText(11));
  canvas.SetFont({8, true, false});
  // Indented by 5 mm to stand above the descriptions, which start that far in to leave room for
  // the circle.
  canvas.DrawText(m + MmToDevice(dpi, 5), y, PrintText(29), QRect(m, y, columns.DescriptionRight - m, h));
  canvas.SetFont({8, false, false});
  y += MmToDevice(dpi, 0.2) + h;
  canvas.SetPenWidth(MmToDevice(dpi, 0.5));
  canvas.Polyline({{m, y}, {ClipRight(canvas) - m, y}});
  y += h;
}

QString TTodoCompletionReport::Title() {
  if (m_choices.Which == TWhichTasks::DateRange) return DateRangeTitle(PrintText(175), m_choices.From, m_choices.To);
  return PrintText(177);
}

QString TTodoCompletionReport::DocumentName() {
  return PrintText(3);
}

// Returns false when no task passes the filters. The new list replaces that of an earlier call.
bool TTodoCompletionReport::Collect() {
  m_tasks = CollectCompletionTasks(m_sources, m_choices);
  return !m_tasks.empty();
}

TPageHeaderHook TTodoCompletionReport::HeaderHook() {
  return &PrintCompletionColumnHeadings;
}

void TTodoCompletionReport::WriteRows(TReportPage& page) {
  const int m = page.Margin();
  const double today = ClockToday();
  const TPrintFont regular{8, false, false};
  page.Canvas().SetFont(regular);
  // Measured once, in the regular font and before any bold text, so that every row uses the same
  // edges.
  const TCompletionColumns columns = CompletionColumns(page.Canvas());
  for (TAppointment* task : m_tasks) {
    page.Canvas().SetFont(regular);
    page.Y += page.Canvas().TextHeight(task->Description);
    const TCompletionCells cells = CompletionCells(*task, today);
    auto cell = [&page](const TColumn& column, const QString& text) {
      PrintWrappedText(page, text, column.Left, column.Right, false);
    };
    // Bold applies to this cell alone; the regular font is set again before the next one.
    if (cells.DaysBold) page.Canvas().SetFont({8, true, false});
    cell(columns.Days, cells.Days);
    page.Canvas().SetFont(regular);
    cell(columns.Completed, cells.Completed);
    cell(columns.ByDate, cells.ByDate);
    cell(columns.Created, cells.Created);
    cell(columns.Assignee, cells.Assignee);
    cell(columns.Project, cells.Project);
    if (page.Y + page.Canvas().TextHeight(task->Description) > page.BottomLimit) {
      page.NewPage();
      page.Canvas().SetFont(regular);
    }
    TPrintCanvas& canvas = page.Canvas();
    canvas.SetPenWidth(page.Mm(0.1));
    const int mm1 = page.Mm(1);
    // The box starts 1 mm in and is 3 - 1 = 2 mm wide, so the circle ends 3 mm from the margin,
    // clear of the description at 5 mm.
    canvas.Ellipse(QRect(m + mm1, page.Y + mm1, page.Mm(3) - mm1, page.Mm(3) - mm1));
    canvas.SetFont({8, true, StruckOut(*task, m_choices.Completion)});
    PrintWrappedText(page, task->Description, m + page.Mm(5), columns.DescriptionRight, true);
    // Moves down by the height of the description; the next task adds its own height before
    // drawing, which leaves space between the blocks.
    page.Y += page.Canvas().TextHeight(task->Description);
  }
}

}  // namespace zelvane
