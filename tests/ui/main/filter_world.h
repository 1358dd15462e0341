// tests/ui/main/filter_world.h
// TFilterWorld: the real main window on a data file the program made, with
// a small project for filtering (a parent with a done and an open subtask,
// a highest-priority task, a done task, a done task kept visible, a
// scheduled item today), and the person's moves on the filter pane: choose
// an entry of a combo with the mouse, type into the value, press a toolbar
// button, click or drag a tab, open the tab menu.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "data/task_tree/task_tree_model.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/main/filters/filter_frame.h"
#include "ui/main/filters/filter_panel.h"
#include "ui/main/filters/filter_rule_row.h"
#include "ui/main/filters/main_filters.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane::test {

class TFilterWorld : public TMainWindowWorld {
 public:
  explicit TFilterWorld(std::initializer_list<std::string> more = {}) {
    std::vector<std::string> statements{
        "INSERT INTO TTask (IsATask, Description) VALUES (True, 'House')",
        "INSERT INTO TTask (IsATask, Description, ID_Parent, Completed) VALUES (True, 'Paint the hall', 1, 100)",
        "INSERT INTO TTask (IsATask, Description, ID_Parent, Completed) VALUES (True, 'Fix the roof', 1, 40)",
        "INSERT INTO TTask (IsATask, Description, Priority) VALUES (True, 'Tax return', 0)",
        "INSERT INTO TTask (IsATask, Description, Completed, Priority) VALUES (True, 'Old chore', 100, 8)",
        "INSERT INTO TTask (IsATask, Description, Completed, AlwaysVisible) VALUES (True, 'Kept chore', 100, True)",
    };
    statements.insert(statements.end(), more.begin(), more.end());
    Dm().CreateDataFile(File("filters.zlv"));
    for (const std::string& sql : statements) Exec(sql);
    Dm().DB->Close();
    EXPECT_TRUE(Start(File("filters.zlv")));
    window->TaskTree().ExpandAll(true);
  }

  TMainFilters& Filters() { return window->Filters(); }
  // The window active, so that its shortcuts hear keys.
  void Activate() {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // The shown tasks in name order (sorting may move siblings).
  QStringList ShownSorted() {
    QStringList names = Shown();
    names.sort();
    return names;
  }
  TfrmFilterFrame& Frame() { return Filters().Frame(); }
  TFilterTabBar& Tabs() { return *Filters().Panel().FilterTabs; }
  TTaskTreeModel& Model() { return window->TaskTree().Model(); }
  TfrmFiltersubframe& Row(int index) { return *Frame().Rows().at(static_cast<std::size_t>(index)); }

  // The descriptions of the tasks the tree shows, in tree order.
  QStringList Shown() {
    QStringList names;
    for (const TNodeId node : Model().PreOrder(true)) names << Model().NodeItem(node)->Description;
    return names;
  }

  // Opens the combo's list and clicks the entry with that text.
  static void Choose(QComboBox& combo, const QString& text) {
    const int row = combo.findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    combo.showPopup();
    QAbstractItemView* view = combo.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTRY_VERIFY(!view->isVisible());
  }

  // A rule row filled as a person fills it: field, relation, then the value.
  void FillRow(int index, const QString& field, const QString& relation, const QString& text = {}) {
    FillFilterRow(Row(index), field, relation, text);
  }
  static void FillFilterRow(TfrmFiltersubframe& row, const QString& field, const QString& relation,
                            const QString& text = {}) {
    Choose(*row.FieldCombo, field);
    if (!relation.isEmpty()) Choose(*row.RelationCombo, relation);
    if (!text.isEmpty()) {
      if (row.ValueEdit->isVisible()) {
        row.ValueEdit->setFocus();
        QTest::keyClicks(row.ValueEdit, text);
        QTest::keyClick(row.ValueEdit, Qt::Key_Return);
      } else {
        Choose(*row.ValueCombo, text);
      }
    }
  }

  void Press(QAction* action) {
    QWidget* button = Frame().ToolBar->widgetForAction(action);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  void ClickTab(int tab) { QTest::mouseClick(&Tabs(), Qt::LeftButton, {}, Tabs().tabRect(tab).center()); }

  void DragTab(int from, int to) {
    const QPoint start = Tabs().tabRect(from).center();
    const QPoint end = Tabs().tabRect(to).center();
    QTest::mousePress(&Tabs(), Qt::LeftButton, {}, start);
    QTest::mouseMove(&Tabs(), (start + end) / 2);
    QTest::mouseMove(&Tabs(), end);
    QTest::mouseRelease(&Tabs(), Qt::LeftButton, {}, end);
  }

  // A right click on a tab, then the menu's entry.
  void TabMenu(int tab, QAction* entry) {
    const QPoint at = Tabs().tabRect(tab).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, Tabs().mapToGlobal(at));
    QCoreApplication::sendEvent(&Tabs(), &event);
    ASSERT_TRUE(Filters().Panel().FilterTabPopup->isVisible());
    ASSERT_TRUE(entry->isEnabled());
    Filters().Panel().FilterTabPopup->hide();
    entry->trigger();
  }

  QString FiltersIni() const {
    QFile file(File("Filters.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

// The name box answered with a name.
inline TModalScript::TAnswer NameBox(const QString& name) {
  return [name](QDialog& dialog) {
    auto* box = qobject_cast<QInputDialog*>(&dialog);
    ASSERT_NE(box, nullptr) << dialog.objectName().toStdString();
    EXPECT_EQ(box->objectName(), QStringLiteral("FilterNameBox"));
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    box->accept();
  };
}

}  // namespace zelvane::test
