// data/task_tree/task_tree_model.h
// TTaskTreeModel: the task tree as a Qt item model over the main window's
// item list (Appointments). A node points at one task of the list, which
// owns it; the model copies no text: every cell is asked of the item when a
// view paints it (task_cells.h).
//
// Nodes
//  * Normal view: a node per task, under the node of its parent task, in list
//    order until sorted. Flat view: a node per task without subtasks, all at
//    the top level.
//  * Nodes have ids (TNodeId) that stay fixed until the next Rebuild; id 0 is
//    the invisible root. A QModelIndex carries its node's id.
//  * Children are kept sorted (task_sort.h); Sort sorts all, a change sorts
//    again only the sibling groups it touched (the changed nodes' and their
//    ancestors', whose rolled-up values may have moved).
// Visibility (data/filters/task_filter.h): a node is hidden when its task is
//  finished while completed tasks are hidden (unless AlwaysVisible), or fails
//  the filter's verdict; a parent with a visible child stays visible. Hidden
//  nodes are left out of the model's rows (the view never sees them), never
//  hidden row by row. VisibleTaskCount counts the visible nodes. A change
//  judges again only the touched nodes and their ancestors.
// Row numbers: 1 + the visible nodes before a node in tree order, collapsed
//  subtrees counted; computed once after each change, read when painting.
// Expansion: the model keeps which nodes are expanded (the view follows it
//  and reports the user's clicks back), so that filtering, moving and
//  rebuilding keep it, and "NodeStates" can be collected without a view.
// Changes: every change of structure, order or visibility is one layout
//  change (layoutAboutToBeChanged / layoutChanged) with the persistent
//  indexes of the nodes that stay moved to their new rows and those of
//  hidden or removed nodes invalidated. Rebuild and SetList reset the model.
//  Operations that change tasks save them through the list's item store
//  (data/items/item_store.h); the commands are in task_tree_edits.h and
//  task_tree_moves.h.
// Ownership: the list is borrowed and must outlive the model or be replaced
//  (SetList(nullptr)) first; after the list reloads its items, Rebuild.
// Threads: user-interface thread only.
#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/filters/filter_verdict.h"
#include "data/task_tree/task_sort.h"

namespace zelvane {

class TAppointment;
class TAppointmentList;

using TNodeId = int;
inline constexpr TNodeId kRootNode = 0;
inline constexpr TNodeId kNoNode = -1;

// What a move of tasks (paste, drop) did: the nodes that moved, the tasks
// whose save failed (read back from their rows), what to select afterwards.
struct TMoveOutcome {
  std::vector<TNodeId> Moved;
  QStringList FailedTasks;
  TNodeId Select = kNoNode;
};

class TTaskTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Role {
    ItemRole = Qt::UserRole + 1,  // the TAppointment* as quintptr
    NodeRole,                     // the node id
    RowNumberRole,                // int
    HasChildrenRole,              // bool: the node has child nodes (hidden ones too)
    TopLevelRole,                 // bool
  };

  explicit TTaskTreeModel(QObject* parent = nullptr);
  ~TTaskTreeModel() override;

  // --- Source and building
  void SetList(TAppointmentList* list);
  TAppointmentList* List() const { return m_list; }
  // Builds every node again from the list (RebuildTaskTree), keeping the
  // expansion of tasks that still have a node, then filters and sorts.
  void Rebuild();
  bool FlatView() const { return m_flatView; }
  // Switches the view and rebuilds.
  void SetFlatView(bool flat);
  // Before the list frees its items (a reload or another data file): drops
  // every node, remembering which tasks were expanded (by ID) for the next
  // Rebuild, so the model never reads a freed item.
  void ReleaseItems();
  const QStringList& HeaderTexts() const { return m_headerTexts; }
  void SetHeaderTexts(const QStringList& texts);

  // --- Order
  const TTaskSortSettings& SortSettings() const { return m_sort; }
  // Takes the settings and sorts the whole tree.
  void SetSortSettings(const TTaskSortSettings& settings);
  void Sort();

  // --- Visibility
  bool HideCompleted() const { return m_hideCompleted; }
  void SetHideCompleted(bool hide);
  // The active filter (data/filters/); the default passes every task. The
  // verdict's notes cache must outlive it here as there.
  void SetFilterVerdict(const TFilterVerdict& verdict);
  const TFilterVerdict& FilterVerdict() const { return m_verdict; }
  // Filters every node again (ApplyTaskFilter).
  void ApplyFilter();
  int VisibleTaskCount() const { return m_visibleCount; }

  // --- Nodes
  bool IsNode(TNodeId node) const;
  TAppointment* NodeItem(TNodeId node) const;
  TNodeId NodeOf(const TAppointment* item) const;
  TNodeId NodeOfID(std::int32_t id) const;
  TNodeId ParentNode(TNodeId node) const;
  // Every child, hidden ones too, in tree order.
  const std::vector<TNodeId>& ChildNodes(TNodeId node) const;
  bool HasChildNodes(TNodeId node) const { return !ChildNodes(node).empty(); }
  bool IsTopLevel(TNodeId node) const { return ParentNode(node) == kRootNode; }
  bool IsVisible(TNodeId node) const;
  int RowNumber(TNodeId node) const;
  // Whether `node` is `ancestor` or lies below it.
  bool IsInSubtree(TNodeId node, TNodeId ancestor) const;
  // Nodes in tree order (parents before children), without the root.
  std::vector<TNodeId> PreOrder(bool visibleOnly) const;
  // The node and its descendants in tree order.
  std::vector<TNodeId> Subtree(TNodeId node) const;
  TNodeId NodeOfIndex(const QModelIndex& index) const;
  // Invalid for the root and for hidden or removed nodes.
  QModelIndex IndexOfNode(TNodeId node, int column = 0) const;
  int NodeCount() const { return static_cast<int>(m_byItem.size()); }

  // --- Expansion and "NodeStates"
  bool IsExpanded(TNodeId node) const;
  void SetExpanded(TNodeId node, bool expanded);
  void SetAllExpanded(bool expanded);
  // The focused task's ID (-1 for none), then every expanded node's, in
  // tree order.
  std::vector<std::int32_t> CollectNodeStates(TNodeId focused) const;
  // Expands the nodes of the IDs after the first and returns the node of
  // the first (kNoNode when it has none); unknown IDs are skipped.
  TNodeId RestoreNodeStates(const std::vector<std::int32_t>& ids);

  // --- Structure, for the commands (task_tree_edits.h, task_tree_moves.h)
  // A layout change for as long as it lives; nested ones join the outer.
  // At its end the touched sibling groups are sorted, visibility of touched
  // nodes is judged again, rows and row numbers are renewed.
  class TChange {
   public:
    explicit TChange(TTaskTreeModel& model);
    ~TChange();
    TChange(const TChange&) = delete;
    TChange& operator=(const TChange&) = delete;

   private:
    TTaskTreeModel& m_model;
  };
  // A node for an item of the list, under `parent`, after `after` (kNoNode:
  // as the last child; kRootNode not allowed as `after`). Open a TChange
  // around it.
  TNodeId AddNode(TAppointment* item, TNodeId parent, TNodeId after = kNoNode);
  // Moves a node to another parent (or place among the same siblings):
  // before `before`, or last for kNoNode.
  void MoveNode(TNodeId node, TNodeId newParent, TNodeId before = kNoNode);
  // Drops the node and its subtree (not the items).
  void RemoveNode(TNodeId node);
  // The node's task changed: its group is sorted again and its visibility
  // judged again when the change ends.
  void Touch(TNodeId node);
  // Every cell of the node's row and its ancestors' rows changed (no layout change).
  void NodeChanged(TNodeId node);
  // Sorts the children of `parent` at once, inside a change (a command that
  // steps through siblings one move at a time).
  void SortChildrenNow(TNodeId parent);

  // --- QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Drag and drop: task_mime.h and task_tree_moves.h.
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;
  Qt::DropActions supportedDropActions() const override;
  Qt::DropActions supportedDragActions() const override;

  // What the last drop (dropMimeData) did, for the caller's message and
  // selection.
  const TMoveOutcome& LastDrop() const { return m_lastDrop; }
  // Where the drag and clipboard format comes from: this run and this data
  // file (task_mime.h); a drop from another run or file is refused.
  void SetDragSource(const QString& instance, const QString& dataFile);
  const QString& Instance() const { return m_instance; }
  const QString& DataFile() const { return m_dataFile; }
  // The columns, in order, that dragged and copied rows carry as text (the
  // view sets its visible ones); by default every text column.
  void SetTextColumns(const std::vector<int>& columns) { m_textColumns = columns; }
  // The own format and the texts of the nodes (tree order): every node's
  // row as text, the top nodes' IDs in the own format. The caller owns it.
  QMimeData* MimeDataOfNodes(const std::vector<TNodeId>& nodes, bool cut) const;

 signals:
  // After every change of the nodes' visibility (VisibleTaskCount).
  void VisibilityChanged();
  // After a drop (LastDrop holds what it did).
  void Dropped();

 private:
  friend class TChange;
  struct TNode {
    TAppointment* Item = nullptr;
    TNodeId Parent = kNoNode;
    std::vector<TNodeId> Children;  // every child, in tree order
    std::vector<TNodeId> Rows;      // the visible children: the model's rows
    int Row = -1;                   // place among the parent's Rows, -1 hidden
    int RowNumber = 0;
    bool Visible = true;  // shown itself, or a child is visible
    bool Expanded = false;
    bool Alive = true;
    bool Dirty = false;   // its sibling group needs sorting
  };

  const TNode& Node(TNodeId id) const { return m_nodes[static_cast<std::size_t>(id)]; }
  TNode& Node(TNodeId id) { return m_nodes[static_cast<std::size_t>(id)]; }
  TNodeId NewNode(TAppointment* item, TNodeId parent);
  void Detach(TNodeId node);
  void BuildNodes();
  void BeginChange();
  void EndChange();
  void SortGroup(TNodeId parent);
  void SortAll();
  bool ItemShown(TAppointment* item) const;
  void FilterAll();
  void FilterTouched();
  void RenewRows();
  void MarkGroupDirty(TNodeId node);
  TNodeId DropTarget(int row, const QModelIndex& parent, int& mode) const;

  TAppointmentList* m_list = nullptr;
  std::vector<TNode> m_nodes;
  std::unordered_map<const TAppointment*, TNodeId> m_byItem;
  std::vector<TNodeId> m_touched;
  std::unordered_set<std::int32_t> m_keptExpanded;  // by ReleaseItems
  bool m_flatView = false;
  bool m_hideCompleted = false;
  TFilterVerdict m_verdict;
  TTaskSortSettings m_sort;
  int m_visibleCount = 0;
  int m_changeDepth = 0;
  bool m_sortAll = false;
  bool m_filterAll = false;
  QModelIndexList m_persistentBefore;
  QStringList m_headerTexts;
  QString m_instance;
  QString m_dataFile;
  std::vector<int> m_textColumns;
  TMoveOutcome m_lastDrop;
};

}  // namespace zelvane
