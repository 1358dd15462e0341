// ui/dialogs/print/completion_report.h
// TTodoCompletionReport: report type 2 of the To-do tab: one line per task,
// by due date, with its categories ("Project"), assignees, creation date,
// due date, completion date, and the days it took or the days it is
// overdue. The column headings repeat under every page header (the report's
// header hook). All its text is 8 points; the five print check boxes and the
// font size play no part.
//
// Tasks (CollectCompletionTasks): the tasks of the item list that pass the
// which-tasks choice (the date range tests the rolled-up due date) and the
// completion choice, sorted by due date (within a millisecond counts as
// equal; equal dates keep the list order).
// Cells (CompletionCells), dates in the short date format:
//  * days: a completed task with a completion date: the days from its
//    creation day to its completion day ("3"); an open task due before
//    today: the days it is overdue followed by "*", in bold ("1*");
//    otherwise empty;
//  * "Completed": a completed task's completion day, "???" without one;
//    empty for an open task;
//  * "By date", "Created": the days, empty when 0.
// Columns (CompletionColumns) from the right edge leftwards, 2 mm apart:
// days (the width of "Overdue__"), Completed, By date, Created (each the
// width of "XX/XX/XXXX"), Assignee ("XXXXXXXX"), Project ("XXXXXXXXXXX");
// the description ends 3 mm left of Project.
// Threads: user-interface thread only.
#pragma once

#include <vector>

#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

class TPrintCanvas;

struct TCompletionCells {
  QString Days;
  bool DaysBold = false;
  QString Completed;
  QString ByDate;
  QString Created;
  QString Assignee;
  QString Project;
};

struct TColumn {
  int Left = 0;
  int Right = 0;
};

struct TCompletionColumns {
  TColumn Days, Completed, ByDate, Created, Assignee, Project;
  int DescriptionRight = 0;
};

std::vector<TAppointment*> CollectCompletionTasks(const TPrintSources& sources, const TTodoChoices& choices);
// today: a class-library date-time number (only its day counts).
TCompletionCells CompletionCells(TAppointment& task, double today);
// In the canvas's current font (8 points when the report draws).
TCompletionColumns CompletionColumns(TPrintCanvas& canvas);

class TTodoCompletionReport : public TReportOf<TTodoChoices> {
 public:
  using TReportOf::TReportOf;

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  TPageHeaderHook HeaderHook() override;
  void WriteRows(TReportPage& page) override;

 private:
  std::vector<TAppointment*> m_tasks;
};

// The column headings under a page header.
void PrintCompletionColumnHeadings(TPrintTarget& target, int& y);

}  // namespace zelvane
