// The order of sibling tasks, against a reference written from the rules
// themselves: every column, both directions, subtask keys, completed tasks
// at the end and manual order, on values chosen to break wrapped
// differences (durations past 32 bits, colours of both signs, attachment
// counts that agree in their low 8 bits, dates of 0).
#include "data/task_tree/task_sort.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

#include "data/task_tree/task_columns.h"
#include "tests/data/task_tree/task_tree_fixtures.h"

namespace zelvane::treetest {
namespace {

// --- The reference: the comparison as the rules state it, step by step.
using TValue = std::variant<std::int64_t, QString>;

TValue ReferenceValue(TAppointment& item, int column) {
  auto day = [](double d) -> std::int64_t { return d == 0 ? 2147483647 : static_cast<std::int64_t>(d); };
  switch (column) {
    case 1: return item.Description;
    case 2: case 11: return std::int64_t{item.GetCompleted()};
    case 3: return item.GetDuration();
    case 4: return item.GetScheduledDuration();
    case 5: return day(item.DateCreated);
    case 6: return day(item.GetDateCompleted());
    case 7: return day(item.GetBeginDate());
    case 8: return item.GetCategoriesText();
    case 9: return item.GetAssigneesText();
    case 10: return std::int64_t{item.IsScheduled() ? 1 : 0};
    case 12: return std::int64_t{item.GetPriority()};
    case 13: return std::int64_t{0};  // compared the other way round below
    case 14: return std::int64_t{item.GetStatus()};
    case 15: return std::int64_t{item.NrAttachments};
    case 16: {
      std::int64_t length = 0;
      for (const QString& line : item.Notes) length += line.size() + 2;
      return length;
    }
    case 17: return item.GetParentPath();
    default: return std::int64_t{0};
  }
}

int ReferenceCompare(TAppointment& a, TAppointment& b, int column) {
  if (column == 13) return a.Color == b.Color ? 0 : (b.Color < a.Color ? -1 : 1);
  const TValue va = ReferenceValue(a, column);
  const TValue vb = ReferenceValue(b, column);
  if (va == vb) return 0;
  return va < vb ? -1 : 1;
}

// Whether a comes before b among siblings (top level or not).
bool ReferenceBefore(TAppointment& a, TAppointment& b, bool topLevel, const TTaskSortSettings& s) {
  const bool rootPair = s.ManualSorting || s.SecSortCol == -1 || topLevel;
  const int column = rootPair ? s.SortCol : s.SecSortCol;
  const bool aDone = a.GetCompleted() == 100;
  const bool bDone = b.GetCompleted() == 100;
  // Finished tasks last, at every level and in either direction.
  if (s.CompletedAtTheEnd && aDone != bDone) return bDone;
  int result = s.ManualSorting ? 0 : ReferenceCompare(a, b, column);
  if (!s.ManualSorting && !rootPair && s.SecSortDesc) result = -result;
  if (!s.ManualSorting && s.SortDesc) result = -result;  // the header's direction
  if (result != 0) return result < 0;
  return a.GetIndex() < b.GetIndex();
}

// Brute force: each sibling's place is the number of siblings before it.
std::vector<TAppointment*> ReferenceOrder(std::vector<TAppointment*> items, bool topLevel,
                                          const TTaskSortSettings& s) {
  std::vector<TAppointment*> ordered(items.size());
  for (TAppointment* item : items) {
    std::size_t place = 0;
    for (TAppointment* other : items) {
      if (other != item && ReferenceBefore(*other, *item, topLevel, s)) ++place;
    }
    EXPECT_EQ(ordered[place], nullptr) << "the reference is no total order";
    ordered[place] = item;
  }
  return ordered;
}

class TaskSortTest : public TaskTreeTest {
 protected:
  void SetUp() override {
    // Thousands of sorts: the model tester's checks run elsewhere.
    tester.reset();
    std::mt19937 random(20261217);
    const char* names[] = {"alpha", "Alpha", "beta", "Beta", "Zulu", "zulu", "Ärger", "apple", "", "Mike"};
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Three parents at the top, each with subtasks, and loose top-level tasks.
    std::int32_t id = 1;
    std::vector<std::int32_t> parents;
    for (int i = 0; i < 36; ++i) {
      std::int32_t parent = i < 3 ? 0 : (i % 3 == 0 ? 0 : parents[static_cast<std::size_t>(i % parents.size())]);
      if (i > 20 && i % 5 == 0) parent = id - 1;  // a third level here and there
      TAppointment* t = Task(id, names[pick(10)], parent);
      if (i < 3) parents.push_back(id);
      t->Duration = std::int64_t{pick(3)} * 4294967296LL + pick(4) * 60;
      t->DateCreated = pick(4) == 0 ? 0 : 46000 + pick(5);
      t->BeginDate = pick(3) == 0 ? 0 : 46010 + pick(4);
      t->Color = pick(4) == 0 ? 0x7FFFFFF0 - pick(2) : -0x7FFFFFF0 + pick(3);
      t->NrAttachments = pick(2) == 0 ? 44 : 300;
      t->Priority = static_cast<TItemPriority>(pick(9));
      t->Status = static_cast<TItemStatus>(pick(4));
      if (pick(4) == 0) t->SetCompleted(100);
      else t->Completed = pick(3) * 30;
      for (int line = pick(3); line > 0; --line) t->Notes << QString(pick(5), QLatin1Char('x'));
      ++id;
    }
    model.Rebuild();
  }

  void ExpectEveryGroupInReferenceOrder(const TTaskSortSettings& s) {
    for (const TNodeId parent : [&] {
           std::vector<TNodeId> groups{kRootNode};
           for (const TNodeId n : model.PreOrder(false)) groups.push_back(n);
           return groups;
         }()) {
      std::vector<TAppointment*> shown;
      for (const TNodeId child : model.ChildNodes(parent)) shown.push_back(model.NodeItem(child));
      const std::vector<TAppointment*> expected = ReferenceOrder(shown, parent == kRootNode, s);
      ASSERT_EQ(shown, expected) << "SortCol " << s.SortCol << (s.SortDesc ? " desc" : "") << ", SecSortCol "
                                 << s.SecSortCol << (s.SecSortDesc ? " reversed" : "")
                                 << (s.ManualSorting ? ", manual" : "")
                                 << (s.CompletedAtTheEnd ? ", completed at the end" : "");
    }
  }
};

TEST_F(TaskSortTest, EverySettingOrdersEveryGroupAsTheReference) {
  for (const bool aggregate : {true, false}) {
    itemtest::ScopedSwitches switches(aggregate, aggregate);
    for (int column = 0; column <= kTaskColumnCount; ++column) {
      for (const int secondary : {-1, 1, 7, 12, 13}) {
        for (int flags = 0; flags < 16; ++flags) {
          TTaskSortSettings s;
          s.SortCol = column;
          s.SecSortCol = secondary;
          s.SortDesc = (flags & 1) != 0;
          s.SecSortDesc = (flags & 2) != 0;
          s.ManualSorting = (flags & 4) != 0;
          s.CompletedAtTheEnd = (flags & 8) != 0;
          model.SetSortSettings(s);
          ExpectEveryGroupInReferenceOrder(s);
        }
      }
    }
  }
}

// The rules' own examples, spelled out.
TEST_F(TaskSortTest, SmallLettersAfterCapitalsAndUndatedLast) {
  TAppointmentList other;
  auto make = [&](const char* name, double due, int completed) {
    auto* t = itemtest::AddItem(other, other.Count() + 1, true);
    t->Description = QString::fromUtf8(name);
    t->BeginDate = due;
    if (completed == 100) t->SetCompleted(100);
    return t;
  };
  make("apple", 0, 0);
  make("Zebra", 46001, 0);
  make("Mango", 46003, 100);
  make("berry", 46002, 0);
  TTaskTreeModel byDate;
  byDate.SetList(&other);
  auto names = [&] {
    QStringList shown;
    for (const TNodeId n : byDate.ChildNodes(kRootNode)) shown << byDate.NodeItem(n)->Description;
    return shown;
  };
  TTaskSortSettings s;
  s.SortCol = 1;
  s.CompletedAtTheEnd = false;
  byDate.SetSortSettings(s);
  EXPECT_EQ(names(), (QStringList{"Mango", "Zebra", "apple", "berry"}));
  s.SortCol = 7;
  s.CompletedAtTheEnd = true;
  byDate.SetSortSettings(s);
  EXPECT_EQ(names(), (QStringList{"Zebra", "berry", "apple", "Mango"}));
  s.SortDesc = true;
  byDate.SetSortSettings(s);
  // Undated first in descending order, the finished task still last.
  EXPECT_EQ(names(), (QStringList{"apple", "berry", "Zebra", "Mango"}));
}

TEST(TaskSortKeyTest, FullValuesCompareBySign) {
  TTaskSortKey low;
  TTaskSortKey high;
  low.Number = -2147483000LL;
  high.Number = 2147483000LL;  // their difference does not fit in 32 bits
  EXPECT_LT(CompareColumnKeys(low, high, kColDuration), 0);
  EXPECT_GT(CompareColumnKeys(high, low, kColDuration), 0);
  low.Number = 44;
  high.Number = 300;  // equal in their low 8 bits
  EXPECT_LT(CompareColumnKeys(low, high, kColAttachments), 0);
}

}  // namespace
}  // namespace zelvane::treetest
