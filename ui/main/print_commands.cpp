/*
 * Adds two print actions to the main window's File menu and, when one fires, collects what the
 * panes show and opens the print dialog on it. The constructor finds or makes the menu, connects
 * both actions to Print and asks to hear of language changes. Print calls Sources anew each time,
 * so nothing gathered is kept between commands. Captions are looked up by object name, so the
 * actions must be named before UpdateStrings first runs.
 */
#include "ui/main/print_commands.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <utility>

#include "data/texts/localized_texts.h"
#include "ui/controls/item_images.h"
#include "ui/controls/ner_calendar.h"
#include "ui/dialogs/print/print_dialog.h"
#include "data/filters/filter_state.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/main_window.h"
#include "ui/main/menu_places.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/notes_pane.h"
#include "ui/main/schedule_pane.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_print.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane {
namespace {

// Built on the first call and shared from then on. The keys are object names plus ".Caption" or
// ".Hint", so renaming an action means renaming its keys here.
TLocalizedTexts& PrintCommandTexts() {
  static TLocalizedTexts texts(QStringLiteral("siLangPrintCommands"),
                               {
                                   {"FileMenu.Caption", "&File"},
                                   {"APrint.Caption", "&Print"},
                                   {"APrint.Hint", "Print or preview tasks, schedule, contacts or quick notes"},
                                   {"APrintPreview.Caption", "Print Pre&view"},
                                   {"APrintPreview.Hint", "Preview the report before printing it"},
                               });
  return texts;
}

// Sets `made` only when it creates the menu and otherwise leaves it alone, so the caller must pass
// it in as false. A new menu has no title until UpdateStrings gives it one.
QMenu* FileMenuOf(QMainWindow& window, bool& made) {
  if (auto* menu = window.menuBar()->findChild<QMenu*>(QStringLiteral("FileMenu"))) return menu;
  made = true;
  QMenu* menu = window.menuBar()->addMenu(QString());
  menu->setObjectName(QStringLiteral("FileMenu"));
  return menu;
}

}  // namespace

TPrintCommands::TPrintCommands(TfrmZLVMain& window)
    : QObject(&window),
      APrint(new QAction(&window)),
      APrintPreview(new QAction(&window)),
      m_window(window) {
  m_fileMenu = FileMenuOf(window, m_madeFileMenu);
  setObjectName(QStringLiteral("PrintCommands"));
  APrint->setObjectName(QStringLiteral("APrint"));
  APrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  APrintPreview->setObjectName(QStringLiteral("APrintPreview"));
  connect(APrint, &QAction::triggered, this, [this] { Print(false); });
  connect(APrintPreview, &QAction::triggered, this, [this] { Print(true); });
  // The window hears Ctrl+P whichever of its controls has the focus.
  window.addAction(APrint);
  window.addAction(APrintPreview);
  // With Open, separator, Exit in the menu, the actions go in before that separator, and a second
  // one is then put above APrint: Open, separator, Print, Preview, separator, Exit. A null
  // `before` makes insertActions append, and no separator is added.
  QAction* before = LastSeparator(*m_fileMenu);
  m_fileMenu->insertActions(before, {APrint, APrintPreview});
  if (before != nullptr) m_fileMenu->insertSeparator(APrint);
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

// The result holds pointers to the window's own lists and callbacks into its panes, so it must not
// outlive the window.
TPrintSources TPrintCommands::Sources() const {
  TPrintSources sources;
  sources.Appointments = &m_window.Appointments();
  sources.QuickNotes = &m_window.QuickNotes();
  // The filter pane's rows decide "Filtered" and which items print.
  sources.FilterEmpty = m_window.Filters().State().IsFilterEmpty();
  TfrmZLVMain* window = &m_window;
  sources.ItemPassesFilter = [window](TAppointment& item) { return window->ItemPassesFilter(&item); };
  // The starting tab follows the zoomed pane, else the pane the user works in.
  sources.ZoomPane = m_window.ZoomPane;
  const int focused = m_window.GetFocusedPane();
  // Any other pane number leaves FocusedPane at its default instead of casting a value outside 1
  // to 4.
  if (focused >= 1 && focused <= 4) sources.FocusedPane = static_cast<TPane>(focused);
  // The schedule report's range: the days the month calendar selects.
  const TNerCalendar& calendar = *m_window.SchedulePane().NerCalendar1;
  sources.CalendarDate = calendar.Date();
  sources.CalendarEndDate = calendar.EndDate();
  // Mid-drag the end may lie before the start; the range is the same days.
  if (sources.CalendarEndDate.isValid() && sources.CalendarEndDate < sources.CalendarDate)
    std::swap(sources.CalendarDate, sources.CalendarEndDate);
  sources.NotesPaneNote = m_window.NotesPane().ShownNote();
  sources.SelectedContactUIDs = m_window.ContactsPane().SelectedUIDs();
  TTaskTreePane* tree = &m_window.TaskTree();
  // Without a loaded list, TreeAsShown and PriorityImage stay unset, so whoever uses the sources
  // must test them before calling.
  if (tree->Model().List() == nullptr) {
    sources.TaskTree = TaskTreeInListOrder(m_window.Appointments());
    return sources;
  }
  sources.TaskTree = TaskNodesOf(*tree);
  // Runs only when called, so it reads the tree as it stands at that moment.
  sources.TreeAsShown = [tree]() -> std::optional<TTreeAsShown> { return TreeAsShownOf(*tree); };
  sources.PriorityImage = [](int priority) { return PriorityImage(priority).pixmap(16, 16).toImage(); };
  return sources;
}

void TPrintCommands::Print(bool previewAtOnce) {
  const TPrintSources sources = Sources();
  ShowPrintDialog(sources, previewAtOnce);
}

void TPrintCommands::UpdateStrings() {
  const TLocalizedTexts& texts = PrintCommandTexts();
  for (QAction* action : {APrint, APrintPreview}) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
    action->setStatusTip(texts.Text(action->objectName() + QStringLiteral(".Hint")));
  }
  // A menu that was already there keeps the title its maker gave it.
  if (m_madeFileMenu) m_fileMenu->setTitle(texts.Text(QStringLiteral("FileMenu.Caption")));
}

}  // namespace zelvane
