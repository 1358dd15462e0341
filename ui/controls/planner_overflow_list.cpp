/*
 * Shows lines of text in a pop-up frame and reports the row the user picks. The constructor builds
 * the list view over its string model and ties clicks and activation to one handler; ShowBelow
 * then sizes the frame to its lines, keeps it on the screen and gives the list the focus.
 */
#include "ui/controls/planner_overflow_list.h"

#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

namespace zelvane {

namespace {

constexpr int kVisibleLines = 15;

}  // namespace

TPlannerOverflowList::TPlannerOverflowList(const QStringList& lines, QWidget* parent)
    : QFrame(parent, Qt::Popup), m_list(new QListView(this)) {
  setObjectName(QStringLiteral("PlannerOverflowList"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(m_list);
  m_list->setModel(new QStringListModel(lines, m_list));
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setUniformItemSizes(true);  // long lists lay out without measuring every line
  if (!lines.isEmpty()) m_list->setCurrentIndex(m_list->model()->index(0, 0));
  // Closing first takes the pop-up away before receivers run. WA_DeleteOnClose deletes later, from
  // the event loop, so the object is still alive for the signal.
  auto choose = [this](const QModelIndex& index) {
    const int row = index.row();
    close();
    emit Chosen(row);
  };
  connect(m_list, &QListView::clicked, this, choose);
  connect(m_list, &QListView::activated, this, choose);
}

void TPlannerOverflowList::ShowBelow(const QPoint& globalPos, int width) {
  // An empty list still gets the height of one line.
  const int lines = std::clamp(static_cast<int>(m_list->model()->rowCount()), 1, kVisibleLines);
  const int lineHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height());
  QSize size(std::max({width, 220, m_list->sizeHintForColumn(0) + 30}), lines * lineHeight + 8);
  QRect placed(globalPos, size);
  if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
    const QRect available = screen->availableGeometry();
    placed.setSize(size.boundedTo(available.size()));
    // std::clamp needs an upper bound not below the lower one; std::max ensures that when the list
    // is as wide as the screen.
    placed.moveLeft(std::clamp(placed.left(), available.left(), std::max(available.left(), available.right() - placed.width())));
    placed.moveTop(std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() - placed.height())));
  }
  setGeometry(placed);
  show();
  m_list->setFocus(Qt::PopupFocusReason);
}

}  // namespace zelvane
