// Calculated and lookup fields, and the ring of record buffers that data
// links look through.
#include <gtest/gtest.h>

#include "platform/data_access/data_link.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/database_error.h"
#include "platform/data_access/numeric_fields.h"
#include "platform/data_access/string_fields.h"
#include "tests/platform/data_access/people_fixture.h"

namespace platform::testutil {
namespace {

// People with persistent fields: the data columns, AgeIn10 (integer) and
// Label (wide string), both calculated.
class CalculatedFieldsTest : public ::testing::Test {
 protected:
  // The data columns get persistent fields first, then the calculated fields are added, and only
  // then is the dataset opened. Each calculated field has its name, kind and, for text, size set
  // before SetDataSet attaches it.
  CalculatedFieldsTest() {
    DefinePeople(m_people);
    for (int i = 0; i < m_people.FieldDefs().Count(); ++i) m_people.FieldDefs()[i]->CreateField(&m_people);
    auto* ageIn10 = new TIntegerField(&m_people);
    ageIn10->SetFieldName("AgeIn10");
    ageIn10->SetFieldKind(fkCalculated);
    ageIn10->SetDataSet(&m_people);
    auto* label = new TWideStringField(&m_people);
    label->SetFieldName("Label");
    label->SetSize(60);
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(&m_people);
    m_people.OnCalcFields = [this](TDataSet& dataSet) {
      ++m_calculations;
      TField* age = dataSet.FieldByName("Age");
      // A null age leaves AgeIn10 without a value rather than giving 10, which the test of a new
      // record relies on.
      if (!age->IsNull()) dataSet.FieldByName("AgeIn10")->SetAsInteger(age->GetAsInteger() + 10);
      dataSet.FieldByName("Label")
          ->SetAsWideString(dataSet.FieldByName("Name")->GetAsWideString() + u" of " +
                            dataSet.FieldByName("City")->GetAsWideString());
    };
    m_people.Open();
    AddPerson(m_people, "Ann", u"Z\u00fcrich", 31);
    AddPerson(m_people, "Bob", u"Bergen", 45);
    // Adding leaves the dataset on the last person added, so the tests go back to start on Ann.
    m_people.First();
  }

  TInMemoryDataSet m_people;
  int m_calculations = 0;
};

TEST_F(CalculatedFieldsTest, CalculatedFieldsFollowEachRecord) {
  // Each calculated field takes its value plus one byte: 4 + 1 for the integer, and 61 units of 2
  // bytes plus 1 for the text of size 60, which is 5 + 123 = 128 in all.
  EXPECT_EQ(m_people.CalcFieldsSize(), (4 + 1) + (61 * 2 + 1));
  // A calculated field has no column behind it, hence no field number.
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->FieldNo(), -1);
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->GetAsInteger(), 41);
  EXPECT_EQ(m_people.FieldByName("Label")->GetAsWideString(), u"Ann of Z\u00fcrich");
  m_people.Next();
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->GetAsInteger(), 55);
  EXPECT_EQ(m_people.FieldByName("Label")->GetAsString(), "Bob of Bergen");
}

TEST_F(CalculatedFieldsTest, AnEditRecalculatesAtOnceWithAutoCalcFields) {
  m_people.Edit();
  m_people.FieldByName("Age")->SetAsInteger(60);
  // The new age is calculated from the edit buffer, before any post: 60 + 10.
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->GetAsInteger(), 70);
  m_people.AutoCalcFields = false;
  m_people.FieldByName("Age")->SetAsInteger(61);
  // With the automatic calculation off, the value stays at 70 although the age is now 61.
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->GetAsInteger(), 70);
  m_people.Post();
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->GetAsInteger(), 71);  // reread with the record
}

TEST_F(CalculatedFieldsTest, ANewRecordStartsWithoutValuesAndFiltersSeeCalculatedOnes) {
  m_people.Append();
  // The new record has no age yet, so the handler sets nothing here.
  EXPECT_TRUE(m_people.FieldByName("AgeIn10")->IsNull());
  m_people.FieldByName("Name")->SetAsString("Cy");
  m_people.FieldByName("Age")->SetAsInteger(3);
  EXPECT_EQ(m_people.FieldByName("AgeIn10")->GetAsInteger(), 13);
  m_people.Post();
  m_people.SetFilter("AgeIn10 > 40");
  m_people.SetFiltered(true);
  // The calculated values are 41, 55 and 13, so the filter drops Cy.
  EXPECT_EQ(Names(m_people), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(m_people.Locate("AgeIn10", VarFromInteger(55), 0));
  EXPECT_EQ(CurrentName(m_people), "Bob");
}

// Pets refer to people by number: 2 is Bob, 1 is Ann and 7 is nobody, which covers a match, a miss
// and a second match after the miss.
TEST_F(CalculatedFieldsTest, LookupFieldsTakeTheirValueFromTheLookupDataset) {
  TInMemoryDataSet pets;
  pets.FieldDefs().Add("Owner", ftInteger);
  pets.FieldDefs().Add("Pet", ftString, 10);
  pets.FieldDefs()[0]->CreateField(&pets);
  pets.FieldDefs()[1]->CreateField(&pets);
  auto* ownerName = new TStringField(&pets);
  ownerName->SetFieldName("OwnerName");
  ownerName->SetFieldKind(fkLookup);
  ownerName->SetLookupDataSet(&m_people);
  // The value of Owner in pets is searched for in ID of the people, and Name of the record found
  // becomes the field's value.
  ownerName->KeyFields = "Owner";
  ownerName->LookupKeyFields = "ID";
  ownerName->LookupResultField = "Name";
  ownerName->SetDataSet(&pets);
  pets.Open();
  pets.AppendRecord({VarFromInteger(2), VarFromString("Rex")});
  pets.AppendRecord({VarFromInteger(7), VarFromString("Kit")});
  pets.AppendRecord({VarFromInteger(1), VarFromString("Max")});
  // Puts the people on Bob, so that the check after the lookups, the last of which finds Ann,
  // would show a moved cursor.
  m_people.Last();
  pets.First();
  EXPECT_EQ(pets.FieldByName("OwnerName")->GetAsString(), "Bob");
  pets.Next();
  // A key without a match gives null, not an error and not the value of the record before.
  EXPECT_TRUE(pets.FieldByName("OwnerName")->IsNull());
  pets.Next();
  EXPECT_EQ(pets.FieldByName("OwnerName")->GetAsString(), "Ann");
  EXPECT_EQ(CurrentName(m_people), "Bob");  // looking up did not move the people
  // Destroying the lookup dataset unlinks the field.
  {
    TInMemoryDataSet gone;
    // The lookup dataset is exchanged while pets is closed.
    pets.Close();
    ownerName->SetLookupDataSet(&gone);
  }
  EXPECT_EQ(ownerName->LookupDataSet(), nullptr);
}

// The field is of the lookup kind but has neither a lookup dataset nor key or result names.
// Opening must fail and leave the dataset closed.
TEST_F(CalculatedFieldsTest, IncompleteLookupSettingsAreRefusedOnOpen) {
  TInMemoryDataSet pets;
  pets.FieldDefs().Add("Owner", ftInteger);
  pets.FieldDefs()[0]->CreateField(&pets);
  auto* ownerName = new TStringField(&pets);
  ownerName->SetFieldName("OwnerName");
  ownerName->SetFieldKind(fkLookup);
  ownerName->SetDataSet(&pets);
  EXPECT_THROW(pets.Open(), EDatabaseError);
  EXPECT_FALSE(pets.Active());
}

// A link that shows a window of three records, as a grid of three rows would.
class WindowLink : public TDataLink {
 public:
  // Reads the rows by making each buffered record active in turn and reading the field through the
  // dataset, then puts the active record back. Without that last step the dataset would go on
  // showing the last row of the window.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const int active = ActiveRecord();
    for (int i = 0; i < RecordCount(); ++i) {
      SetActiveRecord(i);
      rows.push_back(DataSet()->FieldByName("Name")->GetAsString());
    }
    SetActiveRecord(active);
    return rows;
  }
  int scrolled = 0;
  int lastDistance = 0;

 protected:
  void DataSetScrolled(int distance) override {
    ++scrolled;
    lastDistance = distance;
  }
};

TEST(RecordBufferTest, ALinkSeesAWindowOfRecordsAroundTheActiveOne) {
  TInMemoryDataSet people;
  FillPeople(people);
  TDataSource source(nullptr);
  source.SetDataSet(&people);
  WindowLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(3);
  EXPECT_EQ(link.RecordCount(), 3);
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
  EXPECT_EQ(CurrentName(people), "Ann");  // painting rows leaves the active record
  // A move inside the window changes the active row from 0 to 2 and leaves the rows alone.
  people.MoveBy(2);
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
  // Cid is on the bottom row, so the step to Dee shifts the window down by one and the active row
  // stays 2.
  people.Next();
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Bob", "Cid", "Dee"}));
  people.Last();
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Cid", "Dee", "Eve"}));
  EXPECT_EQ(link.ActiveRecord(), 2);
  // Two steps back from Eve reach Cid on the top row, still without a shift; the third step, to
  // Bob, shifts the window up.
  people.Prior();
  people.Prior();
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Cid", "Dee", "Eve"}));
  people.Prior();
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Bob", "Cid", "Dee"}));
  EXPECT_GT(link.scrolled, 0);
  // A smaller window keeps the active record.
  link.SetBufferCount(1);
  EXPECT_EQ(link.RecordCount(), 1);
  EXPECT_EQ(CurrentName(people), "Bob");
  // The one remaining row is the active record, not the former top or bottom row by position.
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Bob"}));
}

TEST(RecordBufferTest, InsertAndDeleteKeepTheWindowInOrder) {
  TInMemoryDataSet people;
  FillPeople(people);
  TDataSource source(nullptr);
  source.SetDataSet(&people);
  WindowLink link;
  link.SetDataSource(&source);
  link.SetBufferCount(4);
  people.MoveBy(1);
  people.Insert();
  // The new record takes a blank row before Bob, and Dee falls out of the window of four.
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Ann", "", "Bob", "Cid"}));
  people.FieldByName("Name")->SetAsString("Abe");
  people.Post();
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Ann", "Abe", "Bob", "Cid"}));
  people.Delete();
  EXPECT_EQ(CurrentName(people), "Bob");
  // Deleting Abe makes Bob active, and Dee comes back to fill the window.
  EXPECT_EQ(link.Rows(), (std::vector<std::string>{"Ann", "Bob", "Cid", "Dee"}));
}

}  // namespace
}  // namespace platform::testutil
