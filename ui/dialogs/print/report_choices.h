// ui/dialogs/print/report_choices.h
// The user's choices in the print dialog, as the report writers read them:
// one plain value per tab, filled from the dialog's controls when a report
// starts (tests fill them directly).
#pragma once

#include <QDate>
#include <QString>

namespace zelvane {

// Which tasks of the To-do tab.
enum class TWhichTasks : int { All = 0, Filtered = 1, Selected = 2, DateRange = 3 };
// The To-do tab's completion choice ("Print all", "Print pending only",
// "Print completed only").
enum class TCompletionChoice : int { All = 0, PendingOnly = 1, CompletedOnly = 2 };
// The To-do tab's report types.
enum class TTodoReportType : int { Standard = 0, HoursPerTask = 1, Completion = 2, TreeAsShown = 3 };
// "Group By": the primary grouping of the hours report.
enum class THoursGrouping : int { CategoryThenAssignee = 0, AssigneeThenCategory = 1 };
enum class TWhichNotes : int { All = 0, Selected = 1, DateRange = 2 };

struct TTodoChoices {
  TWhichTasks Which = TWhichTasks::All;
  QDate From;
  QDate To;
  TCompletionChoice Completion = TCompletionChoice::All;
  bool Checkboxes = true;
  bool Priorities = true;
  bool Categories = true;
  bool Assignees = true;
  bool Notes = true;
  THoursGrouping GroupBy = THoursGrouping::CategoryThenAssignee;
  bool SummariesOnly = false;
  int FontSize = 10;
};

struct TScheduleChoices {
  bool Filtered = false;
  QDate From;
  QDate To;
  bool Categories = true;
  bool Assignees = true;
  bool Notes = true;
  int FontSize = 10;
};

struct TContactChoices {
  bool Selected = false;
  int FontSize = 10;
};

struct TNoteChoices {
  TWhichNotes Which = TWhichNotes::All;
  QDate From;
  QDate To;
  int FontSize = 10;
};

// The font size chosen as text: its number, or 10 when it is none.
inline int FontSizeFromText(const QString& text) {
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  return ok ? size : 10;
}

}  // namespace zelvane
