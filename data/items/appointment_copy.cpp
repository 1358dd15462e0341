// Items made from items: a scheduled item for a task, a dropped scheduled
// item turned into a task, a copy of a task with its whole subtree.
#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_save_batch.h"
#include "data/items/item_store.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"

namespace zelvane {

namespace {

// a / 100 rounded to the nearest integer, halves to even.
std::int64_t HundredthsHalfEven(std::int64_t a) {
  std::int64_t q = a / 100;
  std::int64_t r = a % 100;
  if (r < 0) {
    r += 100;
    --q;
  }
  if (r > 50 || (r == 50 && q % 2 != 0)) ++q;
  return q;
}

}  // namespace

TAppointment* TAppointment::CreateScheduledItem(double start) {
  if (m_list == nullptr || m_list->IsView()) throw EItemError("The task belongs to no list.");
  auto item = std::make_unique<TAppointment>(m_list);
  item->Assign(*this);
  item->SetIsATask(false);
  item->BeginDate = std::trunc(start);
  item->Time = std::fabs(start - item->BeginDate);
  // The rule, if any, now runs from the scheduled start, as a reload reads it.
  item->SetRecurringString(item->m_recurringString);
  // The part of the work not yet done.
  std::int64_t minutes = HundredthsHalfEven(GetDuration() * (100 - GetCompleted()));
  if (minutes <= 0) minutes = Settings().Values().GetValue(QStringLiteral("TimeResolution")).toInt();
  item->SetDuration(minutes);
  TAppointment* added = item.release();
  m_list->Add(added);
  added->SetID_Linked(m_id);
  added->Notes.clear();
  m_list->Store().SaveScheduled(*added);
  SetID_Linked(added->m_id);
  return added;
}

void TAppointment::ConvertToTask(bool& deleteIt) {
  TAppointment* task = GetLinked();
  if (task != nullptr && task->IsATask && task != this) {
    if (task->m_idLinked == m_id) task->SetLinked(task->FindLinkingItem(this));
    deleteIt = true;
    return;
  }
  SetIsATask(true);
  BeginDate = 0;
  Time = 0;
  deleteIt = false;
}

TAppointment* TAppointment::CopyWithSubtasks(TAppointment* newParent) {
  if (m_list == nullptr || m_list->IsView()) throw EItemError("The task belongs to no list.");
  TAppointmentList& list = *m_list;
  TItemStore& store = list.Store();
  TItemSaveBatch batch;
  // Copies made by this call are never copied again, whatever their parent.
  std::unordered_set<const TAppointment*> made;

  auto copyOne = [&](TAppointment& original, TAppointment* parent) {
    auto copy = std::make_unique<TAppointment>(&list);
    copy->Assign(original);
    copy->SetLinked(nullptr);
    copy->SetParent(parent);
    copy->DateCreated = ClockToday();
    copy->SetCompleted(0);
    copy->TaskOrder = list.Count() > 0 ? list.GetItem(list.Count() - 1)->TaskOrder + 1 : 1;
    store.SaveTask(*copy);
    made.insert(copy.get());
    return copy.release();
  };
  auto subtasksOf = [&](const TAppointment& original) {
    std::vector<TAppointment*> subtasks;
    for (TAppointment* child : list.Children(&original)) {
      if (child->IsATask && made.count(child) == 0) subtasks.push_back(child);
    }
    std::sort(subtasks.begin(), subtasks.end(),
              [](const TAppointment* a, const TAppointment* b) { return a->GetIndex() < b->GetIndex(); });
    return subtasks;
  };

  // Depth first without recursion: a copy joins the list after the copies of
  // its own subtasks.
  struct Frame {
    TAppointment* original;
    TAppointment* copy;
    std::vector<TAppointment*> subtasks;
    std::size_t next;
  };
  std::vector<Frame> stack;
  std::unordered_set<const TAppointment*> onPath{this};
  TAppointment* root = copyOne(*this, newParent);
  stack.push_back({this, root, subtasksOf(*this), 0});
  try {
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.subtasks.size()) {
        TAppointment* original = top.subtasks[top.next++];
        if (onPath.count(original) != 0) continue;
        TAppointment* copy = copyOne(*original, top.copy);
        onPath.insert(original);
        std::vector<TAppointment*> subtasks = subtasksOf(*original);
        stack.push_back({original, copy, std::move(subtasks), 0});
        continue;
      }
      TAppointment* copy = top.copy;
      onPath.erase(top.original);
      stack.pop_back();
      list.Add(copy);
      copy->UpdateNextAlarm(false, false);
    }
  } catch (...) {
    // Copies that have not joined the list yet are freed; those that have
    // stay, as their rows do.
    for (Frame& frame : stack) delete frame.copy;
    throw;
  }
  return root;
}

}  // namespace zelvane
