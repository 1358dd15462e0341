/*
 * Places the four pane slots in the window's quarters, shows them together or one alone, and keeps
 * commands, caption bars, tabs and stored sizes in step with that choice. Shortcuts, tabs, caption
 * buttons and drags over a tab lead to ArrangePanes, which moves and hides the slots, calls
 * ApplySizes, then refreshes the captions, the checked action and the current tab. Two flags break
 * the feedback loops: m_arranging keeps StoreSizes from saving while panes are being arranged, and
 * m_changingTab keeps TabChanged from answering a tab that the code itself selected.
 */
#include "ui/main/pane_layout.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDragMoveEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include "data/window/pane_arrangement.h"
#include "ui/controls/theme_item.h"
#include "ui/controls/theme_registry.h"
#include "ui/dialogs/frame_texts.h"
#include "ui/main/main_window.h"
#include "ui/main/main_window_commands.h"
#include "ui/main/pane_slots.h"

namespace zelvane {

namespace {

// Indexed by zoom pane 0..4. The names are also text keys: UpdateStrings looks up the name plus
// ".Caption", so a changed spelling here must be changed in the texts too.
const char* const kViewActionNames[] = {"AViewCombined", "AViewTodo", "AViewSchedule", "AViewContacs", "AViewNotes"};
// The caption bars' names, by zoom pane - 1 (to-do, schedule, contacts, notes).
const char* const kCaptionNames[] = {"pnlTodoCaption", "pnlScheduleCaption", "pnlContactsCaption",
                                     "pnlNotesCaption"};
// In the order of the quarter tags less one: index 2 is the bottom-left quarter, tag 3 in
// TPaneSlots.
const char* const kContentSettings[] = {"TopLeftContent", "TopRightContent", "BottomLeftContent",
                                        "BottomRightContent"};
// Tabs 0..4 have the same numbers as the zoom panes; this one follows them and stands for no pane.
constexpr int kDeletedTab = 5;

// Valid for 1..4, where the enum values equal the zoom panes. Zoom pane 0 (all panes) has no kind.
TPaneKind KindOf(int pane) { return static_cast<TPaneKind>(pane); }

// Restores a flag however the routine ends.
class TFlagGuard {
 public:
  // The old value is saved before the new one is set. In nested use the inner guard therefore
  // restores true, and the flag stays on until the outermost guard ends.
  TFlagGuard(bool& flag, bool value) : m_flag(flag), m_old(flag) { flag = value; }
  ~TFlagGuard() { m_flag = m_old; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  // A reference, so the flag has to outlive the guard.
  bool& m_flag;
  bool m_old;
};

}  // namespace

// MakeActions must run before MakeTabBar, which connects to AViewPane, and UpdateStrings after all
// three Make methods, since it uses their actions, labels and tabs. No pane is moved here. As
// m_zoomPane starts at 0, a first ArrangePanes for pane 0 needs force, or the content settings are
// not applied.
TPaneLayout::TPaneLayout(TfrmZLVMain& window, TPaneSlots& paneSlots, QAction& viewDeleted)
    : QObject(&window), m_window(window), m_slots(paneSlots) {
  AViewDeleted = &viewDeleted;
  MakeActions();
  MakeCaptionBars();
  MakeTabBar();
  QSplitter& columns = m_slots.Columns();
  // The left column and the bottom quarters keep their sizes when the
  // window grows; the others take the rest.
  columns.setStretchFactor(0, 0);
  columns.setStretchFactor(1, 1);
  for (bool left : {true, false}) {
    m_slots.Column(left).setStretchFactor(0, 1);
    m_slots.Column(left).setStretchFactor(1, 0);
  }
  // One handler serves three splitters; the captured pointer tells StoreSizes which setting to
  // write.
  for (QSplitter* splitter : {&columns, &m_slots.Column(true), &m_slots.Column(false)}) {
    connect(splitter, &QSplitter::splitterMoved, this, [this, splitter] { StoreSizes(splitter); });
  }
  UpdateStrings();
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, &TPaneLayout::ApplyTheme);
  ApplyTheme();
  // The stored sizes need the columns' real sizes: applied again once the
  // window is first laid out on the screen.
  m_window.installEventFilter(this);
}

void TPaneLayout::ApplyTheme() {
  // The caption bars take the theme's toolbar colours.
  const TTheme& theme = CurrentTheme();
  const QColor background = theme.ViewColor(kToolbarViewType);
  TThemeItem item;
  const QColor text = theme.ItemTextColor(item);
  for (const TCaptionBar& caption : m_captions) {
    // Start from the bar's own palette so that the roles not set here keep their colours. Mid is
    // set as well as Window because the bar paints its background with the Mid role.
    QPalette palette = caption.Bar->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Mid, background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    caption.Bar->setPalette(palette);
    caption.Title->setPalette(palette);
  }
}

void TPaneLayout::MakeActions() {
  auto* group = new QActionGroup(this);
  group->setExclusive(true);
  for (int pane = 0; pane <= 4; ++pane) {
    auto* action = new QAction(&m_window);
    action->setObjectName(QString::fromLatin1(kViewActionNames[pane]));
    action->setCheckable(true);
    // The digit keys have consecutive codes, so pane 2 gives Key_0 + 2, which is Alt+2.
    action->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_0 + pane)));
    action->setShortcutContext(Qt::WindowShortcut);
    group->addAction(action);
    // A shortcut works only for an action that belongs to a widget; adding it to the window makes
    // Alt+0..Alt+4 work without a menu.
    m_window.addAction(action);
    connect(action, &QAction::triggered, this, [this, pane] { RunCommand([this, pane] { ArrangePanes(pane, false); }); });
    ViewActions[static_cast<std::size_t>(pane)] = action;
  }
  AViewPane = new QAction(&m_window);
  AViewPane->setObjectName(QStringLiteral("AViewPane"));
  AViewPane->setCheckable(true);
  m_window.addAction(AViewPane);
  // The triggered signal carries the new checked state. It is stored first because
  // ApplyViewPaneSetting reads the setting back.
  connect(AViewPane, &QAction::triggered, this, [this](bool checked) {
    m_window.RC.Values().SetValue(QStringLiteral("ViewPane"), checked);
    ApplyViewPaneSetting();
  });
  ANextPane = new QAction(&m_window);
  ANextPane->setObjectName(QStringLiteral("ANextPane"));
  APrevPane = new QAction(&m_window);
  APrevPane->setObjectName(QStringLiteral("APrevPane"));
  // No keys of their own: Ctrl+Tab and Shift+Ctrl+Tab are the filters'.
  for (QAction* action : {ANextPane, APrevPane}) m_window.addAction(action);
  // From the combined view the cycle starts at the focused pane.
  auto step = [this](bool forward) {
    int from = m_zoomPane != 0 ? m_zoomPane : GetFocusedPane();
    if (from == 0) from = 1;
    ArrangePanes(forward ? NextPane(from) : PreviousPane(from), false);
  };
  connect(ANextPane, &QAction::triggered, this, [step] { step(true); });
  connect(APrevPane, &QAction::triggered, this, [step] { step(false); });
}

// Builds one bar per slot and puts it on top of whatever the slot holds. The slots must already
// exist with a box layout, as the TPaneSlots constructor leaves them.
void TPaneLayout::MakeCaptionBars() {
  for (int pane = 1; pane <= 4; ++pane) {
    TCaptionBar& caption = m_captions[static_cast<std::size_t>(pane - 1)];
    QWidget& slot = m_slots.Slot(KindOf(pane));
    caption.Bar = new QWidget(&slot);
    caption.Bar->setObjectName(QString::fromLatin1(kCaptionNames[pane - 1]));
    // Without this the bar would not paint the background colour that ApplyTheme gives it.
    caption.Bar->setAutoFillBackground(true);
    caption.Bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    caption.Bar->setBackgroundRole(QPalette::Mid);
    auto* row = new QHBoxLayout(caption.Bar);
    row->setContentsMargins(4, 1, 1, 1);
    row->setSpacing(1);
    auto* title = new QLabel(caption.Bar);
    title->setObjectName(caption.Bar->objectName() + QStringLiteral("Label"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    caption.Title = title;
    // The stretch gives the title all the spare width and so pushes the buttons to the right edge.
    row->addWidget(title, 1);
    auto button = [&](const QString& name, QStyle::StandardPixmap icon) {
      auto* made = new QToolButton(caption.Bar);
      // The pane number keeps the object names distinct: the zoom button of pane 2 is "ZoomBtn2".
      made->setObjectName(name + QString::number(pane));
      made->setAutoRaise(true);
      made->setIcon(caption.Bar->style()->standardIcon(icon));
      // A click must not take the keyboard focus out of the pane, as GetFocusedPane works from the
      // focused widget.
      made->setFocusPolicy(Qt::NoFocus);
      row->addWidget(made);
      return made;
    };
    caption.Previous = button(QStringLiteral("ZoomPrevBtn"), QStyle::SP_ArrowLeft);
    caption.Next = button(QStringLiteral("ZoomNextBtn"), QStyle::SP_ArrowRight);
    caption.Zoom = button(QStringLiteral("ZoomBtn"), QStyle::SP_TitleBarMaxButton);
    connect(caption.Zoom, &QToolButton::clicked, this, [this, pane] { ZoomClicked(pane); });
    connect(caption.Previous, &QToolButton::clicked, this, [this, pane] { ArrangePanes(PreviousPane(pane), false); });
    connect(caption.Next, &QToolButton::clicked, this, [this, pane] { ArrangePanes(NextPane(pane), false); });
    // The title covers much of the bar and receives the double-clicks made on it, so both are
    // watched.
    caption.Bar->installEventFilter(this);
    title->installEventFilter(this);
    // Position 0 is above the pane's widget. SetPane appends its widget at the end, so the bar
    // stays on top when a pane is replaced.
    qobject_cast<QBoxLayout*>(slot.layout())->insertWidget(0, caption.Bar);
  }
}

void TPaneLayout::MakeTabBar() {
  TBView = new QToolBar(&m_window);
  TBView->setObjectName(QStringLiteral("TBView"));
  TBView->setMovable(false);
  TabSet = new QTabBar(TBView);
  TabSet->setObjectName(QStringLiteral("SpTBXTabSet1"));
  TabSet->setDrawBase(false);
  TabSet->setExpanding(false);
  TabSet->setAcceptDrops(true);
  // The texts are left empty here and filled in by UpdateStrings.
  for (int tab = 0; tab <= kDeletedTab; ++tab) TabSet->addTab(QString());
  TBView->addWidget(TabSet);
  auto* spacer = new QWidget(TBView);
  // The expanding spacer pushes the "X" to the far end of the bar.
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  TBView->addWidget(spacer);
  QAction* close = TBView->addAction(QStringLiteral("X"));
  close->setObjectName(QStringLiteral("TBViewClose"));
  // Triggering the checkable action toggles it, so the "X" stores "ViewPane" and hides the bar by
  // the same path as the command.
  connect(close, &QAction::triggered, AViewPane, [this] { AViewPane->trigger(); });
  // Connected after the tabs are added: the first tab becomes current at once, and TabChanged
  // would otherwise run during construction.
  connect(TabSet, &QTabBar::currentChanged, this, &TPaneLayout::TabChanged);
  TabSet->installEventFilter(this);
  m_window.addToolBarBreak(Qt::TopToolBarArea);
  m_window.addToolBar(Qt::TopToolBarArea, TBView);
}

// Sets the texts again from the current language. The actions come first because the tabs copy
// their texts from them.
void TPaneLayout::UpdateStrings() {
  const TLocalizedTexts& texts = FrameTexts();
  for (QAction* action : ViewActions) action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
  for (QAction* action : {AViewPane, ANextPane, APrevPane}) {
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
  }
  for (int tab = 0; tab <= 4; ++tab) TabSet->setTabText(tab, ViewActions[static_cast<std::size_t>(tab)]->text());
  TabSet->setTabText(kDeletedTab, texts.Text(QStringLiteral("AViewDeleted.Caption")));
  TBView->setWindowTitle(texts.Text(QStringLiteral("TBView.Caption")));
  // The close action is not kept in a member, so it is found by its object name.
  for (QAction* action : TBView->actions()) {
    if (action->objectName() == QLatin1String("TBViewClose")) action->setToolTip(texts.Text(QStringLiteral("strClosePane")));
  }
  for (int pane = 1; pane <= 4; ++pane) {
    TCaptionBar& caption = m_captions[static_cast<std::size_t>(pane - 1)];
    // A text given through SetCaption wins over the pane's name, so a change of language does not
    // wipe it.
    const QString& set = m_captionTexts[static_cast<std::size_t>(pane - 1)];
    static_cast<QLabel*>(caption.Title)->setText(set.isEmpty() ? texts.Text(caption.Bar->objectName()) : set);
    caption.Zoom->setToolTip(texts.Text(QStringLiteral("strZoomPane")));
    caption.Next->setToolTip(texts.Text(QStringLiteral("strNextPane")));
    caption.Previous->setToolTip(texts.Text(QStringLiteral("strPreviousPane")));
  }
}

// Keeps the text as well as showing it, so that UpdateStrings can put it back later. A pane
// outside 1..4 is ignored.
void TPaneLayout::SetCaption(int pane, const QString& text) {
  if (pane < 1 || pane > 4) return;
  const auto index = static_cast<std::size_t>(pane - 1);
  m_captionTexts[index] = text;
  const QString shown = text.isEmpty() ? FrameTexts().Text(m_captions[index].Bar->objectName()) : text;
  // The cast holds because MakeCaptionBars makes each title a QLabel.
  static_cast<QLabel*>(m_captions[index].Title)->setText(shown);
}

// Returns what the bar shows, which is the pane's name when no text was set, or an empty string
// for a pane outside 1..4.
QString TPaneLayout::Caption(int pane) const {
  if (pane < 1 || pane > 4) return {};
  return static_cast<QLabel*>(m_captions[static_cast<std::size_t>(pane - 1)].Title)->text();
}

// A toggle: from the combined view a click on pane 3 zooms it, and the next click returns to 0,
// whichever pane is given.
void TPaneLayout::ZoomClicked(int pane) {
  RunCommand([this, pane] { ArrangePanes(m_zoomPane != 0 ? 0 : pane, false); });
}

// The one place where the zoom pane changes. An unknown number falls back to 0, the combined view.
// If the pane is already current and force is off, the slots are not moved, but the captions, the
// setting, the checked action and the tab are still refreshed. Callers that changed a content
// setting need force.
void TPaneLayout::ArrangePanes(int pane, bool force) {
  if (pane < 0 || pane > 4) pane = 0;
  // One painting lock for nested calls.
  const bool tookLock = !m_arranging;
  if (tookLock) m_window.setUpdatesEnabled(false);
  TFlagGuard arranging(m_arranging, true);
  TFlagGuard updating(m_window.Updating, true);
  if (pane != m_zoomPane || force) {
    m_zoomPane = pane;
    // The window keeps its own copy of the zoom pane; both are set before anything is moved.
    m_window.ZoomPane = pane;
    std::array<int, 4> contents{};
    for (std::size_t quarter = 0; quarter < 4; ++quarter) {
      contents[quarter] = m_window.RC.Values().GetInt(QString::fromLatin1(kContentSettings[quarter]));
    }
    const TPaneArrangement arrangement = ArrangePaneLayout(contents, pane);
    for (int kind = 1; kind <= 4; ++kind) {
      QWidget& slot = m_slots.Slot(KindOf(kind));
      // QuarterOfPane is indexed by pane less one and holds a quarter tag 1..4. With to-do placed
      // at the bottom right, entry 0 holds 4.
      QWidget& quarter = m_slots.Quarter(arrangement.QuarterOfPane[static_cast<std::size_t>(kind - 1)]);
      // A slot already in its quarter is left alone. During the loop two slots may share a
      // quarter, for instance when two panes swap places, until the second one has moved too.
      if (slot.parentWidget() != &quarter) {
        if (slot.parentWidget() != nullptr && slot.parentWidget()->layout() != nullptr) {
          slot.parentWidget()->layout()->removeWidget(&slot);
        }
        slot.setParent(&quarter);
        quarter.layout()->addWidget(&slot);
      }
      // Has to follow setParent, which hides the widget it moves.
      slot.setVisible(arrangement.PaneVisible(kind));
    }
    for (int tag = 1; tag <= 4; ++tag) {
      m_slots.Quarter(tag).setVisible(arrangement.QuarterVisible[static_cast<std::size_t>(tag - 1)]);
    }
    m_slots.Column(true).setVisible(arrangement.LeftVisible);
    m_slots.Column(false).setVisible(arrangement.RightVisible);
    // Needs the final visibility of slots, quarters and columns, because it shares out the space
    // by what is shown.
    ApplySizes();
  }
  for (int kind = 1; kind <= 4; ++kind) {
    TCaptionBar& caption = m_captions[static_cast<std::size_t>(kind - 1)];
    // The stepping buttons show on the zoomed pane alone, so in the combined view, where
    // m_zoomPane is 0, no bar has them.
    caption.Previous->setVisible(kind == m_zoomPane);
    caption.Next->setVisible(kind == m_zoomPane);
    caption.Zoom->setIcon(caption.Bar->style()->standardIcon(m_zoomPane != 0 ? QStyle::SP_TitleBarNormalButton
                                                                             : QStyle::SP_TitleBarMaxButton));
  }
  m_window.RC.Values().SetValue(QStringLiteral("ZoomPane"), m_zoomPane);
  // Checking an action emits no triggered signal, so this does not start another arrangement.
  ViewActions[static_cast<std::size_t>(m_zoomPane)]->setChecked(true);
  {
    // Without the flag the new index would reach TabChanged, which would trigger the view action
    // and call ArrangePanes again.
    TFlagGuard changing(m_changingTab, true);
    TabSet->setCurrentIndex(m_zoomPane);
  }
  // Done by the outermost call, so the window is repainted once, after everything has moved.
  if (tookLock) m_window.setUpdatesEnabled(true);
}

// Shares the space between the columns and between each column's quarters, from the stored sizes
// where both parts show. Call it with m_arranging set, as both callers do, so that nothing is
// written back.
void TPaneLayout::ApplySizes() {
  const TKeyValues& settings = m_window.RC.Values();
  QSplitter& columns = m_slots.Columns();
  // Before the first layout a splitter may have no width yet; the window's width then stands in
  // for it.
  const int client = columns.width() > 0 ? columns.width() : m_window.width();
  // isVisibleTo tells whether the column would show with the window, so it also works while the
  // window is still hidden.
  const bool leftShown = m_slots.Column(true).isVisibleTo(&m_window);
  const bool rightShown = m_slots.Column(false).isVisibleTo(&m_window);
  if (leftShown && rightShown) {
    const int left = LeftColumnWidth(settings.GetInt(QStringLiteral("LeftWidth")), client);
    columns.setSizes({left, std::max(1, client - left)});
  } else {
    // A splitter keeps the share of a part hidden while the window was
    // hidden (a zoom kept from the last run): the shown part takes it all.
    columns.setSizes({leftShown ? client : 0, leftShown ? 0 : client});
  }
  for (bool leftColumn : {true, false}) {
    QSplitter& column = m_slots.Column(leftColumn);
    const int height = column.height() > 0 ? column.height() : m_window.height();
    const bool topShown = column.widget(0)->isVisibleTo(&column);
    const bool bottomShown = column.widget(1)->isVisibleTo(&column);
    // One quarter alone takes the full height. A column with both quarters hidden also comes here
    // and gives its height to the bottom one.
    if (!topShown || !bottomShown) {
      column.setSizes({topShown ? height : 0, topShown ? 0 : height});
      continue;
    }
    const int bottom =
        settings.GetInt(leftColumn ? QStringLiteral("BottomLeftHeight") : QStringLiteral("BottomRightHeight"));
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. In a column 600 high, a stored 5000 becomes 600 less kLeastColumnWidth, provided
    // that is not below kLeastColumnWidth itself.
    const int bounded = std::clamp(bottom, kLeastColumnWidth, std::max(kLeastColumnWidth, height - kLeastColumnWidth));
    column.setSizes({std::max(1, height - bounded), bounded});
  }
}

// Saves the size the user dragged. With one part hidden, the sizes describe the zoomed view, and
// saving them would overwrite the sizes of the combined view, so both parts must be visible.
void TPaneLayout::StoreSizes(QObject* splitter) {
  if (m_arranging) return;
  TKeyValues& settings = m_window.RC.Values();
  QSplitter& columns = m_slots.Columns();
  if (splitter == &columns) {
    if (m_slots.Column(true).isVisible() && m_slots.Column(false).isVisible()) {
      settings.SetValue(QStringLiteral("LeftWidth"), columns.sizes().value(0));
    }
    return;
  }
  for (bool leftColumn : {true, false}) {
    QSplitter& column = m_slots.Column(leftColumn);
    if (splitter != &column || !column.widget(0)->isVisible() || !column.widget(1)->isVisible()) continue;
    settings.SetValue(leftColumn ? QStringLiteral("BottomLeftHeight") : QStringLiteral("BottomRightHeight"),
                      column.sizes().value(1));
  }
}

void TPaneLayout::ShowPane(int pane) {
  if (!IsPaneShown(pane)) ArrangePanes(pane, false);
}

// While a pane is zoomed the number alone decides. In the combined view the slot's visibility
// does, since the content settings may leave a pane out.
bool TPaneLayout::IsPaneShown(int pane) const {
  if (pane < 1 || pane > 4) return false;
  if (m_zoomPane != 0) return pane == m_zoomPane;
  QWidget& slot = m_slots.Slot(KindOf(pane));
  return slot.parentWidget() != nullptr && slot.isVisibleTo(&m_window);
}

// Walks up from the focused widget until it meets a slot. Parents are followed across windows too,
// so a popup whose parent lies inside a slot counts as that pane.
int TPaneLayout::GetFocusedPane() const {
  for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
    for (int pane = 1; pane <= 4; ++pane) {
      if (widget == &m_slots.Slot(KindOf(pane))) return pane;
    }
  }
  return 0;
}

// The bar is shown when the setting is missing. setChecked emits no triggered signal, so the
// setting is not written again.
void TPaneLayout::ApplyViewPaneSetting() {
  const bool shown = m_window.RC.Values().GetBool(QStringLiteral("ViewPane"), true);
  AViewPane->setChecked(shown);
  TBView->setVisible(shown);
}

// Answers tabs chosen by the user or by a drag. Views go through their actions, so a tab behaves
// exactly like its shortcut.
void TPaneLayout::TabChanged(int index) {
  if (m_changingTab) return;
  if (index == kDeletedTab) {
    // "Deleted" never stays active: the view stays as it was.
    {
      TFlagGuard changing(m_changingTab, true);
      TabSet->setCurrentIndex(m_zoomPane);
    }
    // The tab is back and the guard has ended, so tab changes made while this command runs are
    // handled as usual.
    AViewDeleted->trigger();
    return;
  }
  // The range check also drops -1, the index of a tab bar without a current tab.
  if (index >= 0 && index <= 4) ViewActions[static_cast<std::size_t>(index)]->trigger();
}

// Serves three kinds of object: the window for its first Show, the caption bars and titles for
// double-clicks, and the tab bar for drags.
bool TPaneLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_window && event->type() == QEvent::Show && !m_sizedOnScreen) {
    // Set before the call is queued, so hiding and showing the window again does not reset the
    // sizes.
    m_sizedOnScreen = true;
    // After the layout has given the columns their sizes.
    QMetaObject::invokeMethod(this, [this] {
      TFlagGuard arranging(m_arranging, true);
      ApplySizes();
    }, Qt::QueuedConnection);
    return false;
  }
  if (event->type() == QEvent::MouseButtonDblClick) {
    for (int pane = 1; pane <= 4; ++pane) {
      const TCaptionBar& caption = m_captions[static_cast<std::size_t>(pane - 1)];
      if (watched == caption.Bar || watched == caption.Title) {
        ZoomClicked(pane);
        // Taking the event keeps a double-click on the title from passing on to the bar, where it
        // would toggle the zoom back.
        return true;
      }
    }
  }
  if (watched == TabSet) {
    // An item of this program dragged over a tab opens that tab's view, so
    // it can be dropped there.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // One cast serves both events, as QDragEnterEvent derives from QDragMoveEvent.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      // The source is null when the drag comes from another application; such drags open no tab.
      if (drag->source() == nullptr) return false;
      const int tab = TabSet->tabAt(drag->position().toPoint());
      if (event->type() == QEvent::DragEnter) {
        drag->accept();  // so that the moves over the tabs come
      } else {
        // m_changingTab is off here, so the new index runs TabChanged and opens the view. tabAt
        // gives -1 beside the tabs, and the "Deleted" tab is left out so that a drag cannot run
        // its command.
        if (tab >= 0 && tab < kDeletedTab && tab != TabSet->currentIndex()) TabSet->setCurrentIndex(tab);
        drag->ignore();  // the tab bar itself takes no drop
      }
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zelvane
