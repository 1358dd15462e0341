// TTaskTreeModel: nodes, building, the layout change and the Qt model
// interface. Order, visibility and rows: task_tree_model_order.cpp; drag
// and drop: task_tree_dnd.cpp.
#include "data/task_tree/task_tree_model.h"

#include <algorithm>
#include <unordered_set>

#include "data/filters/task_filter.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"

namespace zelvane {

namespace {

// Lets ChildNodes return a reference even for a node that does not exist.
const std::vector<TNodeId> kNoChildren;

}  // namespace

TTaskTreeModel::TTaskTreeModel(QObject* parent) : QAbstractItemModel(parent) {
  for (const TTaskColumnInfo& column : TaskColumns()) m_headerTexts << QString::fromUtf8(column.HeaderText);
  // Index 0 is the root and is present from the start, so views may ask an empty model for its
  // rows.
  m_nodes.emplace_back();  // the root
}

TTaskTreeModel::~TTaskTreeModel() = default;

// Rebuild reads the items of the present nodes to keep their expansion. They must therefore still
// exist here, unless ReleaseItems has dropped the nodes beforehand.
void TTaskTreeModel::SetList(TAppointmentList* list) {
  m_list = list;
  Rebuild();
}

// A list that is too short is filled up with empty texts, so each column has an entry.
void TTaskTreeModel::SetHeaderTexts(const QStringList& texts) {
  m_headerTexts = texts;
  while (m_headerTexts.size() < kTaskColumnCount) m_headerTexts << QString();
  emit headerDataChanged(Qt::Horizontal, 0, kTaskColumnCount - 1);
}

void TTaskTreeModel::SetFlatView(bool flat) {
  // Without this, setting the same value again would reset the model, and views would lose
  // selection and current row.
  if (m_flatView == flat) return;
  m_flatView = flat;
  Rebuild();
}

// --- Nodes

bool TTaskTreeModel::IsNode(TNodeId node) const {
  // The root does not count as a node, which ends every loop that climbs with IsNode. Removed
  // nodes keep their slot with Alive false, so an ID is not given to another task before the next
  // rebuild; after one, a stored ID may name a different task.
  return node > kRootNode && node < static_cast<TNodeId>(m_nodes.size()) && Node(node).Alive;
}

TAppointment* TTaskTreeModel::NodeItem(TNodeId node) const {
  return IsNode(node) ? Node(node).Item : nullptr;
}

// The pointer is only looked up, not read. In flat view a task with subtasks has no node and gives
// kNoNode.
TNodeId TTaskTreeModel::NodeOf(const TAppointment* item) const {
  const auto found = m_byItem.find(item);
  return found == m_byItem.end() ? kNoNode : found->second;
}

TNodeId TTaskTreeModel::NodeOfID(std::int32_t id) const {
  if (m_list == nullptr || id == 0) return kNoNode;
  return NodeOf(m_list->FindByID(id));
}

TNodeId TTaskTreeModel::ParentNode(TNodeId node) const {
  return IsNode(node) ? Node(node).Parent : kNoNode;
}

// The reference points into the node array. Adding a node or rebuilding can make it invalid, so
// copy the children before changing the tree while looping over them.
const std::vector<TNodeId>& TTaskTreeModel::ChildNodes(TNodeId node) const {
  if (node == kRootNode || IsNode(node)) return Node(node).Children;
  return kNoChildren;
}

bool TTaskTreeModel::IsVisible(TNodeId node) const {
  return IsNode(node) && Node(node).Visible;
}

int TTaskTreeModel::RowNumber(TNodeId node) const {
  return IsVisible(node) ? Node(node).RowNumber : 0;
}

// A node lies in its own subtree; MoveNode relies on that. The root as ancestor gives false,
// because the walk stops before reaching it.
bool TTaskTreeModel::IsInSubtree(TNodeId node, TNodeId ancestor) const {
  for (TNodeId n = node; IsNode(n); n = Node(n).Parent) {
    if (n == ancestor) return true;
  }
  return false;
}

// Gives parents before children, hidden nodes included. The result is a copy, so callers can
// remove nodes while they loop over it.
std::vector<TNodeId> TTaskTreeModel::Subtree(TNodeId node) const {
  std::vector<TNodeId> nodes;
  if (node != kRootNode && !IsNode(node)) return nodes;
  std::vector<TNodeId> stack{node};
  while (!stack.empty()) {
    const TNodeId n = stack.back();
    stack.pop_back();
    if (n != kRootNode) nodes.push_back(n);
    const std::vector<TNodeId>& children = Node(n).Children;
    // Pushed in reverse so that the first child is popped first: A with children B and C, followed
    // by D, comes out as A, B, C, D.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back(*child);
  }
  return nodes;
}

std::vector<TNodeId> TTaskTreeModel::PreOrder(bool visibleOnly) const {
  if (!visibleOnly) return Subtree(kRootNode);
  std::vector<TNodeId> nodes;
  std::vector<TNodeId> stack{kRootNode};
  while (!stack.empty()) {
    const TNodeId n = stack.back();
    stack.pop_back();
    if (n != kRootNode) nodes.push_back(n);
    // Follows Rows instead of Children, so it shows the state after the last RenewRows, not
    // changes made inside an open change.
    const std::vector<TNodeId>& rows = Node(n).Rows;
    for (auto child = rows.rbegin(); child != rows.rend(); ++child) stack.push_back(*child);
  }
  return nodes;
}

TNodeId TTaskTreeModel::NodeOfIndex(const QModelIndex& index) const {
  // Qt uses the invalid index for the top level, so it stands for the root and is no error;
  // kNoNode is the failure value.
  if (!index.isValid()) return kRootNode;
  if (index.model() != this) return kNoNode;
  const auto node = static_cast<TNodeId>(index.internalId());
  return IsNode(node) ? node : kNoNode;
}

QModelIndex TTaskTreeModel::IndexOfNode(TNodeId node, int column) const {
  if (!IsVisible(node) || Node(node).Row < 0) return {};
  // The node ID travels in the index, not a pointer, so an index that outlives its node can still
  // be recognised by NodeOfIndex.
  return createIndex(Node(node).Row, column, static_cast<quintptr>(node));
}

// --- Building

TNodeId TTaskTreeModel::NewNode(TAppointment* item, TNodeId parent) {
  const auto id = static_cast<TNodeId>(m_nodes.size());
  // This can move the whole array, so references obtained from Node earlier are no longer valid.
  // The new node knows its parent, but the caller still has to enter it in the parent's Children.
  TNode& node = m_nodes.emplace_back();
  node.Item = item;
  node.Parent = parent;
  if (item != nullptr) m_byItem[item] = id;
  return id;
}

// The nodes of data/filters/task_filter.h: every task in list order under
// its parent task (or, in flat view, every task without subtasks at the top).
void TTaskTreeModel::BuildNodes() {
  m_nodes.clear();
  m_byItem.clear();
  // The touched IDs belong to the old nodes and would name other tasks among the new ones.
  m_touched.clear();
  m_nodes.emplace_back();
  if (m_list == nullptr) return;
  const std::vector<TTaskNode> nodes = BuildTaskNodes(*m_list, m_flatView);
  m_nodes.reserve(nodes.size() + 1);
  m_byItem.reserve(nodes.size());
  // Parents come first: node i of the list becomes node i + 1 here.
  for (const TTaskNode& node : nodes) {
    // The first task, with parent -1, becomes node 1 under the root; a second one with parent 0
    // becomes node 2 under node 1.
    const TNodeId parent = node.Parent < 0 ? kRootNode : node.Parent + 1;
    const TNodeId id = NewNode(node.Item, parent);
    Node(parent).Children.push_back(id);
  }
}

// Empties the model so that it holds no item pointers, for instance before the items are freed.
// The expanded tasks are remembered by ID first, as the items can't be asked later, and the next
// Rebuild takes them up.
void TTaskTreeModel::ReleaseItems() {
  for (std::size_t n = 1; n < m_nodes.size(); ++n) {
    const TNode& node = m_nodes[n];
    if (node.Alive && node.Expanded && node.Item != nullptr) m_keptExpanded.insert(node.Item->ID());
  }
  beginResetModel();
  m_nodes.clear();
  m_byItem.clear();
  m_touched.clear();
  m_nodes.emplace_back();
  m_visibleCount = 0;
  endResetModel();
  emit VisibilityChanged();
}

void TTaskTreeModel::Rebuild() {
  // Expansion follows the tasks, by ID, as long as they have nodes.
  std::unordered_set<std::int32_t> expanded = std::move(m_keptExpanded);
  // A moved-from set has no specified content, so it is emptied explicitly.
  m_keptExpanded.clear();
  for (std::size_t n = 1; n < m_nodes.size(); ++n) {
    const TNode& node = m_nodes[n];
    // Expansion carries over only within the same list, since an ID from another list may name
    // another task.
    if (node.Alive && node.Expanded && node.Item != nullptr && m_list != nullptr && node.Item->List() == m_list) {
      expanded.insert(node.Item->ID());
    }
  }
  beginResetModel();
  BuildNodes();
  for (std::size_t n = 1; n < m_nodes.size(); ++n) {
    if (expanded.count(m_nodes[n].Item->ID()) != 0) m_nodes[n].Expanded = true;
  }
  // Filter and sort come first because RenewRows lays out the visible children in their sorted
  // order.
  FilterAll();
  SortAll();
  RenewRows();
  endResetModel();
  emit VisibilityChanged();
}

// --- Changes

TTaskTreeModel::TChange::TChange(TTaskTreeModel& model) : m_model(model) {
  m_model.BeginChange();
}

TTaskTreeModel::TChange::~TChange() {
  m_model.EndChange();
}

void TTaskTreeModel::BeginChange() {
  // Changes nest: only the outermost one signals and takes the snapshot, so a command can call
  // helpers that open their own.
  if (m_changeDepth++ > 0) return;
  emit layoutAboutToBeChanged();
  // Read after the signal, because views answer it by making persistent indexes for selection and
  // expansion, and these must be in the snapshot too.
  m_persistentBefore = persistentIndexList();
}

void TTaskTreeModel::EndChange() {
  // Filtering, sorting and signals wait for the outermost change to end. Until then rows and row
  // numbers are those from before.
  if (--m_changeDepth > 0) return;
  if (m_filterAll) {
    FilterAll();
  } else {
    FilterTouched();
  }
  if (m_sortAll) {
    SortAll();
  } else {
    // Starts at 0, since the root's children are a group to sort as well.
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
      if (m_nodes[n].Alive && m_nodes[n].Dirty) SortGroup(static_cast<TNodeId>(n));
    }
  }
  m_sortAll = false;
  m_filterAll = false;
  m_touched.clear();
  RenewRows();
  QModelIndexList after;
  after.reserve(m_persistentBefore.size());
  // The ID inside an old index still names the same node after a move, so the new position is
  // looked up by it. A removed or hidden node gives an invalid index, and Qt drops that persistent
  // index.
  for (const QModelIndex& index : std::as_const(m_persistentBefore)) {
    after.append(IndexOfNode(static_cast<TNodeId>(index.internalId()), index.column()));
  }
  changePersistentIndexList(m_persistentBefore, after);
  m_persistentBefore.clear();
  emit layoutChanged();
  emit VisibilityChanged();
}

// Dirty is set on the parent and means that its children need sorting. For a subtask of a
// top-level task this marks that task and the root.
void TTaskTreeModel::MarkGroupDirty(TNodeId node) {
  // The node's siblings, and those of each ancestor (rolled-up values).
  for (TNodeId n = node; IsNode(n); n = Node(n).Parent) Node(Node(n).Parent).Dirty = true;
}

void TTaskTreeModel::Touch(TNodeId node) {
  // The root is ignored here, so callers can pass a parent without testing whether it is the top
  // level.
  if (!IsNode(node)) return;
  m_touched.push_back(node);
  MarkGroupDirty(node);
}

TNodeId TTaskTreeModel::AddNode(TAppointment* item, TNodeId parent, TNodeId after) {
  Q_ASSERT(m_changeDepth > 0);
  if (parent != kRootNode && !IsNode(parent)) parent = kRootNode;
  const TNodeId node = NewNode(item, parent);
  // Taken only after NewNode, which can move the array and would leave an earlier reference
  // dangling.
  std::vector<TNodeId>& siblings = Node(parent).Children;
  auto place = std::find(siblings.begin(), siblings.end(), after);
  // When after is not among the siblings, as with kNoNode, the node goes to the end.
  siblings.insert(place == siblings.end() ? siblings.end() : place + 1, node);
  Touch(node);
  return node;
}

// Leaves the node's own Parent as it was, so the caller must set a new one or retire the node.
void TTaskTreeModel::Detach(TNodeId node) {
  std::vector<TNodeId>& siblings = Node(Node(node).Parent).Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), node), siblings.end());
}

void TTaskTreeModel::MoveNode(TNodeId node, TNodeId newParent, TNodeId before) {
  Q_ASSERT(m_changeDepth > 0);
  // A move below itself would cut the branch off from the root and make a cycle. Moving a node
  // under itself directly is refused by the same test.
  if (!IsNode(node) || IsInSubtree(newParent, node)) return;
  if (newParent != kRootNode && !IsNode(newParent)) newParent = kRootNode;
  const TNodeId oldParent = Node(node).Parent;
  Detach(node);
  Node(node).Parent = newParent;
  std::vector<TNodeId>& siblings = Node(newParent).Children;
  // An unknown before gives end(), which appends. The node has been detached by now, so a move
  // within one parent doesn't list it twice.
  siblings.insert(std::find(siblings.begin(), siblings.end(), before), node);
  // The old parent may have a different rolled-up value without the child, so it is filtered and
  // sorted again as well.
  Touch(oldParent);
  Touch(node);
}

void TTaskTreeModel::RemoveNode(TNodeId node) {
  Q_ASSERT(m_changeDepth > 0);
  if (!IsNode(node)) return;
  const TNodeId parent = Node(node).Parent;
  Detach(node);
  // The slots are only marked, not erased: erasing would shift the IDs of all later nodes. Subtree
  // has made its list before the first node is marked.
  for (const TNodeId n : Subtree(node)) {
    TNode& gone = Node(n);
    gone.Alive = false;
    gone.Visible = false;
    m_byItem.erase(gone.Item);
    gone.Item = nullptr;
  }
  Touch(parent);
}

void TTaskTreeModel::NodeChanged(TNodeId node) {
  // Ancestors are announced too, because their cells show rolled-up values. This only repaints; a
  // new sort or filter needs Touch inside a change.
  for (TNodeId n = node; IsVisible(n); n = Node(n).Parent) {
    emit dataChanged(IndexOfNode(n, 0), IndexOfNode(n, kTaskColumnCount - 1));
  }
}

// --- QAbstractItemModel

QModelIndex TTaskTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // By Qt convention only cells of column 0 have children, and rowCount and columnCount follow the
  // same rule.
  if (column < 0 || column >= kTaskColumnCount || (parent.isValid() && parent.column() != 0)) return {};
  const TNodeId p = NodeOfIndex(parent);
  if (p == kNoNode) return {};
  const std::vector<TNodeId>& rows = Node(p).Rows;
  if (row < 0 || row >= static_cast<int>(rows.size())) return {};
  return createIndex(row, column, static_cast<quintptr>(rows[static_cast<std::size_t>(row)]));
}

QModelIndex TTaskTreeModel::parent(const QModelIndex& child) const {
  const TNodeId node = NodeOfIndex(child);
  if (node == kNoNode || node == kRootNode) return {};
  // For a top-level task the parent is the root, for which IndexOfNode gives the invalid index Qt
  // expects.
  return IndexOfNode(Node(node).Parent, 0);
}

int TTaskTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() && parent.column() != 0) return 0;
  const TNodeId p = NodeOfIndex(parent);
  return p == kNoNode ? 0 : static_cast<int>(Node(p).Rows.size());
}

int TTaskTreeModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() && parent.column() != 0 ? 0 : kTaskColumnCount;
}

bool TTaskTreeModel::hasChildren(const QModelIndex& parent) const {
  return rowCount(parent) > 0;
}

QVariant TTaskTreeModel::data(const QModelIndex& index, int role) const {
  const TNodeId node = NodeOfIndex(index);
  if (node == kNoNode || node == kRootNode) return {};
  TAppointment* item = Node(node).Item;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return TaskCellText(*item, index.column(), HasChildNodes(node));
    case ItemRole:
      // The item travels as an integer, to be cast back to TAppointment*. It is good only as long
      // as the item exists.
      return QVariant::fromValue(reinterpret_cast<quintptr>(item));
    case NodeRole:
      return node;
    case RowNumberRole:
      return Node(node).RowNumber;
    case HasChildrenRole:
      return HasChildNodes(node);
    case TopLevelRole:
      return Node(node).Parent == kRootNode;
    default:
      return {};
  }
}

QVariant TTaskTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // The size test uses the texts themselves, since SetHeaderTexts accepts more of them than there
  // are columns.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headerTexts.size()) {
    return {};
  }
  return m_headerTexts[section];
}

Qt::ItemFlags TTaskTreeModel::flags(const QModelIndex& index) const {
  // The empty area has to accept drops, or a task could not be dropped there to reach the end of
  // the top level.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (!IsNeverEditedColumn(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

}  // namespace zelvane
