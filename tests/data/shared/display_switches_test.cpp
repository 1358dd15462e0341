#include "data/globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <random>

#include "data/date_serial.h"

namespace zelvane {
namespace {

TEST(UidTest, ThirtyTwoLowerHexAndDistinct) {
  QSet<QString> seen;
  for (int i = 0; i < 200; ++i) {
    const QString uid = NewUID();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(uid).hasMatch()) << uid.toStdString();
    seen.insert(uid);
  }
  EXPECT_EQ(seen.size(), 200);
}

TEST(IntArrayTest, AgainstAModel) {
  std::mt19937 random(8);
  TArrayOfInteger array;
  std::vector<int> model;
  for (int step = 0; step < 2000; ++step) {
    const int value = static_cast<int>(random() % 10);
    switch (random() % 3) {
      case 0:
        IntArrayAddUnique(value, array);
        if (std::find(model.begin(), model.end(), value) == model.end()) model.push_back(value);
        break;
      case 1: {
        IntArrayRemove(value, array);
        const auto it = std::find(model.begin(), model.end(), value);
        if (it != model.end()) model.erase(it);
        break;
      }
      default:
        IntArrayAppend(array, value);
        model.push_back(value);
    }
    ASSERT_EQ(array, model) << "step " << step;
    ASSERT_EQ(IntArrayContains(value, array), std::find(model.begin(), model.end(), value) != model.end());
  }
}

TEST(ControlListsTest, ReminderAndStatusLists) {
  QStringList list{"old"};
  FillReminderList(list, false);
  ASSERT_EQ(list.size(), 14);
  EXPECT_EQ(list.first(), "5 minutes");
  EXPECT_EQ(list.last(), "3 days");
  FillReminderList(list, true);
  EXPECT_EQ(list.size(), 15);
  EXPECT_EQ(list.first(), "0 minutes");
  FillStatusList(list);
  EXPECT_EQ(list, (QStringList{"Active", "Inactive", "Delegated", "Deferred", "Completed"}));
  EXPECT_EQ(StatusIndexFromName("Deferred"), 3);
  EXPECT_EQ(StatusIndexFromName("deferred"), 0);
}

TEST(AggregatedColumnTest, FollowsTheSwitches) {
  const bool parent = AggregateParentPropOn;
  const bool priority = AggregatePriorityOn;
  AggregateParentPropOn = true;
  AggregatePriorityOn = false;
  QList<int> on;
  for (int c = 0; c < 18; ++c) {
    if (IsAggregatedColumn(c)) on << c;
  }
  EXPECT_EQ(on, (QList<int>{2, 3, 4, 6, 7, 11}));
  AggregatePriorityOn = true;
  EXPECT_TRUE(IsAggregatedColumn(12));
  AggregateParentPropOn = false;
  EXPECT_FALSE(IsAggregatedColumn(12));
  EXPECT_FALSE(IsAggregatedColumn(2));
  AggregateParentPropOn = parent;
  AggregatePriorityOn = priority;
}

TEST(FloatCompareTest, Tolerance) {
  EXPECT_TRUE(FloatEqual(1.0, 1.0009));
  EXPECT_FALSE(FloatEqual(1.0, 1.0011));
  EXPECT_TRUE(FloatLess(1.0, 1.002));
  EXPECT_FALSE(FloatLess(1.0, 1.0005));
  EXPECT_TRUE(FloatLessOrEqual(1.0005, 1.0));
  EXPECT_TRUE(FloatGreater(1.002, 1.0));
  EXPECT_TRUE(FloatGreaterOrEqual(1.0, 1.0005));
  EXPECT_FALSE(FloatGreaterOrEqual(1.0, 1.002));
}

TEST(ColorsTest, ContrastBlendAndFontStyles) {
  EXPECT_EQ(ContrastTextColor(MakeColor(255, 255, 225)), kBlack);
  EXPECT_EQ(ContrastTextColor(MakeColor(128, 128, 192)), kBlack);  // 1088
  EXPECT_EQ(ContrastTextColor(MakeColor(64, 64, 64)), kWhite);
  EXPECT_EQ(ContrastTextColor(MakeColor(0, 200, 24)), kBlack);  // 1000 + 24 = 1024
  EXPECT_EQ(ContrastTextColor(MakeColor(0, 200, 23)), kWhite);
  EXPECT_EQ(BlendColors(MakeColor(0, 100, 255), MakeColor(255, 0, 255), 0.5), MakeColor(128, 50, 255));
  EXPECT_EQ(BlendColors(MakeColor(0, 0, 0), MakeColor(255, 255, 255), 2.0), MakeColor(255, 255, 255));
  EXPECT_EQ(BlendColors(MakeColor(10, 10, 10), MakeColor(20, 20, 20), -1.0), MakeColor(0, 0, 0));
  EXPECT_EQ(RedOf(14266544), 176);
  EXPECT_EQ(BlueOf(14266544), 217);
  for (int bits = 0; bits < 8; ++bits) EXPECT_EQ(FontStyleToInt(IntToFontStyle(bits)), bits);
  EXPECT_EQ(FontStyleToInt({true, false, true, true}), 5);
}

TEST(DateSerialTest, DayNumbers) {
  EXPECT_EQ(DateTimeToSerial(QDateTime(QDate(2024, 3, 15), QTime(12, 0))), 45366.5);
  EXPECT_EQ(SerialToDateTime(45366.5), QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
  EXPECT_EQ(SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  EXPECT_EQ(DateTimeToSerial(SerialToDateTime(-1.25)), -1.25);
  EXPECT_FALSE(SerialToDateTime(1e300).isValid());
}

TEST(FoldersTest, InstalledRule) {
  EXPECT_TRUE(IsInstalledFolder("/usr/bin"));
  EXPECT_TRUE(IsInstalledFolder("/opt/zelvane/"));
  EXPECT_TRUE(IsInstalledFolder("/usr"));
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
  EXPECT_TRUE(QDir(exe + "Temp").exists());
  SetExeFolderOverride({});
}

TEST(FoldersTest, InstalledCopyUsesXdgFolders) {
  QTemporaryDir home;
  const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
  SetExeFolderOverride("/usr/bin");
  EXPECT_TRUE(IsInstalledCopy());
  EXPECT_EQ(GetSettingsFolder(), home.path() + "/Zelvane/");
  EXPECT_TRUE(QDir(home.path() + "/Zelvane").exists());
  EXPECT_EQ(GetErrorLogFolder(), GetSettingsFolder());
  EXPECT_EQ(GetTempFolder(), GetSystemTempFolder());
  EXPECT_TRUE(GetSystemTempFolder().endsWith('/'));
  EXPECT_TRUE(GetPluginsFolder().isEmpty() || GetPluginsFolder().endsWith("/Zelvane/Plugins/"));
  SetExeFolderOverride({});
  if (oldConfig.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", oldConfig);
  }
}

TEST(SettingsTest, DefaultsUntilAStoreIsRegistered) {
  EXPECT_EQ(Settings().Values().GetInt("TimeResolution"), 30);
  TRegistryCenter store;
  store.Values().SetValue("TimeResolution", 15);
  SetSettings(&store);
  EXPECT_EQ(Settings().Values().GetInt("TimeResolution"), 15);
  SetSettings(nullptr);
  EXPECT_EQ(Settings().Values().GetInt("TimeResolution"), 30);
}

}  // namespace
}  // namespace zelvane
