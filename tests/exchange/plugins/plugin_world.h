// tests/exchange/plugins/plugin_world.h
// The plug-in host's tests without a display: a window double over lists of
// its own (TPluginWindow), the host routines fetched by number through the
// C export as a plug-in fetches them, and a command bracket that runs a body
// as a plug-in's start.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "exchange/plugins/plugin_host.h"
#include "exchange/plugins/plugin_window.h"
#include "exchange/plugins/zelvane_plugin.h"

namespace zelvane::plugintest {

// Stands in for the main window: a test fills the fields, the host reads them through the
// overrides, and what the host asks or reports is recorded for the test to compare. The two item
// lists are handed out by address, so changes made by the host show up in appointments and notes
// directly.
class TWindowDouble : public TPluginWindow {
 public:
  TAppointmentList* PluginAppointments() override { return &appointments; }
  TNoteList* PluginQuickNotes() override { return &notes; }
  std::vector<TAppointment*> SelectedTasks() override { return selected; }
  // An empty filter lets every task pass; calling an empty std::function would throw.
  bool ItemPassesFilter(TAppointment& task) override { return !filter || filter(task); }
  TAppointment* CurrentScheduledItem() override { return currentScheduled; }
  TNote* CurrentNote() override { return currentNote; }
  void RefreshAfterPlugin() override { ++refreshes; }
  bool AskPluginQuestion(const QString& text) override {
    // Recorded before answering, so a question answered with no can be checked as well.
    questions.push_back(text);
    return answerYes;
  }
  void ShowPluginError(const QString& text) override { errors.push_back(text); }
  // Keeps both indexes as given, so that a test can work out the entry's tag with PluginMenuTag.
  void AddPluginMenuItem(int pluginIndex, const QString& caption, int menuCode, int entryIndex) override {
    menu.push_back({pluginIndex, caption, menuCode, entryIndex});
  }
  void RemovePluginMenuItems() override { menu.clear(); }

  // The fields stand in the order of AddPluginMenuItem's braces; Code and Entry are both int, so
  // swapping them would compile and mix up the values.
  struct TEntry {
    int Plugin;
    QString Caption;
    int Code;
    int Entry;
  };

  TAppointmentList appointments;
  TNoteList notes;
  // The pointers here and in the two current items are borrowed; the double frees none of them, so
  // the test must keep the items alive.
  std::vector<TAppointment*> selected;
  std::function<bool(TAppointment&)> filter;
  TAppointment* currentScheduled = nullptr;
  TNote* currentNote = nullptr;
  int refreshes = 0;
  // The answer is no unless a test changes it.
  bool answerYes = false;
  std::vector<QString> questions;
  std::vector<QString> errors;
  std::vector<TEntry> menu;
};

// Registers a window double for a test's lifetime.
class TRegisteredWindow {
 public:
  explicit TRegisteredWindow(TPluginWindow* window) { SetPluginWindow(window); }
  // Sets null and doesn't bring back an earlier window, so only one of these should live at a
  // time.
  ~TRegisteredWindow() { SetPluginWindow(nullptr); }
};

// The host routines, as a plug-in gets them.
struct TRoutines {
  // The cast isn't checked, so TFunction must be the type that belongs to the id. EXPECT is used
  // because ASSERT can't stand in a function that returns a value; a missing routine is reported
  // and then comes back as null.
  template <typename TFunction>
  static TFunction Get(ZelvaneCallbackId id) {
    void* address = GetCallbackFunction(id);
    EXPECT_NE(address, nullptr) << id;
    return reinterpret_cast<TFunction>(address);
  }
  // Making a TRoutines fetches every address below, so one missing routine fails each test that
  // makes one, even if it doesn't call that routine.
  ZelvaneGetListFn allTasks = Get<ZelvaneGetListFn>(ZELVANE_GET_ALL_TASKS);
  ZelvaneGetListFn selectedTasks = Get<ZelvaneGetListFn>(ZELVANE_GET_SELECTED_TASKS);
  ZelvaneGetListFn filteredTasks = Get<ZelvaneGetListFn>(ZELVANE_GET_FILTERED_TASKS);
  ZelvaneNewItemFn newTask = Get<ZelvaneNewItemFn>(ZELVANE_NEW_TASK);
  ZelvaneDeleteItemFn deleteTask = Get<ZelvaneDeleteItemFn>(ZELVANE_DELETE_TASK);
  ZelvaneGetPropertyFn getTask = Get<ZelvaneGetPropertyFn>(ZELVANE_GET_TASK_PROPERTY);
  ZelvaneSetPropertyFn setTask = Get<ZelvaneSetPropertyFn>(ZELVANE_SET_TASK_PROPERTY);
  ZelvaneGetListFn allScheduled = Get<ZelvaneGetListFn>(ZELVANE_GET_ALL_SCHEDULED_ITEMS);
  ZelvaneGetListFn currentScheduled = Get<ZelvaneGetListFn>(ZELVANE_GET_CURRENT_SCHEDULED_ITEM);
  ZelvaneGetRangeFn scheduledInRange = Get<ZelvaneGetRangeFn>(ZELVANE_GET_SCHEDULED_ITEMS_IN_RANGE);
  ZelvaneNewItemFn newScheduled = Get<ZelvaneNewItemFn>(ZELVANE_NEW_SCHEDULED_ITEM);
  ZelvaneDeleteItemFn deleteScheduled = Get<ZelvaneDeleteItemFn>(ZELVANE_DELETE_SCHEDULED_ITEM);
  ZelvaneGetPropertyFn getScheduled = Get<ZelvaneGetPropertyFn>(ZELVANE_GET_SCHEDULED_ITEM_PROPERTY);
  ZelvaneSetPropertyFn setScheduled = Get<ZelvaneSetPropertyFn>(ZELVANE_SET_SCHEDULED_ITEM_PROPERTY);
  ZelvaneGetListFn allNotes = Get<ZelvaneGetListFn>(ZELVANE_GET_ALL_NOTES);
  // Has the function type of newNote, unlike currentScheduled, which has that of the list
  // routines; the two can't be called alike.
  ZelvaneNewItemFn currentNote = Get<ZelvaneNewItemFn>(ZELVANE_GET_CURRENT_NOTE);
  ZelvaneNewItemFn newNote = Get<ZelvaneNewItemFn>(ZELVANE_NEW_NOTE);
  ZelvaneDeleteItemFn deleteNote = Get<ZelvaneDeleteItemFn>(ZELVANE_DELETE_NOTE);
  ZelvaneGetPropertyFn getNote = Get<ZelvaneGetPropertyFn>(ZELVANE_GET_NOTE_PROPERTY);
  ZelvaneSetPropertyFn setNote = Get<ZelvaneSetPropertyFn>(ZELVANE_SET_NOTE_PROPERTY);
};

// Runs `body` as a plug-in command's start.
inline void Command(const std::function<void()>& body) {
  PluginHost().RunCommand(body);
}

// Copies the item pointers in list order; a null list gives an empty vector. Neither nodes nor
// items are freed.
inline std::vector<void*> Items(ZelvaneListNode* node) {
  std::vector<void*> items;
  for (; node != nullptr; node = node->Next) items.push_back(node->Item);
  return items;
}

// A null box is reported, and -999999 is returned so that the test goes on without reading through
// null. The box must hold 64 bits, since nothing here can check its type.
inline std::int64_t Integer(void* box) {
  EXPECT_NE(box, nullptr);
  return box != nullptr ? *static_cast<std::int64_t*>(box) : -999999;
}
inline double Double(void* box) {
  EXPECT_NE(box, nullptr);
  return box != nullptr ? *static_cast<double*>(box) : -999999.0;
}
// Reads up to the terminating zero. Null becomes "<nil>", so that a test can tell it from an empty
// text.
inline QString Wide(void* text) {
  return text != nullptr ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QStringLiteral("<nil>");
}
// Takes each byte as one Latin-1 character, so 0xE9 reads as é whatever the system's locale.
inline QString Ansi(void* text) {
  return text != nullptr ? QString::fromLatin1(static_cast<const char*>(text)) : QStringLiteral("<nil>");
}
// The returned string owns its characters, so the caller has to keep it while a routine reads from
// its pointer.
inline std::u16string WideValue(const QString& text) {
  return text.toStdU16String();
}

}  // namespace zelvane::plugintest
