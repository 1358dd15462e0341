/*
 * Creates the main window's toolbars, turns their arrangement into a TToolbarLayout and back, and
 * lets the user rearrange buttons by dragging. Load hands the file's layout, or the default one,
 * to ApplyLayout; Save writes what CurrentLayout gathers. Load has to run before the first save,
 * since it records in m_defaultShortcuts the keys against which CurrentLayout finds changes. While
 * the customizer exists, an event filter on the application turns presses and moves on the
 * toolbars into drags, and drops into calls of DropCommand.
 */
#include "ui/main/toolbars.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "data/settings/ini_file.h"
#include "data/shared/folders.h"
#include "data/window/shortcut_codes.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/frame_texts.h"
#include "ui/main/command_icons.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/program_start.h"
#include "ui/main/toolbar_customizer.h"

namespace zelvane {

namespace {

const char* const kToolbarNames[] = {"TBMain", "TBTodo", "TBSchedule", "TBQuickNotes", "TBContacts"};

Qt::ToolBarArea AreaOf(const QString& name) {
  if (name == QLatin1String("Bottom")) return Qt::BottomToolBarArea;
  if (name == QLatin1String("Left")) return Qt::LeftToolBarArea;
  if (name == QLatin1String("Right")) return Qt::RightToolBarArea;
  return Qt::TopToolBarArea;
}

QString AreaName(Qt::ToolBarArea area) {
  switch (area) {
    case Qt::BottomToolBarArea:
      return QStringLiteral("Bottom");
    case Qt::LeftToolBarArea:
      return QStringLiteral("Left");
    case Qt::RightToolBarArea:
      return QStringLiteral("Right");
    default:
      return QStringLiteral("Top");
  }
}

// Text modes are the numbers kept in the layout and the rows of the customizer's combo box.
// TextModeOf turns them back; a style it doesn't know becomes 0, text beside the icon.
Qt::ToolButtonStyle StyleOf(int textMode) {
  switch (textMode) {
    case 1:
      return Qt::ToolButtonIconOnly;
    case 2:
      return Qt::ToolButtonTextUnderIcon;
    case 3:
      return Qt::ToolButtonTextOnly;
    default:
      return Qt::ToolButtonTextBesideIcon;
  }
}

int TextModeOf(Qt::ToolButtonStyle style) {
  switch (style) {
    case Qt::ToolButtonIconOnly:
      return 1;
    case Qt::ToolButtonTextUnderIcon:
      return 2;
    case Qt::ToolButtonTextOnly:
      return 3;
    default:
      return 0;
  }
}

// Tells commands from other named actions by a capital A followed by another capital: "ANewTask"
// passes, "About" does not. The size test comes first, as name[1] needs a second character.
bool IsCommandName(const QString& name) {
  return name.size() > 1 && name[0] == QLatin1Char('A') && name[1].isUpper();
}

}  // namespace

TToolbars::TToolbars(TfrmZLVMain& window) : QObject(&window), m_window(window) {
  for (const char* name : kToolbarNames) {
    auto* toolbar = new QToolBar(&m_window);
    toolbar->setObjectName(QString::fromLatin1(name));
    m_window.addToolBar(Qt::TopToolBarArea, toolbar);
    m_toolbars.push_back(toolbar);
  }
  ACustomize = new QAction(&m_window);
  ACustomize->setObjectName(QStringLiteral("ACustomize"));
  connect(ACustomize, &QAction::triggered, this, [this] { RunCommand([this] { ShowCustomizer(); }); });
  AResetToolbars = new QAction(&m_window);
  AResetToolbars->setObjectName(QStringLiteral("AResetToolbars"));
  connect(AResetToolbars, &QAction::triggered, this, [this] { RunCommand([this] { ResetToolbars(); }); });
  for (QAction* action : {ACustomize, AResetToolbars}) m_window.addAction(action);
  UpdateStrings();
}

TToolbars::~TToolbars() {
  // The destroyed handler made in ShowCustomizer is bound to this object and ends with it, so when
  // the window goes while customising, the filter is taken off here.
  if (m_customizer) qApp->removeEventFilter(this);
}

// Serves when there is no stored layout, and for toolbars that a stored one leaves out. An item
// that fits no command makes no button; ApplyLayout puts it into m_missing.
TToolbarLayout TToolbars::DefaultLayout() {
  auto toolbar = [](const char* name, std::initializer_list<const char*> items) {
    TToolbarState state;
    state.Name = QString::fromLatin1(name);
    for (const char* item : items) state.Items.append(QString::fromLatin1(item));
    return state;
  };
  TToolbarLayout layout;
  layout.Toolbars = {
      toolbar("TBMain", {"ANewDB", "AOpenDB", "-", "APrint", "APrintPreview", "-", "AFindGlobal", "ARefresh", "-",
                         "AOptions", "AHelp"}),
      toolbar("TBTodo", {"ANewTask", "ANewSubtask", "AEditTask", "ADeleteTask", "-", "ATaskUp", "ATaskDown", "-",
                         "AHideCompleted", "AExpandAll", "ACollapseAll"}),
      toolbar("TBSchedule", {"ANewApp", "AEditApp", "ADeleteApp", "-", "AGoToToday", "APrevPeriod", "ANextPeriod",
                             "-", "AOneDay", "AWeek", "AMonth"}),
      toolbar("TBQuickNotes", {"ANewNote", "ASaveNote", "ADeleteNote", "-", "ANotesInsertDateTime"}),
      toolbar("TBContacts", {"ANewContact", "AEditContact", "ADeleteContact", "-", "ASendMailToContact"}),
  };
  // Index 1 is TBTodo, by its place in the list above: it begins the second row, and the toolbars
  // after it follow in that row.
  layout.Toolbars[1].Break = true;
  return layout;
}

std::vector<QToolBar*> TToolbars::Toolbars() const { return m_toolbars; }

QToolBar* TToolbars::Toolbar(const QString& name) const {
  for (QToolBar* toolbar : m_toolbars) {
    if (toolbar->objectName() == name) return toolbar;
  }
  return nullptr;
}

QAction* TToolbars::FindCommand(const QString& name) const {
  for (QAction* action : Commands()) {
    if (action->objectName() == name) return action;
  }
  return nullptr;
}

// Searches the window's children at all depths; of several actions with the same name the first
// found counts. The list is gathered and sorted anew on each call, and so for each FindCommand,
// which keeps it in step with new actions and captions.
std::vector<QAction*> TToolbars::Commands() const {
  std::vector<QAction*> commands;
  QStringList seen;
  for (QAction* action : m_window.findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (!IsCommandName(name) || action->isSeparator() || action->menu() != nullptr || action->text().isEmpty() ||
        seen.contains(name)) {
      continue;
    }
    seen.append(name);
    commands.push_back(action);
  }
  std::sort(commands.begin(), commands.end(), [](QAction* a, QAction* b) {
    return QString::localeAwareCompare(a->iconText(), b->iconText()) < 0;
  });
  return commands;
}

void TToolbars::Load(const QString& fileName) {
  // The shortcuts the program gives, before any of the file's.
  if (m_defaultShortcuts.empty()) {
    for (QAction* action : Commands()) m_defaultShortcuts[action->objectName()] = ShortCutOf(action->shortcut());
  }
  ApplyCommandIcons(Commands());
  TIniFile file;
  std::optional<TToolbarLayout> layout;
  if (QFile::exists(fileName) && file.LoadFromFile(fileName)) layout = ReadToolbarLayout(file);
  ApplyLayout(layout ? *layout : DefaultLayout());
}

bool TToolbars::Save(const QString& fileName) {
  TIniFile file;
  // The present content is read first, so the layout is written into it and not into an empty
  // file. A failed read, as when there is no file yet, does not stop the save.
  file.LoadFromFile(fileName);
  WriteToolbarLayout(file, CurrentLayout());
  return file.ReplaceFile(fileName, fileName + QStringLiteral(".saving"));
}

void TToolbars::ApplyLayout(const TToolbarLayout& layout) {
  m_missing.clear();
  const TToolbarLayout defaults = DefaultLayout();
  // Toolbars the layout does not name keep their defaults, after the others.
  std::vector<TToolbarState> states = layout.Toolbars;
  for (const TToolbarState& state : defaults.Toolbars) {
    if (layout.Find(state.Name) == nullptr) states.push_back(state);
  }
  // All toolbars are taken out first, so that the order of adding below decides their places.
  // Since removeToolBar also hides them, each one needs the setVisible at the end of its round.
  for (QToolBar* toolbar : m_toolbars) m_window.removeToolBar(toolbar);
  for (const TToolbarState& state : states) {
    QToolBar* toolbar = Toolbar(state.Name);
    if (toolbar == nullptr) continue;  // a toolbar this program no longer has
    toolbar->clear();
    for (const QString& item : state.Items) {
      if (item == kToolbarSeparator) {
        toolbar->addSeparator();
      } else if (QAction* command = FindCommand(item)) {
        toolbar->addAction(command);
      } else {
        // The name is kept, and CurrentLayout writes it back after the toolbar's other items: A,
        // X, B with X unknown is saved as A, B, X.
        m_missing[state.Name].append(item);
      }
    }
    const Qt::ToolBarArea area = AreaOf(state.Area);
    if (state.Break) m_window.addToolBarBreak(area);
    m_window.addToolBar(area, toolbar);
    toolbar->setToolButtonStyle(StyleOf(state.TextMode));
    toolbar->setVisible(state.Visible);
  }
  SetLargeImages(layout.LargeImages);
  // Shortcuts: the program's own, then the file's changes.
  for (QAction* action : Commands()) {
    const auto own = m_defaultShortcuts.find(action->objectName());
    // The file's code wins over the program's, and the program's over the present key. A command
    // the file does not mention thus gets its original key back.
    int code = own != m_defaultShortcuts.end() ? own->second : ShortCutOf(action->shortcut());
    if (const auto stored = layout.Shortcuts.find(action->objectName()); stored != layout.Shortcuts.end()) {
      code = stored->second;
    }
    if (code != ShortCutOf(action->shortcut())) action->setShortcut(KeySequenceOf(code));
  }
}

TToolbarLayout TToolbars::CurrentLayout() const {
  TToolbarLayout layout;
  std::vector<QToolBar*> ordered = m_toolbars;
  // In the order they stand: by area, then row, then place in the row.
  auto key = [this](QToolBar* toolbar) {
    // Rows are told apart by y in a horizontal toolbar and by x in a vertical one. Three top
    // toolbars at (300, 0), (0, 30) and (0, 0) come out as (0, 0), (300, 0), (0, 30).
    const bool vertical = toolbar->orientation() == Qt::Vertical;
    const QPoint at = toolbar->pos();
    return std::make_tuple(static_cast<int>(m_window.toolBarArea(toolbar)), vertical ? at.x() : at.y(),
                           vertical ? at.y() : at.x());
  };
  std::stable_sort(ordered.begin(), ordered.end(), [&](QToolBar* a, QToolBar* b) { return key(a) < key(b); });
  for (QToolBar* toolbar : ordered) {
    TToolbarState state;
    state.Name = toolbar->objectName();
    // A hidden window hides its toolbars too: what counts is the user's choice.
    state.Visible = !toolbar->isHidden();
    state.Area = AreaName(m_window.toolBarArea(toolbar));
    state.Break = m_window.toolBarBreak(toolbar);
    state.TextMode = TextModeOf(toolbar->toolButtonStyle());
    for (QAction* action : toolbar->actions()) {
      state.Items.append(action->isSeparator() ? kToolbarSeparator : action->objectName());
    }
    if (const auto missing = m_missing.find(state.Name); missing != m_missing.end()) state.Items += missing->second;
    layout.Toolbars.push_back(std::move(state));
  }
  layout.LargeImages = m_largeImages;
  for (QAction* action : Commands()) {
    const auto own = m_defaultShortcuts.find(action->objectName());
    const int code = ShortCutOf(action->shortcut());
    // Only deviations are stored. A command whose key was taken away gets an entry with 0, because
    // without one ApplyLayout would give the default key back. A command with no recorded default
    // is stored if it has a key.
    if (own == m_defaultShortcuts.end() ? code != 0 : own->second != code) layout.Shortcuts[action->objectName()] = code;
  }
  return layout;
}

void TToolbars::UpdateStrings() {
  const TLocalizedTexts& texts = FrameTexts();
  for (QToolBar* toolbar : m_toolbars) toolbar->setWindowTitle(texts.Text(toolbar->objectName() + QStringLiteral(".Caption")));
  for (QAction* action : {ACustomize, AResetToolbars}) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
  }
}

void TToolbars::SetLargeImages(bool large) {
  m_largeImages = large;
  const int side = large ? 24 : 16;
  for (QToolBar* toolbar : m_toolbars) toolbar->setIconSize(QSize(side, side));
}

void TToolbars::ResetToolbars() {
  // The file is removed and the flag raised before the question, so answering No skips only the
  // restart; the toolbars on screen stay as they are. Load applies DefaultLayout when it finds no
  // file.
  QFile::remove(GetToolbarsFileName());
  m_window.ToolbarsReset = true;
  if (MessageDlg(FrameTexts().Text(357), TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) {
    return;
  }
  m_window.SaveAndShutDown();
  // The new start comes once this one has let go of its socket and file.
  RequestRestartAfterExit();
  m_window.CloseDatabaseAndTerminate();
}

// --- Customising ------------------------------------------------------------

TfrmCustomizerForm* TToolbars::Customizer() const { return m_customizer; }

bool TToolbars::Customizing() const { return m_customizer != nullptr; }

void TToolbars::ShowCustomizer() {
  if (m_customizer) {
    m_customizer->raise();
    m_customizer->activateWindow();
    return;
  }
  m_customizer = new TfrmCustomizerForm(*this, &m_window);
  m_customizer->setAttribute(Qt::WA_DeleteOnClose);
  for (QToolBar* toolbar : m_toolbars) toolbar->setAcceptDrops(true);
  // The filter sits on the application, since presses land on the tool buttons inside the
  // toolbars, and those come and go as buttons are moved. The form deletes itself on closing, and
  // its destroyed signal undoes this setup.
  qApp->installEventFilter(this);
  connect(m_customizer, &QObject::destroyed, this, [this] {
    m_customizer = nullptr;
    qApp->removeEventFilter(this);
    for (QToolBar* toolbar : m_toolbars) toolbar->setAcceptDrops(false);
    m_pressedButton = nullptr;
  });
  m_customizer->show();
}

// Works in two ways: with moved set, an existing button changes place; otherwise name makes a new
// button or separator. Insertion is before the action under pos, or at the end if there is none.
// False means that no command has the name.
bool TToolbars::DropCommand(QToolBar& toolbar, const QString& name, const QPoint& pos, QAction* moved) {
  QAction* before = toolbar.actionAt(pos);
  if (moved != nullptr && before == moved) return true;  // dropped onto itself
  if (moved != nullptr) {
    for (QToolBar* owner : m_toolbars) owner->removeAction(moved);
    if (moved->isSeparator()) {
      // The target toolbar makes a separator of its own and the old one is given up. Its deletion
      // waits for the event loop, as the drop that carries its pointer is still being handled.
      toolbar.insertSeparator(before);
      moved->deleteLater();
      return true;
    }
    toolbar.insertAction(before, moved);
    return true;
  }
  if (name == kToolbarSeparator) {
    toolbar.insertSeparator(before);
    return true;
  }
  QAction* command = FindCommand(name);
  if (command == nullptr) return false;
  if (toolbar.actions().contains(command)) toolbar.removeAction(command);  // one button per command and toolbar
  // The place is asked for again: the action found at first may be the very one just removed,
  // which can no longer serve as a position.
  toolbar.insertAction(toolbar.actionAt(pos), command);
  return true;
}

void TToolbars::RemoveButton(QAction& button) {
  for (QToolBar* toolbar : m_toolbars) {
    if (!toolbar->actions().contains(&button)) continue;
    toolbar->removeAction(&button);
    // A separator's action belongs to its toolbar; a command stays the window's.
    if (button.isSeparator() && button.parent() == toolbar) button.deleteLater();
    return;
  }
}

void TToolbars::StartButtonDrag(QToolBar& toolbar, QAction& button) {
  auto* mime = new QMimeData;
  mime->setData(kCommandMimeType, (button.isSeparator() ? kToolbarSeparator : button.objectName()).toUtf8());
  mime->setProperty("zelvaneButton", QVariant::fromValue(static_cast<QObject*>(&button)));
  auto* drag = new QDrag(&toolbar);
  drag->setMimeData(mime);
  // Blocks until the drag is over. The result is not needed, since the receiver of the drop makes
  // the change itself; a drop anywhere else leaves the button where it was.
  drag->exec(Qt::MoveAction);
}

bool TToolbars::eventFilter(QObject* watched, QEvent* event) {
  if (!m_customizer) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  auto* toolbar = qobject_cast<QToolBar*>(widget);
  if (toolbar == nullptr) toolbar = qobject_cast<QToolBar*>(widget->parentWidget());
  if (toolbar == nullptr || std::find(m_toolbars.begin(), m_toolbars.end(), toolbar) == m_toolbars.end()) {
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // A button is dragged while customising, never run.
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = toolbar->mapFromGlobal(mouse->globalPosition().toPoint());
      m_pressedButton = toolbar->actionAt(at);
      m_pressPos = at;
      // A press on a button is withheld from the tool button, while one beside the buttons is
      // passed on, so the toolbar itself can still be dragged by its handle.
      return m_pressedButton != nullptr;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint at = toolbar->mapFromGlobal(mouse->globalPosition().toPoint());
      // A small tremble starts no drag: with a start distance of 10, a move of 4 across and 5 down
      // makes 9. It is swallowed all the same while a button is held.
      if (m_pressedButton == nullptr || (at - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        return m_pressedButton != nullptr;
      }
      QAction* button = m_pressedButton;
      // Cleared before the drag, which runs an event loop of its own: the filter sees the events
      // in it, and a button still noted could start a second drag.
      m_pressedButton = nullptr;
      StartButtonDrag(*toolbar, *button);
      return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      // The tool button got no press, so the release that belongs to it is withheld too.
      if (m_pressedButton == nullptr) return false;
      m_pressedButton = nullptr;
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasFormat(kCommandMimeType)) return false;
      drag->setDropAction(Qt::MoveAction);
      drag->accept();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasFormat(kCommandMimeType)) return false;
      const QString name = QString::fromUtf8(drop->mimeData()->data(kCommandMimeType));
      auto* moved = qobject_cast<QAction*>(drop->mimeData()->property("zelvaneButton").value<QObject*>());
      // The position is relative to the widget that got the event, which may be a child of the
      // toolbar, so it goes through global coordinates to the toolbar's own, as DropCommand
      // expects.
      const QPoint at = toolbar->mapFromGlobal(widget->mapToGlobal(drop->position().toPoint()));
      if (DropCommand(*toolbar, name, at, moved)) {
        drop->setDropAction(Qt::MoveAction);
        drop->accept();
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zelvane
