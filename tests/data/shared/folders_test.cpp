/*
 * Checks how the folder of the executable decides where settings, plug-ins and temporary files go.
 * Folders at or below /usr and /opt count as installed and lead to the XDG folders, while a
 * portable copy keeps its files beside the executable. The last two tests replace the executable's
 * folder through SetExeFolderOverride and pass an empty string at the end, so that the override
 * does not carry over into later tests.
 */
#include "data/shared/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace zelvane {
namespace {

TEST(FoldersTest, InstalledRule) {
  EXPECT_TRUE(IsInstalledFolder("/usr/bin"));
  EXPECT_TRUE(IsInstalledFolder("/opt/zelvane/"));
  EXPECT_TRUE(IsInstalledFolder("/usr"));
  // The prefix must end at a path separator, so /usrlocal does not pass for /usr.
  EXPECT_FALSE(IsInstalledFolder("/usrlocal/bin"));
  EXPECT_FALSE(IsInstalledFolder("/home/me/zelvane"));
  EXPECT_FALSE(IsInstalledFolder(""));
}

TEST(FoldersTest, PortableCopyKeepsEverythingBesideTheExecutable) {
  QTemporaryDir dir;
  SetExeFolderOverride(dir.path());
  const QString exe = dir.path() + "/";
  EXPECT_EQ(GetExeFolder(), exe);
  EXPECT_FALSE(IsInstalledCopy());
  EXPECT_EQ(GetSettingsFileName(), exe + "Zelvane.ini");
  EXPECT_EQ(GetToolbarsFileName(), exe + "Toolbars.ini");
  EXPECT_EQ(GetDefaultDataFolder(), exe);
  EXPECT_EQ(GetPluginsFolder(), exe + "Plugins/");
  EXPECT_EQ(GetTempFolder(), exe + "Temp/");
  // The temporary folder started out empty, so the calls above must have created Temp.
  EXPECT_TRUE(QDir(exe + "Temp").exists());
  SetExeFolderOverride({});
}

TEST(FoldersTest, InstalledCopyUsesXdgFolders) {
  QTemporaryDir home;
  // A null QByteArray means the variable was not set. The end of the test then unsets it again
  // instead of leaving it defined but empty.
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
  SetExeFolderOverride("/usr/bin");
  EXPECT_TRUE(IsInstalledCopy());
  EXPECT_EQ(GetSettingsFolder(), home.path() + "/Zelvane/");
  EXPECT_TRUE(QDir(home.path() + "/Zelvane").exists());
  EXPECT_EQ(GetErrorLogFolder(), GetSettingsFolder());
  EXPECT_EQ(GetTempFolder(), GetSystemTempFolder());
  EXPECT_TRUE(GetSystemTempFolder().endsWith('/'));
  // The user's own data folder, which the plug-in manager can write.
  EXPECT_EQ(GetPluginsFolder(), home.path() + "/data/Zelvane/Plugins/");
  EXPECT_TRUE(QDir(home.path() + "/data/Zelvane/Plugins").exists());
  SetExeFolderOverride({});
  if (oldData.isNull()) {
    qunsetenv("XDG_DATA_HOME");
  } else {
    qputenv("XDG_DATA_HOME", oldData);
  }
  if (oldConfig.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", oldConfig);
  }
}

}  // namespace
}  // namespace zelvane
