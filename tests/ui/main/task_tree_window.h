// tests/ui/main/task_tree_window.h
// The real main window over a data file the program made, in a folder of
// its own (settings and data), for the to-do pane's tests: short ways to
// reach the tree, find a task's row, read the tree back as text and read a
// task's stored row.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/settings/program_settings.h"
#include "data/shared/folders.h"
#include "data/task_tree/task_columns.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/field.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/quiet_settings.h"
#include "ui/main/main_window.h"
#include "ui/main/task_tree/task_tree_pane.h"
#include "ui/main/task_tree/task_tree_view.h"

namespace zelvane::test {

class TTaskTreeWindow {
 public:
  // sql: rows to insert into the new file before the window opens it.
  explicit TTaskTreeWindow(const std::vector<std::string>& sql = {}) {
    EXPECT_TRUE(m_folder.isValid());
    SetExeFolderOverride(m_folder.path());
    // Quiet: nothing stands in front of the window.
    QFile settings(QDir(m_folder.path()).filePath(QStringLiteral("Zelvane.ini")));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(kQuietSettings);
    settings.close();
    vsx::StartUpComponentLayer();
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    m_dm->CreateDataFile(File());
    for (const std::string& statement : sql) Exec(statement);
    m_dm->DB->Close();
    Open();
  }
  ~TTaskTreeWindow() {
    window.reset();
    frmZLVMain = nullptr;
    SetDMHost(nullptr);
    DM = nullptr;
    m_dm.reset();
    vsx::ShutDownComponentLayer();
    SetExeFolderOverride({});
  }

  // Closes the window (saving its settings) and opens a new one on the file.
  void Reopen() {
    window.reset();
    frmZLVMain = nullptr;
    Open();
  }

  // Shows the window active, the tree holding the focus.
  void Show() {
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    View().setFocus();
  }

  QString File() const { return m_folder.filePath(QStringLiteral("tree.zlv")); }
  void Exec(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.ExecSQL();
  }
  // One value of a stored row, as text.
  QString Stored(const std::string& column, const QString& description) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText("SELECT " + column + " FROM TTask WHERE Description = '" + description.toStdString() + "'");
    query.Open();
    const QString value = query.Eof() ? QStringLiteral("<none>") : QString::fromStdString(query.FieldByName(column)->GetAsString());
    query.Close();
    return value;
  }

  TTaskTreePane& Pane() { return window->TaskTree(); }
  TTaskTreeView& View() { return Pane().View(); }
  TTaskTreeModel& Model() { return Pane().Model(); }

  TNodeId Node(const QString& description) {
    for (const TNodeId node : Model().PreOrder(false)) {
      if (Model().NodeItem(node)->Description == description) return node;
    }
    return kNoNode;
  }
  QModelIndex Index(const QString& description, int column) { return Model().IndexOfNode(Node(description), column); }
  QRect Cell(const QString& description, int column) { return View().visualRect(Index(description, column)); }
  // The cell is scrolled into view first, as a user does in a narrow column.
  void ClickCell(const QString& description, int column, Qt::KeyboardModifiers modifiers = {}) {
    View().scrollTo(Index(description, column));
    const QRect cell = Cell(description, column);
    EXPECT_TRUE(cell.isValid()) << description.toStdString() << " has no visible cell " << column;
    QTest::mouseClick(View().viewport(), Qt::LeftButton, modifiers, cell.center());
  }
  // The tree as shown: "name" at the top, "  name" a level down.
  QStringList Shape() {
    QStringList lines;
    for (const TNodeId node : Model().PreOrder(true)) {
      int depth = 0;
      for (TNodeId up = Model().ParentNode(node); Model().IsNode(up); up = Model().ParentNode(up)) ++depth;
      lines << QString(depth * 2, QLatin1Char(' ')) + Model().NodeItem(node)->Description;
    }
    return lines;
  }

  // The rows the view shows, top to bottom, indented as Shape().
  QStringList ShownRows() {
    QStringList lines;
    for (QModelIndex row = View().model()->index(0, kColTask); row.isValid(); row = View().indexBelow(row)) {
      int depth = 0;
      for (QModelIndex up = row.parent(); up.isValid(); up = up.parent()) ++depth;
      lines << QString(depth * 2, QLatin1Char(' ')) + Model().NodeItem(Model().NodeOfIndex(row))->Description;
    }
    return lines;
  }

  std::unique_ptr<TfrmZLVMain> window;

 private:
  void Open() {
    window = std::make_unique<TfrmZLVMain>();
    frmZLVMain = window.get();
    EXPECT_TRUE(window->FormCreate({File(), false, {}}));
    // Tall enough that the tree, under the toolbars, its caption and the
    // filter pane and above the notes, shows the tests' tasks.
    window->resize(980, 720);
  }

  QTemporaryDir m_folder;
  std::unique_ptr<TDM> m_dm;
};

}  // namespace zelvane::test
