/*
 * Prints the task tree as a flat list of rows, chosen by CollectStandardRows and drawn one by one
 * by WriteRow. The collected rows point into the task tree of the sources, so the tree has to stay
 * unchanged from Collect to the end of WriteRows. Within a row, space is shared out from both
 * sides: the columns move w leftwards from the right edge, the check box and picture move indent
 * rightwards, and the description gets what remains between them.
 */
#include "ui/dialogs/print/todo_standard_report.h"

#include <algorithm>
#include <cstdint>

#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/settings/program_settings.h"
#include "data/shared/durations.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/task_selection.h"

namespace zelvane {
namespace {

int ToInt(std::int64_t minutes) {
  // Limits the value to the int range first, so that a huge duration prints as the largest int
  // instead of wrapping round.
  return static_cast<int>(std::clamp<std::int64_t>(minutes, INT32_MIN, INT32_MAX));
}

}  // namespace

std::vector<const TTaskNode*> CollectStandardRows(const TPrintSources& sources, const TTodoChoices& choices) {
  std::vector<const TTaskNode*> rows;
  for (const TTaskNode& node : sources.TaskTree) {
    // WriteRow dereferences Item without a test and relies on this check.
    if (node.Item == nullptr) continue;
    TAppointment& task = *node.Item;
    if (!PassesWhichTasks(task, node.Selected, task.GetBeginDate(), choices, sources)) continue;
    if (!PassesCompletionChoice(task, choices.Completion)) continue;
    rows.push_back(&node);
  }
  return rows;
}

QString TTodoStandardReport::Title() {
  if (m_choices.Which == TWhichTasks::DateRange) return DateRangeTitle(PrintText(146), m_choices.From, m_choices.To);
  return PrintText(148);
}

QString TTodoStandardReport::DocumentName() {
  return PrintText(3);
}

bool TTodoStandardReport::Collect() {
  m_rows = CollectStandardRows(m_sources, m_choices);
  return !m_rows.empty();
}

void TTodoStandardReport::WriteRows(TReportPage& page) {
  // Read once, so that all rows of a report have the same columns.
  const bool showActual = Settings().Values().GetBool(QStringLiteral("ShowActualDuration"), true);
  for (const TTaskNode* node : m_rows) WriteRow(page, *node, showActual);
}

void TTodoStandardReport::WriteRow(TReportPage& page, const TTaskNode& node, bool showActualDuration) {
  TAppointment& task = *node.Item;
  TPrintCanvas& canvas = page.Canvas();
  const int m = page.Margin();
  const int r = page.Right();
  int indent = page.Mm(5.0 * node.Level);
  const bool completed = task.GetCompleted() == 100;
  const TPrintFont font{m_choices.FontSize, false, StruckOut(task, m_choices.Completion)};
  canvas.SetFont(font);
  const QString& description = task.Description;
  // One empty line before every row.
  page.Y += canvas.TextHeight(description);

  // Columns from the right edge leftwards, none wrapping.
  const int x1 = r - canvas.TextWidth(QStringLiteral("XX/XX/XXXX"));
  // A task without a date leaves its column empty; the space stays reserved and the columns keep
  // their places.
  if (task.GetBeginDate() > 0) PrintWrappedText(page, ShortDateText(task.GetBeginDate()), x1, r, false);
  const int b = x1 - page.Mm(2);
  const int d = canvas.TextWidth(QStringLiteral("XXX min"));
  int w = 0;
  if (showActualDuration) {
    // Two durations need twice the width: with b = 900 and d = 100 the column starts at 700, and
    // for a single one at 800.
    w = b - 2 * d;
    PrintWrappedText(page, FormatTwoDurations(ToInt(task.GetDuration()), ToInt(task.GetScheduledDuration())), w, b,
                     false);
  } else {
    w = b - d;
    PrintWrappedText(page, FormatDuration(ToInt(task.GetDuration()), true), w, b, false);
  }
  if (m_choices.Assignees) {
    w -= page.Mm(2);
    const int width = page.Canvas().TextWidth(QStringLiteral("XXXXXXX"));
    PrintWrappedText(page, task.GetAssigneesText(), w - width, w, false);
    // Moved even when there is no text, to keep the next column aligned from row to row.
    w -= width;
  }
  if (m_choices.Categories) {
    w -= page.Mm(2);
    const int width = page.Canvas().TextWidth(QStringLiteral("XXXXXXXXX"));
    PrintWrappedText(page, task.GetCategoriesText(), w - width, w, false);
    w -= width;
  }
  w -= page.Mm(3);

  if (m_choices.Checkboxes) {
    // The box is drawn with bare lines, so the room for it is checked here. After a page change
    // the row's font is set again, because the box is measured with it.
    if (page.Y + page.Canvas().TextHeight(description) > page.BottomLimit) {
      page.NewPage();
      page.Canvas().SetFont(font);
    }
    TPrintCanvas& box = page.Canvas();
    const int h = box.TextHeight(QStringLiteral("X"));
    const int x = m + indent;
    const int y = page.Y;
    box.SetPenWidth(page.Mm(0.1));
    // A closed square of one text height. For a completed task two diagonals cross it, each end 1
    // mm inside the edges.
    box.Polyline({{x, y}, {x, y + h}, {x + h, y + h}, {x + h, y}, {x, y}});
    if (completed) {
      const int mm1 = page.Mm(1);
      box.SetPenWidth(page.Mm(0.5));
      box.Polyline({{x + mm1, y + mm1}, {x + h - mm1, y + h - mm1}});
      box.Polyline({{x + h - mm1, y + mm1}, {x + mm1, y + h - mm1}});
    }
    indent += 2 * h;
  }
  if (m_choices.Priorities) {
    QImage& picture = m_pictures[std::clamp<int>(task.GetPriority(), 0, 8)];
    if (picture.isNull()) picture = m_sources.PriorityPicture(task.GetPriority());
    if (!picture.isNull()) {
      const int h = page.Canvas().TextHeight(QStringLiteral("X"));
      // The integer division scales the picture by whole steps only: a text height of 40 and a
      // picture of 16 give 32. At a text height of 12 the result is 0, so the picture keeps its 16
      // and is centred by starting 2 above the row.
      int s = (h / picture.height()) * picture.height();
      if (s == 0) s = picture.height();
      const int y0 = page.Y + (h - s) / 2;
      PrintBitmap(page.Canvas(), QRect(m + indent, y0, s, s), picture);
      indent += page.Mm(2) + s;
    }
  }

  // A copy of the row's font, so a struck-out task keeps its line in bold.
  TPrintFont bold = font;
  bold.Bold = true;
  page.Canvas().SetFont(bold);
  PrintWrappedText(page, description, m + indent, w, true);

  if (m_choices.Notes) {
    const QString notes = NotesPlainText(task.GetNotes());
    if (!notes.trimmed().isEmpty()) {
      page.Y += page.LineStep();
      page.Canvas().SetFont({m_choices.FontSize, false, false});
      // Notes start under the description but run to the right edge, beneath the columns.
      PrintWrappedText(page, notes, m + indent, r, true);
      return;
    }
  }
  page.Y += page.Canvas().TextHeight(description);
  page.Canvas().SetFont({m_choices.FontSize, false, false});
}

}  // namespace zelvane
