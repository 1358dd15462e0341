// Loading plug-ins from a folder, against the small libraries the tests
// build (test_plugin.c): which are listed, which are enabled and why not,
// the version question, the menu entries and their tags, running an entry,
// and the ownership and permission check on the opened file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <vector>

#include "exchange/plugins/plugin_manager.h"
#include "platform/checked_library.h"
#include "tests/exchange/plugins/plugin_events.h"
#include "tests/exchange/plugins/plugin_world.h"

namespace zelvane::plugintest {
namespace {

// Runs each test on a temporary folder of its own, while Plugins() and PluginEvents() outlive a
// single test and so have to be emptied around it. TearDown runs before the members are destroyed,
// so the libraries are unloaded while the window double is still registered and the folder still
// exists.
class PluginManagerTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running. The events are cleared because their
  // vector is a function's static and would still hold the calls of the test before.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    PluginEvents().clear();
  }
  void TearDown() override { Plugins().UnloadPlugins(); }

  // Only the parent is made by QTemporaryDir, so this path doesn't exist until Install, mkpath or
  // LoadPlugins creates it. The closing slash lets the tests append a file name directly.
  QString Folder() const { return folder.path() + QStringLiteral("/Plugins/"); }
  // Copies test plug-ins into the plug-in folder.
  void Install(std::initializer_list<const char*> names) {
    // mkpath also succeeds on a folder that exists, so Install may be called twice; QFile::copy
    // doesn't overwrite, so the same name twice fails the ASSERT. That ASSERT leaves only Install,
    // and the calling test goes on.
    QDir().mkpath(Folder());
    for (const char* name : names) {
      const QString file = QString::fromLatin1(name) + QStringLiteral(".so");
      ASSERT_TRUE(QFile::copy(QStringLiteral(ZELVANE_TEST_PLUGIN_DIR "/") + file, Folder() + file)) << name;
    }
  }
  // The slash before the name makes the match cover the whole file name: "a.so" doesn't find
  // "/x/tp_a.so". The pointer is borrowed from the manager's list, and null means the file wasn't
  // listed.
  const TPluginInfo* Find(const QString& fileName) const {
    for (const auto& plugin : Plugins().PluginList()) {
      if (plugin->FileName.endsWith(QLatin1Char('/') + fileName)) return plugin.get();
    }
    return nullptr;
  }
  // Compares the whole text, number included, and ignores the order; tests that care about order
  // look at PluginEvents().back().
  bool Happened(const std::string& event) const {
    return std::find(PluginEvents().begin(), PluginEvents().end(), event) != PluginEvents().end();
  }

  // The order matters: registered takes the address of window, and destruction in reverse order
  // unregisters the double before it is gone.
  QTemporaryDir folder;
  TWindowDouble window;
  TRegisteredWindow registered{&window};
};

TEST_F(PluginManagerTest, AMissingFolderIsCreatedAndGivesNothing) {
  Plugins().LoadPlugins(Folder());
  EXPECT_TRUE(QDir(Folder()).exists());
  EXPECT_TRUE(Plugins().PluginList().empty());
  EXPECT_TRUE(window.menu.empty());
  // Made for the user alone, so that what is put there can load.
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(Folder()).constData(), &info), 0);
  // The mask is 0022, so 0755 gives 0 and passes, while 0775 leaves 0020 and fails.
  EXPECT_EQ(info.st_mode & (S_IWGRP | S_IWOTH), 0u);
}

TEST_F(PluginManagerTest, PluginsAreSortedByNameAndTheirEntriesTagged) {
  // Installed out of order, so that the sorted list can't come from the order of copying.
  Install({"tp_b", "tp_a", "tp_c"});
  Plugins().LoadPlugins(Folder());
  const auto& list = Plugins().PluginList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->Name, QStringLiteral("A"));
  EXPECT_EQ(list[1]->Name, QStringLiteral("B"));
  EXPECT_EQ(list[2]->Name, QStringLiteral("C"));
  EXPECT_EQ(list[1]->Version, QStringLiteral("2.5"));
  EXPECT_EQ(list[1]->Author, QStringLiteral("Tests"));
  for (const auto& plugin : list) EXPECT_TRUE(plugin->Enabled) << plugin->Problem.toStdString();
  // Two entries of A, one of B and four of C.
  ASSERT_EQ(window.menu.size(), 7u);
  std::vector<int> tags;
  for (const auto& entry : window.menu) tags.push_back(PluginMenuTag(entry.Plugin, entry.Entry));
  // A tag is (plugin index + 1) * 10000 + entry index: C has index 2, so its last entry is 3 *
  // 10000 + 3 = 30003.
  EXPECT_EQ(tags, (std::vector<int>{10000, 10001, 20000, 30000, 30001, 30002, 30003}));
  EXPECT_EQ(window.menu[0].Caption, QStringLiteral("A entry 0"));
  EXPECT_EQ(window.menu[0].Code, ZELVANE_MENU_TOOLS);
  EXPECT_EQ(window.menu[6].Code, ZELVANE_MENU_FILE);
  // The program's version was asked and GetCallbackFunction found by init.
  EXPECT_TRUE(Happened("check_ver B 1"));
  // The 1 after "check_ver B" is major * 100 + minor, so the plug-in was given major 0 and minor
  // 1. The 1 after "init A" means that dlsym found the name in the module handed to init.
  EXPECT_TRUE(Happened("init A 1"));

  Plugins().RunMenuCommand(30003);
  EXPECT_EQ(PluginEvents().back(), "start C 3");
  Plugins().RunMenuCommand(10001);
  EXPECT_EQ(PluginEvents().back(), "start A 1");
  const std::size_t count = PluginEvents().size();
  // 9999 lies below the first plug-in's tags and 40000 would belong to a fourth plug-in, of which
  // there are three; 0 and -10000 belong to none. None of them may reach a start, so the count of
  // events stays.
  for (const int tag : {9999, 40000, 0, -10000}) Plugins().RunMenuCommand(tag);
  EXPECT_EQ(PluginEvents().size(), count);
}

TEST_F(PluginManagerTest, TwoPluginsOfOneNameAreBothListedAndEachEntryStartsItsOwn) {
  Install({"tp_a", "tp_a_twin"});
  Plugins().LoadPlugins(Folder());
  const auto& list = Plugins().PluginList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->Name, QStringLiteral("A"));
  EXPECT_EQ(list[1]->Name, QStringLiteral("A"));
  EXPECT_TRUE(list[0]->Enabled && list[1]->Enabled);
  // Their order is not defined; each entry's tag names its own library.
  ASSERT_EQ(window.menu.size(), 3u);
  for (const auto& entry : window.menu) {
    // entry.Plugin indexes PluginList() directly, so the menu and the list have to keep the same
    // numbering.
    const bool twin = list[static_cast<std::size_t>(entry.Plugin)]->FileName.endsWith(QStringLiteral("tp_a_twin.so"));
    // Captions begin with the library's label, "T entry 0" for the twin, which tells the two apart
    // although both give the name A.
    EXPECT_EQ(entry.Caption.startsWith(QLatin1Char('T')), twin) << entry.Caption.toStdString();
    Plugins().RunMenuCommand(PluginMenuTag(entry.Plugin, entry.Entry));
    EXPECT_EQ(PluginEvents().back(), (twin ? "start T " : "start A ") + std::to_string(entry.Entry));
  }
}

TEST_F(PluginManagerTest, PluginsThatFailAStepAreListedDisabledWithoutEntries) {
  Install({"tp_no_introduce", "tp_init_zero", "tp_no_init", "tp_no_start", "tp_no_entries", "tp_bad_code"});
  // Written after Install, which makes the folder.
  QFile junk(Folder() + QStringLiteral("junk.so"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("this is no library");
  junk.close();
  Plugins().LoadPlugins(Folder());
  struct TExpect {
    const char* file;
    bool enabled;
  };
  // Having no menu entries is no failure, so tp_no_entries stays enabled; the disabled ones each
  // lack something the loader needs or answer init with zero.
  const TExpect expected[] = {{"tp_no_introduce.so", false}, {"tp_init_zero.so", false}, {"tp_no_init.so", false},
                              {"tp_no_start.so", false},     {"tp_no_entries.so", true}, {"tp_bad_code.so", true},
                              {"junk.so", false}};
  ASSERT_EQ(Plugins().PluginList().size(), std::size(expected));
  for (const TExpect& e : expected) {
    const TPluginInfo* plugin = Find(QString::fromLatin1(e.file));
    ASSERT_NE(plugin, nullptr) << e.file;
    EXPECT_EQ(plugin->Enabled, e.enabled) << e.file;
    // Problem has to be empty exactly when the plug-in is enabled, so a disabled one always
    // carries a reason.
    EXPECT_EQ(plugin->Problem.isEmpty(), e.enabled) << e.file << " " << plugin->Problem.toStdString();
  }
  EXPECT_FALSE(Happened("init N 1"));  // no introduce: init is never called
  // Here init did run, and its zero answer is what disables the plug-in.
  EXPECT_TRUE(Happened("init Z 1"));
  EXPECT_TRUE(window.menu.empty());  // the code outside 2001-2008 reaches the window, which adds nothing
  EXPECT_TRUE(Find(QStringLiteral("junk.so"))->Problem.contains(QStringLiteral("no library")));
}

TEST_F(PluginManagerTest, TheVersionQuestionDecidesAndNoInitAfterNo) {
  Install({"tp_old"});
  window.answerYes = false;
  Plugins().LoadPlugins(Folder());
  ASSERT_EQ(window.questions.size(), 1u);
  EXPECT_EQ(window.questions[0], QStringLiteral("Plugin tp_old.so is not designed for this version of Zelvane."
                                                "\r\n\r\nDo you want to load it anyway?"));
  ASSERT_EQ(Plugins().PluginList().size(), 1u);
  EXPECT_FALSE(Plugins().PluginList()[0]->Enabled);
  // After a no the library's init must not have run at all, rather than run and be undone.
  EXPECT_FALSE(Happened("init O 1"));
  EXPECT_TRUE(window.menu.empty());

  window.answerYes = true;
  // The no isn't remembered: loading the same folder again with the other answer enables the
  // plug-in.
  Plugins().LoadPlugins(Folder());
  EXPECT_TRUE(Plugins().PluginList()[0]->Enabled);
  EXPECT_TRUE(Happened("init O 1"));
  EXPECT_EQ(window.menu.size(), 1u);
}

TEST_F(PluginManagerTest, ADescriptionWithoutItsZeroIsTakenAs256Bytes) {
  Install({"tp_long"});
  Plugins().LoadPlugins(Folder());
  ASSERT_EQ(Plugins().PluginList().size(), 1u);
  // The plug-in fills its whole buffer with 'd', so a reader that looks for the zero alone would
  // run past the end; the length has to be capped at 256.
  EXPECT_EQ(Plugins().PluginList()[0]->Description, QString(256, QLatin1Char('d')));
}

TEST_F(PluginManagerTest, LibrariesOthersMayChangeAreNotLoaded) {
  Install({"tp_a", "tp_b"});
  // Changed before loading, since the mode is judged when the file is opened. 0666 lets the group
  // and others write.
  ASSERT_EQ(::chmod(QFile::encodeName(Folder() + QStringLiteral("tp_a.so")).constData(), 0666), 0);
  Plugins().LoadPlugins(Folder());
  const TPluginInfo* unsafe = Find(QStringLiteral("tp_a.so"));
  ASSERT_NE(unsafe, nullptr);
  EXPECT_FALSE(unsafe->Enabled);
  EXPECT_TRUE(unsafe->Problem.contains(QStringLiteral("unsafe")));
  // The refusal has to come before any code of the library is called, and introduce would be the
  // first to report. The 0 is a fixed number that introduce passes.
  EXPECT_FALSE(Happened("introduce A 0"));
  EXPECT_TRUE(Find(QStringLiteral("tp_b.so"))->Enabled);
  // This is the one entry of B.
  ASSERT_EQ(window.menu.size(), 1u);

  // A folder others may write makes every library in it unsafe.
  ASSERT_EQ(::chmod(QFile::encodeName(Folder()).constData(), 0777), 0);
  // tp_a.so still has its mode 0666, yet its Problem has to name the folder too. The entry B had
  // after the first load must be gone as well.
  Plugins().LoadPlugins(Folder());
  for (const auto& plugin : Plugins().PluginList()) {
    EXPECT_FALSE(plugin->Enabled);
    EXPECT_TRUE(plugin->Problem.contains(QStringLiteral("folder"))) << plugin->Problem.toStdString();
  }
  EXPECT_TRUE(window.menu.empty());
}

TEST_F(PluginManagerTest, SymbolicLinksAreRefused) {
  Install({"tp_a"});
  // The link points to a library in the same folder that is fit to load, so only the link itself
  // can be the reason for the refusal.
  ASSERT_TRUE(QFile::link(Folder() + QStringLiteral("tp_a.so"), Folder() + QStringLiteral("link.so")));
  Plugins().LoadPlugins(Folder());
  const TPluginInfo* link = Find(QStringLiteral("link.so"));
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->Enabled);
  EXPECT_TRUE(link->Problem.contains(QStringLiteral("symbolic link")));
}

// The user's id is passed in as 1000, so the result doesn't depend on who runs the tests. It has a
// suite name of its own because GoogleTest doesn't allow TEST and TEST_F in one suite.
TEST(PluginOwnershipTest, OnlyTheUserOrRootAndNoOtherWriter) {
  struct TCase {
    uid_t owner;
    unsigned mode;
    bool fine;
  };
  // 0775 is refused for the group's write bit and 0757 for that of others. Root as owner doesn't
  // excuse 0777, nor does the sticky bit excuse 01777.
  const TCase cases[] = {{1000, 0755, true},  {0, 0755, true},    {1001, 0755, false}, {1000, 0775, false},
                         {1000, 0757, false}, {0, 0777, false},   {1000, 0700, true},  {1000, 01777, false}};
  for (const TCase& c : cases) {
    EXPECT_EQ(platform::OwnershipProblem(c.owner, c.mode, 1000).empty(), c.fine) << c.owner << " " << std::oct << c.mode;
  }
}

TEST_F(PluginManagerTest, InstallingCopiesBesideTheOthersAndReplaces) {
  QDir().mkpath(Folder());
  const QString source = QStringLiteral(ZELVANE_TEST_PLUGIN_DIR "/tp_a.so");
  ASSERT_TRUE(CopyPluginFile(source, Folder()));
  ASSERT_TRUE(CopyPluginFile(source, Folder()));  // the same name again replaces it
  EXPECT_TRUE(QFile::exists(Folder() + QStringLiteral("tp_a.so")));
  // Still one file after two copies: neither a second name nor a leftover may remain.
  EXPECT_EQ(QDir(Folder()).entryList(QDir::Files).size(), 1);
  EXPECT_FALSE(CopyPluginFile(QStringLiteral("/no/such/file.so"), Folder()));
  Plugins().LoadPlugins(Folder());
  ASSERT_EQ(Plugins().PluginList().size(), 1u);
  // The copy's owner and mode have to pass the loader's check too, not just its contents.
  EXPECT_TRUE(Plugins().PluginList()[0]->Enabled);
}

}  // namespace
}  // namespace zelvane::plugintest
