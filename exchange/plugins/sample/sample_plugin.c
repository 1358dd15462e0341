/* exchange/plugins/sample/sample_plugin.c
 * The sample plug-in: an example for plug-in authors, built by the project
 * beside the program (Plugins/sample_plugin.so) and used by its tests.
 * Two entries in the Tools menu:
 *   0 "Rename Selected Tasks": walks the selected tasks and puts "[Sample] "
 *     in front of each description that does not start with it yet;
 *   1 "New Task and Quick Note": creates a to-do task and a quick note.
 * Written in C against zelvane_plugin.h alone.
 */
#include <dlfcn.h>
#include <stddef.h>
#include <string.h>

#include "exchange/plugins/zelvane_plugin.h"

static ZelvaneGetCallbackFunctionFn g_callback = NULL;

/* A host routine into a function pointer: POSIX's way from a data pointer
 * (what GetCallbackFunction returns) to a function pointer. */
#define ROUTINE(variable, id) (*(void**)(&(variable)) = g_callback(id))

static void CopyText(char* buffer, const char* text) {
  /* The host's buffers are ZELVANE_PLUGIN_TEXT_SIZE bytes, zero-filled. */
  strncpy(buffer, text, ZELVANE_PLUGIN_TEXT_SIZE - 1);
}

ZELVANE_PLUGIN_EXPORT void introduce(char* name, char* version, char* author, char* description) {
  CopyText(name, "Sample Plugin");
  CopyText(version, "1.0");
  CopyText(author, "The Zelvane developers");
  CopyText(description,
           "An example plug-in: renames the selected to-do tasks, and creates a task and a quick note.");
}

ZELVANE_PLUGIN_EXPORT int32_t check_ver(uint32_t major, uint32_t minor, uint32_t release, uint32_t build) {
  (void)major, (void)minor, (void)release, (void)build;
  return 1;
}

ZELVANE_PLUGIN_EXPORT int32_t init(void* hostModule) {
  /* POSIX's way from dlsym's object pointer to a function pointer. */
  *(void**)(&g_callback) = dlsym(hostModule, ZELVANE_GET_CALLBACK_NAME);
  return g_callback != NULL;
}

ZELVANE_PLUGIN_EXPORT int32_t menu_option(char* caption, int32_t index, uint16_t* menuCode) {
  static const char* const kCaptions[] = {"Rename Selected Tasks", "New Task and Quick Note"};
  if (index < 0 || index > 1) return 1;
  CopyText(caption, kCaptions[index]);
  *menuCode = ZELVANE_MENU_TOOLS;
  return 0;
}

/* UTF-16 text of ASCII text, at most `size` - 1 units. */
static void Wide(uint16_t* target, size_t size, const char* text) {
  size_t i = 0;
  for (; text[i] != 0 && i + 1 < size; ++i) target[i] = (uint16_t)(unsigned char)text[i];
  target[i] = 0;
}

static size_t WideLength(const uint16_t* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

static void RenameSelectedTasks(void) {
  ZelvaneGetListFn getSelected;
  ZelvaneGetPropertyFn get;
  ZelvaneSetPropertyFn set;
  ZelvaneListNode* node = NULL;
  uint16_t prefix[16];
  size_t prefixLength;
  ROUTINE(getSelected, ZELVANE_GET_SELECTED_TASKS);
  ROUTINE(get, ZELVANE_GET_TASK_PROPERTY);
  ROUTINE(set, ZELVANE_SET_TASK_PROPERTY);
  if (getSelected == NULL || get == NULL || set == NULL) return;
  Wide(prefix, 16, "[Sample] ");
  prefixLength = WideLength(prefix);
  getSelected(&node);
  for (; node != NULL; node = node->Next) {
    const uint16_t* description = (const uint16_t*)get(node->Item, "DESCRIPTION", 0);
    uint16_t renamed[1024];
    size_t length;
    if (description == NULL) continue;
    length = WideLength(description);
    if (length >= prefixLength && memcmp(description, prefix, prefixLength * 2) == 0) continue;
    if (length + prefixLength + 1 > 1024) length = 1024 - prefixLength - 1;
    memcpy(renamed, prefix, prefixLength * 2);
    memcpy(renamed + prefixLength, description, length * 2);
    renamed[prefixLength + length] = 0;
    set(node->Item, "DESCRIPTION", renamed, 0);
  }
}

static void NewTaskAndNote(void) {
  ZelvaneNewItemFn newTask;
  ZelvaneSetPropertyFn setTask;
  ZelvaneNewItemFn newNote;
  ZelvaneSetPropertyFn setNote;
  uint16_t text[64];
  void* task;
  void* note;
  int64_t priority = 2;
  ROUTINE(newTask, ZELVANE_NEW_TASK);
  ROUTINE(setTask, ZELVANE_SET_TASK_PROPERTY);
  ROUTINE(newNote, ZELVANE_NEW_NOTE);
  ROUTINE(setNote, ZELVANE_SET_NOTE_PROPERTY);
  if (newTask == NULL || setTask == NULL || newNote == NULL || setNote == NULL) return;
  task = newTask();
  Wide(text, 64, "Task from the sample plug-in");
  setTask(task, "DESCRIPTION", text, 0);
  setTask(task, "PRIORITY", &priority, 0);
  note = newNote();
  Wide(text, 64, "Quick note from the sample plug-in");
  setNote(note, "NOTESCLEAN", text, 0);
}

ZELVANE_PLUGIN_EXPORT void start(int32_t index) {
  if (g_callback == NULL) return;
  if (index == 0) RenameSelectedTasks();
  if (index == 1) NewTaskAndNote();
}
