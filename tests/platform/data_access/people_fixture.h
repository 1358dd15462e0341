// tests/platform/data_access/people_fixture.h
// A small in-memory table of people for the dataset tests, and a recorder
// of the events a dataset fires, in order.
#pragma once

#include <string>
#include <vector>

#include "platform/data_access/field.h"
#include "platform/date_time.h"
#include "tests/support/in_memory_data_set.h"

namespace platform::testutil {

// ID (autoinc), Name (string 20), City (wide string 30), Age (integer), Born (date).
inline void DefinePeople(TInMemoryDataSet& people) {
  people.FieldDefs().Add("ID", ftAutoInc);
  people.FieldDefs().Add("Name", ftString, 20);
  people.FieldDefs().Add("City", ftWideString, 30);
  people.FieldDefs().Add("Age", ftInteger);
  people.FieldDefs().Add("Born", ftDate);
}

inline void AddPerson(TInMemoryDataSet& people, const std::string& name, const std::u16string& city, int age) {
  people.Append();
  people.FieldByName("Name")->SetAsString(name);
  people.FieldByName("City")->SetAsWideString(city);
  people.FieldByName("Age")->SetAsInteger(age);
  people.FieldByName("Born")->SetAsDateTime(EncodeDate(2024 - age, 1, 1));
  people.Post();
}

// Ann (Oslo, 31), Bob (Bergen, 45), Cid (oslo, 31), Dee (Berlin, 28), Eve (Bergamo, 52).
inline void FillPeople(TInMemoryDataSet& people) {
  DefinePeople(people);
  people.Open();
  AddPerson(people, "Ann", u"Oslo", 31);
  AddPerson(people, "Bob", u"Bergen", 45);
  AddPerson(people, "Cid", u"oslo", 31);
  AddPerson(people, "Dee", u"Berlin", 28);
  AddPerson(people, "Eve", u"Bergamo", 52);
  people.First();
}

// The names of the visible rows, in order; leaves the dataset on its first row.
inline std::vector<std::string> Names(TDataSet& dataSet) {
  std::vector<std::string> names;
  for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) names.push_back(dataSet.FieldByName("Name")->GetAsString());
  dataSet.First();
  return names;
}

inline std::string CurrentName(const TDataSet& dataSet) { return dataSet.FieldByName("Name")->GetAsString(); }

// Records the dataset events by name, in the order they fire.
class EventLog {
 public:
  explicit EventLog(TDataSet& dataSet) {
    Hook(dataSet.BeforeOpen, "BeforeOpen");
    Hook(dataSet.AfterOpen, "AfterOpen");
    Hook(dataSet.BeforeClose, "BeforeClose");
    Hook(dataSet.AfterClose, "AfterClose");
    Hook(dataSet.BeforeInsert, "BeforeInsert");
    Hook(dataSet.AfterInsert, "AfterInsert");
    Hook(dataSet.BeforeEdit, "BeforeEdit");
    Hook(dataSet.AfterEdit, "AfterEdit");
    Hook(dataSet.BeforePost, "BeforePost");
    Hook(dataSet.AfterPost, "AfterPost");
    Hook(dataSet.BeforeCancel, "BeforeCancel");
    Hook(dataSet.AfterCancel, "AfterCancel");
    Hook(dataSet.BeforeDelete, "BeforeDelete");
    Hook(dataSet.AfterDelete, "AfterDelete");
    Hook(dataSet.BeforeScroll, "BeforeScroll");
    Hook(dataSet.AfterScroll, "AfterScroll");
    Hook(dataSet.BeforeRefresh, "BeforeRefresh");
    Hook(dataSet.AfterRefresh, "AfterRefresh");
    Hook(dataSet.OnNewRecord, "OnNewRecord");
  }

  // The events since the last call.
  std::vector<std::string> Take() { return std::exchange(m_events, {}); }

 private:
  void Hook(TDataSetNotifyEvent& event, const char* name) {
    event = [this, name](TDataSet&) { m_events.emplace_back(name); };
  }
  std::vector<std::string> m_events;
};

}  // namespace platform::testutil
