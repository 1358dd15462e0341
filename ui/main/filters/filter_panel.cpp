/*
 * Joins the tab bar to the filter pane, so that the current tab and the loaded filter agree. Tab 0
 * is "All" (filter index -1) and the filters follow in list order, so tab 3 stands for filter 2. A
 * tab change goes from currentChanged through ActiveTabChange to the frame's SelectFilter; saving
 * and deleting come back through the frame's hooks, which add, choose or remove tabs. m_filling
 * holds back currentChanged while tabs are filled or removed. The bar itself turns a drag with the
 * left button into one TabReordered signal.
 */
#include "ui/main/filters/filter_panel.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "data/filters/filter_tabs.h"
#include "data/filters/filter_texts.h"
#include "data/texts/localized_texts.h"
#include "ui/main/filters/filter_frame.h"

namespace zelvane {

TFilterTabBar::TFilterTabBar(QWidget* parent) : QTabBar(parent) {
  setObjectName(QStringLiteral("FilterTabs"));
  setExpanding(false);
  setDrawBase(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideNone);
}

void TFilterTabBar::mousePressEvent(QMouseEvent* event) {
  // -1 means that no drag can start: another button was pressed, or the press was off the tabs.
  m_dragged = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
  m_dragging = false;
  m_pressPos = event->position().toPoint();
  QTabBar::mousePressEvent(event);
}

void TFilterTabBar::mouseMoveEvent(QMouseEvent* event) {
  // "Above 0" leaves out both -1 and the "All" tab, which cannot be dragged. The distance is |dx|
  // + |dy|: a move by 3 and 1 starts a drag, one by 2 and 1 does not yet.
  if (m_dragged > 0 && (event->position().toPoint() - m_pressPos).manhattanLength() >= 4) {
    m_dragging = true;
    setCursor(Qt::DragMoveCursor);
  }
  QTabBar::mouseMoveEvent(event);
}

void TFilterTabBar::mouseReleaseEvent(QMouseEvent* event) {
  // Copied and cleared first, so each early return below leaves the bar ready for the next press.
  const int from = m_dragged;
  const bool dragging = m_dragging;
  m_dragged = -1;
  m_dragging = false;
  unsetCursor();
  QTabBar::mouseReleaseEvent(event);
  if (!dragging || event->button() != Qt::LeftButton) return;
  const int to = tabAt(event->position().toPoint());
  if (to < 0 || to == from || !CanReorderFilterTab(from, to)) return;
  // The move is no tab change: the moved filter stays loaded.
  blockSignals(true);
  moveTab(from, to);
  setCurrentIndex(to);
  blockSignals(false);
  emit TabReordered(from, to);
}

void TFilterTabBar::contextMenuEvent(QContextMenuEvent* event) {
  const int tab = tabAt(event->pos());
  if (tab < 0) return;  // no menu off the tabs
  emit ContextMenuOnTab(tab, event->globalPos());
}

TFilterPanel::TFilterPanel(QWidget* parent)
    : QWidget(parent),
      FilterTabs(new TFilterTabBar(this)),
      frmFilterFrame1(new TfrmFilterFrame(this)),
      FilterTabPopup(new QMenu(this)),
      TabPopupSave(FilterTabPopup->addAction(QString())),
      TabPopupRename(FilterTabPopup->addAction(QString())),
      TabPopupDelete(FilterTabPopup->addAction(QString())) {
  setObjectName(QStringLiteral("FilterPanel"));
  FilterTabPopup->setObjectName(QStringLiteral("FilterTabPopup"));
  TabPopupSave->setObjectName(QStringLiteral("TabPopupSave"));
  TabPopupRename->setObjectName(QStringLiteral("TabPopupRename"));
  TabPopupDelete->setObjectName(QStringLiteral("TabPopupDelete"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 2);
  layout->setSpacing(0);
  layout->addWidget(FilterTabs);
  layout->addWidget(frmFilterFrame1);
  // Added before currentChanged is connected, so this first tab loads nothing. UpdateStrings needs
  // it in place, as it writes the caption of tab 0.
  FilterTabs->addTab(QString());  // "All"
  UpdateStrings();

  TfrmFilterFrame& frame = *frmFilterFrame1;
  frame.Hooks.FilterSaved = [this](int index, bool added) {
    // addTab appends, so this relies on a new filter being the last in the list.
    if (added) FilterTabs->addTab(TabCaption(frmFilterFrame1->State().Filters()[index].Name));
    FilterTabs->setCurrentIndex(TabOfFilterIndex(index));
  };
  frame.Hooks.FilterDeleted = [this](int index) {
    // The state is on "All" now; whichever tab comes next loads.
    m_filling = true;
    // Removing the current tab makes the bar choose another and emit currentChanged. With that
    // held back, the load below runs once, with the tab index as it is after the removal.
    FilterTabs->removeTab(TabOfFilterIndex(index));
    m_filling = false;
    ActiveTabChange(FilterTabs->currentIndex());
  };
  frame.Hooks.SaveList = [this] {
    if (SaveList) SaveList();
  };
  connect(FilterTabs, &QTabBar::currentChanged, this, [this](int tab) {
    if (!m_filling) ActiveTabChange(tab);
  });
  connect(FilterTabs, &TFilterTabBar::TabReordered, this, [this](int from, int to) {
    frmFilterFrame1->MoveFilter(FilterIndexOfTab(from), FilterIndexOfTab(to));
    if (SaveList) SaveList();
  });
  connect(FilterTabs, &TFilterTabBar::ContextMenuOnTab, this, [this](int tab, const QPoint& at) {
    // Made current first, because Save, Rename and Delete work on the current filter and are not
    // told which tab was clicked.
    FilterTabs->setCurrentIndex(tab);
    const bool named = CanRenameOrDeleteTab(FilterTabs->currentIndex());
    TabPopupRename->setEnabled(named);
    TabPopupDelete->setEnabled(named);
    FilterTabPopup->popup(at);
  });
  connect(TabPopupSave, &QAction::triggered, frmFilterFrame1, &TfrmFilterFrame::Save);
  connect(TabPopupRename, &QAction::triggered, this, &TFilterPanel::Rename);
  connect(TabPopupDelete, &QAction::triggered, frmFilterFrame1, &TfrmFilterFrame::DeleteFilter);
}

// For display only: "R&D" becomes "R&&D". The state and the input box get the plain name, so a
// tab's text must not be read back as a name.
QString TFilterPanel::TabCaption(const QString& name) {
  // An ampersand in a name is shown, not taken as an accelerator.
  return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void TFilterPanel::UpdateStrings() {
  const TLocalizedTexts& texts = FilterFrameTexts();
  FilterTabs->setTabText(0, texts.Text(QStringLiteral("TabAll.Caption")));
  for (QAction* action : {TabPopupSave, TabPopupRename, TabPopupDelete})
    action->setText(texts.Text(action->objectName() + QStringLiteral(".Caption")));
  frmFilterFrame1->UpdateStrings();
}

void TFilterPanel::ShowFilterTabs() {
  m_filling = true;
  while (FilterTabs->count() > 1) FilterTabs->removeTab(FilterTabs->count() - 1);
  const TFilterList& filters = frmFilterFrame1->State().Filters();
  for (int i = 0; i < filters.Count(); ++i) FilterTabs->addTab(TabCaption(filters[i].Name));
  FilterTabs->setCurrentIndex(0);
  m_filling = false;
  // Called directly, not through ActiveTabChange, so TabChanging and TabChanged do not run when
  // the tabs are filled.
  frmFilterFrame1->SelectFilter(-1);
}

// TabChanging runs while the old filter is still loaded. Both callbacks also run when SelectFilter
// finds the filter already loaded and returns early.
void TFilterPanel::ActiveTabChange(int tab) {
  if (TabChanging) TabChanging();
  frmFilterFrame1->SelectFilter(FilterIndexOfTab(tab));
  if (TabChanged) TabChanged();
}

void TFilterPanel::ActivateNextTab(bool backwards) {
  FilterTabs->setCurrentIndex(NextFilterTab(FilterTabs->currentIndex(), FilterTabs->count(), backwards));
}

void TFilterPanel::Rename() {
  const int tab = FilterTabs->currentIndex();
  if (!CanRenameOrDeleteTab(tab)) return;
  const TLocalizedTexts& texts = FilterFrameTexts();
  const QString proposed = frmFilterFrame1->State().Filters()[FilterIndexOfTab(tab)].Name;
  const std::optional<QString> name = AskFilterName(texts.Text(571), texts.Text(572), proposed);
  if (!name) return;
  FilterTabs->setTabText(tab, TabCaption(*name));
  // Renames whatever filter the state has loaded, so it relies on the current tab and the loaded
  // filter being the same.
  frmFilterFrame1->State().RenameCurrentFilter(*name);
  if (SaveList) SaveList();
}

}  // namespace zelvane
