#include "data/datafile/auto_delete.h"

#include <cmath>
#include <unordered_map>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/settings/key_value.h"

namespace zelvane {

namespace {

// A recurring item is past when none of its occurrences ends on or after
// the cutoff day.
bool RecurrenceEndsBefore(const TAppointment& item, double cutoff) {
  if (item.RecurringString().isEmpty()) return true;
  return item.NextOccurrence(cutoff) <= 0;
}

}  // namespace

TAutoDeleteRules TAutoDeleteRules::FromSettings(const TKeyValues& settings) {
  TAutoDeleteRules rules;
  rules.Tasks = settings.GetBool(QStringLiteral("AutoDeleteTasks"));
  rules.ScheduledItems = settings.GetBool(QStringLiteral("AutoDeleteScheduledTasks"));
  rules.ItemsOlderThan = settings.GetInt(QStringLiteral("SchTasksOlderThan"));
  rules.Notes = settings.GetBool(QStringLiteral("AutoDeleteNotes"));
  rules.NotesOlderThan = settings.GetInt(QStringLiteral("NotesOlderThan"));
  return rules;
}

bool ItemIsDue(const TAppointment& item, const TAutoDeleteRules& rules, double today) {
  const double cutoff = std::trunc(today) - rules.ItemsOlderThan;
  if (item.IsATask) {
    return rules.Tasks && item.GetCompleted() == 100 && RecurrenceEndsBefore(item, cutoff);
  }
  return rules.ScheduledItems && std::trunc(item.BeginDate) < cutoff && RecurrenceEndsBefore(item, cutoff);
}

bool NoteIsDue(const TNote& note, const TAutoDeleteRules& rules, double today) {
  return rules.Notes && std::trunc(note.DateTime) < std::trunc(today) - rules.NotesOlderThan;
}

std::vector<TAppointment*> ItemsToAutoDelete(const TAppointmentList& items, const TAutoDeleteRules& rules,
                                             double today) {
  if (!rules.Tasks && !rules.ScheduledItems) return {};
  // Whether an item and everything below it is due, each item decided once,
  // children before their parent, with an explicit stack (trees can be deep).
  std::unordered_map<const TAppointment*, bool> whole;
  whole.reserve(static_cast<std::size_t>(items.Count()));
  struct TFrame {
    TAppointment* Item;
    bool ChildrenPushed;
  };
  std::vector<TFrame> stack;
  for (TAppointment* root : items) {
    if (whole.count(root) != 0) continue;
    stack.push_back({root, false});
    while (!stack.empty()) {
      TFrame& frame = stack.back();
      TAppointment* item = frame.Item;
      if (whole.count(item) != 0) {
        stack.pop_back();
        continue;
      }
      if (!frame.ChildrenPushed) {
        frame.ChildrenPushed = true;
        for (TAppointment* child : items.Children(item)) {
          if (whole.count(child) == 0) stack.push_back({child, false});
        }
        continue;
      }
      bool due = ItemIsDue(*item, rules, today);
      for (TAppointment* child : items.Children(item)) {
        const auto found = whole.find(child);
        due = due && found != whole.end() && found->second;
      }
      whole[item] = due;
      stack.pop_back();
    }
  }
  std::vector<TAppointment*> result;
  for (TAppointment* item : items) {
    if (!whole[item]) continue;
    // The parent as the list links it (by ID, or in memory before it has one).
    TAppointment* parent = item->GetParent();
    if (parent != nullptr && whole[parent]) continue;  // leaves with its parent
    result.push_back(item);
  }
  return result;
}

int AutoDeleteOldItems(TAppointmentList& items, TNoteList& notes, const TAutoDeleteRules& rules, double today) {
  const int before = items.Count() + notes.Count();
  const std::vector<TAppointment*> leaving = ItemsToAutoDelete(items, rules, today);
  if (!leaving.empty()) {
    std::unique_ptr<TAppointmentList> view = TAppointmentList::CreateView();
    for (TAppointment* item : leaving) view->Add(item);
    items.DeleteItems(*view);
  }
  if (rules.Notes) {
    std::vector<TNote*> due;
    for (TNote* note : notes) {
      if (NoteIsDue(*note, rules, today)) due.push_back(note);
    }
    if (!due.empty()) {
      // One transaction (one flush) for all the notes.
      DataModuleItemStore().AsOne([&] {
        for (auto it = due.rbegin(); it != due.rend(); ++it) notes.DeleteNote(*it);
      });
    }
  }
  return before - items.Count() - notes.Count();
}

}  // namespace zelvane
