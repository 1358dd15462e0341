// The main window's actions and menus: each action keeps the program's name
// as its object name ("ANewDB"), so that toolbars, the customiser and tests
// find it; captions come from the window's text table.
#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>

#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

// Ties a window field to its action's object name. Going through a member pointer lets the one
// table serve both MakeActions, which stores the new action in the field, and UpdateStrings, which
// reads it back.
struct TActionText {
  QAction* TfrmZLVMain::*Action;
  const char* Name;
};

// An action field left out of this table stays null, and bind and the menus would then be handed a
// null pointer. The name is also the key of the caption, so changing it changes the text looked
// up. ARepairAction goes by "ARepair" because the plain identifier is taken by the method
// ARepair().
constexpr TActionText kActions[] = {
    {&TfrmZLVMain::ANewDB, "ANewDB"},
    {&TfrmZLVMain::AOpenDB, "AOpenDB"},
    {&TfrmZLVMain::ASaveDB, "ASaveDB"},
    {&TfrmZLVMain::ASaveAsDB, "ASaveAsDB"},
    {&TfrmZLVMain::AShortcutsDB, "AShortcutsDB"},
    {&TfrmZLVMain::ARepairAction, "ARepair"},
    {&TfrmZLVMain::ARestore, "ARestore"},
    {&TfrmZLVMain::ABackup, "ABackup"},
    {&TfrmZLVMain::ADatabaseFileFolder, "ADatabaseFileFolder"},
    {&TfrmZLVMain::ASettingsFolder, "ASettingsFolder"},
    {&TfrmZLVMain::ABackupFolder, "ABackupFolder"},
    {&TfrmZLVMain::AErrorLogFileFolder, "AErrorLogFileFolder"},
    {&TfrmZLVMain::AExit, "AExit"},
    {&TfrmZLVMain::AOptions, "AOptions"},
    {&TfrmZLVMain::ATaskOptions, "ATaskOptions"},
    {&TfrmZLVMain::AAppOptions, "AAppOptions"},
    {&TfrmZLVMain::ANotesOptions, "ANotesOptions"},
};

// The options dialog's page of each options action (its Tag).
constexpr int kShortcutsPage = 2;
constexpr int kTaskPage = 3;
constexpr int kSchedulePage = 4;
constexpr int kNotesPage = 5;

}  // namespace

// Must run before MakeMenus, which puts these pointers into the menus.
void TfrmZLVMain::MakeActions() {
  for (const TActionText& entry : kActions) {
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(entry.Name));
    this->*entry.Action = action;
    // Belonging to the window itself keeps an action's shortcut working whether or not a menu or
    // toolbar holds it.
    addAction(action);
  }
  // The timer is read through the window when an action fires, not captured here: the constructor
  // calls MakeTimers after this, so AutominimizeTimer is still null now. Only a running timer is
  // restarted, which begins its interval again; a stopped one stays stopped.
  auto bind = [this](QAction* action, std::function<void()> command) {
    connect(action, &QAction::triggered, this, [this, command = std::move(command)] {
      // Every command counts as activity for the automatic hiding.
      if (AutominimizeTimer->isActive()) AutominimizeTimer->start();
      RunCommand(command);
    });
  };
  bind(ANewDB, [this] { NewDatabase(); });
  bind(AOpenDB, [this] { OpenDatabase(); });
  bind(ASaveDB, [this] { SaveDatabase(); });
  // MakeMenus still adds it to the File menu, but a hidden action shows no entry there.
  ASaveDB->setVisible(false);
  bind(ASaveAsDB, [this] { SaveDatabaseAs(); });
  bind(AShortcutsDB, [this] { ShowOptions(kShortcutsPage); });
  bind(ARepairAction, [this] { ARepair(); });
  bind(ARestore, [this] { RestoreOldBackup(); });
  bind(ABackup, [this] { ShowBackupDialog(false, true); });
  const std::pair<QAction*, int> folders[] = {
      {ADatabaseFileFolder, 1}, {ASettingsFolder, 2}, {ABackupFolder, 3}, {AErrorLogFileFolder, 4}};
  for (const auto& [action, tag] : folders) {
    // The copy tag = tag is needed because C++17 lambdas cannot capture a structured binding
    // directly.
    bind(action, [this, tag = tag] { OpenFolder(tag); });
  }
  bind(AExit, [this] { Exit(); });
  AExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  bind(AOptions, [this] { ShowOptions(0); });
  // Ctrl+O opens the options, not a data file; AOpenDB gets no shortcut here.
  AOptions->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  bind(ATaskOptions, [this] { ShowOptions(kTaskPage); });
  bind(AAppOptions, [this] { ShowOptions(kSchedulePage); });
  bind(ANotesOptions, [this] { ShowOptions(kNotesPage); });

  // Database shortcuts: the window hears Ctrl+F1 .. Ctrl+F12 whichever of
  // its controls has the focus.
  for (int number = 1; number <= 12; ++number) {
    // These twelve are not in kActions, so UpdateStrings gives them no caption.
    auto* shortcut = new QAction(this);
    shortcut->setObjectName(QStringLiteral("ADatabaseShortcut%1").arg(number));
    // Qt numbers the function keys consecutively: number 1 gives Key_F1, number 12 gives Key_F1 +
    // 11, which is Key_F12.
    shortcut->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_F1 + number - 1)));
    shortcut->setShortcutContext(Qt::WindowShortcut);
    addAction(shortcut);
    bind(shortcut, [this, number] { OpenDatabaseShortcut(number); });
  }
}

// Menus are made untitled; UpdateStrings sets their titles from their object names.
void TfrmZLVMain::MakeMenus() {
  menuBar()->setObjectName(QStringLiteral("TBMainMenu"));
  FileMenu = menuBar()->addMenu(QString());
  FileMenu->setObjectName(QStringLiteral("FileMenu"));
  FileMenu->addAction(ANewDB);
  FileMenu->addAction(AOpenDB);
  FileMenu->addAction(ASaveDB);
  FileMenu->addAction(ASaveAsDB);
  RecentDatabasesMenu = FileMenu->addMenu(QString());
  RecentDatabasesMenu->setObjectName(QStringLiteral("RecentDatabasesMenu"));
  FileMenu->addSeparator();
  FileMenu->addAction(ABackup);
  FileMenu->addAction(ARepairAction);
  FileMenu->addAction(ARestore);
  FoldersMenu = FileMenu->addMenu(QString());
  FoldersMenu->setObjectName(QStringLiteral("FoldersMenu"));
  FoldersMenu->addAction(ADatabaseFileFolder);
  FoldersMenu->addAction(ASettingsFolder);
  FoldersMenu->addAction(ABackupFolder);
  FoldersMenu->addAction(AErrorLogFileFolder);
  FileMenu->addAction(AShortcutsDB);
  FileMenu->addSeparator();
  FileMenu->addAction(AExit);
  ToolsMenu = menuBar()->addMenu(QString());
  ToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
  ToolsMenu->addAction(AOptions);
  ToolsMenu->addAction(ATaskOptions);
  ToolsMenu->addAction(AAppOptions);
  ToolsMenu->addAction(ANotesOptions);
  FillRecentDatabasesMenu();
}

// Runs at the end of the constructor and again from the language observer. It dereferences the
// actions, menus and status labels unchecked, so all of them must exist first.
void TfrmZLVMain::UpdateStrings() {
  const TLocalizedTexts& texts = MainWindowTexts();
  for (const TActionText& entry : kActions) {
    QAction* action = this->*entry.Action;
    // For example, ARepairAction takes the text "ARepair.Caption".
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
  }
  m_todoStatus->setToolTip(texts.Text(QStringLiteral("TodoStatus.Hint")));
  m_scheduleStatus->setToolTip(texts.Text(QStringLiteral("ScheduleStatus.Hint")));
  m_quickNotesStatus->setToolTip(texts.Text(QStringLiteral("QuickNotesStatus.Hint")));
  // A menu added in MakeMenus has to be listed here too, or its title stays empty.
  for (QMenu* menu : {FileMenu, RecentDatabasesMenu, FoldersMenu, ToolsMenu}) {
    menu->setTitle(texts.Text(menu->objectName() + QStringLiteral(".Caption")));
  }
}

}  // namespace zelvane
