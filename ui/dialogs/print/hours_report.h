// ui/dialogs/print/hours_report.h
// THoursPerTaskReport: report type 1 of the To-do tab: the hours of
// scheduled items each to-do task has, grouped by category and assignee (or
// assignee and category), with a total per group, per sub-group and overall.
//
// Items taken (CollectHoursItems): the scheduled items of the item list, in
// list order, that are linked to a task and pass: which tasks on the task
// (the date range tests the scheduled item's own date), the completion
// choice on the task. A recurring item counts its duration once; a task
// without passing items is never printed.
// The plan (PlanHours): the tasks those items belong to, each once, sorted
// by primary text, secondary text (ordinal) and due date (within a
// millisecond counts as equal); a task's hours are its items' minutes / 60;
// a group heading opens where the primary text changes, a sub-group heading
// where the secondary text changes or a group opened; each heading's total
// is the sum of the tasks under it, and the overall total the sum of all.
// The primary text is the categories with "Category -> Assignee", the
// assignees with "Assignee -> Category"; the secondary the other.
// Hours are printed with two decimals and the user's decimal separator,
// followed by " h" (HoursText).
// Threads: user-interface thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

struct THoursItem {
  TAppointment* Task = nullptr;
  QString Primary;
  QString Secondary;
  double TaskBeginDate = 0;
  std::int64_t Minutes = 0;
};

struct THoursLine {
  enum class TKind { Group, SubGroup, Task };
  TKind Kind = TKind::Task;
  QString Text;  // a heading's group text (may be empty)
  double Hours = 0;
  TAppointment* Task = nullptr;  // task lines
};

struct THoursPlan {
  std::vector<THoursLine> Lines;
  double Total = 0;
};

std::vector<THoursItem> CollectHoursItems(const TPrintSources& sources, const TTodoChoices& choices);
THoursPlan PlanHours(const std::vector<THoursItem>& items);
// "2.25 h": two decimals, the user's decimal separator.
QString HoursText(double hours);

class THoursPerTaskReport : public TReportOf<TTodoChoices> {
 public:
  using TReportOf::TReportOf;

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  void WriteRows(TReportPage& page) override;
  const THoursPlan& Plan() const { return m_plan; }

 private:
  // A heading right-aligns its total at the right edge; returns where its
  // text must end.
  int PrintTotal(TReportPage& page, double hours);

  THoursPlan m_plan;
};

}  // namespace zelvane
