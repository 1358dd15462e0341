// tests/ui/main/main_window_print_world.h
// MainWindowPrintTest: the main window over the print fixture's data file
// (tests/ui/dialogs/print/print_file_fixture.h), in a folder of its own for
// its settings (the quiet ones and ExtraSettings), with the steps a person
// takes to reach the print dialog. Reports go to PDF files kept beside the
// screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "data/shared/folders.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_file_fixture.h"
#include "tests/ui/main/quiet_settings.h"
#include "ui/dialogs/print/print_dialog.h"
#include "ui/main/main_window.h"

namespace zelvane::test {

class MainWindowPrintTest : public PrintFileTest {
 protected:
  // Settings the window starts with besides the quiet ones (an ini text).
  virtual QByteArray ExtraSettings() const { return {}; }

  void SetUp() override {
    PrintFileTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    dm->DB->Close();
    ASSERT_TRUE(m_folder.isValid());
    SetExeFolderOverride(m_folder.path());
    // Quiet: nothing stands in front of the window.
    QFile settings(QDir(m_folder.path()).filePath(QStringLiteral("Zelvane.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(WithQuietSettings(ExtraSettings()));
    settings.close();
    window = std::make_unique<TfrmZLVMain>();
    frmZLVMain = window.get();
    ASSERT_TRUE(window->FormCreate({FileName(), false, {}}));
    ASSERT_EQ(window->DataFileName(), FileName());
  }
  void TearDown() override {
    window.reset();
    frmZLVMain = nullptr;
    ForgetPrinterChoice();
    SetExeFolderOverride({});
    PrintFileTest::TearDown();
  }

  // The File menu opened on the menu bar and `name` clicked in it, as a
  // person does; returns when the command has run.
  void ClickInFileMenu(const char* name) {
    QMenuBar* bar = window->menuBar();
    auto* menu = bar->findChild<QMenu*>(QStringLiteral("FileMenu"));
    ASSERT_NE(menu, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(&Child<QAction>(*window, name)).center());
  }

  void ShowWindow() {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  std::unique_ptr<TfrmZLVMain> window;

 private:
  QTemporaryDir m_folder;
};

}  // namespace zelvane::test
