// The parent tree and the links between a task and its scheduled items.
#include <QLatin1Char>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"

namespace zelvane {

namespace {

// Ancestor walks stop after this many steps beyond the list's size: a chain
// that long can only be a loop through items outside the list.
constexpr int kWalkSlack = 64;

// With 10 items in the list a walk may take 74 steps; without a list, 64.
int WalkBound(const TAppointmentList* list) {
  return (list != nullptr ? list->Count() : 0) + kWalkSlack;
}

}  // namespace

// Does not adopt a pending parent's ID, so walks can use it without changing the children index.
TAppointment* TAppointment::ParentObject() const {
  if (m_idParent == 0) return m_pendingParent;
  return m_list != nullptr ? m_list->FindByID(m_idParent) : nullptr;
}

TAppointment* TAppointment::LinkedObject() const {
  if (m_idLinked == 0) return m_pendingLinked;
  if (m_idLinked < 0 || m_list == nullptr) return nullptr;
  return m_list->FindByID(m_idLinked);
}

// Keeps either an ID or a pending pointer, never both. The old pair is read before it is
// overwritten because the list is told which parent the item leaves.
void TAppointment::StoreParent(std::int32_t id, TAppointment* pendingParent) {
  const std::int32_t old = m_idParent;
  TAppointment* oldPending = m_pendingParent;
  m_idParent = id;
  m_pendingParent = id == 0 ? pendingParent : nullptr;
  if (m_inList && (old != m_idParent || oldPending != m_pendingParent)) {
    m_list->ParentChanged(this, old, oldPending);
  }
}

void TAppointment::StoreLinked(std::int32_t id, TAppointment* pendingLinked) {
  const std::int32_t old = m_idLinked;
  TAppointment* oldPending = m_pendingLinked;
  m_idLinked = id;
  m_pendingLinked = id == 0 ? pendingLinked : nullptr;
  if (m_inList && (old != m_idLinked || oldPending != m_pendingLinked)) {
    m_list->LinkChanged(this, old, oldPending);
  }
}

// Walks up from the new parent: with A above B above C, putting A under C meets A after C and B,
// and throws. The ID is compared as well, since SetID_Parent may find no object for it; 0 is left
// out because unsaved items share it.
void TAppointment::CheckParent(const TAppointment* parent, std::int32_t parentID) const {
  bool loop = parent == this || (parentID != 0 && parentID == m_id);
  const TAppointment* a = parent;
  for (int steps = WalkBound(m_list); !loop && a != nullptr && steps > 0; --steps) {
    loop = a == this;
    a = a->ParentObject();
  }
  if (loop) throw EItemError("A task cannot become a subtask of itself or of one of its own subtasks.");
}

TAppointment* TAppointment::GetParent() {
  // Adopting the ID needs no loop check, as the parent stays the same object.
  if (m_idParent == 0 && m_pendingParent != nullptr && m_pendingParent->m_id != 0) {
    // The parent was set before it had an ID; it has one now.
    StoreParent(m_pendingParent->m_id, nullptr);
  }
  return ParentObject();
}

// The check comes first, so a refused parent leaves the item unchanged. The old parent must be
// fetched before StoreParent replaces it; both chains are reset, as one loses a subtask and the
// other gains it.
void TAppointment::SetParent(TAppointment* parent) {
  const std::int32_t id = parent != nullptr ? parent->m_id : 0;
  CheckParent(parent, id);
  TAppointment* oldParent = ParentObject();
  StoreParent(id, parent != nullptr && id == 0 ? parent : nullptr);
  ResetCompletedCache(oldParent);
  ResetCompletedCache(parent);
}

void TAppointment::SetID_Parent(std::int32_t id) {
  if (id != m_idParent) {
    // An ID that is not in the list gives null here and is still stored; ParentObject looks it up
    // again on each call.
    TAppointment* parent = id != 0 && m_list != nullptr ? m_list->FindByID(id) : nullptr;
    CheckParent(parent, id);
    TAppointment* oldParent = ParentObject();
    StoreParent(id, nullptr);
    ResetCompletedCache(oldParent);
  }
  ResetParentCaches();
}

bool TAppointment::HasSubtasks() const {
  return m_list != nullptr && m_list->HasChildren(this);
}

// A task under B, itself under A, gives "\A\B"; its own description is not part of the path.
QString TAppointment::GetParentPath() {
  QString path;
  const TAppointment* a = GetParent();
  for (int steps = WalkBound(m_list); a != nullptr && a != this && steps > 0; --steps) {
    path.prepend(QLatin1Char('\\') + a->Description);
    a = a->ParentObject();
  }
  return path;
}

int TAppointment::GetIndex() const {
  return m_list != nullptr ? m_list->IndexOf(this) : -1;
}

void TAppointment::ResetCompletedCache(TAppointment* item) {
  if (item == nullptr) return;
  TAppointment* a = item;
  for (int steps = WalkBound(item->m_list); a != nullptr && steps > 0; --steps) {
    a->m_completedCache = -1;
    a = a->ParentObject();
    // Back at the start means a loop, and everything on it is already reset.
    if (a == item) break;
  }
}

void TAppointment::ResetParentCaches() {
  ResetCompletedCache(ParentObject());
}

// Not a plain read: it may adopt the ID of a pending item or replace a dead link, and either one
// updates the list's link index.
TAppointment* TAppointment::GetLinked() {
  // A negative ID names no item and gets no replacement, though IsScheduled still counts it as a
  // link.
  if (m_idLinked < 0) return nullptr;
  if (m_idLinked == 0) {
    if (m_pendingLinked == nullptr || m_pendingLinked->m_id == 0) return m_pendingLinked;
    // Linked before it had an ID; it has one now.
    StoreLinked(m_pendingLinked->m_id, nullptr);
  }
  TAppointment* linked = m_list != nullptr ? m_list->FindByID(m_idLinked) : nullptr;
  if (linked == nullptr) {
    // The item it named is gone: one that points back here takes its place.
    linked = FindLinkingItem(nullptr);
    if (linked != nullptr) StoreLinked(linked->m_id, nullptr);
  }
  return linked;
}

// An item that is not a task drops its own legacy texts, even when the link is cleared;
// SetID_Linked leaves them alone.
void TAppointment::SetLinked(TAppointment* item) {
  const std::int32_t id = item != nullptr ? item->m_id : 0;
  StoreLinked(id, item != nullptr && id == 0 ? item : nullptr);
  if (!IsATask) {
    LegacyAssignee.clear();
    LegacyProject.clear();
  }
}

void TAppointment::SetID_Linked(std::int32_t id) {
  if (id != m_idLinked) StoreLinked(id, nullptr);
}

// Only items of the other kind count, and the one earliest in the list wins, whatever order the
// index returns them in.
TAppointment* TAppointment::FindLinkingItem(const TAppointment* exclude) const {
  if (m_id == 0 || m_list == nullptr) return nullptr;
  TAppointment* first = nullptr;
  for (TAppointment* item : m_list->ItemsLinkedTo(m_id)) {
    if (item->IsATask == IsATask || item == exclude) continue;
    if (first == nullptr || item->GetIndex() < first->GetIndex()) first = item;
  }
  return first;
}

// Unlike FindLinkingItem, this accepts items of either kind. When none is left, the link is
// cleared.
void TAppointment::RelinkExcept(const TAppointment* exclude) {
  TAppointment* first = nullptr;
  if (m_id != 0 && m_list != nullptr) {
    for (TAppointment* item : m_list->ItemsLinkedTo(m_id)) {
      if (item == exclude) continue;
      if (first == nullptr || item->GetIndex() < first->GetIndex()) first = item;
    }
  }
  SetLinked(first);
}

int TAppointment::GetScheduledNumber() const {
  if (m_id == 0 || m_list == nullptr) return 0;
  int count = 0;
  for (const TAppointment* item : m_list->ItemsLinkedTo(m_id)) {
    if (!item->IsATask) ++count;
  }
  return count;
}

// Gives 0 unless this item has a link of its own. Two scheduled items of 60 and 90 minutes that
// link here give 150.
std::int64_t TAppointment::GetScheduledDuration() {
  if (GetLinked() == nullptr || m_id == 0) return 0;
  std::int64_t total = 0;
  // A copy: GetLinked of an item may relink it, which changes the bucket.
  const std::vector<TAppointment*> linking = m_list->ItemsLinkedTo(m_id);
  for (TAppointment* item : linking) {
    if (!item->IsATask && item->GetLinked() == this) total += item->Duration;
  }
  return total;
}

// The result is a live reference, so a caller that edits it through a scheduled item changes the
// linked task's notes.
QStringList& TAppointment::GetNotes() {
  if (!IsATask) {
    TAppointment* task = GetLinked();
    // A scheduled item made from a task shows the task's notes.
    if (task != nullptr && task != this && task->IsATask) return task->Notes;
  }
  return Notes;
}

// Read through the link because SetLinked clears the scheduled item's own text.
QString TAppointment::GetLegacyProject() {
  if (!IsATask) {
    TAppointment* task = GetLinked();
    if (task != nullptr && task != this && task->IsATask) return task->LegacyProject;
  }
  return LegacyProject;
}

QString TAppointment::GetLegacyAssignee() {
  if (!IsATask) {
    TAppointment* task = GetLinked();
    if (task != nullptr && task != this && task->IsATask) return task->LegacyAssignee;
  }
  return LegacyAssignee;
}

}  // namespace zelvane
