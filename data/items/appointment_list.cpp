// The owner list and views: entries, the indexes, removal with its relinking
// and cascade, counts and the date scans.
#include "data/items/appointment_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "data/items/item_store.h"

namespace zelvane {

namespace {

// Dates here are doubles counted in days, so a minute is 1/1440; HasScheduledOnDay takes it off to
// end a day at 23:59.
constexpr double kOneMinute = 1.0 / 1440.0;

// Fills the gap with the last entry instead of shifting the rest, so buckets lose their order;
// code that needs list order compares GetIndex instead.
void EraseFrom(std::vector<TAppointment*>& bucket, const TAppointment* item) {
  const auto it = std::find(bucket.begin(), bucket.end(), item);
  if (it == bucket.end()) return;
  *it = bucket.back();
  bucket.pop_back();
}

}  // namespace

TAppointmentList::TAppointmentList() : TAppointmentList(false) {}

TAppointmentList::TAppointmentList(bool view) : m_view(view) {
  m_idIndex.SetSorted(true);
  m_idIndex.Duplicates = platform::dupError;
}

std::unique_ptr<TAppointmentList> TAppointmentList::CreateView() {
  return std::unique_ptr<TAppointmentList>(new TAppointmentList(true));
}

TAppointmentList::~TAppointmentList() {
  Clear();
}

// The store is looked up on each call, so a change through SetStore counts from the next save.
TItemStore& TAppointmentList::Store() const {
  return m_store != nullptr ? *m_store : DataModuleItemStore();
}

TAppointment* TAppointmentList::GetItem(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index Error");
  return m_items[static_cast<std::size_t>(index)];
}

void TAppointmentList::RenumberPositions() const {
  for (std::size_t i = 0; i < m_items.size(); ++i) m_items[i]->m_position = static_cast<int>(i);
  m_positionsValid = true;
}

// An owner list answers from the item's stored position, renumbering first if an earlier change
// made positions stale. An item can name this list as its own before it has joined, hence the
// check of m_inList as well as m_list.
int TAppointmentList::IndexOf(const TAppointment* item) const {
  if (item == nullptr) return -1;
  if (!m_view) {
    if (!item->m_inList || item->m_list != this) return -1;
    if (!m_positionsValid) RenumberPositions();
    return item->m_position;
  }
  // m_position belongs to the owner list, so a view has to search its own entries.
  const auto it = std::find(m_items.begin(), m_items.end(), item);
  return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

int TAppointmentList::Add(TAppointment* item) {
  Insert(Count(), item);
  return Count() - 1;
}

// Every check runs before m_items changes, so a refused item leaves the entries as they were. An
// owner list claims an item that has no list yet.
void TAppointmentList::Insert(int index, TAppointment* item) {
  if (item == nullptr) throw EItemError("An empty item cannot join a list.");
  if (index < 0 || index > Count()) throw EListError("List index Error");
  if (!m_view) {
    if (item->m_inList) throw EItemError("The item is in its list already.");
    if (item->m_list == nullptr) item->m_list = this;
    if (item->m_list != this) throw EItemError("The item was made for another list.");
  }
  // Taken before the insert, because Count() grows with it: with 3 entries, index 3 is an append,
  // and the other positions stay valid.
  const bool atEnd = index == Count();
  m_items.insert(m_items.begin() + index, item);
  if (m_view) return;
  if (atEnd && m_positionsValid) {
    item->m_position = index;
  } else {
    InvalidatePositions();
  }
  Register(item);
}

// `toIndex` is the place in the finished list: in A, B, C, D, moving 0 to 2 erases A and puts it
// back at 2, giving B, C, A, D. Both indexes are checked before the erase, so a bad one cannot
// lose the item.
void TAppointmentList::Move(int fromIndex, int toIndex) {
  if (fromIndex == toIndex) return;
  TAppointment* item = GetItem(fromIndex);
  (void)GetItem(toIndex);
  m_items.erase(m_items.begin() + fromIndex);
  m_items.insert(m_items.begin() + toIndex, item);
  if (!m_view) InvalidatePositions();
}

// An ID takes precedence over a pointer; an item that names nothing by either is not recorded at
// all.
void TAppointmentList::TRelation::Add(TAppointment* item, std::int32_t id) {
  if (id != 0) {
    byID[id].push_back(item);
  } else if (item->*pendingOf != nullptr) {
    pending.push_back(item);
  }
}

// The caller passes the ID and pointer the item was filed under, since the item's own fields may
// already hold new values. A bucket that becomes empty is dropped, so byID keeps no entries for
// IDs nobody names.
void TAppointmentList::TRelation::Remove(TAppointment* item, std::int32_t id, const TAppointment* pendingTarget) {
  if (id != 0) {
    const auto bucket = byID.find(id);
    if (bucket == byID.end()) return;
    EraseFrom(bucket->second, item);
    if (bucket->second.empty()) byID.erase(bucket);
  } else if (pendingTarget != nullptr) {
    EraseFrom(pending, item);
  }
}

// ID 0 means "names nothing" and gives the shared empty bucket. The result refers to the live
// bucket, so copy it before changing any relation.
const TAppointmentList::TBucket& TAppointmentList::TRelation::ByID(std::int32_t id) const {
  static const TBucket kNone;
  const auto bucket = id == 0 ? byID.end() : byID.find(id);
  return bucket == byID.end() ? kNone : bucket->second;
}

// Returns a copy, so callers can rewrite the relations of the items they walk.
TAppointmentList::TBucket TAppointmentList::TRelation::PendingTo(const TAppointment* target) const {
  TBucket result;
  for (TAppointment* item : pending) {
    if (item->*pendingOf == target) result.push_back(item);
  }
  return result;
}

void TAppointmentList::TRelation::Clear() {
  byID.clear();
  pending.clear();
}

// Files the item under its own ID and under the parent and link it names, then lets items that
// were waiting for its ID take it.
void TAppointmentList::Register(TAppointment* item) {
  item->m_inList = true;
  if (item->m_id != 0) m_idIndex.PutObjectOf(item->m_id, item);
  m_children.Add(item, item->m_idParent);
  m_linkers.Add(item, item->m_idLinked);
  AdoptPending(item);
  item->ResetParentCaches();
}

// Takes the item out of the buckets by the names it holds now, so its fields must still match how
// it was filed. m_list is left alone: an extracted item can rejoin this list, but another owner
// list refuses it.
void TAppointmentList::Unregister(TAppointment* item) {
  m_children.Remove(item, item->m_idParent, item->m_pendingParent);
  m_linkers.Remove(item, item->m_idLinked, item->m_pendingLinked);
  UnindexID(item);
  item->ResetParentCaches();
  item->m_inList = false;
  item->m_position = -1;
}

// Called with the new ID already in the item. The ID is indexed even before the item joins the
// list; waiting items are served only once it has joined, by Register if need be.
void TAppointmentList::IndexID(TAppointment* item, std::int32_t oldID) {
  if (oldID != 0 && oldID != item->m_id) m_idIndex.DeleteObjectOf(oldID, item);
  if (item->m_id != 0) m_idIndex.PutObjectOf(item->m_id, item);
  if (item->m_inList) AdoptPending(item);
}

void TAppointmentList::UnindexID(TAppointment* item) {
  if (item->m_id != 0) m_idIndex.DeleteObjectOf(item->m_id, item);
}

// The item already holds its new parent here; the old ID and pointer serve to find the bucket it
// leaves.
void TAppointmentList::ParentChanged(TAppointment* item, std::int32_t oldID, TAppointment* oldPending) {
  m_children.Remove(item, oldID, oldPending);
  m_children.Add(item, item->m_idParent);
}

void TAppointmentList::LinkChanged(TAppointment* item, std::int32_t oldID, TAppointment* oldPending) {
  m_linkers.Remove(item, oldID, oldPending);
  m_linkers.Add(item, item->m_idLinked);
}

// Items that named `item` by pointer before it had an ID take its ID now.
void TAppointmentList::AdoptPending(TAppointment* item) {
  if (item->m_id == 0) return;
  for (TAppointment* c : m_children.PendingTo(item)) c->StoreParent(item->m_id, nullptr);
  for (TAppointment* l : m_linkers.PendingTo(item)) l->StoreLinked(item->m_id, nullptr);
}

// Carries an ID change over to the items that name it. If an item goes from 5 to 9, its children
// and linkers get 9 first, and only then are they saved, so one that is both child and linker is
// written once with both values new.
void TAppointmentList::FollowNewID(TAppointment& item, std::int32_t oldID) {
  if (oldID == 0 || oldID == item.m_id) return;
  // Both buckets are copied, because the items in them are about to name another ID.
  const TBucket children = m_children.ByID(oldID);
  const TBucket linking = m_linkers.ByID(oldID);
  for (TAppointment* child : children) child->StoreParent(item.m_id, nullptr);
  for (TAppointment* l : linking) l->StoreLinked(item.m_id, nullptr);
  TItemStore& store = Store();
  for (TAppointment* child : children) {
    if (child->IsATask) store.SaveTask(*child);
    else store.SaveScheduled(*child);
  }
  for (TAppointment* l : linking) {
    if (std::find(children.begin(), children.end(), l) != children.end()) continue;
    if (l->IsATask) store.SaveTask(*l);
    else store.SaveScheduled(*l);
  }
}

// Clears pointers to an item that is about to be freed, which would otherwise dangle in the items
// that wait for its ID.
void TAppointmentList::ForgetPendingTo(const TAppointment* item) {
  for (TAppointment* c : m_children.PendingTo(item)) c->StoreParent(0, nullptr);
  for (TAppointment* l : m_linkers.PendingTo(item)) l->StoreLinked(0, nullptr);
}

std::vector<TAppointment*> TAppointmentList::Children(const TAppointment* item) const {
  std::vector<TAppointment*> result;
  if (item == nullptr || m_view) return result;
  // A child names its parent by ID; the ID must lead to this very item.
  if (item->m_id != 0 && FindByID(item->m_id) == item) result = m_children.ByID(item->m_id);
  if (!m_children.pending.empty()) {
    for (TAppointment* c : m_children.PendingTo(item)) result.push_back(c);
  }
  return result;
}

// Gives the same answer as Children being non-empty, but looks at the ID bucket without copying
// it.
bool TAppointmentList::HasChildren(const TAppointment* item) const {
  if (item == nullptr || m_view) return false;
  if (item->m_id != 0 && !m_children.ByID(item->m_id).empty() && FindByID(item->m_id) == item) return true;
  return !m_children.pending.empty() && !m_children.PendingTo(item).empty();
}

const std::vector<TAppointment*>& TAppointmentList::ItemsLinkedTo(std::int32_t id) const {
  return m_linkers.ByID(id);
}

// The index can hold an item that has its ID but has not joined the list yet, so a hit does not
// prove membership; IndexOf does.
TAppointment* TAppointmentList::FindByID(std::int32_t id) const {
  if (m_view) return nullptr;
  const int entry = m_idIndex.IndexOf(id);
  return entry < 0 ? nullptr : static_cast<TAppointment*>(m_idIndex.GetObject(entry));
}

TAppointment* TAppointmentList::FindByUID(const QString& uid) const {
  for (TAppointment* item : m_items) {
    if (item->UID == uid) return item;
  }
  return nullptr;
}

// The entries are swapped out and each item is detached before the first is deleted, so no item is
// freed while another still claims to be in the list.
void TAppointmentList::Clear() {
  std::vector<TAppointment*> items;
  items.swap(m_items);
  if (!m_view) {
    m_idIndex.Clear();
    m_children.Clear();
    m_linkers.Clear();
    for (TAppointment* item : items) {
      item->m_inList = false;
      item->m_list = nullptr;
    }
    for (TAppointment* item : items) delete item;
  }
  m_positionsValid = true;
}

// Returns nullptr if the item is not in this list. Its children stay behind, and no links are
// rewritten or saved.
TAppointment* TAppointmentList::Extract(TAppointment* item) {
  const int index = IndexOf(item);
  if (index < 0) return nullptr;
  m_items.erase(m_items.begin() + index);
  if (!m_view) {
    InvalidatePositions();
    Unregister(item);
  }
  return item;
}

// Unlike DeleteItem, this does not mark the rows deleted in the store.
void TAppointmentList::Delete(int index) {
  TAppointment* item = GetItem(index);
  if (m_view) {
    m_items.erase(m_items.begin() + index);
    return;
  }
  RemoveItems(Subtree(item), false);
}

void TAppointmentList::Remove(TAppointment* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
}

// Works breadth first, with `result` as its own queue: A with children B and C, and D under B,
// gives A, B, C, D. The loop uses an index because push_back may move the vector, and `seen` ends
// it even if parents form a loop.
std::vector<TAppointment*> TAppointmentList::Subtree(TAppointment* item) const {
  std::vector<TAppointment*> result{item};
  std::unordered_set<const TAppointment*> seen{item};
  for (std::size_t i = 0; i < result.size(); ++i) {
    for (TAppointment* child : Children(result[i])) {
      if (seen.insert(child).second) result.push_back(child);
    }
  }
  return result;
}

// Expects items of this list, each once and with their subtrees, since every entry is deleted at
// the end. `gone` keeps leaving items from being relinked or chosen as a new link.
void TAppointmentList::RemoveItems(const std::vector<TAppointment*>& leaving, bool markDeleted) {
  const std::unordered_set<const TAppointment*> gone(leaving.begin(), leaving.end());
  TItemStore& store = Store();
  // The first item still in the list that links to `target`, other than `except`.
  auto firstLinking = [&](const TAppointment* target, const TAppointment* except) {
    TAppointment* first = nullptr;
    for (TAppointment* item : ItemsLinkedTo(target->m_id)) {
      if (item == except || gone.count(item) != 0) continue;
      // Buckets have no order, so the lowest list position decides: of linkers at 4 and 2, the one
      // at 2 wins.
      if (first == nullptr || item->GetIndex() < first->GetIndex()) first = item;
    }
    return first;
  };
  // Marking, relinking and saving come before anything leaves, so a failed
  // write leaves the list whole.
  store.AsOne([&] {
    // Every row whose item leaves the list is marked, so that subtasks do
    // not come back at the top level on the next load.
    if (markDeleted) {
      for (TAppointment* item : leaving) store.MarkDeleted(*item);
    }
    for (TAppointment* item : leaving) {
      if (item->IsATask) {
        if (item->m_id == 0) continue;
        // A copy, because SetLinked below changes the link by which these items are filed.
        const std::vector<TAppointment*> scheduled = ItemsLinkedTo(item->m_id);
        for (TAppointment* s : scheduled) {
          if (s->IsATask || gone.count(s) != 0) continue;
          // Without an ID the scheduled item cannot be looked up in the linker index, so its link
          // is simply cleared.
          s->SetLinked(s->m_id != 0 ? firstLinking(s, item) : nullptr);
          store.SaveScheduled(*s);
        }
      } else {
        TAppointment* task = item->GetLinked();
        if (task == nullptr || !task->IsATask || gone.count(task) != 0) continue;
        // The task may name a different scheduled item, by ID or by pointer; then its link does
        // not depend on the leaving one and stays.
        if (task->m_idLinked != item->m_id && task->m_pendingLinked != item) continue;
        task->SetLinked(firstLinking(task, item));
        store.SaveTask(*task);
      }
    }
  });
  for (TAppointment* item : leaving) {
    ForgetPendingTo(item);
    Unregister(item);
  }
  // One pass for all leaving items, and it must come before the deletes below so that m_items
  // never holds freed pointers.
  std::erase_if(m_items, [&gone](const TAppointment* item) { return gone.count(item) != 0; });
  InvalidatePositions();
  for (TAppointment* item : leaving) {
    item->m_list = nullptr;
    delete item;
  }
}

void TAppointmentList::DeleteItem(TAppointment* item) {
  if (item == nullptr || m_view || IndexOf(item) < 0) return;
  RemoveItems(Subtree(item), true);
}

void TAppointmentList::DeleteItems(TAppointmentList& items) {
  if (items.Count() == 0) return;
  if (!items.m_view) throw EItemError("Items to delete are given as a view.");
  // All entries are noted first: removing a task takes its subtasks with it,
  // wherever they stand in `items`, and each is marked and freed once.
  std::vector<TAppointment*> leaving;
  std::unordered_set<const TAppointment*> seen;
  // For a view of task P and its subtask C, C is noted first; the subtree of P then adds only P,
  // as C has been seen.
  for (int i = items.Count() - 1; i >= 0; --i) {
    TAppointment* item = items.GetItem(i);
    if (IndexOf(item) < 0) continue;
    for (TAppointment* a : Subtree(item)) {
      if (seen.insert(a).second) leaving.push_back(a);
    }
  }
  if (!m_view) RemoveItems(leaving, true);
  // The view would otherwise keep pointers to freed items. If the removal throws, this is not
  // reached and the entries remain.
  items.m_items.clear();
}

// Only a completion of exactly 100 counts as done; 99 does not. The completed counts are part of
// the totals, not separate from them.
void TAppointmentList::GetCounts(int& tasks, int& scheduled, int& completedTasks, int& completedScheduled) const {
  tasks = scheduled = completedTasks = completedScheduled = 0;
  for (const TAppointment* item : m_items) {
    const bool done = item->GetCompleted() == 100;
    if (item->IsATask) {
      ++tasks;
      if (done) ++completedTasks;
    } else {
      ++scheduled;
      if (done) ++completedScheduled;
    }
  }
}

// The view only refers to items of this list, so it must not be used after they are freed.
std::unique_ptr<TAppointmentList> TAppointmentList::ItemsBetween(bool isTask, double from, double to) const {
  std::unique_ptr<TAppointmentList> view = CreateView();
  try {
    for (TAppointment* item : m_items) {
      if (item->IsATask == isTask && item->OccursBetween(from, to)) view->Add(item);
    }
  } catch (const std::exception&) {
    // A rule that cannot be read ends the scan with what it found.
  }
  return view;
}

bool TAppointmentList::HasScheduledOnDay(double date) const {
  // Drops the time of day: 45000.75 becomes 45000, and the range runs to about 45000.9993, one
  // minute short of the next midnight, so the next day's first moment is not included.
  const double day = std::trunc(date);
  try {
    for (const TAppointment* item : m_items) {
      if (!item->IsATask && item->OccursBetween(day, day + 1 - kOneMinute)) return true;
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace zelvane
