/*
 * Computes on demand what a task tree cell shows, and turns a click in the completion bar into a
 * percentage. ShortDateText and ReadShortDate share the user's short date pattern, so a date shown
 * in a cell can be read back after editing. TaskCellStyle works in layers: later steps blend or
 * compare the colours that earlier ones chose, so their order matters.
 */
#include "data/task_tree/task_cells.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/items/appointment.h"
#include "data/shared/date_serial.h"
#include "data/shared/display_switches.h"
#include "data/shared/durations.h"
#include "data/shared/user_formats.h"
#include "data/task_tree/task_columns.h"

namespace zelvane {

namespace {

const QString kUnknownDate = QStringLiteral("???");

// Narrows a 64-bit minute count for FormatDuration; a value beyond the int range stops at the
// limit instead of wrapping round.
int ClampMinutes(std::int64_t minutes) {
  return static_cast<int>(std::clamp<std::int64_t>(minutes, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
}

QString DateOrUnknown(double day) {
  return day == 0 ? kUnknownDate : ShortDateText(day);
}

// Red sits in the lowest byte, so 0x0000FF is red and 0x00FFFF is red plus green.
constexpr TColor kRed = 0x0000FF;
constexpr TColor kYellow = 0x00FFFF;

}  // namespace

QString ShortDateText(double day) {
  const QDateTime moment = SerialToDateTime(day);
  if (!moment.isValid()) return {};
  return moment.date().toString(UserFormats().ShortDateFormat);
}

std::optional<double> ReadShortDate(const QString& text) {
  QDate date = QDate::fromString(text.trimmed(), UserFormats().ShortDateFormat);
  if (!date.isValid()) return std::nullopt;
  // Midnight is taken in UTC, where no daylight-saving change can skip that time.
  return DateTimeToSerial(QDateTime(date, QTime(0, 0), Qt::UTC));
}

QString TaskCellText(TAppointment& item, int column, bool hasChildren) {
  QString text;
  switch (column) {
    case kColTask:
      text = item.Description;
      break;
    case kColDuration:
      text = FormatDuration(ClampMinutes(item.GetDuration()), false);
      break;
    case kColScheduledDuration:
      text = FormatDuration(ClampMinutes(item.GetScheduledDuration()), false);
      break;
    case kColCreated:
      text = DateOrUnknown(item.DateCreated);
      break;
    case kColDateCompleted:
      if (item.GetCompleted() == 100 || (!item.RecurringString().isEmpty() && item.GetDateCompleted() > 0)) {
        text = DateOrUnknown(item.GetDateCompleted());
      }
      break;
    case kColDue:
      if (const double due = item.GetBeginDate(); due > 0) text = ShortDateText(due);
      break;
    case kColCategories:
      text = item.GetCategoriesText();
      break;
    case kColAssignees:
      text = item.GetAssigneesText();
      break;
    case kColColor:
      text = QString::number(item.Color);
      break;
    case kColStatus:
      text = item.GetStatusText();
      break;
    case kColPath:
      text = item.GetParentPath();
      break;
    default:
      break;
  }
  // An empty text gets no brackets, so a blank cell of a parent stays blank.
  if (hasChildren && !text.isEmpty() && IsAggregatedColumn(column)) {
    text = QLatin1Char('[') + text + QLatin1Char(']');
  }
  return text;
}

TCellStyle TaskCellStyle(TAppointment& item, const TCellStyleInput& in) {
  TCellStyle style;
  style.Background = in.Background;
  style.Text = in.FontColor;
  const TColor color = item.Color & 0xFFFFFF;
  if (TaskColorMode == TTaskColorMode::Text) {
    style.Text = color == style.Background ? ContrastTextColor(style.Background) : color;
  } else if (TaskColorMode == TTaskColorMode::Background) {
    style.Background = color;
    style.Text = ContrastTextColor(color);
  }
  if (in.Highlighted) {
    style.Background = in.HighlightColor;
    style.Text = ContrastTextColor(style.Background);
  }
  // Runs after the highlight step, so the blend below uses the background that is finally painted.
  const int completed = item.GetCompleted();
  if (completed == 100) {
    style.Text = BlendColors(style.Text, style.Background, 0.5);
    style.StrikeOut = true;
  } else if (in.Column == kColDue && in.CriticalDueShow) {
    const double due = item.GetBeginDate();
    // Counts whole days: with Today 100 and CriticalDue 2, a due date of 102.9 gives 2 and is
    // marked, 103.0 gives 3 and is not. Overdue tasks give a negative number and are marked too.
    if (due > 0 && std::trunc(due) - in.Today <= in.CriticalDue) {
      style.Text = style.Background == kRed ? kYellow : kRed;
    }
  }
  if (in.HasChildren) {
    if (IsAggregatedColumn(in.Column)) {
      // A finished task was already blended above; a second blend would fade its text to a
      // quarter.
      if (completed < 100) style.Text = BlendColors(style.Text, style.Background, 0.5);
    } else if (BoldParentTasksOn) {
      style.Bold = true;
    }
  }
  if (in.TopLevel && BoldRootTasksOn) style.Bold = true;
  return style;
}

std::optional<TColor> TaskRowBackground(const TAppointment& item) {
  if (TaskColorMode != TTaskColorMode::Background) return std::nullopt;
  // Masked as in TaskCellStyle, so that the row and its cells get the same fill.
  return item.Color & 0xFFFFFF;
}

std::optional<int> CompletionFromClick(int x, int cellLeft, int cellRight) {
  if (cellRight - cellLeft < kMinBarCellWidth) return std::nullopt;
  const int barLeft = cellLeft + 3;
  const int barRight = cellRight - 3;
  // A cell from 0 to 106 has its bar from 3 to 103, so a click at 28 gives 25. The width check
  // above leaves at least 3 pixels to divide by; clicks beside the bar are clamped below.
  const double percent = 100.0 * (x - barLeft) / (barRight - barLeft);
  return std::clamp(static_cast<int>(std::lround(percent)), 0, 100);
}

}  // namespace zelvane
