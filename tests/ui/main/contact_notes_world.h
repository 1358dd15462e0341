// tests/ui/main/contact_notes_world.h
// The main window in a folder of its own (settings and data) over a data
// file the program made, with the contacts, quick notes, tasks and links a
// test puts there first; the window can be closed and opened again on the
// same file, as a restart does.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/shared/folders.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/fields.h"
#include "platform/data_access/field.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/main/quiet_settings.h"
#include "ui/main/main_window.h"

namespace zelvane::test {

class TContactNotesWorld {
 public:
  // `fill` runs SQL on the new file before the window opens it.
  explicit TContactNotesWorld(const std::function<void(TContactNotesWorld&)>& fill = {}) {
    EXPECT_TRUE(m_folder.isValid());
    SetExeFolderOverride(m_folder.path());
    // Quiet: nothing stands in front of the window; the contact cards in
    // the bottom-right quarter, so that all four panes show.
    QFile settings(QDir(m_folder.path()).filePath(QStringLiteral("Zelvane.ini")));
    EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(WithQuietSettings("[\\Unsorted]\nBottomRightContent=4\nBottomRightHeight=320\n"));
    settings.close();
    vsx::StartUpComponentLayer();
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    m_dm->CreateDataFile(File());
    if (fill) fill(*this);
    m_dm->DB->Close();
    Open();
  }
  ~TContactNotesWorld() {
    window.reset();
    frmZLVMain = nullptr;
    SetDMHost(nullptr);
    DM = nullptr;
    m_dm.reset();
    vsx::ShutDownComponentLayer();
    SetExeFolderOverride({});
  }

  void Open() {
    window = std::make_unique<TfrmZLVMain>();
    frmZLVMain = window.get();
    EXPECT_TRUE(window->FormCreate({File(), false, {}}));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  // Closes the window (everything is written) and opens it again.
  void Restart() {
    window.reset();
    frmZLVMain = nullptr;
    Open();
  }

  QString File() const { return m_folder.filePath(QStringLiteral("panes.zlv")); }
  QString Folder() const { return m_folder.path(); }
  QString WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = m_folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  void Exec(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.ExecSQL();
  }
  // The first column of the first row, as text ("" when there is none).
  QString Value(const std::string& sql) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.Open();
    if (query.IsEmpty()) return {};
    return QString::fromStdString(query.Fields().Items(0)->GetAsString());
  }
  int Count(const std::string& sql) { return Value(sql).toInt(); }

  std::unique_ptr<TfrmZLVMain> window;

 private:
  QTemporaryDir m_folder;
  std::unique_ptr<TDM> m_dm;
};

// Types text as a keyboard does: characters beyond ASCII arrive as key
// events that carry only their text, as an input method sends them.
inline void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}

// Presses a message box's button ("ButtonYes", "ButtonNo", "ButtonOK").
inline void Press(QDialog& box, const char* button) {
  QTest::mouseClick(&Child<QPushButton>(box, button), Qt::LeftButton);
}

}  // namespace zelvane::test
