// tests/exchange/plugins/edge_plugin.cpp
// A plug-in of the tests that meets the edges a plug-in author meets, written
// in C++ against zelvane_plugin.h alone (so that its start can throw). Its
// entries, all in the Tools menu:
//   0 "Every routine": calls each of the host's routines once: lists,
//     new items, properties read and written, deletions;
//   1 "Delete shown": deletes the note the notes pane shows and every
//     selected task, then reads them again through their old handles;
//   2 "Long texts": gives the first selected task a description of exactly
//     100 characters, then one of 101, a category name of 51 and a UID of 151;
//   3 "Nulls and empties": null lists, names and values, and empty texts;
//   4 "Throws": makes a task, then throws;
//   5 "New names": gives the first selected task the category "Errands" and
//     the assignee "Ann Smith", which the file does not hold yet.
// What it sees is reported line by line through ZelvaneTestPluginEvent when
// the test executable exports it.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

#include "exchange/plugins/zelvane_plugin.h"

namespace {

ZelvaneGetCallbackFunctionFn g_callback = nullptr;

void Report(const std::string& text) {
  using TEventFn = void (*)(const char*);
  TEventFn event = nullptr;
  *reinterpret_cast<void**>(&event) = dlsym(RTLD_DEFAULT, "ZelvaneTestPluginEvent");
  if (event != nullptr) event(text.c_str());
}

template <typename TFunction>
TFunction Routine(ZelvaneCallbackId id) {
  TFunction function = nullptr;
  *reinterpret_cast<void**>(&function) = g_callback(id);
  return function;
}

std::u16string Wide(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

std::string Narrow(const void* wide) {
  std::string text;
  if (wide == nullptr) return "<nil>";
  for (const auto* c = static_cast<const char16_t*>(wide); *c != 0; ++c) text += static_cast<char>(*c);
  return text;
}

std::string Integer(const void* box) {
  return box == nullptr ? "<nil>" : std::to_string(*static_cast<const std::int64_t*>(box));
}

struct TRoutines {
  ZelvaneGetListFn allTasks = Routine<ZelvaneGetListFn>(ZELVANE_GET_ALL_TASKS);
  ZelvaneGetListFn selectedTasks = Routine<ZelvaneGetListFn>(ZELVANE_GET_SELECTED_TASKS);
  ZelvaneGetListFn filteredTasks = Routine<ZelvaneGetListFn>(ZELVANE_GET_FILTERED_TASKS);
  ZelvaneNewItemFn newTask = Routine<ZelvaneNewItemFn>(ZELVANE_NEW_TASK);
  ZelvaneDeleteItemFn deleteTask = Routine<ZelvaneDeleteItemFn>(ZELVANE_DELETE_TASK);
  ZelvaneGetPropertyFn getTask = Routine<ZelvaneGetPropertyFn>(ZELVANE_GET_TASK_PROPERTY);
  ZelvaneSetPropertyFn setTask = Routine<ZelvaneSetPropertyFn>(ZELVANE_SET_TASK_PROPERTY);
  ZelvaneGetListFn allScheduled = Routine<ZelvaneGetListFn>(ZELVANE_GET_ALL_SCHEDULED_ITEMS);
  ZelvaneGetListFn currentScheduled = Routine<ZelvaneGetListFn>(ZELVANE_GET_CURRENT_SCHEDULED_ITEM);
  ZelvaneGetRangeFn scheduledInRange = Routine<ZelvaneGetRangeFn>(ZELVANE_GET_SCHEDULED_ITEMS_IN_RANGE);
  ZelvaneNewItemFn newScheduled = Routine<ZelvaneNewItemFn>(ZELVANE_NEW_SCHEDULED_ITEM);
  ZelvaneDeleteItemFn deleteScheduled = Routine<ZelvaneDeleteItemFn>(ZELVANE_DELETE_SCHEDULED_ITEM);
  ZelvaneGetPropertyFn getScheduled = Routine<ZelvaneGetPropertyFn>(ZELVANE_GET_SCHEDULED_ITEM_PROPERTY);
  ZelvaneSetPropertyFn setScheduled = Routine<ZelvaneSetPropertyFn>(ZELVANE_SET_SCHEDULED_ITEM_PROPERTY);
  ZelvaneGetListFn allNotes = Routine<ZelvaneGetListFn>(ZELVANE_GET_ALL_NOTES);
  ZelvaneNewItemFn currentNote = Routine<ZelvaneNewItemFn>(ZELVANE_GET_CURRENT_NOTE);
  ZelvaneNewItemFn newNote = Routine<ZelvaneNewItemFn>(ZELVANE_NEW_NOTE);
  ZelvaneDeleteItemFn deleteNote = Routine<ZelvaneDeleteItemFn>(ZELVANE_DELETE_NOTE);
  ZelvaneGetPropertyFn getNote = Routine<ZelvaneGetPropertyFn>(ZELVANE_GET_NOTE_PROPERTY);
  ZelvaneSetPropertyFn setNote = Routine<ZelvaneSetPropertyFn>(ZELVANE_SET_NOTE_PROPERTY);
};

// Reports "every" with what each list gave, then leaves: a new task, a new
// scheduled item on 2024-06-03 at 09:00 and a new note, each with a text;
// the last scheduled item of the file and the first note deleted.
void EveryRoutine(const TRoutines& r) {
  ZelvaneListNode* list = nullptr;
  const int all = r.allTasks(&list);
  const int selected = r.selectedTasks(&list);
  const int filtered = r.filteredTasks(&list);
  const int scheduled = r.allScheduled(&list);
  ZelvaneListNode* last = list;
  while (last != nullptr && last->Next != nullptr) last = last->Next;
  const int current = r.currentScheduled(&list);
  const int inRange = r.scheduledInRange(45446.0, 45447.0, &list);  // 2024-06-03
  ZelvaneListNode* notes = nullptr;
  const int noteCount = r.allNotes(&notes);
  Report("every tasks=" + std::to_string(all) + " selected=" + std::to_string(selected) +
         " filtered=" + std::to_string(filtered) + " scheduled=" + std::to_string(scheduled) +
         " current=" + std::to_string(current) + " range=" + std::to_string(inRange) +
         " notes=" + std::to_string(noteCount) + " shown=" + (r.currentNote() != nullptr ? "1" : "0"));

  void* task = r.newTask();
  const std::u16string taskText = Wide("Task of every routine");
  r.setTask(task, "DESCRIPTION", taskText.c_str(), 0);
  const std::int64_t priority = 1;
  r.setTask(task, "PRIORITY", &priority, 0);
  Report("task " + Narrow(r.getTask(task, "DESCRIPTION", 0)) + " " + Integer(r.getTask(task, "PRIORITY", 0)));

  void* item = r.newScheduled();
  const std::u16string itemText = Wide("Meeting of every routine");
  const std::int64_t day = 45446;
  const double nine = 0.375;
  r.setScheduled(item, "DESCRIPTION", itemText.c_str(), 0);
  r.setScheduled(item, "BEGINDATE", &day, 0);
  r.setScheduled(item, "TIME", &nine, 0);
  Report("scheduled " + Narrow(r.getScheduled(item, "DESCRIPTION", 0)) + " " +
         Integer(r.getScheduled(item, "BEGINDATE", 0)));
  if (last != nullptr) r.deleteScheduled(last->Item);

  void* note = r.newNote();
  const std::u16string noteText = Wide("Note of every routine");
  r.setNote(note, "NOTESCLEAN", noteText.c_str(), 0);
  Report("note " + Narrow(r.getNote(note, "NOTESCLEAN", 0)));
  if (notes != nullptr) r.deleteNote(notes->Item);
}

void DeleteShown(const TRoutines& r) {
  void* note = r.currentNote();
  ZelvaneListNode* list = nullptr;
  const int count = r.selectedTasks(&list);
  r.deleteNote(note);
  for (ZelvaneListNode* node = list; node != nullptr; node = node->Next) r.deleteTask(node->Item);
  int readable = 0;
  if (r.getNote(note, "ID", 0) != nullptr) ++readable;
  for (ZelvaneListNode* node = list; node != nullptr; node = node->Next) {
    if (r.getTask(node->Item, "DESCRIPTION", 0) != nullptr) ++readable;
  }
  Report("deleted note=" + std::string(note != nullptr ? "1" : "0") + " tasks=" + std::to_string(count) +
         " readable=" + std::to_string(readable));
}

void LongTexts(const TRoutines& r) {
  ZelvaneListNode* list = nullptr;
  if (r.selectedTasks(&list) == 0) return;
  void* task = list->Item;
  const std::u16string fits(100, u'f');
  r.setTask(task, "DESCRIPTION", fits.c_str(), 0);
  const std::u16string tooLong(101, u'x');
  r.setTask(task, "DESCRIPTION", tooLong.c_str(), 0);
  const std::u16string category = Wide(std::string(51, 'c'));
  r.setTask(task, "CATEGORIES", category.c_str(), 0);
  const std::string uid(151, 'u');
  r.setTask(task, "UID", uid.c_str(), 0);
  Report("long " + std::to_string(Narrow(r.getTask(task, "DESCRIPTION", 0)).size()) + " " +
         Narrow(r.getTask(task, "CATEGORIES", 0)) + "|" +
         std::to_string(std::strlen(static_cast<const char*>(r.getTask(task, "UID", 0)))));
}

void NullsAndEmpties(const TRoutines& r) {
  int answers = 0;
  answers += r.allTasks(nullptr) + r.selectedTasks(nullptr) + r.filteredTasks(nullptr);
  answers += r.allScheduled(nullptr) + r.currentScheduled(nullptr) + r.allNotes(nullptr);
  answers += r.scheduledInRange(0, 0, nullptr);
  ZelvaneListNode* list = nullptr;
  r.allTasks(&list);
  void* task = list != nullptr ? list->Item : nullptr;
  const std::int64_t zero = 0;
  int nils = 0;
  nils += r.getTask(task, nullptr, 0) == nullptr;
  nils += r.getTask(task, "", 0) == nullptr;
  nils += r.getTask(nullptr, "ID", 0) == nullptr;
  nils += r.getNote(nullptr, "ID", 0) == nullptr;
  nils += r.getScheduled(nullptr, nullptr, 0) == nullptr;
  r.setTask(task, nullptr, &zero, 0);
  r.setTask(task, "PRIORITY", nullptr, 0);
  r.setTask(nullptr, "PRIORITY", &zero, 0);
  r.deleteTask(nullptr);
  r.deleteScheduled(nullptr);
  r.deleteNote(nullptr);
  r.setNote(nullptr, "NOTESCLEAN", u"", 0);
  // Empty texts: a description and notes emptied, an empty UID kept out.
  r.setTask(task, "DESCRIPTION", u"", 0);
  r.setTask(task, "NOTESCLEAN", u"", 0);
  r.setTask(task, "UID", "", 0);
  r.setTask(task, "CATEGORIES", u"", 0);
  r.setTask(task, "STATUS", u"", 0);
  Report("nulls answers=" + std::to_string(answers) + " nils=" + std::to_string(nils) + " description=[" +
         Narrow(r.getTask(task, "DESCRIPTION", 0)) + "] uid=" +
         std::to_string(std::strlen(static_cast<const char*>(r.getTask(task, "UID", 0)))));
}

void NewNames(const TRoutines& r) {
  ZelvaneListNode* list = nullptr;
  if (r.selectedTasks(&list) == 0) return;
  r.setTask(list->Item, "CATEGORIES", u"Errands", 0);
  r.setTask(list->Item, "ASSIGNEES", u"Ann Smith", 0);
  Report("names " + Narrow(r.getTask(list->Item, "CATEGORIES", 0)) + "|" +
         Narrow(r.getTask(list->Item, "ASSIGNEES", 0)));
}

}  // namespace

extern "C" {

ZELVANE_PLUGIN_EXPORT void introduce(char* name, char* version, char* author, char* description) {
  std::strcpy(name, "Edges");
  std::strcpy(version, "1.0");
  std::strcpy(author, "Tests");
  std::strcpy(description, "Meets the edges of the host routines.");
}

ZELVANE_PLUGIN_EXPORT int32_t init(void* hostModule) {
  *reinterpret_cast<void**>(&g_callback) = dlsym(hostModule, ZELVANE_GET_CALLBACK_NAME);
  return g_callback != nullptr;
}

ZELVANE_PLUGIN_EXPORT int32_t menu_option(char* caption, int32_t index, uint16_t* menuCode) {
  static const char* const kCaptions[] = {"Every routine", "Delete shown", "Long texts", "Nulls and empties",
                                          "Throws",        "New names"};
  if (index < 0 || index >= static_cast<int32_t>(std::size(kCaptions))) return 1;
  std::snprintf(caption, ZELVANE_PLUGIN_TEXT_SIZE, "%s", kCaptions[index]);
  *menuCode = ZELVANE_MENU_TOOLS;
  return 0;
}

ZELVANE_PLUGIN_EXPORT void start(int32_t index) {
  const TRoutines routines;
  switch (index) {
    case 0: EveryRoutine(routines); break;
    case 1: DeleteShown(routines); break;
    case 2: LongTexts(routines); break;
    case 3: NullsAndEmpties(routines); break;
    case 4:
      routines.newTask();
      throw std::runtime_error("The edge plug-in failed on purpose.");
    case 5: NewNames(routines); break;
    default: break;
  }
}

}  // extern "C"
