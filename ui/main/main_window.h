// ui/main/main_window.h
// TfrmZLVMain: the organiser's main window; one instance, frmZLVMain, made
// by the program's main block after the data module (program_start.h).
//
// Creation: its settings store RC becomes the program's (Settings()), the
// settings are loaded (settings_startup.h), and the first data file opens:
// the command line's, else "LastDB", else "Default.zlv" in the default data
// folder. The window shows the open file's full name (the panes come
// later); its caption is the application's title, " - " and the file's
// name part.
// Item lists: the window owns Appointments and QuickNotes
// (data/items/main_item_lists.h), loads them whenever a data file opens and,
// as the data module's host, reloads Appointments on every refresh of the
// task query. The status bar shows the to-do counts "visible / completed /
// total" (TodoStatus), the schedule's "completed / total" (ScheduleStatus)
// and the number of quick notes (QuickNotesStatus).
// Requests of other starts (HandleInstanceRequest): show restores and
// raises the window, quit saves and exits, open switches to the file.
// Exit (closing the window, or quit): SaveAndShutDown stops the data
// module's lock work (a wait for another instance ends there), saves
// "LastDB" and the settings, flushes the data file's buffers and closes the
// database, once.
// Ownership: the data module DM must outlive the window.
// Threads: user-interface thread only.
#pragma once

#include <QMainWindow>
#include <QString>
#include <memory>

#include "data/dm/data_module_host.h"
#include "data/items/contact.h"
#include "data/items/main_item_lists.h"
#include "data/settings/registry_center.h"
#include "ui/main/instance_protocol.h"

class QLabel;

namespace zelvane {

class TContactsPane;
class TNotesPane;

class TfrmZLVMain : public QMainWindow, public TDMHost {
  Q_OBJECT

 public:
  explicit TfrmZLVMain(const QString& commandLineFile);
  ~TfrmZLVMain() override;

  TRegistryCenter RC;

  // The data file's switch, in one place until the full one with its
  // fall-backs and start-up choices comes (data_file_switch.cpp): opens
  // fileName (empty: the default file, made with its folder when missing,
  // with the IDS_405 box) with every shared dataset and makes it "LastDB".
  // On failure an error box gives the reason, the file open before stays
  // open, and the result is false.
  bool SwitchDataFile(const QString& fileName);
  // The file now open, empty when none is.
  const QString& DataFileName() const { return m_dataFileName; }

  void HandleInstanceRequest(const TInstanceRequest& request);
  void QuitInstance();
  void SaveAndShutDown();

  TAppointmentList& Appointments() { return m_itemLists.Appointments; }
  TNoteList& QuickNotes() { return m_itemLists.QuickNotes; }
  // The status bar's counts, from the item lists.
  void UpdateStatusBar();

  // The contact cards and the notes pane (contact_notes_panes.cpp), and
  // the contact under the cards' cursor (made by the data module).
  TContactsPane& ContactsPane() { return *m_contactsPane; }
  TNotesPane& NotesPane() { return *m_notesPane; }
  std::unique_ptr<TContact> CurrentContact;

  // --- TDMHost
  void ReloadItemList(vsx::TVSXQuery& tasks) override;
  void ClearNotesPaneObject() override;
  void RedrawContactCards() override;
  void FreeCurrentContact() override;
  void MakeCurrentContact(vsx::TVSXQuery& contacts) override;
  bool NotesMemoCanFocus() override;
  bool ContactCardsFocused() override;
  void ShowCurrentContactInNotesPane() override;
  void UpdateActionStates() override;
  // Every dataset read again, with the item lists and the status bar.
  void ARefresh() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void OpenWithDatasets(const QString& fileName);
  void ShowDataFile(const QString& fileName);
  QWidget* MakeContactAndNotesPanes(QWidget* dataFileView);
  // Before the data file closes for good: the notes pane writes what it
  // shows, the attachments opened in other programs are finished.
  void SavePanesForExit();

  QLabel* m_dataFileLabel;
  QLabel* m_todoStatus;
  QLabel* m_scheduleStatus;
  QLabel* m_quickNotesStatus;
  TContactsPane* m_contactsPane = nullptr;
  TNotesPane* m_notesPane = nullptr;
  TMainItemLists m_itemLists;
  QString m_dataFileName;
  bool m_shutDown = false;
};

// The program's main window, while it exists.
extern TfrmZLVMain* frmZLVMain;

// "Default.zlv" in the default data folder.
QString DefaultDataFileName();

}  // namespace zelvane
