// The manual order of tasks: MoveTask gives a moved task a TaskOrder between
// its new neighbouring tasks, and spreads the keys around it again when no
// number lies strictly between them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/items/appointment_list.h"
#include "data/items/item_store.h"

namespace zelvane {

namespace {

// Room the spread keys leave between neighbours: fifty moves into one gap
// still find a number strictly between.
constexpr double kSpreadStep = 1.0;
constexpr double kOpenEndStep = 100.0;

}  // namespace

void TAppointmentList::MoveTask(int fromIndex, int toIndex) {
  Move(fromIndex, toIndex);
  TAppointment* moved = GetItem(toIndex);
  double above = 0;
  for (int i = toIndex - 1; i >= 0; --i) {
    if (m_items[static_cast<std::size_t>(i)]->IsATask) {
      above = m_items[static_cast<std::size_t>(i)]->TaskOrder;
      break;
    }
  }
  double below = above + 200;
  for (int i = toIndex + 1; i < Count(); ++i) {
    if (m_items[static_cast<std::size_t>(i)]->IsATask) {
      below = m_items[static_cast<std::size_t>(i)]->TaskOrder;
      break;
    }
  }
  const double middle = above + (below - above) / 2;
  if (above < middle && middle < below) {
    moved->TaskOrder = middle;
    Store().SaveTask(*moved);
    return;
  }
  SpreadTaskOrder(toIndex);
}

// Gives the tasks of a stretch of the list around `aroundIndex` evenly spaced
// keys between the tasks just outside it, widening the stretch until the
// spacing is roomy; a stretch that reaches the end of the list is bounded
// below only. Every task whose key changed is saved.
void TAppointmentList::SpreadTaskOrder(int aroundIndex) {
  std::vector<int> tasks;  // list positions of the tasks, in list order
  int around = 0;
  for (int i = 0; i < Count(); ++i) {
    if (!m_items[static_cast<std::size_t>(i)]->IsATask) continue;
    if (i == aroundIndex) around = static_cast<int>(tasks.size());
    tasks.push_back(i);
  }
  if (tasks.empty()) return;
  const int last = static_cast<int>(tasks.size()) - 1;
  auto orderAt = [&](int k) { return m_items[static_cast<std::size_t>(tasks[static_cast<std::size_t>(k)])]->TaskOrder; };

  std::vector<double> keys;
  int lo = around;
  int hi = around;
  for (int width = 1;; width *= 2) {
    lo = std::max(0, around - width);
    hi = std::min(last, around + width);
    const int count = hi - lo + 1;
    const double low = lo > 0 ? orderAt(lo - 1) : 0.0;
    keys.assign(static_cast<std::size_t>(count), 0.0);
    bool fits = true;
    if (hi == last) {
      for (int j = 0; j < count; ++j) keys[static_cast<std::size_t>(j)] = low + kOpenEndStep * (j + 1);
    } else {
      const double high = orderAt(hi + 1);
      const double step = (high - low) / (count + 1);
      fits = step >= kSpreadStep;
      for (int j = 0; fits && j < count; ++j) keys[static_cast<std::size_t>(j)] = low + step * (j + 1);
    }
    // Every key strictly above the one before, and below the bound.
    double previous = lo > 0 ? orderAt(lo - 1) : -INFINITY;
    if (lo == 0 && keys.front() <= 0 && hi != last) fits = false;
    for (int j = 0; fits && j < count; ++j) {
      fits = keys[static_cast<std::size_t>(j)] > previous;
      previous = keys[static_cast<std::size_t>(j)];
    }
    if (fits && hi < last) fits = previous < orderAt(hi + 1);
    if (fits) break;
    if (lo == 0 && hi == last) {
      // Nothing fits inside: number every task afresh.
      for (int j = 0; j < count; ++j) keys[static_cast<std::size_t>(j)] = kOpenEndStep * (j + 1);
      break;
    }
  }
  Store().AsOne([&] {
    for (int k = lo; k <= hi; ++k) {
      TAppointment* task = m_items[static_cast<std::size_t>(tasks[static_cast<std::size_t>(k)])];
      const double key = keys[static_cast<std::size_t>(k - lo)];
      if (task->TaskOrder == key && k != around) continue;
      task->TaskOrder = key;
      Store().SaveTask(*task);
    }
  });
}

}  // namespace zelvane
