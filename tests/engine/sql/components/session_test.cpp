// Sessions and the session list: the default session, names and automatic
// names, the database components a session makes and releases, and the
// wide-string cells the layer keeps for datasets.
#include "engine/sql/components/session.h"

#include <gtest/gtest.h>

#include "engine/sql/components/session_wide_string_cells.h"
#include "engine/storage/table/local_session.h"
#include "tests/engine/sql/components/database_fixture.h"
#include "tests/support/engine_error_util.h"

namespace vsx::componenttest {
namespace {

// Each test gets a newly created database file, though several use only sessions or the built-in
// database and never open it.
class SessionTest : public ComponentLayerTest {
 protected:
  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("s.zdb");
    Create(file);
  }
  std::string file;
};

TEST_F(SessionTest, AnEmptyNameOrDefaultInAnyCaseFindsTheDefaultSession) {
  TVSXSession* defaultSession = &DefaultSession();
  EXPECT_EQ(defaultSession->SessionName(), "Default");
  EXPECT_TRUE(defaultSession->IsFirstSession());
  EXPECT_EQ(SessionList().FindSession(""), defaultSession);
  EXPECT_EQ(SessionList().FindSession("default"), defaultSession);
  EXPECT_EQ(SessionList().GetSession("DEFAULT"), defaultSession);
  EXPECT_EQ(SessionList().FindSession("other"), nullptr);
  // The two lookups differ on an unknown name: FindSession answers with a null pointer, GetSession
  // raises error 20002 with the name in the message.
  const testutil::Raised raised = testutil::RaisedBy([] { SessionList().GetSession("other"); });
  EXPECT_EQ(raised.code, 20002);
  EXPECT_NE(raised.message.find("Invalid session name 'other'"), std::string::npos);
}

TEST_F(SessionTest, NamesAreUniqueIgnoringCase) {
  TVSXSession second(nullptr);
  EXPECT_FALSE(second.IsFirstSession());
  EXPECT_EQ(DatabaseErrorOf([&] { second.SetSessionName("dEfAuLt"); }), "Duplicate session name 'dEfAuLt'");
  // A refused name leaves the old one in place, here the empty name of a new session, and the
  // session can still be named afterwards.
  EXPECT_TRUE(second.SessionName().empty());
  second.SetSessionName("Second");
  EXPECT_EQ(SessionList().FindSession("SECOND"), &second);
}

TEST_F(SessionTest, ActivationNeedsANameAndBringsTheDefaultSessionUp) {
  TVSXSession session(nullptr);
  int startups = 0;
  session.OnStartup = [&](platform::TObject* sender) {
    EXPECT_EQ(sender, &session);
    ++startups;
  };
  EXPECT_EQ(DatabaseErrorOf([&] { session.SetActive(true); }), "Session name missing");
  EXPECT_FALSE(session.Active());
  session.SetSessionName("S");
  session.SetActive(true);
  // The count covers both SetActive calls, the refused one as well as the one that worked.
  EXPECT_EQ(startups, 2);
  // Nothing in this test activated the default session directly; activating the other one did.
  EXPECT_TRUE(DefaultSession().Active());
  // The name is fixed while the session is active.
  EXPECT_EQ(DatabaseErrorOf([&] { session.SetSessionName("T"); }),
            "Cannot perform this operation on an active session");
}

TEST_F(SessionTest, AutomaticNamesComeFromTheComponentNameAndTheLowestFreeNumber) {
  platform::TComponent form(nullptr);
  auto* session = new TVSXSession(&form);
  session->SetName("Session1");
  session->SetAutoSessionName(true);
  // The automatic name is the component name, an underscore and a number. The number stays when
  // the component is renamed, so Session1_1 becomes Renamed_1 below.
  EXPECT_EQ(session->SessionName(), "Session1_1");
  EXPECT_EQ(DatabaseErrorOf([&] { session->SetSessionName("x"); }),
            "Session1: Cannot modify SessionName while AutoSessionName is enabled");
  session->SetName("Renamed");
  EXPECT_EQ(session->SessionName(), "Renamed_1");
  // The refusal comes out of the constructor, so no session object is left to free.
  EXPECT_EQ(DatabaseErrorOf([&] { new TVSXSession(&form); }),
            "Cannot add a session to the form or data-module while session 'Renamed' has AutoSessionName enabled");

  platform::TComponent otherForm(nullptr);
  auto* other = new TVSXSession(&otherForm);
  other->SetName("Other");
  other->SetAutoSessionName(true);
  // Numbers are shared by sessions on different owners: 1 is taken by Renamed, so the next one
  // gets 2.
  EXPECT_EQ(other->SessionName(), "Other_2");
  // Turning the property off gives number 1 back, while Other still holds 2.
  session->SetAutoSessionName(false);
  platform::TComponent lastForm(nullptr);
  auto* last = new TVSXSession(&lastForm);
  last->SetName("Last");
  last->SetAutoSessionName(true);
  EXPECT_EQ(last->SessionName(), "Last_1") << "the number given back is used again";
}

TEST_F(SessionTest, EnablingAutomaticNamesWithTwoSessionsOnOneOwnerIsRefused) {
  platform::TComponent form(nullptr);
  auto* first = new TVSXSession(&form);
  new TVSXSession(&form);
  first->SetName("A");
  EXPECT_EQ(DatabaseErrorOf([&] { first->SetAutoSessionName(true); }),
            "A: Cannot enable AutoSessionName property with more than one session on a form or data-module");
  // The refused setter must leave the property off.
  EXPECT_FALSE(first->AutoSessionName());
}

TEST_F(SessionTest, OpenDatabaseMakesAComponentForAnUnknownNameAndReleaseFreesIt) {
  TVSXSession session(nullptr);
  session.SetSessionName("S");
  // With connections kept, a count of zero would not have to end the connection; switching that
  // off lets the last release free the component.
  session.SetKeepConnections(false);
  // The made component needs no file check, so it can reach a built-in database.
  TVSXDatabase* made = session.OpenDatabase("MEMORY", nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->CreatedBySession());
  EXPECT_TRUE(made->SilentMode());
  EXPECT_TRUE(made->Connected());
  EXPECT_EQ(made->UseCount(), 1);
  EXPECT_EQ(made->Owner(), &session);
  EXPECT_EQ(session.OpenDatabase("memory", nullptr), made) << "found again by name, ignoring case";
  EXPECT_EQ(made->UseCount(), 2);
  // The count goes from 2 to 1 here, so the component is still found. The second release takes it
  // to 0 and frees it, after which the pointer may only be compared, not followed.
  session.ReleaseDatabase(made);
  EXPECT_EQ(session.FindDatabase("MEMORY"), made);
  session.ReleaseDatabase(made);
  EXPECT_EQ(session.FindDatabase("MEMORY"), nullptr) << "freed at its last release";
}

TEST_F(SessionTest, AComponentThatFailsToOpenIsNotLeftBehind) {
  TVSXSession session(nullptr);
  session.SetSessionName("S");
  EXPECT_NE(testutil::NativeErrorOf([&] { session.OpenDatabase("nowhere", nullptr); }), 0);
  EXPECT_EQ(session.FindDatabase("nowhere"), nullptr);
  // The component made for the name is gone from the session again once its opening has failed, so
  // a later attempt does not find a dead entry.
  EXPECT_EQ(session.DatabaseCount(), 0);
}

TEST_F(SessionTest, AComponentWhoseUseCountDropsToZeroWithKeepConnectionStaysConnected) {
  auto db = Database(file);
  // The name matches the test's own component without regard to case, so the session opens that
  // one instead of making another.
  TVSXDatabase* opened = DefaultSession().OpenDatabase("DB", nullptr);
  ASSERT_EQ(opened, db.get());
  DefaultSession().ReleaseDatabase(opened);
  EXPECT_TRUE(db->Connected());
  EXPECT_EQ(db->UseCount(), 0);
  DefaultSession().OpenDatabase("db", nullptr);
  // The count is 1 at this point, so clearing the property closes nothing yet; the release that
  // follows does.
  db->SetKeepConnection(false);
  EXPECT_TRUE(db->Connected()) << "still in use";
  DefaultSession().ReleaseDatabase(db.get());
  EXPECT_FALSE(db->Connected()) << "closed, not freed: the session did not make it";
}

TEST_F(SessionTest, DeactivationFreesWhatTheSessionMadeAndClosesTheRest) {
  TVSXSession session(nullptr);
  session.SetSessionName("S");
  // Declared after the session, so it is destroyed first and still has its session at that moment.
  auto own = Database(file);
  own->SetSessionName("s");
  EXPECT_EQ(own->Session(), &session);
  own->Open();
  TVSXDatabase* made = session.OpenDatabase("MEMORY", nullptr);
  ASSERT_TRUE(made->Connected());
  session.SetActive(false);
  // The made component is freed by the deactivation, so from here on its pointer must not be used.
  // The test's own component stays listed and is only closed.
  EXPECT_EQ(session.FindDatabase("MEMORY"), nullptr);
  EXPECT_EQ(session.FindDatabase("db"), own.get());
  EXPECT_FALSE(own->Connected());
}

TEST_F(SessionTest, ADestroyedSessionHandsItsComponentsToTheDefaultSession) {
  // The component lives outside the block and so outlives the session it is attached to inside.
  auto db = Database(file);
  {
    TVSXSession session(nullptr);
    session.SetSessionName("Gone");
    db->SetSessionName("Gone");
    db->Open();
  }
  EXPECT_FALSE(db->Connected());
  // Destroying the session closed the component and moved it to the default session, where it can
  // be opened again.
  EXPECT_EQ(db->Session(), &DefaultSession());
  db->Open();
  EXPECT_TRUE(db->Connected());
}

TEST_F(SessionTest, ShutDownClosesComponentsAndALaterUseStartsAfresh) {
  auto db = Database(file);
  db->Open();
  ShutDownComponentLayer();
  EXPECT_FALSE(ComponentLayerStarted());
  EXPECT_FALSE(db->Connected());
  EXPECT_EQ(db->Session(), nullptr);
  // The shutdown left the component without a session. Setting the name attaches it to a default
  // session again, which must happen before Open.
  db->SetSessionName("Default");
  EXPECT_EQ(db->Session(), &DefaultSession());
  db->Open();
  EXPECT_TRUE(db->Connected());
}

TEST_F(SessionTest, NotificationsTellOfDatabasesAddedConnectedClosedAndRemoved) {
  TVSXSession session(nullptr);
  session.SetSessionName("N");
  std::vector<TVSXSessionNotification> kinds;
  session.SetNotificationCallback([&](TVSXSessionNotification kind, void*) { kinds.push_back(kind); });
  {
    // The inner block destroys the component while the session and its callback still exist, which
    // is what brings the final removal notice.
    auto db = Database(file);
    db->SetSessionName("N");
    db->Open();
    db->Close();
  }
  EXPECT_EQ(kinds, (std::vector<TVSXSessionNotification>{
                       TVSXSessionNotification::DatabaseAdded, TVSXSessionNotification::DatabaseConnected,
                       TVSXSessionNotification::DatabaseClosing, TVSXSessionNotification::DatabaseRemoved}));
}

// Cells are freed as soon as their dataset lets them go, so a long session
// that recalculates a field again and again holds only the cells in use.
TEST_F(SessionTest, WideStringCellsLiveOnlyWhileInUse) {
  TVSXWideStringCells& cells = WideStringCells();
  // Counts are compared with this starting value, so cells held from elsewhere do not matter.
  const std::size_t before = cells.Count();
  std::u16string* current = cells.Allocate(u"first");
  for (int i = 0; i < 10000; ++i) {
    // The next cell is taken before the current one is released, so at most two are held at a time
    // and one remains after the loop.
    std::u16string* next = cells.Allocate(u"value " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    cells.Release(current);
    current = next;
  }
  EXPECT_EQ(cells.Count(), before + 1);
  // Index 6 is the character after "value ", and 9999 % 26 is 15, so the last cell ends in 'p'.
  EXPECT_EQ((*current)[6], static_cast<char16_t>(u'a' + 9999 % 26));
  cells.Release(current);
  cells.Release(current);  // twice does nothing
  cells.Release(nullptr);
  EXPECT_EQ(cells.Count(), before);
  cells.Allocate(u"left at shut-down");
  ShutDownComponentLayer();
  // The reference is used after the shutdown, so the shutdown must empty the store and not destroy
  // it.
  EXPECT_EQ(cells.Count(), 0u);
}

}  // namespace
}  // namespace vsx::componenttest
