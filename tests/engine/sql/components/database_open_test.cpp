// Opening a database component: the wrong-password retry through its
// handler or the installed password request, and the question asked (or
// not) for a file that was not closed properly or is of an old format.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/storage/base/secret_text.h"
#include "engine/storage/table/local_session.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

// Opens database files through a component and checks who gets asked when something is wrong. A
// wrong password leads either to the OnPassword handler or to the installed request, and each new
// password means another attempt until one fits or the asker gives up. A file marked unclean or
// old leads to a question or notice, then to the repair procedure, then to the connection; silent
// mode skips all of that. Requests, prompts and the repair procedure are installed globally, and
// the base fixture clears them after each test.
constexpr int kWrongPassword = 30445;

class DatabaseOpenTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("secret.zdb");
    // Every test starts from a file encrypted with cipher 4, while the components made later are
    // told nothing about the cipher.
    Create(file, "right one", 4);
  }
  std::string file;
};

TEST_F(DatabaseOpenTest, AWrongPasswordInSilentModeFailsAfterOneAttempt) {
  auto db = Database(file);
  db->SetSilentMode(true);
  db->SetPassword("wrong");
  int requests = 0;
  // Would ask for another attempt if it were ever called, so the count below shows that silent
  // mode never reaches it.
  InstallPasswordRequest([&](std::string_view, std::string&) {
    ++requests;
    return true;
  });
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Open(); }), kWrongPassword);
  EXPECT_EQ(requests, 0) << "silent mode shows no dialog";
  EXPECT_FALSE(db->Connected());
  // The failed attempt leaves the component's password as the caller set it.
  EXPECT_EQ(db->Password(), "wrong");
}

// Three attempts: the empty password fails, the handler offers "still wrong", that fails, the
// handler offers "right one", and the file opens. Silent mode holds back the dialog but not the
// handler.
TEST_F(DatabaseOpenTest, AnOnPasswordHandlerGetsANewAttemptWithThePasswordItSets) {
  auto db = Database(file);
  db->SetSilentMode(true);
  std::vector<std::string> offered;
  db->OnPassword = [&](platform::TObject* sender, bool& continueOpen) {
    EXPECT_EQ(sender, db.get());
    // The flag arrives as false each time, so a handler has to agree anew to every further
    // attempt.
    EXPECT_FALSE(continueOpen);
    // Records the password that has just failed, before replacing it.
    offered.push_back(db->Password());
    db->SetPassword(offered.size() == 1 ? "still wrong" : "right one");
    continueOpen = true;
  };
  db->Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(offered, (std::vector<std::string>{"", "still wrong"}));
  EXPECT_EQ(db->CryptoAlgorithm, 4) << "the file's cipher is read back";
  EXPECT_TRUE(db->LocalSession()->Password.Password.empty())
      << "the engine session's copy of the password is wiped once the file is open";
}

// The handler leaves the flag false, so there is no second attempt and the original error reaches
// the caller.
TEST_F(DatabaseOpenTest, AnOnPasswordHandlerThatGivesUpLetsTheErrorPass) {
  auto db = Database(file);
  int calls = 0;
  db->OnPassword = [&](platform::TObject*, bool&) { ++calls; };
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Open(); }), kWrongPassword);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(db->Connected());
}

// The request is called once per failed attempt: after "first guess" and again after "second
// guess". The text it fills in becomes the component's password.
TEST_F(DatabaseOpenTest, TheRegisteredRequestSuppliesThePasswordOnTheSecondTry) {
  auto db = Database(file);
  db->SetPassword("first guess");
  std::vector<std::string> names;
  InstallPasswordRequest([&](std::string_view name, std::string& password) {
    names.emplace_back(name);
    password = names.size() == 1 ? "second guess" : "right one";
    return true;
  });
  db->Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(names, (std::vector<std::string>{"", ""})) << "the component passes an empty name";
  EXPECT_EQ(db->Password(), "right one");
}

TEST_F(DatabaseOpenTest, CancelInTheDialogLeavesThePasswordAndGivesUp) {
  auto db = Database(file);
  db->SetPassword("wrong");
  InstallPasswordRequest([](std::string_view, std::string& password) {
    // Text written by a request that returns false is thrown away, as the password check below
    // shows.
    password = "typed but cancelled";
    return false;
  });
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Open(); }), kWrongPassword);
  EXPECT_EQ(db->Password(), "wrong");
}

TEST_F(DatabaseOpenTest, WithoutARegisteredRequestTheDialogCountsAsCancelled) {
  auto db = Database(file);
  EXPECT_EQ(testutil::NativeErrorOf([&] { db->Open(); }), kWrongPassword);
}

// A second component of the process offering a password that is a prefix of
// the right one (or the right one with more after it) is still refused.
TEST_F(DatabaseOpenTest, ASecondConnectionWithAnotherPasswordIsRefused) {
  // Stays open throughout the test, so each later component meets a file already in use within
  // this process.
  auto first = Database(file, "first");
  first->SetPassword("right one");
  first->Open();
  // A shorter prefix, a longer text and no password at all: a comparison that stopped at the
  // shorter length would accept some of these.
  for (const char* other : {"right", "right one!", ""}) {
    auto second = Database(file, "second");
    second->SetPassword(other);
    second->SetSilentMode(true);
    // The code differs from the one for a wrong password on a file nobody has open.
    EXPECT_EQ(testutil::NativeErrorOf([&] { second->Open(); }), 20298) << other;
    EXPECT_FALSE(second->Connected());
  }
  // The refusals above must not have disturbed the first connection or blocked a matching
  // password.
  auto same = Database(file, "same");
  same->SetPassword("right one");
  same->Open();
  EXPECT_TRUE(same->Connected());
}

TEST(SecretText, EqualOnlyForTheSameBytes) {
  // Covers a difference in the last character and a difference in length in both directions, the
  // empty text included.
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},          {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false},
      {"ab", "abc", false},    {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SecretsEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
  // The explicit length keeps the zero byte inside the text. A comparison that ended at the zero
  // would see "a" on both sides and call them equal.
  EXPECT_FALSE(SecretsEqual(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
}

TEST(SecretText, WipingEmptiesTheText) {
  std::string secret = "a rather long password that is not kept in short-string storage";
  WipeSecret(secret);
  EXPECT_TRUE(secret.empty());
}

// Files that need a repair: state byte 1 (a commit being written) or a
// format version below 2.99.
class DatabaseRepairTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("unclean.zdb");
    Create(file);
  }
  void MarkUnclean() {
    // Opening for both input and output keeps the existing content; output alone would truncate
    // the file.
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(42);
    bytes.put(1);
  }
  void MarkOldFormat() {
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    bytes.seekp(18);
    const unsigned char version298[] = {0xD7, 0xA3, 0x70, 0x3D, 0x0A, 0xD7, 0x07, 0x40};
    // Overwrites eight bytes in place, so the rest of the header and the file's size stay the
    // same.
    bytes.write(reinterpret_cast<const char*>(version298), sizeof version298);
  }
  // Counts the questions and repairs; answers yes.
  void Watch(TVSXDatabase& db) {
    db.OnNeedRepair = [this](platform::TObject*, bool& doRepair) {
      ++needRepairCalls;
      doRepair = true;
    };
    InstallMessagePrompt([this](TVSXPromptKind kind, const std::string& message) {
      prompts.emplace_back(kind, message);
      return true;
    });
    // The procedure is static and thus serves every component. This one only counts and reports
    // success without touching the file, so the tests check when a repair runs, not what it does.
    TVSXDatabase::SetRepairProc([this](TVSXDatabase& repaired, std::string& log) {
      EXPECT_FALSE(repaired.Connected()) << "the repair runs on a closed component";
      ++repairs;
      // A test that expects a message from the repair must fill repairLog before calling Open.
      log = repairLog;
      return true;
    });
  }

  std::string file;
  int needRepairCalls = 0;
  int repairs = 0;
  std::string repairLog;
  std::vector<std::pair<TVSXPromptKind, std::string>> prompts;
};

TEST_F(DatabaseRepairTest, SilentModeOpensAnUncleanFileWithoutQuestionOrRepair) {
  MarkUnclean();
  auto db = Database(file);
  db->SetSilentMode(true);
  Watch(*db);
  db->Open();
  EXPECT_TRUE(db->Connected());
  // The state is still detected and can be read from the session; silent mode only drops the
  // reaction to it.
  EXPECT_TRUE(db->LocalSession()->NeedsRepair);
  EXPECT_EQ(needRepairCalls, 0);
  EXPECT_EQ(repairs, 0);
  EXPECT_TRUE(prompts.empty());
}

// The handler answers in place of the confirmation box, so the only prompt is the warning that
// shows the repair's log.
TEST_F(DatabaseRepairTest, OnNeedRepairIsAskedAndTheRepairRunsBeforeConnectingAgain) {
  MarkUnclean();
  auto db = Database(file);
  Watch(*db);
  repairLog = "Table T: 2 records lost";
  db->Open();
  EXPECT_TRUE(db->Connected());
  // The file still holds whatever the marking left, yet the question is not repeated when the
  // component connects after the repair.
  EXPECT_EQ(needRepairCalls, 1);
  EXPECT_EQ(repairs, 1);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0].first, TVSXPromptKind::Warning);
  EXPECT_EQ(prompts[0].second, repairLog);
}

TEST_F(DatabaseRepairTest, WithoutAHandlerTheConfirmationBoxAsks) {
  MarkUnclean();
  auto db = Database(file);
  Watch(*db);
  // Removes the handler that Watch has just installed, so the question falls through to the
  // message prompt.
  db->OnNeedRepair = nullptr;
  db->Open();
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0].first, TVSXPromptKind::Confirmation);
  EXPECT_EQ(prompts[0].second, "Database file was not correctly closed last time. Do you want to repair it?");
  EXPECT_EQ(repairs, 1);

  // No prompt installed: the question is answered No and nothing is repaired.
  db->Close();
  InstallMessagePrompt(nullptr);
  db->Open();
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(repairs, 1);
}

TEST_F(DatabaseRepairTest, AnOldFormatIsAnnouncedAndConverted) {
  MarkOldFormat();
  auto db = Database(file);
  Watch(*db);
  db->Open();
  EXPECT_EQ(needRepairCalls, 0) << "an old format is converted, not asked about";
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0].first, TVSXPromptKind::Information);
  EXPECT_NE(prompts[0].second.find("is of old format"), std::string::npos);
  // The conversion goes through the same procedure as a repair.
  EXPECT_EQ(repairs, 1);
}

TEST_F(DatabaseRepairTest, AFailedRepairBecomes20238AndLeavesTheComponentClosed) {
  MarkUnclean();
  auto db = Database(file);
  Watch(*db);
  // Must come after Watch, which installs its own procedure. The return type is spelled out
  // because a body that only throws would be deduced as void.
  TVSXDatabase::SetRepairProc([](TVSXDatabase&, std::string&) -> bool { throw std::runtime_error("disk full"); });
  const testutil::Raised raised = testutil::RaisedBy([&] { db->Open(); });
  // The exception from the procedure is replaced by an engine error, so callers see one code
  // whatever went wrong inside.
  EXPECT_EQ(raised.code, 20238);
  EXPECT_NE(raised.message.find("Cannot convert database to the new format. Please contact "), std::string::npos);
  EXPECT_FALSE(db->Connected());
}

}  // namespace
}  // namespace vsx::componenttest
