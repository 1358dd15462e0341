// bench/data/task_tree/task_tree_world.h
// A large item list in memory for the task tree's benchmarks: 100 000 tasks
// in trees five deep (descriptions, due dates, completion, priority,
// colour, categories) and 20 000 scheduled items, saved to a store that
// keeps nothing, so a benchmark measures the tree, not the disk.
#pragma once

#include <malloc.h>

#include <QString>
#include <random>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "platform/date_time.h"

namespace zelvane::bench {

inline constexpr int kTasks = 100000;
inline constexpr int kScheduled = 20000;
inline constexpr int kTreeDepth = 5;

class TNullStore : public TItemStore {
 public:
  void SaveTask(TAppointment&) override {}
  void SaveScheduled(TAppointment&) override {}
  void MarkDeleted(TAppointment&) override {}
};

struct TTaskWorld {
  TTaskWorld() {
    items.SetStore(&store);
    std::mt19937 random(2024);
    const double base = platform::EncodeDate(2024, 1, 1);
    std::vector<std::vector<std::int32_t>> levels(kTreeDepth);
    for (std::int32_t id = 1; id <= kTasks; ++id) {
      auto* task = new TAppointment(&items);
      task->IsATask = true;
      task->SetID(id);
      int level = id > 100 ? 1 + static_cast<int>(random() % (kTreeDepth - 1)) : 0;
      while (level > 0 && levels[static_cast<std::size_t>(level - 1)].empty()) --level;
      if (level > 0) {
        const auto& above = levels[static_cast<std::size_t>(level - 1)];
        task->SetID_Parent(above[random() % above.size()]);
      }
      levels[static_cast<std::size_t>(level)].push_back(id);
      task->Description = QStringLiteral("task %1").arg(random() % 1000000);
      task->BeginDate = random() % 5 == 0 ? 0 : base + static_cast<double>(random() % 400);
      task->DateCreated = base - static_cast<double>(random() % 400);
      task->Completed = random() % 3 == 0 ? 100 : static_cast<int>(random() % 100);
      task->Priority = static_cast<TItemPriority>(random() % 9);
      task->Color = static_cast<std::int32_t>(random() % 0xFFFFFF);
      task->Duration = static_cast<std::int64_t>(random() % 2000);
      task->TaskOrder = id;
      task->SetCategoryIDs({static_cast<int>(1 + random() % 8)});
      items.Add(task);
    }
    for (std::int32_t n = 0; n < kScheduled; ++n) {
      auto* item = new TAppointment(&items);
      item->IsATask = false;
      item->SetID(kTasks + 1 + n);
      item->Description = QStringLiteral("meeting %1").arg(n);
      item->BeginDate = base + static_cast<double>(random() % 400);
      item->Duration = 60;
      items.Add(item);
    }
  }
  ~TTaskWorld() { items.SetStore(nullptr); }

  TNullStore store;
  TAppointmentList items;
};

// Bytes the heap holds now (glibc).
inline std::size_t HeapInUse() {
  return mallinfo2().uordblks;
}

}  // namespace zelvane::bench
