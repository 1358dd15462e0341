// data/dm/data_module_host.h
// TDMHost: what the data module asks of the main window. The data module
// lives below the user interface and must not include it, so the main window
// implements this interface and registers itself with SetDMHost when it is
// made (and passes nullptr before it goes). With no host registered (tests,
// start-up before the main window exists) the module does the quiet thing:
// every call is skipped and every question answers false. The module's
// boxes and prompts go through TDMPrompts (below), which ui/ registers
// apart from the main window, so they work before the window exists.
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

  // --- The main window's actions the data module runs.
  // ARefresh: every dataset, the item lists and the views read again. The
  // module runs it only once the operation that needed it has returned and
  // nothing is being edited (the item being saved is never freed under it).
  virtual void ARefresh() {}
  // ARepair: compact and repair of the data file.
  virtual void ARepair() {}
};

// The registered host, or nullptr.
TDMHost* DMHost();
void SetDMHost(TDMHost* host);

// TDMPrompts: what the data module shows the user: message boxes, the
// password prompt of an encrypted data file (TfrmAskPassword) and the
// overlay that says what the module is waiting for (TfrmOverlayInfo). ui/
// registers one at start-up (SetDMPrompts); with none the module does the
// quiet thing through the functions below: nothing is shown, every
// question answers the way that gives up (No, Abort), and no password is
// given. Ownership and threads as TDMHost.
enum class TDMBoxType { Error, Warning, Information };
enum class TDMBoxButtons { Ok, YesNo, AbortRetry };
enum class TDMAnswer { Ok, Yes, No, Abort, Retry };

class TDMPrompts {
 public:
  virtual ~TDMPrompts() = default;
  // A modal box with the text (plain text, never markup) and the buttons.
  virtual TDMAnswer MessageBox(const QString& text, TDMBoxType type, TDMBoxButtons buttons) = 0;
  // The password prompt: true on OK with the typed text in password, which
  // the caller wipes after use; false on Cancel.
  virtual bool AskForPassword(QString& password) = 0;
  // The overlay: one at most; a second Show changes its text.
  virtual void ShowOverlayInfo(const QString& text) = 0;
  virtual void HideOverlayInfo() = 0;
};

TDMPrompts* DMPrompts();
void SetDMPrompts(TDMPrompts* prompts);

// The registered prompts' calls, or the quiet answers without them
// (MessageBox: Ok for an OK box, else No or Abort; AskForPassword: false).
TDMAnswer DMMessageBox(const QString& text, TDMBoxType type, TDMBoxButtons buttons);
bool AskForPassword(QString& password);
void ShowOverlayInfo(const QString& text);
void HideOverlayInfo();

}  // namespace zelvane
