// ui/dialogs/print/todo_standard_report.h
// TTodoStandardReport: report type 0 of the To-do tab: one row per task of
// the task tree, in tree order (pre-order, collapsed and filtered nodes
// included), indented 5 mm per level, with its due date and duration at the
// right, the assignee and category columns, a check box and the priority
// picture before the description, and the notes below it, each as chosen.
//
// Rows (CollectStandardRows): a node passes when its task passes the which-
// tasks choice (the date range tests the rolled-up due date) and the
// completion choice (task_selection.h). A row without notes is followed by
// one empty line; a row with notes is not.
// Title "To-do", or "To-do for " and the range; document "Zelvane - To-do".
// Ownership: the sources are borrowed for the report's life.
// Threads: user-interface thread only.
#pragma once

#include <QImage>
#include <array>
#include <vector>

#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

std::vector<const TTaskNode*> CollectStandardRows(const TPrintSources& sources, const TTodoChoices& choices);

class TTodoStandardReport : public TReportOf<TTodoChoices> {
 public:
  using TReportOf::TReportOf;

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  void WriteRows(TReportPage& page) override;

 private:
  void WriteRow(TReportPage& page, const TTaskNode& node, bool showActualDuration);

  std::vector<const TTaskNode*> m_rows;
  // One image per priority for the whole report, so a printer stores each once.
  std::array<QImage, 9> m_pictures;
};

}  // namespace zelvane
