// exchange/plugins/plugin_host.h
// TPluginHost: the host's side of a plug-in command, behind the routines of
// GetCallbackFunction (plugin_callbacks.cpp): the handles given out, the
// blocks handed out during the command, and the objects it touched.
//
// A command (RunCommand):
//   idle --BeginPluginCall--> in a call: blocks and touched list empty, the
//     live items noted --the plug-in's start, calling back--> still in a call
//     --EndPluginCall--> touched objects saved in one transaction, the
//     window refreshed when anything was touched or deleted
//     --FreePluginBlocks--> idle: every block freed; the first error met is
//     shown. EndPluginCall and FreePluginBlocks run whatever start or a save
//     did, so memory and the data file agree after a failing command.
// Handles: opaque numbers, never addresses. Each names one item or note with
// its kind (task, scheduled item, note) and its key (a task's UID, a note's
// ID once saved), so it follows its object through a reload of the lists and
// stays valid while the object exists. A handle is honoured only in a call,
// only for the kind asked for, and only while its object is in the window's
// list: anything else resolves to null, never to a freed object.
// Invariants: 1. every pointer in the touched list is in the live set.
//  2. a deleted item's subtree leaves the live set, the touched list and the
//     handle table together (ItemsLeaving).
// Threads: user-interface thread only; one command at a time (a command
// started from inside another's start is refused).
#pragma once

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "exchange/plugins/zelvane_plugin.h"

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TNote;
class TNoteList;

enum class TPluginItemKind : std::uint8_t { Task, Scheduled, Note };

class TPluginHost {
 public:
  TPluginHost();
  ~TPluginHost();
  TPluginHost(const TPluginHost&) = delete;
  TPluginHost& operator=(const TPluginHost&) = delete;

  // Runs one command: BeginPluginCall, `start`, EndPluginCall,
  // FreePluginBlocks, then the first error met shown through the window.
  // Nothing leaves it: an exception of `start` counts as an error.
  void RunCommand(const std::function<void()>& start);

  void BeginPluginCall();
  void EndPluginCall();
  void FreePluginBlocks();
  bool InCall() const { return m_inCall; }

  // The first error of the command is kept; later ones are dropped.
  void NoteError(const QString& text);
  QString TakeError();

  // --- Handles
  void* HandleOf(TAppointment* item);
  void* HandleOf(TNote* note);
  // The object of a handle of that kind, or null.
  TAppointment* ItemOf(void* handle, TPluginItemKind kind);
  TNote* NoteOf(void* handle);
  // A new object joined its list during the call.
  void ItemJoined(TAppointment* item);
  void NoteJoined(TNote* note);
  // Objects about to be freed by a deletion: out of the live set, the touched
  // list and the handle table, and out of the window's views; a refresh is due.
  void ItemsLeaving(const std::vector<TAppointment*>& items);
  void NoteLeaving(TNote* note);
  // The key of an object changed (a UID written): its handle follows.
  void Rekey(TAppointment* item);

  // --- Touched objects, each listed once.
  void MarkPluginItem(TAppointment* item);
  void MarkPluginItem(TNote* note);
  std::size_t TouchedCount() const { return m_touchedItems.size() + m_touchedNotes.size(); }
  bool RefreshDue() const { return m_refreshDue; }

  // --- Blocks handed to the plug-in, freed by FreePluginBlocks.
  // A list of the handles, nodes chained in order; returns its first node.
  ZelvaneListNode* MakeList(const std::vector<void*>& handles);
  std::int64_t* IntegerBox(std::int64_t value);
  double* DoubleBox(double value);
  char* AnsiText(const QByteArray& bytes);
  char16_t* WideText(const QString& text);
  std::size_t BlockCount() const { return m_blocks.size(); }

  // The window's lists (null without a registered window).
  TAppointmentList* Appointments() const;
  TNoteList* QuickNotes() const;

 private:
  struct THandle {
    TPluginItemKind Kind;
    void* Object;
    QString Key;  // empty: the object is found by its address alone
  };

  void* HandleFor(TPluginItemKind kind, void* object, const QString& key);
  void* Resolve(void* handle, bool note, TPluginItemKind kind);
  static QString KeyOf(const TAppointment& item);
  static QString KeyOf(const TNote& note);
  void SaveTouched();
  void Forget(void* object);

  bool m_inCall = false;
  bool m_refreshDue = false;
  QString m_error;
  std::uintptr_t m_nextHandle;
  std::unordered_map<std::uintptr_t, THandle> m_handles;
  std::unordered_map<QString, std::uintptr_t> m_byKey;     // "T"/"S"/"N" + key
  std::unordered_map<const void*, std::uintptr_t> m_byObject;
  std::unordered_set<const void*> m_live;
  // UIDs of the live items, made on the first handle whose object moved.
  std::unordered_map<QString, TAppointment*> m_liveByUid;
  bool m_liveByUidMade = false;
  std::vector<TAppointment*> m_touchedItems;
  std::vector<TNote*> m_touchedNotes;
  std::unordered_set<const void*> m_touched;
  // Blocks: each an owned byte array; lists keep their nodes in one array.
  std::deque<std::unique_ptr<std::uint8_t[]>> m_blocks;
};

// The host of the running program (GetCallbackFunction's).
TPluginHost& PluginHost();

}  // namespace zelvane

// The program's export, looked up by plug-ins by name.
extern "C" ZELVANE_PLUGIN_EXPORT void* GetCallbackFunction(std::int32_t id);
