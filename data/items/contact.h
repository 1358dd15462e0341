// data/items/contact.h
// TContact: one contact, a row of table TContact; made for the contact under
// the contact query's cursor, for the contact editor, and for exchange and
// synchronisation. TContactList holds a set of them.
//
// Fields match the TContact columns of the same names. A new contact has a
// new UID, no notes, and every other field empty, false or 0. Notes holds
// lines of the column's Windows-1252 rich text. Date-times are class-library
// date-time numbers.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TDataSet;
}
namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TContact {
 public:
  TContact();

  std::int32_t ID = 0;
  QString UID;
  bool Assignee = false;
  QString FirstName;
  QString MiddleName;
  QString LastName;
  QString Initials;
  QString DisplayAs;
  QString Email;
  QString Web;
  QString PhoneHome;
  QString PhoneWork;
  QString PhoneMobile;
  QString Fax;
  QString PostAddr1;
  QString PostAddr2;
  QString City;
  QString Zip;
  QString Country;
  double Birthdate = 0;
  bool RemindOnBirthday = false;
  QString User1;
  QString User2;
  QString User3;
  QString User4;
  QStringList Notes;
  double LastChanged = 0;
  QString Company;
  QString JobTitle;
  QString State;

  // The current row (with `locate`, first the row of this contact's ID;
  // nothing when it is not found, or on an empty dataset).
  void LoadFromDataset(platform::TDataSet& dataSet, bool locate);
  // Edits the contact's row, else appends one; posts; reads back the row's
  // ID and LastChanged. Moving Q_Contact here never changes the main
  // window's current contact.
  void SaveToDataset(vsx::TVSXQuery& query);
};

class TContactList {
 public:
  int Count() const { return static_cast<int>(m_contacts.size()); }
  TContact* GetItem(int index) const;
  TContact* operator[](int index) const { return GetItem(index); }
  // Takes the contact.
  int Add(std::unique_ptr<TContact> contact);
  void Clear() { m_contacts.clear(); }
  // Empties the list and makes one contact per row of the query, in order.
  void LoadFromDataset(platform::TDataSet& query);

 private:
  std::vector<std::unique_ptr<TContact>> m_contacts;
};

}  // namespace zelvane
