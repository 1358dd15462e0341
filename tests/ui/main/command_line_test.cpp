// The command line as the program reads it, argument list by argument list.
#include "ui/main/command_line.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (const char* name : {"a.zlv", "b.zlv", "say \"hi\".zlv", " padded.zlv"}) {
      QFile file(m_dir.filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.zlv"));
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
  }
  void TearDown() override { QDir::setCurrent(m_previous); }
  QString File(const char* name) const {
    return QDir(m_dir.path()).absoluteFilePath(QString::fromUtf8(name));
  }

  QTemporaryDir m_dir;
  QString m_previous;
};

TEST_F(CommandLineTest, ReadsSwitchesAndTheLastExistingFile) {
  struct Case {
    QStringList arguments;
    TCommandLine expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{" /M "}, {true, false, {}}},
      {{"/m", "/M"}, {true, false, {}}},
      {{"/Quit"}, {false, true, {}}},
      // Every switch is read; the program acts only on the quit.
      {{"/quit", "/m", File("a.zlv")}, {true, true, File("a.zlv")}},
      // Quotes around the name, doubled quotes inside it.
      {{"\"" + File("say \"hi\".zlv").replace("\"", "\"\"") + "\""}, {false, false, File("say \"hi\".zlv")}},
      {{"\"a.zlv\""}, {false, false, File("a.zlv")}},
      // Two existing files: the later one; a missing one is dropped silently.
      {{File("a.zlv"), File("b.zlv")}, {false, false, File("b.zlv")}},
      {{File("b.zlv"), File("missing.zlv")}, {false, false, File("b.zlv")}},
      {{File("missing.zlv")}, {}},
      // A folder is no file; a name keeps its blanks (it is not trimmed).
      {{File("folder.zlv")}, {}},
      {{" padded.zlv"}, {false, false, File(" padded.zlv")}},
      {{"padded.zlv"}, {}},
      // A relative name becomes absolute against this start's folder.
      {{"b.zlv"}, {false, false, File("b.zlv")}},
      {{"./a.zlv"}, {false, false, File("a.zlv")}},
      // A switch never names a file, and an empty argument is nothing.
      {{"/m /quit"}, {}},
      {{""}, {}},
  };
  for (const Case& c : cases) {
    const TCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.StartMinimized, c.expected.StartMinimized) << c.arguments.join('|').toStdString();
    EXPECT_EQ(parsed.QuitRequested, c.expected.QuitRequested) << c.arguments.join('|').toStdString();
    EXPECT_EQ(parsed.CommandLineFile, c.expected.CommandLineFile) << c.arguments.join('|').toStdString();
  }
}

}  // namespace
}  // namespace zelvane
