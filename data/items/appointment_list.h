// data/items/appointment_list.h
// TAppointmentList: the owning list of organiser items (tasks and scheduled
// items) with its ID index, or a view over items of another list.
//
// Kinds
//  * An owner list (the constructor) owns its items and keeps the indexes
//    below; the main window's `Appointments` holds every undeleted item of
//    the data file.
//  * A view (CreateView) holds items of an owner list in an order of its own,
//    owns nothing and has no index; it lives only as long as the operation
//    that made it, and never outlives the owner list.
// Indexes of an owner list
//  * IDIndex: a sorted TIntList (duplicates an error) from ID to item; items
//    enter it through SetID, even before the list adds them (a new item saved
//    by its dialog), and leave it when they leave the list or are freed.
//  * Children by ID_Parent and items by ID_Linked, so that subtasks, links
//    and the relinking after a load are found without a scan of the list.
//  * Positions: GetIndex is constant time while only appends happen; an
//    insert, move or removal renumbers once, on the next question.
// Removing an item (Delete, Remove, DeleteItem, DeleteItems) runs its
// removal: its scheduled items or its task are relinked and saved, and its
// subtasks leave the list with it (the whole subtree at once). Clear and a
// reload free the items without any of that.
// Saving goes through the list's item store (item_store.h): the data module's
// datasets unless another store is set (tests set a recording one).
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/int_list.h"

namespace platform {
class TDataSet;
}

namespace zelvane {

class TItemStore;
class TMyFileStream;
struct TLegacyNames;

class TAppointmentList {
 public:
  TAppointmentList();
  static std::unique_ptr<TAppointmentList> CreateView();
  ~TAppointmentList();
  TAppointmentList(const TAppointmentList&) = delete;
  TAppointmentList& operator=(const TAppointmentList&) = delete;

  bool IsView() const { return m_view; }
  int Count() const { return static_cast<int>(m_items.size()); }
  TAppointment* GetItem(int index) const;
  TAppointment* operator[](int index) const { return GetItem(index); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }
  int IndexOf(const TAppointment* item) const;

  // An owner list takes the item (which must have been made for it); a view
  // only refers to it.
  int Add(TAppointment* item);
  void Insert(int index, TAppointment* item);
  // Moves an entry; nothing else changes.
  void Move(int fromIndex, int toIndex);
  // Removes the entry at `index`; an owner list runs the item's removal and
  // frees it and its subtasks.
  void Delete(int index);
  void Remove(TAppointment* item);
  // Takes the item out without freeing it (the caller owns it then).
  TAppointment* Extract(TAppointment* item);
  // Frees every item without relinking or cascading; empties the indexes.
  void Clear();

  TIntList& IDIndex() { return m_idIndex; }
  TAppointment* FindByID(std::int32_t id) const;
  TAppointment* FindByUID(const QString& uid) const;

  // Reloads the whole list from an open query over TTask (appointment_list_load.cpp).
  void LoadFromDataset(platform::TDataSet& query);
  // Replaces the list with the tasks section of an old-format file, its
  // parents, links and notes rebuilt; the items keep ID 0 until saved
  // (data/oldformat/legacy_tasks.cpp). Names, when given, collect the
  // records' project and assignee names.
  void LoadFromStream(TMyFileStream& stream, TLegacyNames* names = nullptr);
  // Soft delete: marks the rows deleted, then removes the items.
  void DeleteItem(TAppointment* item);
  // Every entry of `items` (a view) is marked deleted once and removed; at the
  // end `items` is empty.
  void DeleteItems(TAppointmentList& items);

  void GetCounts(int& tasks, int& scheduled, int& completedTasks, int& completedScheduled) const;
  std::unique_ptr<TAppointmentList> ItemsBetween(bool isTask, double from, double to) const;
  bool HasScheduledOnDay(double date) const;
  // Moves an item and gives it a TaskOrder between its new neighbouring
  // tasks; when no number lies strictly between them, the siblings' keys are
  // spread again first. Saves what changed.
  void MoveTask(int fromIndex, int toIndex);

  // Items whose parent is `item` (either kind; subtasks are the tasks among
  // them), in no particular order.
  std::vector<TAppointment*> Children(const TAppointment* item) const;
  // Whether `item` has at least one child, either kind.
  bool HasChildren(const TAppointment* item) const;
  // Items whose ID_Linked is `id`, in no particular order.
  const std::vector<TAppointment*>& ItemsLinkedTo(std::int32_t id) const;

  TItemStore& Store() const;
  // nullptr puts the data module's store back.
  void SetStore(TItemStore* store) { m_store = store; }

 private:
  friend class TAppointment;
  using TBucket = std::vector<TAppointment*>;

  // The items of the list that name one relation (their parent, or their
  // linked item): by the ID they name, and those that name an item without
  // an ID yet by pointer (the member `pendingOf` of the item).
  struct TRelation {
    explicit TRelation(TAppointment* TAppointment::*pending) : pendingOf(pending) {}
    void Add(TAppointment* item, std::int32_t id);
    void Remove(TAppointment* item, std::int32_t id, const TAppointment* pendingTarget);
    const TBucket& ByID(std::int32_t id) const;
    TBucket PendingTo(const TAppointment* target) const;
    void Clear();

    TAppointment* TAppointment::*pendingOf;
    std::unordered_map<std::int32_t, TBucket> byID;
    TBucket pending;
  };

  explicit TAppointmentList(bool view);
  void Register(TAppointment* item);
  void Unregister(TAppointment* item);
  void IndexID(TAppointment* item, std::int32_t oldID);
  void UnindexID(TAppointment* item);
  void ParentChanged(TAppointment* item, std::int32_t oldID, TAppointment* oldPending);
  void LinkChanged(TAppointment* item, std::int32_t oldID, TAppointment* oldPending);
  void AdoptPending(TAppointment* item);
  // Items that named `oldID` as parent or link name the item's new ID now,
  // and are saved so.
  void FollowNewID(TAppointment& item, std::int32_t oldID);
  void ForgetPendingTo(const TAppointment* item);
  void RenumberPositions() const;
  void InvalidatePositions() const { m_positionsValid = false; }
  // The item and its whole subtree (the item first), each once.
  std::vector<TAppointment*> Subtree(TAppointment* item) const;
  // Relinks the items linked to the leaving ones and saves them (with
  // `markDeleted`, first marks the leaving items' rows deleted), all as one
  // write; then takes the leaving items out of the list and frees them.
  void RemoveItems(const std::vector<TAppointment*>& leaving, bool markDeleted);
  void BreakParentLoops();
  void SpreadTaskOrder(int aroundIndex);

  bool m_view;
  std::vector<TAppointment*> m_items;
  TIntList m_idIndex;
  TRelation m_children{&TAppointment::m_pendingParent};  // by ID_Parent
  TRelation m_linkers{&TAppointment::m_pendingLinked};   // by ID_Linked
  mutable bool m_positionsValid = true;
  TItemStore* m_store = nullptr;
};

}  // namespace zelvane
