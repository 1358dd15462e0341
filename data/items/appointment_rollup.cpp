// Values a parent task rolls up from its subtasks. Each is computed over the
// subtree without recursion (a damaged file may hold a chain of any depth),
// and an item met again on the way down (a loop) is left out.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/shared/display_switches.h"

namespace zelvane {

namespace {

template <class V>
using TChildValues = std::vector<std::pair<const TAppointment*, V>>;

// Post-order over the subtree of `root`: `direct(item)` gives an item's value
// without looking below it, or nothing; then `combine(item, childValues)`
// gives it from its children's values (every child, either kind).
template <class V, class Direct, class Combine>
V RollUp(const TAppointment& root, Direct direct, Combine combine) {
  if (std::optional<V> value = direct(root)) return *value;
  const TAppointmentList& list = *root.List();
  struct Frame {
    const TAppointment* item;
    std::vector<TAppointment*> children;
    std::size_t next;
    TChildValues<V> values;
  };
  std::vector<Frame> stack;
  std::unordered_set<const TAppointment*> onPath;
  stack.push_back({&root, list.Children(&root), 0, {}});
  onPath.insert(&root);
  for (;;) {
    Frame& top = stack.back();
    if (top.next < top.children.size()) {
      const TAppointment* child = top.children[top.next++];
      if (onPath.count(child) != 0) continue;
      if (std::optional<V> value = direct(*child)) {
        top.values.emplace_back(child, *value);
      } else {
        std::vector<TAppointment*> grandChildren = list.Children(child);
        stack.push_back({child, std::move(grandChildren), 0, {}});
        onPath.insert(child);
      }
      continue;
    }
    V value = combine(*top.item, top.values);
    const TAppointment* item = top.item;
    onPath.erase(item);
    stack.pop_back();
    if (stack.empty()) return value;
    stack.back().values.emplace_back(item, std::move(value));
  }
}

// a / b rounded to the nearest integer, halves to even; b > 0.
std::int64_t DivideHalfEven(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  std::int64_t r = a % b;
  if (r < 0) {
    r += b;
    --q;
  }
  if (2 * r > b || (2 * r == b && q % 2 != 0)) ++q;
  return q;
}

bool Aggregates(const TAppointment& item) {
  return item.IsATask && AggregateParentPropOn;
}

bool Plain(const TAppointment& item) {
  return !Aggregates(item) || item.List() == nullptr || !item.HasSubtasks();
}

struct TWork {
  std::int64_t duration;
  std::int32_t completed;
};

}  // namespace

// Duration and completion together: a parent's completion weighs each
// subtask by its rolled-up duration. Every completion computed is cached.
std::int32_t TAppointment::GetCompleted() const {
  if (!Aggregates(*this)) return Completed;
  if (m_completedCache >= 0) return m_completedCache;
  auto direct = [](const TAppointment& item) -> std::optional<TWork> {
    if (!Aggregates(item)) return TWork{item.Duration, item.Completed};
    if (!Plain(item)) return std::nullopt;
    if (item.m_completedCache < 0) item.m_completedCache = item.Completed;
    return TWork{item.Duration, item.m_completedCache};
  };
  auto combine = [](const TAppointment& item, const TChildValues<TWork>& children) {
    std::int64_t n = 0;
    std::int64_t sumCompleted = 0;
    std::int64_t sumDuration = 0;
    std::int64_t weighted = 0;  // sum of duration x percent: the exact W x 100
    std::int64_t rolledDuration = 0;
    for (const auto& [child, work] : children) {
      if (!child->IsATask) continue;
      const std::int64_t d = work.duration > 0 ? work.duration : 1;
      ++n;
      sumCompleted += work.completed;
      sumDuration += d;
      weighted += d * work.completed;
      rolledDuration += work.duration;
    }
    if (n == 0) {
      if (item.m_completedCache < 0) item.m_completedCache = item.Completed;
      return TWork{item.Duration, item.m_completedCache};
    }
    if (item.m_completedCache < 0) {
      std::int64_t result = 0;
      if (sumDuration > n) {
        result = DivideHalfEven(weighted, sumDuration);
        // Some work is left unless every subtask is done.
        if (result == 100 && DivideHalfEven(sumCompleted, n) != 100) result = 99;
      } else {
        result = DivideHalfEven(sumCompleted, n);
      }
      item.m_completedCache = static_cast<std::int32_t>(result);
    }
    return TWork{rolledDuration, item.m_completedCache};
  };
  return RollUp<TWork>(*this, direct, combine).completed;
}

std::int64_t TAppointment::GetDuration() const {
  if (!Aggregates(*this)) return Duration;
  auto direct = [](const TAppointment& item) -> std::optional<std::int64_t> {
    if (Plain(item)) return item.Duration;
    return std::nullopt;
  };
  auto combine = [](const TAppointment& item, const TChildValues<std::int64_t>& children) {
    std::int64_t total = 0;
    bool any = false;
    for (const auto& [child, duration] : children) {
      if (!child->IsATask) continue;
      any = true;
      total += duration;
    }
    return any ? total : item.Duration;
  };
  return RollUp<std::int64_t>(*this, direct, combine);
}

double TAppointment::GetBeginDate() const {
  auto direct = [](const TAppointment& item) -> std::optional<double> {
    if (item.IsRecurringTask()) {
      // The next occurrence after the last one completed.
      const double next = item.NextOccurrence(std::trunc(item.DateCompleted) + 1);
      if (next > 0) return next;
    }
    if (Plain(item)) return item.BeginDate;
    return std::nullopt;
  };
  auto combine = [](const TAppointment& item, const TChildValues<double>& children) {
    std::optional<double> earliest;
    for (const auto& [child, begin] : children) {
      if (!child->IsATask || begin == 0 || child->GetCompleted() >= 100) continue;
      if (!earliest || begin < *earliest) earliest = begin;
    }
    return earliest.value_or(item.BeginDate);
  };
  return RollUp<double>(*this, direct, combine);
}

double TAppointment::GetDateCompleted() const {
  auto direct = [](const TAppointment& item) -> std::optional<double> {
    if (Plain(item)) return item.DateCompleted;
    return std::nullopt;
  };
  auto combine = [](const TAppointment& item, const TChildValues<double>& children) {
    double latest = 0;
    for (const auto& [child, completedOn] : children) {
      if (!child->IsATask || child->GetCompleted() != 100) continue;
      latest = std::max(latest, std::trunc(completedOn));
    }
    return latest > 0 ? latest : item.DateCompleted;
  };
  return RollUp<double>(*this, direct, combine);
}

TItemPriority TAppointment::GetPriority() const {
  auto rolls = [](const TAppointment& item) {
    return item.IsATask && AggregateParentPropOn && AggregatePriorityOn && item.List() != nullptr &&
           item.HasSubtasks();
  };
  auto direct = [&rolls](const TAppointment& item) -> std::optional<TItemPriority> {
    if (!rolls(item)) return item.Priority;
    return std::nullopt;
  };
  auto combine = [](const TAppointment& item, const TChildValues<TItemPriority>& children) {
    TItemPriority highest = kPriorityLowest;
    bool any = false;
    // Items of either kind below this one count, while they are not done.
    for (const auto& [child, priority] : children) {
      if (child->GetCompleted() >= 100) continue;
      any = true;
      highest = std::min(highest, priority);
    }
    return any ? highest : item.Priority;
  };
  return RollUp<TItemPriority>(*this, direct, combine);
}

}  // namespace zelvane
