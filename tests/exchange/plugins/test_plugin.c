/* tests/exchange/plugins/test_plugin.c
 * Small plug-ins for the loading tests, one source built several times
 * (plugin_tests.cmake) with these switches:
 *   TP_NAME          the name introduce gives (none: no introduce export)
 *   TP_ENTRIES       number of menu entries, each with code TP_CODE
 *   TP_CHECK_VER     what check_ver answers (none: no check_ver export)
 *   TP_INIT          what init answers (none: no init export)
 *   TP_NO_START      no start export
 * Each call is reported to the test through ZelvaneTestPluginEvent, which
 * the test executable exports.
 */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "exchange/plugins/zelvane_plugin.h"

#ifndef TP_ENTRIES
#define TP_ENTRIES 0
#endif
#ifndef TP_CODE
#define TP_CODE ZELVANE_MENU_TOOLS
#endif
#ifndef TP_LABEL
#define TP_LABEL "?"
#endif

typedef void (*EventFn)(const char* event);

static void Report(const char* format, int value) {
  char text[128];
  EventFn event;
  /* POSIX's way from dlsym's object pointer to a function pointer. */
  *(void**)(&event) = dlsym(RTLD_DEFAULT, "ZelvaneTestPluginEvent");
  if (event == NULL) return;
  snprintf(text, sizeof text, format, TP_LABEL, value);
  event(text);
}

#ifdef TP_NAME
ZELVANE_PLUGIN_EXPORT void introduce(char* name, char* version, char* author, char* description) {
  strcpy(name, TP_NAME);
  strcpy(version, "2.5");
  strcpy(author, "Tests");
#ifdef TP_LONG_DESCRIPTION
  /* All 256 bytes without a terminating zero. */
  memset(description, 'd', ZELVANE_PLUGIN_TEXT_SIZE);
#else
  strcpy(description, "A plug-in of the tests.");
#endif
  Report("introduce %s %d", 0);
}
#endif

#ifdef TP_CHECK_VER
ZELVANE_PLUGIN_EXPORT int32_t check_ver(uint32_t major, uint32_t minor, uint32_t release, uint32_t build) {
  (void)release, (void)build;
  Report("check_ver %s %d", (int)(major * 100 + minor));
  return TP_CHECK_VER;
}
#endif

#ifdef TP_INIT
ZELVANE_PLUGIN_EXPORT int32_t init(void* hostModule) {
  Report("init %s %d", dlsym(hostModule, ZELVANE_GET_CALLBACK_NAME) != NULL);
  return TP_INIT;
}
#endif

ZELVANE_PLUGIN_EXPORT int32_t menu_option(char* caption, int32_t index, uint16_t* menuCode) {
  if (index >= TP_ENTRIES) return 1;
  snprintf(caption, ZELVANE_PLUGIN_TEXT_SIZE, "%s entry %d", TP_LABEL, (int)index);
  *menuCode = TP_CODE;
  return 0x10000; /* only the low 16 bits count: this is a zero */
}

#ifndef TP_NO_START
ZELVANE_PLUGIN_EXPORT void start(int32_t index) {
  Report("start %s %d", (int)index);
}
#endif
