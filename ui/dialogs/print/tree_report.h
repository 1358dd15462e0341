// ui/dialogs/print/tree_report.h
// TTreeAsShownReport: report type 3 of the To-do tab ("One-on-one to-do
// list print"): the task tree as the screen shows it: its visible columns in
// screen order with the header row at the top of every page, its expanded,
// unfiltered rows in order, indented 5 mm per level in the tree's column.
// The screen widths of the columns are scaled to the page's width; a cell is
// clipped to its column. The task tree gives the rows (TPrintSources::
// TreeAsShown); without it, or with no rows, there is nothing to print.
// Printed only, never previewed. Title "To-do"; document "Zelvane - To-do".
// Threads: user-interface thread only.
#pragma once

#include <optional>
#include <vector>

#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

// The left edges of the columns on a page from left to right (one more
// entry: the right edge of the last), the screen widths scaled to the span.
std::vector<int> TreeColumnEdges(const std::vector<TTreeColumn>& columns, int left, int right);

class TTreeAsShownReport : public TReportWriter {
 public:
  TTreeAsShownReport(const TPrintSources& sources, int fontSize) : m_sources(sources), m_fontSize(fontSize) {}

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  TPageHeaderHook HeaderHook() override;
  void WriteRows(TReportPage& page) override;

 private:
  void PrintHeaderRow(TPrintTarget& target, int& y) const;

  const TPrintSources& m_sources;
  int m_fontSize;
  std::optional<TTreeAsShown> m_tree;
};

}  // namespace zelvane
