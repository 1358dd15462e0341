// data/dm/data_module_host.h
// TDMHost: what the data module asks of the main window. The data module
// lives below the user interface and must not include it, so the main window
// implements this interface and registers itself with SetDMHost when it is
// made (and passes nullptr before it goes). With no host registered (tests,
// start-up before the main window exists) the module does the quiet thing:
// every call is skipped and every question answers false.
//
// Every method has an empty default, so a host overrides only what it shows,
// and later parts add their own calls here without breaking older hosts.
// Ownership: the registered host is borrowed and must outlive its
// registration.
// Threads: user-interface thread only.
#pragma once

#include <QString>

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TDMHost {
 public:
  virtual ~TDMHost() = default;

  // --- The task query was refreshed (in this order, the module refreshing
  // its count of linked items between ReloadItemList and RebuildTaskTree).
  virtual void StopReminderTimer() {}
  virtual void ClearNotesPaneObject() {}
  // Reload the main window's item list from the rows of tasks.
  virtual void ReloadItemList(vsx::TVSXQuery& /*tasks*/) {}
  virtual void RebuildTaskTree() {}
  virtual void RebuildAlarmQueue() {}
  virtual void StartReminderTimer() {}

  // --- The scheduled-items query was refreshed.
  virtual void RequerySchedule() {}

  // --- Contacts.
  virtual void RedrawContactCards() {}
  // Free the current contact; the window then has none.
  virtual void FreeCurrentContact() {}
  // Make a contact from the current row of contacts the current contact.
  virtual void MakeCurrentContact(vsx::TVSXQuery& /*contacts*/) {}
  virtual bool NotesMemoCanFocus() { return false; }
  virtual bool ContactCardsFocused() { return false; }
  virtual void ShowCurrentContactInNotesPane() {}
  virtual void UpdateActionStates() {}

  // --- The progress window of compact and repair.
  virtual void SetProgressPosition(int /*percent*/) {}
  virtual void SetProgressMessage(const QString& /*message*/) {}
};

// The registered host, or nullptr.
TDMHost* DMHost();
void SetDMHost(TDMHost* host);

}  // namespace zelvane
