// Master-detail links through TDataSource and TMasterDataLink, with the
// in-memory dataset as both master and detail.
#include <gtest/gtest.h>

#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "tests/platform/data_access/people_fixture.h"

namespace platform::testutil {
namespace {

// Pets of the people: Owner refers to a person's ID.
void FillPets(TInMemoryDataSet& pets) {
  pets.FieldDefs().Add("Owner", ftInteger);
  pets.FieldDefs().Add("Name", ftString, 20);
  pets.Open();
  const std::pair<int, const char*> rows[] = {{1, "Rex"}, {2, "Tom"}, {1, "Kit"}, {3, "Bud"}, {1, "Max"}};
  for (const auto& [owner, name] : rows)
    pets.AppendRecord({VarFromInteger(owner), VarFromString(name)});
}

class MasterDetailTest : public ::testing::Test {
 protected:
  MasterDetailTest() : m_source(nullptr) {
    FillPeople(m_people);
    FillPets(m_pets);
    m_source.SetDataSet(&m_people);
    m_pets.DetailFields = "Owner";
    m_pets.SetMasterFields("ID");
    m_pets.SetMasterSource(&m_source);
  }

  TInMemoryDataSet m_people;
  TInMemoryDataSet m_pets;
  TDataSource m_source;
};

TEST_F(MasterDetailTest, TheDetailShowsTheMastersRecordsAndFollowsItsMoves) {
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Rex", "Kit", "Max"}));
  m_people.Next();
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Tom"}));
  m_people.Last();
  EXPECT_TRUE(m_pets.IsEmpty());
  EXPECT_TRUE(m_people.Locate("Name", VarFromString("Cid"), 0));
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Bud"}));
}

TEST_F(MasterDetailTest, ANewDetailRecordTakesTheMastersKey) {
  m_people.Next();
  m_pets.Append();
  EXPECT_EQ(m_pets.FieldByName("Owner")->GetAsInteger(), 2);
  m_pets.FieldByName("Name")->SetAsString("Zip");
  m_pets.Post();
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Tom", "Zip"}));
}

TEST_F(MasterDetailTest, AChangedMasterKeyRefreshesTheDetail) {
  m_people.Edit();
  m_people.FieldByName("ID")->SetAsInteger(3);
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Bud"}));
  m_people.Cancel();
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Rex", "Kit", "Max"}));
}

TEST_F(MasterDetailTest, TheDetailWaitsWhileTheMastersControlsAreDisabled) {
  m_people.DisableControls();
  m_people.Next();
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Rex", "Kit", "Max"}));
  m_people.EnableControls();
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Tom"}));
}

TEST_F(MasterDetailTest, AnEditOfTheDetailIsPostedBeforeTheMasterMoves) {
  m_pets.Edit();
  m_pets.FieldByName("Name")->SetAsString("Rexy");
  m_people.Next();
  EXPECT_EQ(m_pets.State(), dsBrowse);
  m_people.Prior();
  EXPECT_EQ(Names(m_pets), (std::vector<std::string>{"Rexy", "Kit", "Max"}));
}

TEST_F(MasterDetailTest, ClosingTheMasterShowsEveryDetailRecordAndCirclesAreRefused) {
  m_people.Close();
  EXPECT_EQ(m_pets.RecordCount(), 5);
  m_people.Open();
  EXPECT_EQ(m_pets.RecordCount(), 3);
  TDataSource petSource(nullptr);
  petSource.SetDataSet(&m_pets);
  EXPECT_THROW(m_people.SetMasterSource(&petSource), EDatabaseError);
  EXPECT_THROW(m_source.SetDataSet(&m_pets), EDatabaseError);  // pets follow this source
  EXPECT_EQ(m_people.MasterSource(), nullptr);
}

TEST_F(MasterDetailTest, DestroyingTheSourceUnlinksTheDetail) {
  {
    TDataSource other(nullptr);
    other.SetDataSet(&m_people);
    m_pets.SetMasterSource(&other);
    EXPECT_EQ(m_pets.RecordCount(), 3);
  }
  EXPECT_EQ(m_pets.MasterSource(), nullptr);
  EXPECT_EQ(m_pets.RecordCount(), 5);
}

}  // namespace
}  // namespace platform::testutil
