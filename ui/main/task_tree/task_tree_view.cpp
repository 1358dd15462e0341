/*
 * Shows the task model as a tree and turns keys and clicks in its cells into signals, leaving
 * changes to the tasks to the receivers. A key goes from keyPressEvent to HandleCellKey, which
 * emits a signal, opens an editor through EditCell or leaves the key to QTreeView and the
 * description search. Mouse releases are sorted by column in the same way. Expansion lives in both
 * view and model: expanding a node in the view is written to the model, and SyncExpansion copies
 * it back after a reset or layout change.
 */
#include "ui/main/task_tree/task_tree_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include "data/items/appointment.h"
#include "data/shared/colors.h"
#include "data/shared/display_switches.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"
#include "ui/main/task_tree/task_tree_delegate.h"

namespace zelvane {

namespace {

// Typing in these columns searches descriptions rather than opening an editor.
bool SearchesWhenTyping(int column) {
  return column == kColTask || column == kColFinished || column == kColCompletion || column == kColPriority;
}
// Columns where no key opens an editor.
bool NeverTypedInto(int column) {
  return column == kColRowNumber || column == kColScheduledDuration || column == kColScheduled ||
         column == kColPath || column == kColAttachments || column == kColNotes;
}

}  // namespace

TTaskTreeView::TTaskTreeView(TTaskTreeModel& model, QWidget* parent) : QTreeView(parent), m_model(model) {
  setObjectName(QStringLiteral("VST"));
  setModel(&m_model);
  m_delegate = new TTaskTreeDelegate(*this, m_model);
  setItemDelegate(m_delegate);
  setTreePosition(kColTask);
  setUniformRowHeights(true);
  setIndentation(15);
  setRootIsDecorated(true);
  // Keys act on the column of the current cell, so the focus has to show on one cell and not on
  // the whole row.
  setAllColumnsShowFocus(false);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Double clicks are not among the triggers because mouseDoubleClickEvent uses them to fold a
  // parent task or ask for the task to be edited.
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
  setExpandsOnDoubleClick(false);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::MoveAction);
  setAutoExpandDelay(700);
  setMouseTracking(true);
  viewport()->setMouseTracking(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Highlight, QColor(0xB6, 0xCA, 0xEA));
  colours.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(colours);

  QHeaderView* top = header();
  top->setSectionsMovable(true);
  top->setSectionsClickable(true);
  top->setSortIndicatorShown(false);
  top->setHighlightSections(false);
  top->setStretchLastSection(false);
  top->setMinimumSectionSize(4);
  top->setSectionResizeMode(QHeaderView::Interactive);
  top->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(top, &QHeaderView::sectionClicked, this, [this](int logical) {
    if (logical != kColRowNumber && QApplication::mouseButtons() == Qt::NoButton) emit HeaderClicked(logical);
  });
  // The row numbers stay the first column.
  connect(top, &QHeaderView::sectionMoved, this, [this](int logical, int, int) {
    QHeaderView* h = header();
    // The test catches both a drag of the row numbers and a drag of another column in front of
    // them. Moving the section back would emit sectionMoved and enter this handler again, hence
    // the blocker.
    if (logical == kColRowNumber || h->visualIndex(kColRowNumber) != 0) {
      const QSignalBlocker block(h);
      h->moveSection(h->visualIndex(kColRowNumber), 0);
    }
  });

  // QTreeView forgets its expanded rows when the model is reset, so the model keeps the state that
  // SyncExpansion restores.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    m_model.SetExpanded(m_model.NodeOfIndex(index), true);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    m_model.SetExpanded(m_model.NodeOfIndex(index), false);
  });
  // These connections must come after setModel: Qt calls slots in the order they were connected,
  // so the view has handled the reset or new layout itself before the expansion is put back.
  connect(&m_model, &QAbstractItemModel::modelReset, this, &TTaskTreeView::SyncExpansion);
  connect(&m_model, &QAbstractItemModel::layoutChanged, this, &TTaskTreeView::SyncExpansion);
}

// Returns the selected nodes in tree order, whatever order they were selected in: they are marked
// by ID and then picked up in one walk over the model. With several rows selected, a node that
// PreOrder(true) does not list is left out.
std::vector<TNodeId> TTaskTreeView::SelectedNodes() const {
  std::vector<TNodeId> nodes;
  if (selectionModel() == nullptr) return nodes;
  const QModelIndexList rows = selectionModel()->selectedRows(kColTask);
  if (rows.isEmpty()) return nodes;
  // The size is only a first guess, and the loop enlarges the table for higher IDs: 10 nodes give
  // 22 entries, and node 30 would grow it to 31.
  std::vector<char> chosen(static_cast<std::size_t>(m_model.NodeCount()) * 2 + 2, 0);
  for (const QModelIndex& row : rows) {
    const TNodeId node = m_model.NodeOfIndex(row);
    if (node > 0) {
      if (static_cast<std::size_t>(node) >= chosen.size()) chosen.resize(static_cast<std::size_t>(node) + 1, 0);
      chosen[static_cast<std::size_t>(node)] = 1;
    }
  }
  // A single row needs no ordering, which spares the walk over the whole tree.
  if (rows.size() == 1) {
    nodes.push_back(m_model.NodeOfIndex(rows.front()));
    return nodes;
  }
  for (const TNodeId node : m_model.PreOrder(true)) {
    if (static_cast<std::size_t>(node) < chosen.size() && chosen[static_cast<std::size_t>(node)] != 0) {
      nodes.push_back(node);
    }
  }
  return nodes;
}

TNodeId TTaskTreeView::CurrentNode() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? m_model.NodeOfIndex(current) : kNoNode;
}

// Replaces the selection with the given nodes and opens their ancestors, so that the rows can be
// seen. Nodes without an index are passed over, and if none is left the selection is cleared. The
// first one found becomes the current row and is scrolled into view.
void TTaskTreeView::SelectNodes(const std::vector<TNodeId>& nodes) {
  QItemSelection selection;
  QModelIndex first;
  for (const TNodeId node : nodes) {
    const QModelIndex index = m_model.IndexOfNode(node, kColTask);
    if (!index.isValid()) continue;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) expand(up);
    if (!first.isValid()) first = index;
    selection.select(index, index);
  }
  if (!first.isValid()) {
    selectionModel()->clearSelection();
    return;
  }
  // The current column is kept, so a user working down one column stays in it when the row
  // changes.
  const int column = currentIndex().isValid() && currentIndex().column() != kColRowNumber ? currentIndex().column()
                                                                                          : kColTask;
  // The current cell moves first and leaves the selection alone. When the next call then makes
  // selectionChanged emit its signal, a receiver that asks for CurrentNode already gets the new
  // task.
  selectionModel()->setCurrentIndex(first.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(first);
}

// Opens the cell's editor from code and returns whether one opened. A null startKey means that no
// typed character goes into it.
bool TTaskTreeView::EditCell(TNodeId node, int column, QChar startKey) {
  const QModelIndex index = m_model.IndexOfNode(node, column);
  if (!index.isValid()) return false;
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  // The editor is created inside edit(), so the delegate must have the character before that call.
  // If no editor opens it is taken back, or the next editor would receive it.
  m_delegate->SetStartKey(startKey);
  // AllEditTriggers opens the editor whatever triggers the constructor has set, but MayEdit can
  // still refuse it in the override below.
  const bool opened = edit(index, QAbstractItemView::AllEditTriggers, nullptr);
  if (!opened) m_delegate->SetStartKey(QChar());
  return opened;
}

void TTaskTreeView::SyncExpansion() {
  // With the signals blocked, setExpanded does not reach the constructor's handlers, which would
  // write the same state back to the model during the walk.
  const QSignalBlocker block(this);
  // Only the user's own clicks animate; a command's expansions show at once.
  const bool animated = isAnimated();
  setAnimated(false);
  for (const TNodeId node : m_model.PreOrder(true)) {
    if (!m_model.HasChildNodes(node)) continue;
    const QModelIndex index = m_model.IndexOfNode(node);
    const bool expandedInModel = m_model.IsExpanded(node);
    if (isExpanded(index) != expandedInModel) setExpanded(index, expandedInModel);
  }
  setAnimated(animated);
}

// Only marks the column; no rows are reordered here. A negative column means no mark: the arrow is
// hidden and paintEvent leaves out the shading.
void TTaskTreeView::SetSortColumn(int column, bool descending) {
  m_sortColumn = column;
  header()->setSortIndicatorShown(column >= 0);
  if (column >= 0) header()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  viewport()->update();
}

// Goes round the tree once, from the current node or, with fromNext, from the one after it, and
// selects the first match. Without a current node it starts at the top.
bool TTaskTreeView::SearchDescription(const QString& text, bool fromNext) {
  if (text.isEmpty()) return false;
  const std::vector<TNodeId> order = m_model.PreOrder(true);
  if (order.empty()) return false;
  const TNodeId current = CurrentNode();
  std::size_t start = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (order[i] == current) {
      start = fromNext ? i + 1 : i;
      break;
    }
  }
  for (std::size_t step = 0; step < order.size(); ++step) {
    // The remainder wraps the search past the end: with 5 nodes and start 3 the order is 3, 4, 0,
    // 1, 2. It also covers a start of 5, which fromNext gives on the last node.
    const TNodeId node = order[(start + step) % order.size()];
    const QString& description = m_model.NodeItem(node)->Description;
    const qsizetype length = std::min(description.size(), text.size());
    if (QString::compare(description.left(length), text.left(length), Qt::CaseInsensitive) == 0) {
      SelectNodes({node});
      return true;
    }
  }
  return false;
}

// Letters typed within the system's input interval add up, so "b" and then "u" search for "bu";
// after a longer pause the text starts afresh. The search includes the current node, so the
// selection stays put while that task still matches.
void TTaskTreeView::keyboardSearch(const QString& search) {
  const bool restart = !m_searchTimer.isValid() || m_searchTimer.elapsed() > QApplication::keyboardInputInterval();
  m_searchTimer.start();
  m_search = restart ? search : m_search + search;
  SearchDescription(m_search, false);
}

bool TTaskTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // QAbstractItemView also calls edit() with NoEditTriggers just to pass events to the delegate,
  // so MayEdit is not asked then, nor while an editor is open. An empty MayEdit refuses nothing.
  if (index.isValid() && trigger != QAbstractItemView::NoEditTriggers && state() != QAbstractItemView::EditingState &&
      MayEdit && !MayEdit(index)) {
    return false;
  }
  return QTreeView::edit(index, trigger, event);
}

// True for a parent task's cell in an aggregated column. The key and mouse handlers do not offer
// their direct changes there: no toggling, no click on the completion bar and no hand cursor.
bool TTaskTreeView::IsAggregatedParentCell(const QModelIndex& index) const {
  return index.data(TTaskTreeModel::HasChildrenRole).toBool() && IsAggregatedColumn(index.column());
}

// Returns true when the key is used up. On false keyPressEvent hands it to QTreeView, which moves
// the current cell or calls keyboardSearch.
bool TTaskTreeView::HandleCellKey(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || state() == QAbstractItemView::EditingState) return false;
  const int column = current.column();
  const TNodeId node = m_model.NodeOfIndex(current);
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Shift is not in the mask, so capital letters still count as plain typing.
  const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  if (!plain) return false;
  const QString text = event->text();
  const bool space = event->key() == Qt::Key_Space;
  if (column == kColFinished && (enter || space)) {
    // The key is used up even where nothing may be toggled, so it does not go on to QTreeView.
    if (!IsAggregatedParentCell(current)) emit FinishedToggled(node);
    return true;
  }
  if (column == kColPriority && (enter || space)) {
    emit PriorityMenuRequested(node, viewport()->mapToGlobal(visualRect(current).bottomLeft()));
    return true;
  }
  if (enter) {
    if (column == kColTask || !NeverTypedInto(column)) EditCell(node, column, QChar());
    return true;
  }
  // Arrow and function keys carry no printable text and go to the base class from here.
  if (text.size() != 1 || !text.at(0).isPrint()) return false;
  if (SearchesWhenTyping(column) || NeverTypedInto(column)) return false;  // the search takes it
  // The typed character goes along as the start of the new text; otherwise the key that opened the
  // editor would be lost.
  EditCell(node, column, text.at(0));
  return true;
}

void TTaskTreeView::keyPressEvent(QKeyEvent* event) {
  // The keypad modifier is masked out, so Insert and Delete on the keypad work like the other
  // ones.
  const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  // While an editor is open all keys go to the base class, so Delete cannot ask for the task's
  // deletion.
  if (state() != QAbstractItemView::EditingState) {
    if (event->key() == Qt::Key_Insert && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
      emit QuickTaskRequested(mods == Qt::ControlModifier);
      return;
    }
    if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
      emit DeleteRequested();
      return;
    }
    if (HandleCellKey(event)) return;
  }
  QTreeView::keyPressEvent(event);
}

void TTaskTreeView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // This has to be noted before the base class handles the press, because that may select the row.
  // The release then acts only in a cell that was selected beforehand: the first click selects,
  // the next one opens.
  m_pressedOnSelected = index.isValid() && event->button() == Qt::LeftButton &&
                                selectionModel()->isSelected(index) && event->modifiers() == Qt::NoModifier
                            ? QModelIndex(index)
                            : QModelIndex();
  QTreeView::mousePressEvent(event);
}

void TTaskTreeView::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  const QModelIndex pressedOnSelected = m_pressedOnSelected;
  m_pressedOnSelected = QModelIndex();
  if (event->button() == Qt::LeftButton && index.isValid() && event->modifiers() == Qt::NoModifier &&
      !IsAggregatedParentCell(index)) {
    const TNodeId node = m_model.NodeOfIndex(index);
    const QRect cell = visualRect(index);
    switch (index.column()) {
      case kColFinished:
        // In each of these cases the base class gets the release before the signal goes out, so
        // the view has finished the click when a receiver opens a menu or changes the tree.
        QTreeView::mouseReleaseEvent(event);
        emit FinishedToggled(node);
        return;
      case kColCompletion:
        QTreeView::mouseReleaseEvent(event);
        // QRect::right() is the last pixel inside, so 1 is added to pass the edge: a cell at 100
        // that is 60 wide gives 100 and 160. A click that yields no percentage emits nothing.
        if (const auto percent = CompletionFromClick(event->position().toPoint().x(), cell.left(), cell.right() + 1)) {
          emit CompletionClicked(node, *percent);
        }
        return;
      case kColPriority:
        QTreeView::mouseReleaseEvent(event);
        if (pressedOnSelected == index) emit PriorityMenuRequested(node, event->globalPosition().toPoint());
        return;
      case kColNotes:
        QTreeView::mouseReleaseEvent(event);
        if (pressedOnSelected == index) emit EditRequested();
        return;
      case kColAttachments:
        QTreeView::mouseReleaseEvent(event);
        if (pressedOnSelected == index) emit AttachmentsRequested(node);
        return;
      default:
        break;
    }
  }
  QTreeView::mouseReleaseEvent(event);
}

void TTaskTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::LeftButton && index.isValid()) {
    const int column = index.column();
    if (column == kColFinished || column == kColCompletion) {
      // A double click there is two clicks, as the cell counts them.
      mousePressEvent(event);
      return;
    }
    if (index.data(TTaskTreeModel::HasChildrenRole).toBool()) {
      // Child rows hang on the index in column 0, while the click may have landed in another
      // column.
      setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
    } else {
      emit EditRequested();
    }
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void TTaskTreeView::mouseMoveEvent(QMouseEvent* event) {
  // Moves without a button arrive only because the constructor turned mouse tracking on. During a
  // drag the cursor is left as it is.
  if (event->buttons() == Qt::NoButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool hand = index.isValid() && (index.column() == kColFinished || index.column() == kColCompletion) &&
                      !IsAggregatedParentCell(index);
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  QTreeView::mouseMoveEvent(event);
}

void TTaskTreeView::paintEvent(QPaintEvent* event) {
  // The shade is painted before the base class draws, so that rows and texts land on top. The
  // inner block ends this painter first, as only one may be active on the viewport at a time.
  if (m_sortColumn >= 0 && !isColumnHidden(m_sortColumn)) {
    QPainter painter(viewport());
    const int left = columnViewportPosition(m_sortColumn);
    const int width = columnWidth(m_sortColumn);
    const QColor base = palette().color(QPalette::Base);
    const TColor top = BlendColors(0xEACAB6, kWhite, 0.6);
    QLinearGradient gradient(0, 0, 0, viewport()->height());
    gradient.setColorAt(0, QColor(RedOf(top), GreenOf(top), BlueOf(top)));
    gradient.setColorAt(1, base);
    painter.fillRect(QRect(left, 0, width, viewport()->height()), gradient);
  }
  QTreeView::paintEvent(event);
}

void TTaskTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The item's address travels through the model's data as an integer, and 0 means no item. The
  // fill goes under the cells; a row without one keeps whatever paintEvent laid there.
  if (TAppointment* item = reinterpret_cast<TAppointment*>(index.data(TTaskTreeModel::ItemRole).value<quintptr>())) {
    if (const std::optional<TColor> fill = TaskRowBackground(*item)) {
      painter->fillRect(option.rect, QColor(RedOf(*fill), GreenOf(*fill), BlueOf(*fill)));
    }
  }
  QTreeView::drawRow(painter, option, index);
}

void TTaskTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The row numbers never take the focus.
  if (current.isValid() && current.column() == kColRowNumber) {
    // The user's column is carried over: a click on the number of row 5 while Priority is current
    // in row 2 makes Priority current in row 5. setCurrentIndex calls this method again with that
    // cell, so the base class is left to that inner call.
    const int column = previous.isValid() && previous.column() != kColRowNumber ? previous.column() : kColTask;
    selectionModel()->setCurrentIndex(current.siblingAtColumn(column), QItemSelectionModel::NoUpdate);
    return;
  }
  QTreeView::currentChanged(current, previous);
  viewport()->update();
}

void TTaskTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTreeView::selectionChanged(selected, deselected);
  // The signal also goes out for selections made in code, such as by SelectNodes.
  emit SelectionChangedByUser();
}

}  // namespace zelvane
