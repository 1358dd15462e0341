/*
 * Holds the English wording of the main window in one table of key and text pairs and hands it out
 * through a single accessor. The table is built when the accessor first runs, with the import and
 * export texts from BuiltInExchangeTexts passed in as a further set, and later calls get the same
 * object. Placeholders are stored unfilled, so a text that has them must be completed after it is
 * fetched. The keys tie each text to the code that asks for it: a key renamed here has to be
 * renamed there too.
 */
#include "ui/main/main_window_texts.h"

#include "exchange/exchange_texts.h"

namespace zelvane {

// The table is a function-local static, so C++ runs its constructor once, even when two threads
// make the first call together, and BuiltInExchangeTexts is called only during that first run. The
// guarantee covers the making of the object alone; what threads may do with it afterwards depends
// on TLocalizedTexts. The caller gets a reference to the shared object and must not delete it.
TLocalizedTexts& MainWindowTexts() {
  // Keys come in three forms: a component with its property ("AExit.Caption"), a number ("IDS_68")
  // and a name ("strFileInUse"). An ampersand marks the access key, so "E&xit" shows as Exit with
  // x as its key. Two placeholder styles are mixed: QString::arg fills %1 but leaves %s alone, so
  // a text such as IDS_408 needs another way of substitution. The file filters join description
  // and pattern with "|", while Qt's file dialogs expect ";;" between filters, so they need
  // converting before they reach one.
  static TLocalizedTexts texts(
      kMainWindowTextsName,
      {
          // menus and actions
          {"FileMenu.Caption", "&File"},
          {"RecentDatabasesMenu.Caption", "Recent &Databases"},
          {"FoldersMenu.Caption", "Open &Folder"},
          {"ToolsMenu.Caption", "&Tools"},
          {"ANewDB.Caption", "&New Database"},
          {"AOpenDB.Caption", "&Open Database"},
          {"ASaveDB.Caption", "&Save Database"},
          {"ASaveAsDB.Caption", "S&ave Database As..."},
          {"AShortcutsDB.Caption", "Database Shortcuts"},
          {"ARepair.Caption", "Compact and &Repair"},
          {"ARestore.Caption", "Old &Restore..."},
          {"ABackup.Caption", "&Backup..."},
          {"ADatabaseFileFolder.Caption", "&Database file"},
          {"ASettingsFolder.Caption", "&Settings (.ini)"},
          {"ABackupFolder.Caption", "&Backup"},
          {"AErrorLogFileFolder.Caption", "&Error log file"},
          {"AExit.Caption", "E&xit"},
          {"AOptions.Caption", "&Options"},
          {"ATaskOptions.Caption", "To-do Options..."},
          {"AAppOptions.Caption", "Schedule Options..."},
          {"ANotesOptions.Caption", "Quick Notes Options..."},
          {"APlugins.Caption", "&Plugins..."},
          // file dialogs
          {"ODDB.Filter", "Zelvane files (*.zlv)|*.zlv|All files (*.*)|*.*"},
          {"SDDB.Filter", "Zelvane files (*.zlv)|*.zlv|All files (*.*)|*.*"},
          {"ODBackup.Filter", "Zelvane Backup (*.zbu)|*.zbu|All files (*.*)|*.*"},
          // the start-up dialog
          {"OpenTasks.Title", "Open"},
          {"OpenTasks.TryAgain", "Try again"},
          {"OpenTasks.OpenOther", "Open other file"},
          {"OpenTasks.CreateNew", "Create new file"},
          {"OpenTasks.Terminate", "Terminate Zelvane"},
          // status bar
          {"TodoStatus.Hint", "Number of to-do tasks (Visible / Completed / Total)"},
          {"ScheduleStatus.Hint", "Number of scheduled tasks (Completed / Total)"},
          {"QuickNotesStatus.Hint", "Number of quick notes"},
          // pane placeholders
          {"strPaneTodo", "To-do: %1 tasks loaded"},
          {"strPaneSchedule", "Schedule: %1 scheduled items loaded"},
          {"strPaneContacts", "Contacts: %1 contacts loaded"},
          {"strPaneNotes", "Quick notes: %1 notes loaded"},
          // saving and closing
          {"IDS_68", "Do you want to try again?"},
          {"IDS_108", "Do you want to turn on auto check for updates option?"},
          {"IDS_109",
           "Zelvane will periodically check our web site for the new version of software. Don't forget to allow "
           "internet access if you use software firewall!"},
          {"IDS_130", "If you close Zelvane it will not be able to remind you about upcoming events."},
          {"IDS_131", "Are you sure you want to do that?"},
          // data-file commands
          {"IDS_163", "Error openning file:"},
          {"IDS_403", "File not found"},
          {"IDS_405", "New database file created"},
          {"IDS_408", "File \"%s\" is protected with password."},
          {"IDS_409", "Please, enter password for this file"},
          {"IDS_415", "File \"%s\" is saved with old version of Zelvane."},
          {"IDS_416", "Before converting, program will save the copy of this file to '%s'."},
          {"IDS_417", "Please note that any changes you made with new version of software"},
          {"IDS_418", "from this moment WILL NOT be applied to the backup file!"},
          {"IDS_419", "Backup "},
          {"IDS_422", "Choose new database file name"},
          {"IDS_426", "Choose database file name"},
          {"IDS_430", "Copy file"},
          {"IDS_525", "Backup for this file wasn't executed yet!"},
          {"strFileInUse",
           "The file \"%1\" is open in another program or another Zelvane window. Close it there first, or "
           "choose another name."},
          {"strCopyFailed", "The data file could not be copied to \"%1\":"},
          {"strCreateFailed", "A new data file could not be made as \"%1\":"},
          // maintenance
          {"IDS_360", "This option is kept because of compatibility with older versions."},
          {"IDS_361", "Backup functionality is replaced with Open/Save support."},
          {"IDS_362", "Would you like to keep existing database?"},
          {"IDS_364", "Data successfully restored!"},
          {"IDS_549", "This is an old file format. It will be converted to new format now."},
          {"IDS_550", "Old file will be saved as"},
          {"IDS_551", "Cannot make backup file. "},
          {"IDS_552", "Converting data..."},
          {"IDS_553", "Creating database..."},
          {"IDS_554", "Step 1 of 2: Converting notes..."},
          {"IDS_557", "Step 2 of 2: Converting tasks..."},
          {"IDS_627", "Compact and Repair..."},
          {"IDS_628", "Progress..."},
          {"IDS_629", "Step 2 of 3: Optimizing data..."},
          {"strRepairFailed",
           "The data file could not be repaired; it was left as it was and is opened again. The repair "
           "reported:"},
          {"strConversionFailed", "The old file was put back as \"%1\"; nothing was converted."},
          {"strRestorePassword",
           "This backup cannot be restored while the password of the older version (setting \"Password\" of "
           "section \"\\Security\") is set. Nothing was changed."},
          {"strRestoreNotBackup",
           "The file \"%1\" is not a backup of this program, or it was made by a newer version. Nothing was "
           "changed."},
          {"strRestoreFailed", "The backup could not be restored. Nothing was changed."},
      },
      // The imports' and exports' texts (column names, questions, counts).
      BuiltInExchangeTexts());
  // The reference stays valid until statics are destroyed at the program's exit, so a caller may
  // keep it.
  return texts;
}

}  // namespace zelvane
