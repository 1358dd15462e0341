// ui/main/main_window_plugins.h
// TMainWindowPlugins: the command "&Plugins..." (the manager dialog), what
// the plug-in host (exchange/plugins/) asks of the main window, answered over
// its lists, task tree, schedule and notes pane, and the plug-in entries of its main menu: a separator, then one action per
// entry, in the submenu of the entry's menu code (a View or Help menu is made
// when the window has none, and goes with the last entry).
// Ownership: a child object of the window, registered as the plug-in window
// while it lives. Threads: user-interface thread only.
#pragma once

#include <QObject>

#include "data/texts/language_manager.h"
#include "exchange/plugins/plugin_window.h"

class QAction;
class QMenu;

namespace zelvane {

class TfrmZLVMain;

class TMainWindowPlugins : public QObject, public TPluginWindow {
  Q_OBJECT

 public:
  explicit TMainWindowPlugins(TfrmZLVMain& window);
  ~TMainWindowPlugins() override;
  // The window's, made on first use.
  static TMainWindowPlugins& Of(TfrmZLVMain& window);

  TAppointmentList* PluginAppointments() override;
  TNoteList* PluginQuickNotes() override;
  std::vector<TAppointment*> SelectedTasks() override;
  bool ItemPassesFilter(TAppointment& task) override;
  TAppointment* CurrentScheduledItem() override;
  TNote* CurrentNote() override;
  void ItemsLeaving(const std::vector<TAppointment*>& items) override;
  void NoteLeaving(TNote* note) override;
  void RefreshAfterPlugin() override;
  bool AskPluginQuestion(const QString& text) override;
  void ShowPluginError(const QString& text) override;
  void AddPluginMenuItem(int pluginIndex, const QString& caption, int menuCode, int entryIndex) override;
  void RemovePluginMenuItems() override;

  // The submenu of a menu code (2001-2008), made when `make` and missing;
  // null for any other code.
  QMenu* Submenu(int menuCode, bool make);

  // "&Plugins...", at the end of the window's own Tools commands.
  QAction* APlugins;

 private:
  void UpdateStrings();

  TfrmZLVMain& m_window;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
