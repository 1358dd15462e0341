// The host routines of GetCallbackFunction, over the window's lists through
// the plug-in host (plugin_host.h). Each routine is a C function: nothing is
// thrown out of it. An error is kept for the end of the command and the
// routine returns null or 0; a handle the host did not give out, or of
// another kind, resolves to null and the routine does nothing.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/shared/clock.h"
#include "exchange/plugins/plugin_host.h"
#include "exchange/plugins/plugin_properties.h"
#include "exchange/plugins/plugin_window.h"

namespace zelvane {

namespace {

// Runs a routine's body; on an error keeps it and gives `failed`.
template <typename TResult, typename TBody>
TResult Guarded(TResult failed, TBody&& body) noexcept {
  // The body's result is returned when it finishes; a refusal or an exception ends in `failed`.
  // The function is noexcept because its callers are plug-ins reached through C function pointers,
  // where no C++ exception may pass.
  TPluginHost& host = PluginHost();
  try {
    // Between commands the host has no set of live objects to check handles against and no save to
    // come, so the body is not run at all.
    if (!host.InCall()) return failed;
    return body(host);
  } catch (const std::exception& error) {
    host.NoteError(QString::fromUtf8(error.what()));
  } catch (...) {
    // An exception of unknown type has no text; NoteError puts a general message in place of the
    // empty string.
    host.NoteError(QString());
  }
  return failed;
}

// Wraps a body without a result in one that returns a dummy 0, so that both kinds of routine share
// the same error handling.
template <typename TBody>
void GuardedVoid(TBody&& body) noexcept {
  Guarded(0, [&](TPluginHost& host) {
    body(host);
    return 0;
  });
}

// Turns collected handles into the linked list the plug-in reads, and returns their count. The
// nodes belong to the host and are freed after the command, so the plug-in must neither free nor
// keep them. No handles give a null list and 0.
std::int32_t HandOut(TPluginHost& host, const std::vector<void*>& handles, ZelvaneListNode** list) {
  // Without a place to put the list, the count is 0 too, and no block is made.
  if (list == nullptr) return 0;
  *list = host.MakeList(handles);
  return static_cast<std::int32_t>(handles.size());
}

// Every item of the list of one kind that passes `keep`, in list order.
template <typename TKeep>
std::int32_t ListItems(ZelvaneListNode** list, bool tasks, TKeep keep) {
  // This comes before the guard, so that a refused call or an error leaves the caller with a null
  // list and not with whatever its variable held.
  if (list != nullptr) *list = nullptr;
  return Guarded<std::int32_t>(0, [&](TPluginHost& host) {
    std::vector<void*> handles;
    if (TAppointmentList* items = host.Appointments()) {
      for (TAppointment* item : *items) {
        if (item->IsATask == tasks && keep(*item)) handles.push_back(host.HandleOf(item));
      }
    }
    return HandOut(host, handles, list);
  });
}

// Creates an item, joins it to the window's list and returns its handle. The order matters: the
// list takes ownership first, then the host learns that the object is live, then it is marked for
// saving at the end of the command.
void* NewItem(bool task) {
  return Guarded<void*>(nullptr, [&](TPluginHost& host) -> void* {
    TAppointmentList* items = host.Appointments();
    if (items == nullptr) return nullptr;
    auto item = std::make_unique<TAppointment>(items);
    item->SetIsATask(task);
    item->SetBeginDate(0);
    item->DateCreated = ClockToday();
    // New items go to the end of the order in steps of 100: the first gets 100, and after a last
    // item at 300 the next gets 400.
    item->TaskOrder = items->Count() == 0 ? 100.0 : items->GetItem(items->Count() - 1)->TaskOrder + 100.0;
    // The plain pointer is kept because release empties the unique_ptr while the item is still
    // needed below.
    TAppointment* added = item.get();
    items->Add(item.release());
    // A handle resolves only to objects in the live set; without this call the handle returned
    // below would lead nowhere within the same command.
    host.ItemJoined(added);
    host.MarkPluginItem(added);
    return host.HandleOf(added);
  });
}

void DeleteItem(void* handle, TPluginItemKind kind) {
  GuardedVoid([&](TPluginHost& host) {
    TAppointment* item = host.ItemOf(handle, kind);
    TAppointmentList* items = host.Appointments();
    if (item == nullptr || items == nullptr) return;
    // The item and everything below it leave together (as the list removes them).
    std::vector<TAppointment*> leaving{item};
    // The vector grows while it is walked, hence the index: push_back may move the elements and
    // break an iterator. With A above B and C, and B above D, it goes from A to A, B, C and then
    // A, B, C, D.
    for (std::size_t i = 0; i < leaving.size(); ++i) {
      for (TAppointment* child : items->Children(leaving[i])) {
        // Each item enters once, so the walk ends even if the parent links form a loop.
        if (std::find(leaving.begin(), leaving.end(), child) == leaving.end()) leaving.push_back(child);
      }
    }
    // The host reads the items' UIDs and drops their handles here, so it has to run before the
    // list deletes the objects.
    host.ItemsLeaving(leaving);
    items->DeleteItem(item);
  });
}

// The kind is part of the lookup: a scheduled item's handle passed to the task routine gives null,
// as does an unknown handle.
void* GetProperty(void* handle, const char* name, std::int32_t index, TPluginItemKind kind) {
  return Guarded<void*>(nullptr, [&](TPluginHost& host) -> void* {
    TAppointment* item = host.ItemOf(handle, kind);
    return item != nullptr ? GetItemProperty(host, *item, name, index) : nullptr;
  });
}

// A handle that does not resolve to an item of this kind makes the call do nothing, and no error
// is noted.
void SetProperty(void* handle, const char* name, const void* value, std::int32_t index, TPluginItemKind kind) {
  GuardedVoid([&](TPluginHost& host) {
    if (TAppointment* item = host.ItemOf(handle, kind)) SetItemProperty(host, *item, name, value, index);
  });
}

// --- The routines by number ---------------------------------------------------

std::int32_t PluginGetAllTasks(ZelvaneListNode** list) {
  return ListItems(list, true, [](TAppointment&) { return true; });
}

// Goes through the window's selection and not the item list, so the handles come in the order the
// window gives.
std::int32_t PluginGetSelectedTasks(ZelvaneListNode** list) {
  if (list != nullptr) *list = nullptr;
  return Guarded<std::int32_t>(0, [&](TPluginHost& host) {
    std::vector<void*> handles;
    if (TPluginWindow* window = PluginWindow()) {
      for (TAppointment* task : window->SelectedTasks()) {
        // Empty entries and scheduled items in the selection are passed over, so the count can be
        // smaller than the selection.
        if (task != nullptr && task->IsATask) handles.push_back(host.HandleOf(task));
      }
    }
    return HandOut(host, handles, list);
  });
}

std::int32_t PluginGetFilteredTasks(ZelvaneListNode** list) {
  TPluginWindow* window = PluginWindow();
  return ListItems(list, true, [window](TAppointment& task) {
    // The null test only keeps the call from failing. Without a window the host has no appointment
    // list either, so the result is empty, not every task.
    return window == nullptr || window->ItemPassesFilter(task);
  });
}

void* PluginNewTask() {
  return NewItem(true);
}

void PluginDeleteTask(void* item) {
  DeleteItem(item, TPluginItemKind::Task);
}

void* PluginGetTaskProperty(void* item, const char* name, std::int32_t index) {
  return GetProperty(item, name, index, TPluginItemKind::Task);
}

void PluginSetTaskProperty(void* item, const char* name, const void* value, std::int32_t index) {
  SetProperty(item, name, value, index, TPluginItemKind::Task);
}

std::int32_t PluginGetAllScheduledItems(ZelvaneListNode** list) {
  return ListItems(list, false, [](TAppointment&) { return true; });
}

// Gives a list like the other routines, but with at most one node. If the current item is missing
// or is a task, the list is null and the count 0.
std::int32_t PluginGetCurrentScheduledItem(ZelvaneListNode** list) {
  if (list != nullptr) *list = nullptr;
  return Guarded<std::int32_t>(0, [&](TPluginHost& host) {
    std::vector<void*> handles;
    TPluginWindow* window = PluginWindow();
    TAppointment* item = window != nullptr ? window->CurrentScheduledItem() : nullptr;
    if (item != nullptr && !item->IsATask) handles.push_back(host.HandleOf(item));
    return HandOut(host, handles, list);
  });
}

std::int32_t PluginGetScheduledItemsInRange(double from, double to, ZelvaneListNode** list) {
  if (list != nullptr) *list = nullptr;
  return Guarded<std::int32_t>(0, [&](TPluginHost& host) {
    std::vector<void*> handles;
    TAppointmentList* items = host.Appointments();
    // A NaN or infinite bound comes from outside and cannot be placed in time, so it gives an
    // empty list and never reaches ItemsBetween.
    if (items != nullptr && std::isfinite(from) && std::isfinite(to)) {
      const std::unique_ptr<TAppointmentList> between = items->ItemsBetween(false, from, to);
      for (TAppointment* item : *between) handles.push_back(host.HandleOf(item));
    }
    return HandOut(host, handles, list);
  });
}

void* PluginNewScheduledItem() {
  return NewItem(false);
}

void PluginDeleteScheduledItem(void* item) {
  DeleteItem(item, TPluginItemKind::Scheduled);
}

void* PluginGetScheduledItemProperty(void* item, const char* name, std::int32_t index) {
  return GetProperty(item, name, index, TPluginItemKind::Scheduled);
}

void PluginSetScheduledItemProperty(void* item, const char* name, const void* value, std::int32_t index) {
  SetProperty(item, name, value, index, TPluginItemKind::Scheduled);
}

// Quick notes have a list of their own, so this does not go through ListItems, but the rules for
// the result are the same.
std::int32_t PluginGetAllNotes(ZelvaneListNode** list) {
  if (list != nullptr) *list = nullptr;
  return Guarded<std::int32_t>(0, [&](TPluginHost& host) {
    std::vector<void*> handles;
    if (TNoteList* notes = host.QuickNotes()) {
      for (TNote* note : *notes) handles.push_back(host.HandleOf(note));
    }
    return HandOut(host, handles, list);
  });
}

// Returns the handle itself, not a list; with no window or no current note it is null, as HandleOf
// maps null to null.
void* PluginGetCurrentNote() {
  return Guarded<void*>(nullptr, [&](TPluginHost& host) -> void* {
    TPluginWindow* window = PluginWindow();
    return window != nullptr ? host.HandleOf(window->CurrentNote()) : nullptr;
  });
}

// Follows the steps of NewItem. A note with no ID yet gets a handle without a key, and
// EndPluginCall gives that handle its key once the save has brought an ID.
void* PluginNewNote() {
  return Guarded<void*>(nullptr, [&](TPluginHost& host) -> void* {
    TNoteList* notes = host.QuickNotes();
    if (notes == nullptr) return nullptr;
    auto note = std::make_unique<TNote>(notes, QString());
    TNote* added = note.get();
    notes->Add(note.release());
    host.NoteJoined(added);
    host.MarkPluginItem(added);
    return host.HandleOf(added);
  });
}

void PluginDeleteNote(void* handle) {
  GuardedVoid([&](TPluginHost& host) {
    TNote* note = host.NoteOf(handle);
    TNoteList* notes = host.QuickNotes();
    if (note == nullptr || notes == nullptr) return;
    // As with items, the host must drop the note's handle and its pending save before the object
    // is deleted.
    host.NoteLeaving(note);
    notes->DeleteNote(note);
  });
}

// The index is not used for notes; the parameter is there because all property getters share one
// function type.
void* PluginGetNoteProperty(void* handle, const char* name, std::int32_t /*index*/) {
  return Guarded<void*>(nullptr, [&](TPluginHost& host) -> void* {
    TNote* note = host.NoteOf(handle);
    return note != nullptr ? GetNoteProperty(host, *note, name) : nullptr;
  });
}

void PluginSetNoteProperty(void* handle, const char* name, const void* value, std::int32_t /*index*/) {
  GuardedVoid([&](TPluginHost& host) {
    if (TNote* note = host.NoteOf(handle)) SetNoteProperty(host, *note, name, value);
  });
}

// The routines' types, checked against the header's.
constexpr ZelvaneGetListFn kGetAllTasks = &PluginGetAllTasks;
constexpr ZelvaneGetListFn kGetSelectedTasks = &PluginGetSelectedTasks;
constexpr ZelvaneGetListFn kGetFilteredTasks = &PluginGetFilteredTasks;
constexpr ZelvaneNewItemFn kNewTask = &PluginNewTask;
constexpr ZelvaneDeleteItemFn kDeleteTask = &PluginDeleteTask;
constexpr ZelvaneGetPropertyFn kGetTaskProperty = &PluginGetTaskProperty;
constexpr ZelvaneSetPropertyFn kSetTaskProperty = &PluginSetTaskProperty;
constexpr ZelvaneGetListFn kGetAllScheduledItems = &PluginGetAllScheduledItems;
constexpr ZelvaneGetListFn kGetCurrentScheduledItem = &PluginGetCurrentScheduledItem;
constexpr ZelvaneGetRangeFn kGetScheduledItemsInRange = &PluginGetScheduledItemsInRange;
constexpr ZelvaneNewItemFn kNewScheduledItem = &PluginNewScheduledItem;
constexpr ZelvaneDeleteItemFn kDeleteScheduledItem = &PluginDeleteScheduledItem;
constexpr ZelvaneGetPropertyFn kGetScheduledItemProperty = &PluginGetScheduledItemProperty;
constexpr ZelvaneSetPropertyFn kSetScheduledItemProperty = &PluginSetScheduledItemProperty;
constexpr ZelvaneGetListFn kGetAllNotes = &PluginGetAllNotes;
// The current note uses the type of the "new" routines because the shape is the same: no
// arguments, a handle as the result.
constexpr ZelvaneNewItemFn kGetCurrentNote = &PluginGetCurrentNote;
constexpr ZelvaneNewItemFn kNewNote = &PluginNewNote;
constexpr ZelvaneDeleteItemFn kDeleteNote = &PluginDeleteNote;
constexpr ZelvaneGetPropertyFn kGetNoteProperty = &PluginGetNoteProperty;
constexpr ZelvaneSetPropertyFn kSetNoteProperty = &PluginSetNoteProperty;

// Takes the type off a function pointer so that one lookup can return all of them. The plug-in has
// to cast the address back to the type that belongs to the number it asked for.
template <typename TFunction>
void* Address(TFunction function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

}  // namespace zelvane

// The plug-in's way in: it asks for a routine by number and gets its address, or null for an
// unknown number. C linkage keeps the exported name plain. The lookup works at any time, while the
// routines themselves do their work only during a command.
extern "C" void* GetCallbackFunction(std::int32_t id) {
  using namespace zelvane;
  switch (id) {
    case ZELVANE_GET_ALL_TASKS: return Address(kGetAllTasks);
    case ZELVANE_GET_SELECTED_TASKS: return Address(kGetSelectedTasks);
    case ZELVANE_GET_FILTERED_TASKS: return Address(kGetFilteredTasks);
    case ZELVANE_NEW_TASK: return Address(kNewTask);
    case ZELVANE_DELETE_TASK: return Address(kDeleteTask);
    case ZELVANE_GET_TASK_PROPERTY: return Address(kGetTaskProperty);
    case ZELVANE_SET_TASK_PROPERTY: return Address(kSetTaskProperty);
    case ZELVANE_GET_ALL_SCHEDULED_ITEMS: return Address(kGetAllScheduledItems);
    case ZELVANE_GET_CURRENT_SCHEDULED_ITEM: return Address(kGetCurrentScheduledItem);
    case ZELVANE_GET_SCHEDULED_ITEMS_IN_RANGE: return Address(kGetScheduledItemsInRange);
    case ZELVANE_NEW_SCHEDULED_ITEM: return Address(kNewScheduledItem);
    case ZELVANE_DELETE_SCHEDULED_ITEM: return Address(kDeleteScheduledItem);
    case ZELVANE_GET_SCHEDULED_ITEM_PROPERTY: return Address(kGetScheduledItemProperty);
    case ZELVANE_SET_SCHEDULED_ITEM_PROPERTY: return Address(kSetScheduledItemProperty);
    case ZELVANE_GET_ALL_NOTES: return Address(kGetAllNotes);
    case ZELVANE_GET_CURRENT_NOTE: return Address(kGetCurrentNote);
    case ZELVANE_NEW_NOTE: return Address(kNewNote);
    case ZELVANE_DELETE_NOTE: return Address(kDeleteNote);
    case ZELVANE_GET_NOTE_PROPERTY: return Address(kGetNoteProperty);
    case ZELVANE_SET_NOTE_PROPERTY: return Address(kSetNoteProperty);
    default: return nullptr;
  }
}
