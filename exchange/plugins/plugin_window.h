// exchange/plugins/plugin_window.h
// TPluginWindow: what the plug-in host asks of the main window. The host lies
// below the windows, so the main window implements this and registers it
// with SetPluginWindow (nullptr before it goes). With none registered the
// host has no lists: list routines give empty lists, new items nil.
//
// Every method but the lists has a quiet default, so tests override only
// what they look at.
// Ownership: the registered window is borrowed and must outlive its
// registration. Threads: user-interface thread only.
#pragma once

#include <QString>
#include <vector>

namespace zelvane {

class TAppointment;
class TAppointmentList;
class TNote;
class TNoteList;

class TPluginWindow {
 public:
  virtual ~TPluginWindow() = default;

  // The window's item lists (Appointments, QuickNotes); null when none.
  virtual TAppointmentList* PluginAppointments() = 0;
  virtual TNoteList* PluginQuickNotes() = 0;

  // The tasks of the selected task-tree nodes, in tree order.
  virtual std::vector<TAppointment*> SelectedTasks() { return {}; }
  // The filter pane's verdict on a task.
  virtual bool ItemPassesFilter(TAppointment& /*task*/) { return true; }
  // The scheduled item of the selected planner item (the recurring item
  // itself for an occurrence), or null.
  virtual TAppointment* CurrentScheduledItem() { return nullptr; }
  // The note the notes pane shows, else the one selected in its combo, or null.
  virtual TNote* CurrentNote() { return nullptr; }

  // A command is about to free these objects (a plug-in deleted them; a
  // task's subtasks come with it): the window lets go of every pointer it
  // holds to them, since its views are read again only after the command.
  virtual void ItemsLeaving(const std::vector<TAppointment*>& /*items*/) {}
  virtual void NoteLeaving(TNote* /*note*/) {}

  // After a command that touched items: the ARefresh action.
  virtual void RefreshAfterPlugin() {}
  // The version question (Yes and No); true for Yes.
  virtual bool AskPluginQuestion(const QString& /*text*/) { return false; }
  // An error a command met, shown once the command is over.
  virtual void ShowPluginError(const QString& /*text*/) {}

  // The main menu: one entry (AddPluginMenuItem), and every entry removed.
  virtual void AddPluginMenuItem(int /*pluginIndex*/, const QString& /*caption*/, int /*menuCode*/,
                                 int /*entryIndex*/) {}
  virtual void RemovePluginMenuItems() {}
};

TPluginWindow* PluginWindow();
void SetPluginWindow(TPluginWindow* window);

}  // namespace zelvane
