/*
 * Prints a tree as a table across the page width. Collect must have returned true first, because
 * the header row and WriteRows both read the tree it stores without testing for one. Both take
 * their cell positions from TreeColumnEdges, which keeps headings above their columns on each
 * page.
 */
#include "ui/dialogs/print/tree_report.h"

#include <cmath>
#include <numeric>

#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_target.h"
#include "ui/dialogs/print/print_texts.h"

namespace zelvane {
namespace {

const QString kX = QStringLiteral("X");

}  // namespace

std::vector<int> TreeColumnEdges(const std::vector<TTreeColumn>& columns, int left, int right) {
  std::vector<int> edges{left};
  long long total = 0;
  for (const TTreeColumn& column : columns) total += std::max(column.Width, 0);
  long long sum = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    sum += std::max(columns[i].Width, 0);
    // Each edge comes from the running sum, so rounding errors do not add up and the last edge
    // lands exactly on right. Widths 1, 1, 1 over 0 to 100 give edges 0, 33, 67, 100. If no width
    // is positive, the columns share the span equally.
    const double share =
        total > 0 ? static_cast<double>(sum) / static_cast<double>(total) : static_cast<double>(i + 1) / columns.size();
    edges.push_back(left + static_cast<int>(std::lround(share * (right - left))));
  }
  return edges;
}

QString TTreeAsShownReport::Title() {
  return PrintText(148);
}

QString TTreeAsShownReport::DocumentName() {
  return PrintText(3);
}

bool TTreeAsShownReport::Collect() {
  // Drops the earlier tree first, so none is left behind if the source is missing and this throws.
  m_tree.reset();
  if (!m_sources.TreeAsShown) throw platform::Exception(PrintTexts().Text(QStringLiteral("strTreeNotShown")).toStdString());
  m_tree = m_sources.TreeAsShown();
  return m_tree && !m_tree->Columns.empty() && !m_tree->Rows.empty();
}

TPageHeaderHook TTreeAsShownReport::HeaderHook() {
  return [this](TPrintTarget& target, int& y) { PrintHeaderRow(target, y); };
}

void TTreeAsShownReport::PrintHeaderRow(TPrintTarget& target, int& y) const {
  TPrintCanvas& canvas = target.Canvas();
  const int dpi = canvas.Dpi();
  const int m = MmToDevice(dpi, 20);
  const int pad = MmToDevice(dpi, 1);
  canvas.SetFont({m_fontSize, true, false});
  const int h = canvas.TextHeight(kX);
  const std::vector<int> edges = TreeColumnEdges(m_tree->Columns, m, ClipRight(canvas) - m);
  for (std::size_t i = 0; i < m_tree->Columns.size(); ++i) {
    const QRect cell(edges[i] + pad, y, edges[i + 1] - edges[i] - 2 * pad, h);
    canvas.DrawText(cell.x(), y, m_tree->Columns[i].Title, cell);
  }
  y += h + MmToDevice(dpi, 0.5);
  canvas.SetPenWidth(MmToDevice(dpi, 0.1));
  canvas.Polyline({{m, y}, {ClipRight(canvas) - m, y}});
  y += MmToDevice(dpi, 1);
}

void TTreeAsShownReport::WriteRows(TReportPage& page) {
  const int m = page.Margin();
  const int pad = page.Mm(1);
  const std::vector<int> edges = TreeColumnEdges(m_tree->Columns, m, page.Right());
  const TPrintFont font{m_fontSize, false, false};
  for (const TTreeRow& row : m_tree->Rows) {
    page.Canvas().SetFont(font);
    const int h = page.Canvas().TextHeight(kX);
    if (page.Y + h > page.BottomLimit) {
      page.NewPage();
      // The header row leaves its bold font set on the canvas, so the row font must be chosen
      // again after a page break.
      page.Canvas().SetFont(font);
    }
    for (std::size_t i = 0; i < m_tree->Columns.size(); ++i) {
      // The indent applies in the tree's column alone and takes room from that cell: level 2
      // starts 10 mm further right, while the right edge stays.
      const int indent = static_cast<int>(i) == m_tree->TreeColumn ? page.Mm(5.0 * row.Level) : 0;
      PrintWrappedText(page, row.Cells.value(static_cast<qsizetype>(i)), edges[i] + pad + indent,
                       edges[i + 1] - pad, false);
    }
    page.Y += static_cast<int>(std::lround(1.2 * h));
  }
}

}  // namespace zelvane
