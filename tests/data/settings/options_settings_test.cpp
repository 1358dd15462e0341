// The options dialog's settings without a display: the tag table against
// the settings store, the autostart entry (Exec quoting, written, found and
// removed only when ours) and "Hide on close" over "CloseAction".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "data/settings/autostart_entry.h"
#include "data/settings/options_tags.h"
#include "data/settings/registry_center.h"

namespace zelvane {
namespace {

// Ties the tag table to the store by name: a setting renamed on one side alone would leave its
// control without a value to load or save. Names that are deliberately not in the store have to be
// listed as handled.
TEST(OptionsTagsTest, EveryNamedTagIsASettingOfTheStoreOrAHandledException) {
  const TRegistryCenter store;
  const QSet<QString> handled = {QStringLiteral("StartWithWindows"), QStringLiteral("NotesFont"),
                                 QStringLiteral("MinimizeOnClose"),
                                 // Named by the table, carried by no control and held by no store.
                                 QStringLiteral("Reserved - CriticalDueColor")};
  int named = 0;
  for (int tag = 1; tag <= kOptionsTagCount; ++tag) {
    const QString name = OptionsSettingName(tag);
    if (name.isEmpty()) continue;
    ++named;
    EXPECT_TRUE(store.ValueExists(name) || handled.contains(name)) << tag << " " << name.toStdString();
  }
  // The exact count catches a name that was dropped, because the loop skips empty names without
  // complaint.
  EXPECT_EQ(named, 93);
  for (int empty : {43, 44, 45, 62, 69, 88, 91, 96, 101, 109, 111}) EXPECT_TRUE(OptionsSettingName(empty).isEmpty()) << empty;
  EXPECT_EQ(OptionsSettingName(74), QStringLiteral("CtrlF5"));
  EXPECT_EQ(OptionsSettingName(108), QStringLiteral("TodoFontSize"));
  // Numbers just outside the table give an empty name too, so a caller can ask about any tag.
  EXPECT_TRUE(OptionsSettingName(0).isEmpty());
  EXPECT_TRUE(OptionsSettingName(112).isEmpty());
}

TEST(OptionsTagsTest, HideOnCloseEditsCloseAction) {
  struct Case {
    int closeAction;
    bool checked;
    bool shown;
    int saved;
  };
  // Only 1 shows the box as ticked. Ticking saves 1 whatever was there, while clearing turns 1
  // into 0 but leaves 2 as it is, so confirming the dialog untouched does not lose a 2.
  const Case cases[] = {
      {0, true, false, 1},  {0, false, false, 0}, {1, true, true, 1},
      {1, false, true, 0},  {2, false, false, 2}, {2, true, false, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HideOnCloseChecked(c.closeAction), c.shown) << c.closeAction;
    EXPECT_EQ(CloseActionForHideOnClose(c.checked, c.closeAction), c.saved) << c.closeAction << c.checked;
  }
}

TEST(AutostartEntryTest, ExecArgumentIsQuotedAndEscapedByTheDesktopEntryRules) {
  struct Case {
    const char* path;
    const char* written;  // as the file holds it
  };
  // Two rounds of escaping apply. Quoting the argument turns a double quote into \" and the rules
  // for string values then double the backslash, giving \\". A single backslash therefore ends up
  // as four. A percent sign is doubled because it would otherwise start a field code.
  const Case cases[] = {
      {"/opt/zelvane/zelvane", R"("/opt/zelvane/zelvane")"},
      {"/home/a b/zelvane", R"("/home/a b/zelvane")"},
      {"/home/a\"b/zelvane", R"("/home/a\\"b/zelvane")"},
      {"/home/$HOME/zelvane", R"("/home/\\$HOME/zelvane")"},
      {"/home/a`id`/zelvane", R"("/home/a\\`id\\`/zelvane")"},
      {"/home/100%/zelvane", R"("/home/100%%/zelvane")"},
      {"/home/a\\b/zelvane", R"("/home/a\\\\b/zelvane")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopExecArgument(QString::fromUtf8(c.path)), QString::fromUtf8(c.written)) << c.path;
  }
  const QByteArray text = AutostartEntryText(QStringLiteral("/opt/my apps/zelvane"));
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  EXPECT_TRUE(text.contains("\nType=Application\n"));
  EXPECT_TRUE(text.contains("\nName=Zelvane\n"));
  // The /m switch stands outside the quotes, so it is passed as an argument of its own even when
  // the path has a space.
  EXPECT_TRUE(text.contains("\nExec=\"/opt/my apps/zelvane\" /m\n"));
}

TEST(AutostartEntryTest, WrittenFoundAndRemovedOnlyWhenOurs) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Neither config nor autostart exists yet, so writing the entry has to create both folders.
  const QString file = folder.filePath(QStringLiteral("config/autostart/Zelvane.desktop"));
  EXPECT_FALSE(AutostartEntryExists(file));
  ASSERT_TRUE(WriteAutostartEntry(file, QStringLiteral("/opt/zelvane/zelvane")));
  EXPECT_TRUE(AutostartEntryExists(file));
  // Hidden files are listed too, since a leftover temporary could have a name that starts with a
  // dot.
  EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);  // no temporary left
  EXPECT_TRUE(RemoveAutostartEntry(file));
  EXPECT_FALSE(QFileInfo::exists(file));
  // Someone else's entry of the same name is neither ours nor removed.
  {
    // The inner block closes the file, so its text is on hand when the entry is looked up below.
    QFile other(file);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nName=Mine\nExec=/usr/bin/true\n");
  }
  EXPECT_FALSE(AutostartEntryExists(file));
  // Removal reports success although the file stays: what counts is that no entry of ours is left.
  // The content decides whose it is, not the name.
  EXPECT_TRUE(RemoveAutostartEntry(file));
  EXPECT_TRUE(QFileInfo::exists(file));
}

TEST(AutostartEntryTest, TheEntryLivesInTheConfigFolder) {
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(AutostartEntryFileName(), QStringLiteral("/tmp/cfg/autostart/Zelvane.desktop"));
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(AutostartEntryFileName(), QDir::homePath() + QStringLiteral("/.config/autostart/Zelvane.desktop"));
  // A null array means the variable was not set before, and then it is already right to leave it
  // unset.
  if (!saved.isNull()) qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
}  // namespace zelvane
