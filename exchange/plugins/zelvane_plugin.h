/* exchange/plugins/zelvane_plugin.h
 * The plug-in interface of Zelvane, version 1: the one header a plug-in
 * author includes. C, so a plug-in may be written in C or C++.
 *
 * A plug-in is a shared library ("*.so") in the user's plug-in folder: beside
 * the executable in "Plugins/" for a copy that is not installed, else
 * "$XDG_DATA_HOME/Zelvane/Plugins/". It is loaded only when the file and its
 * folder belong to the user (or root) and no one else may write them.
 *
 * Exports (C calling convention, by these exact names; only the low 16 bits
 * of a returned number count):
 *   introduce   (name, version, author, description): four host buffers of
 *               ZELVANE_PLUGIN_TEXT_SIZE bytes, zero-filled; write
 *               Windows-1252 text into them. A text without a terminating
 *               zero is taken as the whole buffer.
 *   check_ver   (major, minor, release, build) of the program: non-zero when
 *               the plug-in works with it. Optional; on zero the user is
 *               asked whether to load it anyway.
 *   init        (the program's module handle, as dlopen(NULL) gives it):
 *               non-zero when ready. Find ZELVANE_GET_CALLBACK_NAME in the
 *               module with dlsym.
 *   menu_option (caption buffer of ZELVANE_PLUGIN_TEXT_SIZE bytes, entry
 *               index from 0, the menu code to fill): zero while the caption
 *               and code describe that entry, non-zero after the last.
 *   start       (entry index): runs the command the user chose.
 * A plug-in without introduce, init or start is listed but disabled.
 *
 * During start a plug-in may call the host routines that
 * GetCallbackFunction(id) returns (ids below, NULL for any other):
 *  * Handles name items and notes; they stay valid while the item exists.
 *    The host checks every handle: an unknown or deleted one, or one of the
 *    wrong kind (a note given to a task routine), gets NULL or no effect.
 *  * Lists are chains of ZelvaneListNode; list routines store the first
 *    node (NULL for none) and return the number of nodes.
 *  * Property values: integers are 8-byte int64_t boxes, times and
 *    date-times 8-byte doubles (days since 1899-12-30, the time as the
 *    fraction; dates of a day are whole numbers in an int64_t box); ANSI
 *    texts are zero-terminated Windows-1252, wide texts zero-terminated
 *    UTF-16. A set routine reads its value in the form the get routine of
 *    the same name returns, so what was read can be written back.
 *  * Everything the host returns (nodes, boxes, texts) belongs to the host
 *    and is freed when start returns; never free it. Items and notes created
 *    or changed are saved, in one transaction, when start returns.
 *  * A routine that fails returns NULL or 0 and changes nothing; the error
 *    is shown to the user once start returns.
 * Threads: the host calls a plug-in on its user-interface thread only, and
 * the routines may be called only from inside start on that thread.
 */
#ifndef ZELVANE_PLUGIN_H
#define ZELVANE_PLUGIN_H

#include <stdint.h>

#define ZELVANE_PLUGIN_INTERFACE_VERSION 1
#define ZELVANE_PLUGIN_TEXT_SIZE 256
#define ZELVANE_GET_CALLBACK_NAME "GetCallbackFunction"

#if defined(__GNUC__)
#define ZELVANE_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define ZELVANE_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* One node of a list the host hands out. */
typedef struct ZelvaneListNode {
  void* Item;
  struct ZelvaneListNode* Next;
} ZelvaneListNode;

/* The exports of a plug-in. */
typedef void (*ZelvaneIntroduceFn)(char* name, char* version, char* author, char* description);
typedef int32_t (*ZelvaneCheckVerFn)(uint32_t major, uint32_t minor, uint32_t release, uint32_t build);
typedef int32_t (*ZelvaneInitFn)(void* hostModule);
typedef int32_t (*ZelvaneMenuOptionFn)(char* caption, int32_t index, uint16_t* menuCode);
typedef void (*ZelvaneStartFn)(int32_t index);

/* The program's export. */
typedef void* (*ZelvaneGetCallbackFunctionFn)(int32_t id);

/* Menu codes: the main-menu submenu an entry joins. */
enum ZelvaneMenuCode {
  ZELVANE_MENU_FILE = 2001,
  ZELVANE_MENU_TODO = 2002,
  ZELVANE_MENU_VIEW = 2003,
  ZELVANE_MENU_NOTES = 2004,
  ZELVANE_MENU_SCHEDULE = 2005,
  ZELVANE_MENU_CONTACTS = 2006,
  ZELVANE_MENU_TOOLS = 2007,
  ZELVANE_MENU_HELP = 2008
};

/* Host routine numbers, with the type of each routine. */
enum ZelvaneCallbackId {
  ZELVANE_GET_ALL_TASKS = 1101,              /* ZelvaneGetListFn */
  ZELVANE_GET_SELECTED_TASKS = 1102,         /* ZelvaneGetListFn, tree order */
  ZELVANE_GET_FILTERED_TASKS = 1103,         /* ZelvaneGetListFn */
  ZELVANE_NEW_TASK = 1104,                   /* ZelvaneNewItemFn */
  ZELVANE_DELETE_TASK = 1105,                /* ZelvaneDeleteItemFn */
  ZELVANE_GET_TASK_PROPERTY = 1106,          /* ZelvaneGetPropertyFn */
  ZELVANE_SET_TASK_PROPERTY = 1107,          /* ZelvaneSetPropertyFn */
  ZELVANE_GET_ALL_SCHEDULED_ITEMS = 1201,    /* ZelvaneGetListFn */
  ZELVANE_GET_CURRENT_SCHEDULED_ITEM = 1202, /* ZelvaneGetListFn: 1 node or none */
  ZELVANE_GET_SCHEDULED_ITEMS_IN_RANGE = 1203, /* ZelvaneGetRangeFn */
  ZELVANE_NEW_SCHEDULED_ITEM = 1204,         /* ZelvaneNewItemFn */
  ZELVANE_DELETE_SCHEDULED_ITEM = 1205,      /* ZelvaneDeleteItemFn */
  ZELVANE_GET_SCHEDULED_ITEM_PROPERTY = 1206, /* ZelvaneGetPropertyFn */
  ZELVANE_SET_SCHEDULED_ITEM_PROPERTY = 1207, /* ZelvaneSetPropertyFn */
  ZELVANE_GET_ALL_NOTES = 1301,              /* ZelvaneGetListFn */
  ZELVANE_GET_CURRENT_NOTE = 1302,           /* ZelvaneNewItemFn (returns the note shown) */
  ZELVANE_NEW_NOTE = 1303,                   /* ZelvaneNewItemFn */
  ZELVANE_DELETE_NOTE = 1304,                /* ZelvaneDeleteItemFn */
  ZELVANE_GET_NOTE_PROPERTY = 1305,          /* ZelvaneGetPropertyFn */
  ZELVANE_SET_NOTE_PROPERTY = 1306           /* ZelvaneSetPropertyFn */
};

typedef int32_t (*ZelvaneGetListFn)(ZelvaneListNode** list);
typedef int32_t (*ZelvaneGetRangeFn)(double from, double to, ZelvaneListNode** list);
typedef void* (*ZelvaneNewItemFn)(void);
typedef void (*ZelvaneDeleteItemFn)(void* item);
/* name: ANSI, compared without regard to case; index: the day 1-7 of
 * "RECURRING.DAYS", else unused. NULL for an unknown name or handle. */
typedef void* (*ZelvaneGetPropertyFn)(void* item, const char* name, int32_t index);
typedef void (*ZelvaneSetPropertyFn)(void* item, const char* name, const void* value, int32_t index);

/* Properties (get form; set reads the same form). "ID", "SCHEDULED" and
 * "SCHEDULEDNUMBER" are read only. Values out of range change nothing:
 * "PRIORITY" 0-8, "COMPLETED" 0-100, "DURATION" not negative, "SUBTASKOF"
 * 0 or an existing task that is neither the item nor below it. Texts are
 * kept whole or not at all: "DESCRIPTION" up to 100 characters, "UID" up to
 * 150, a new category name up to 50 and a new assignee up to 100; a longer
 * one changes nothing and is reported as an error. A new category or
 * assignee is added only when the user agrees, as when typed.
 * Tasks: ID UID DATECREATED DATECOMPLETED COLOR SUBTASKOF LINKEDTO PRIORITY
 *   SCHEDULED SCHEDULEDNUMBER COMPLETED DUEDATE RECURRING.YES RECURRING.TYPE
 *   RECURRING.EVERY RECURRING.DAYS RECURRING.NOENDDATE RECURRING.ENDDATE
 *   RECURRINGSTRING TIME DURATION DESCRIPTION NOTESRTF NOTESCLEAN REMIND.YES
 *   REMIND.MINUTESBEFORE REMIND.WHEN CATEGORIES ASSIGNEES ALWAYSVISIBLE
 *   TASKORDER STATUS NRATTACHMENTS LASTCHANGED
 * Scheduled items: as tasks, with BEGINDATE for DUEDATE and WHOLEDAY, and
 *   without SUBTASKOF SCHEDULED SCHEDULEDNUMBER ALWAYSVISIBLE TASKORDER
 *   NRATTACHMENTS.
 * Notes: ID DATETIME NOTESRTF NOTESCLEAN.
 * Texts: UID RECURRINGSTRING NOTESRTF ANSI; DESCRIPTION NOTESCLEAN
 * CATEGORIES ASSIGNEES STATUS UTF-16. Doubles: TIME REMIND.WHEN TASKORDER
 * LASTCHANGED DATETIME. Every other property is an int64_t box. */

#ifdef __cplusplus
}
#endif

#endif /* ZELVANE_PLUGIN_H */
