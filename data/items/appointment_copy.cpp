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
  auto subtasksOf = [&list](const TAppointment& original) {
    std::vector<TAppointment*> subtasks;
    for (TAppointment* child : list.Children(&original)) {
      if (child->IsATask) subtasks.push_back(child);
    }
    std::sort(subtasks.begin(), subtasks.end(),
              [](const TAppointment* a, const TAppointment* b) { return a->GetIndex() < b->GetIndex(); });
    return subtasks;
  };

  // The plan, before any copy exists: every task to copy, parents first
  // (depth first, subtasks in list order, never one already on the path
  // from the top), with the place of its parent in the plan, and the order
  // in which the copies join the list: each after its own subtasks.
  struct TStep {
    TAppointment* original;
    int parent;     // -1: newParent
    int lastBelow;  // the last step of its subtree
  };
  std::vector<TStep> plan{{this, -1, 0}};
  std::vector<int> joinOrder;
  {
    struct Frame {
      int step;
      std::vector<TAppointment*> subtasks;
      std::size_t next;
    };
    std::unordered_set<const TAppointment*> onPath{this};
    std::vector<Frame> stack{{0, subtasksOf(*this), 0}};
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.subtasks.size()) {
        TAppointment* original = top.subtasks[top.next++];
        if (!onPath.insert(original).second) continue;
        const int step = static_cast<int>(plan.size());
        plan.push_back({original, top.step, step});
        stack.push_back({step, subtasksOf(*original), 0});
        continue;
      }
      plan[static_cast<std::size_t>(top.step)].lastBelow = static_cast<int>(plan.size()) - 1;
      joinOrder.push_back(top.step);
      onPath.erase(plan[static_cast<std::size_t>(top.step)].original);
      stack.pop_back();
    }
  }

  // The copies take the keys of their places at the end of the manual order,
  // above the last task's (a scheduled item's key says nothing about it), so
  // that the stored order shows the tree as the list does when the file is
  // opened again.
  double lastOrder = 0;
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (list.GetItem(i)->IsATask) {
      lastOrder = list.GetItem(i)->TaskOrder;
      break;
    }
  }
  std::vector<double> orders(plan.size());
  for (std::size_t j = 0; j < joinOrder.size(); ++j) {
    orders[static_cast<std::size_t>(joinOrder[j])] = lastOrder + static_cast<double>(j + 1);
  }

  // Copies are saved parents first (a subtask's row names its parent's ID)
  // and join the list as soon as their subtrees are copied.
  std::vector<TAppointment*> copies(plan.size(), nullptr);
  std::size_t joined = 0;
  try {
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const TStep& step = plan[i];
      auto copy = std::make_unique<TAppointment>(&list);
      copy->Assign(*step.original);
      copy->SetLinked(nullptr);
      copy->SetParent(step.parent < 0 ? newParent : copies[static_cast<std::size_t>(step.parent)]);
      copy->DateCreated = ClockToday();
      copy->SetCompleted(0);
      copy->TaskOrder = orders[i];
      store.SaveTask(*copy);
      copies[i] = copy.release();
      while (joined < joinOrder.size() &&
             plan[static_cast<std::size_t>(joinOrder[joined])].lastBelow <= static_cast<int>(i)) {
        TAppointment* done = copies[static_cast<std::size_t>(joinOrder[joined])];
        copies[static_cast<std::size_t>(joinOrder[joined++])] = nullptr;
        list.Add(done);
        done->UpdateNextAlarm(false, false);
        if (joined == joinOrder.size()) return done;  // the top copy joins last
      }
    }
  } catch (...) {
    // Copies that have not joined the list yet are freed; those that have
    // stay, as their rows do.
    for (TAppointment* copy : copies) delete copy;
    throw;
  }
  return nullptr;  // not reached: the top copy always joins
}

}  // namespace zelvane
