/*
 * Checks how a session keeps its named objects: adding one replaces an earlier object with the
 * same id or, when the id is -1, one with the same name in any case. The fixture's tests work on a
 * fresh session over a fake database, hand objects over to it and then look at the count and at
 * what the lookups return. A last test needs no session and checks the length limit of a name.
 */
#include "engine/storage/table/base_session.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/storage/table/contract_cursor.h"
#include "tests/engine/storage/table/fake_table_kind.h"

namespace vsx {
namespace {

class NamedObjectsTest : public ::testing::Test {
 protected:
  std::unique_ptr<TVSXSessionNamedObject> Named(std::int32_t id, const char* name) {
    auto object = std::make_unique<TVSXSessionNamedObject>(id);
    object->SetName(name);
    return object;
  }
  fakes::FakeDatabaseData database;
  // Built from the database, so it has to be declared after it.
  contract::ContractSession session{database};
};

TEST_F(NamedObjectsTest, AnObjectWithTheSameIdReplacesTheOldOne) {
  session.AddNamedObject(std::make_unique<TVSXSessionNamedObjectSequenceValue>(7, 100));
  session.AddNamedObject(std::make_unique<TVSXSessionNamedObjectSequenceValue>(8, 200));
  session.AddNamedObject(std::make_unique<TVSXSessionNamedObjectSequenceValue>(7, 101));
  EXPECT_EQ(session.NamedObjectCount(), 2u);
  auto* found = dynamic_cast<TVSXSessionNamedObjectSequenceValue*>(session.FindNamedObjectByID(7));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->LastValue(), 101);
  EXPECT_TRUE(found->Name().empty());
}

TEST_F(NamedObjectsTest, AnObjectWithoutIdReplacesByNameIgnoringCase) {
  session.AddNamedObject(Named(-1, "Sequence"));
  session.AddNamedObject(Named(3, "SEQUENCE"));  // by id: stays beside it
  // Replaces the first object, not the one with id 3, although both names match; the count
  // therefore stays at 2.
  session.AddNamedObject(Named(-1, "sequence"));
  EXPECT_EQ(session.NamedObjectCount(), 2u);
  EXPECT_EQ(session.FindNamedObjectByName("SeQuEnCe")->ID(), 3);  // the first one now
  EXPECT_EQ(session.FindNamedObjectByName("other"), nullptr);
}

TEST_F(NamedObjectsTest, DeletingFreesOnlyThatIdAndToleratesNone) {
  session.AddNamedObject(Named(1, "A"));
  session.AddNamedObject(Named(2, "B"));
  session.DeleteNamedObject(1);
  // No object has id 42, so this must change nothing.
  session.DeleteNamedObject(42);
  EXPECT_EQ(session.FindNamedObjectByID(1), nullptr);
  EXPECT_NE(session.FindNamedObjectByID(2), nullptr);
  EXPECT_EQ(session.NamedObjectCount(), 1u);
}

TEST_F(NamedObjectsTest, ANewSessionIsUnconnected) {
  EXPECT_EQ(session.SessionID, -1);
  EXPECT_FALSE(session.InTransaction);
  EXPECT_EQ(session.NamedObjectCount(), 0u);
  session.SetConnected(true);
  EXPECT_EQ(session.SessionID, 0);
}

TEST(SessionNamedObjectTest, NamesKeepAtMost255Characters) {
  TVSXSessionNamedObject object(1);
  object.SetName(std::string(300, 'x'));
  EXPECT_EQ(object.Name().size(), 255u);
}

}  // namespace
}  // namespace vsx
