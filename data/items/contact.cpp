/*
 * Moves contacts between dataset rows and memory. The text columns are described by tables pairing
 * a column name with a member, and loading and saving both walk these tables, while the other
 * columns are handled one by one between them. A save edits or appends the row, posts it, reopens
 * the query and takes the ID and LastChanged back from the row. The list owns its contacts and
 * fills itself by running the same row load on each record.
 */
#include "data/items/contact.h"

#include <QByteArray>
#include <string>

#include "data/dm/data_module.h"
#include "data/items/int_list.h"
#include "data/items/item_row.h"
#include "data/items/item_text.h"
#include "data/shared/uid.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

// One column of TContact and the member it fills; `wide` for the WIDESTRING
// columns, the others hold Windows-1252.
struct TTextColumn {
  const char* name;
  // A pointer to member, not to a string, so one constant table serves every contact through
  // `contact.*member`.
  QString TContact::*member;
  bool wide;
};

// In the order the row is read.
constexpr TTextColumn kReadNames[] = {
    {"FirstName", &TContact::FirstName, true}, {"MiddleName", &TContact::MiddleName, true},
    {"LastName", &TContact::LastName, true},   {"Initials", &TContact::Initials, true},
    {"DisplayAs", &TContact::DisplayAs, true}, {"Email", &TContact::Email, false},
    {"Web", &TContact::Web, false},            {"PhoneHome", &TContact::PhoneHome, false},
    {"PhoneMobile", &TContact::PhoneMobile, false}, {"PhoneWork", &TContact::PhoneWork, false},
    {"PostAddr1", &TContact::PostAddr1, true}, {"PostAddr2", &TContact::PostAddr2, true},
    {"City", &TContact::City, true},           {"Zip", &TContact::Zip, false},
    {"Country", &TContact::Country, true},
};
constexpr TTextColumn kUserFields[] = {
    {"User1", &TContact::User1, true},
    {"User2", &TContact::User2, true},
    {"User3", &TContact::User3, true},
    {"User4", &TContact::User4, true},
};
constexpr TTextColumn kLastFields[] = {
    {"Fax", &TContact::Fax, false},
    {"Company", &TContact::Company, true},
    {"JobTitle", &TContact::JobTitle, true},
    {"State", &TContact::State, true},
};

// N is deduced from the array, so an entry added to a table is both loaded and saved with no count
// to update.
template <std::size_t N>
void ReadTexts(TContact& contact, const platform::TDataSet& dataSet, const TTextColumn (&columns)[N]) {
  for (const TTextColumn& c : columns) {
    const platform::TField& field = *dataSet.FieldByName(c.name);
    contact.*c.member = c.wide ? FieldWideText(field) : FieldText(field);
  }
}

// A column refused part way leaves earlier ones already set in the record; SaveToDataset then
// cancels the record, so none of them is posted.
template <std::size_t N>
void WriteTexts(const TContact& contact, platform::TDataSet& dataSet, const TTextColumn (&columns)[N]) {
  for (const TTextColumn& c : columns) {
    platform::TField& field = *dataSet.FieldByName(c.name);
    // Only the editor holds its texts to the columns' lengths: any other
    // caller's longer text is refused, never cut.
    if (c.wide) {
      SetFieldWideTextWhole(field, contact.*c.member);
    } else {
      SetFieldTextWhole(field, contact.*c.member);
    }
  }
}

}  // namespace

TContact::TContact() : UID(NewUID()) {}

void TContact::LoadFromDataset(platform::TDataSet& dataSet, bool locate) {
  if (dataSet.IsEmpty()) return;
  platform::TField* id = dataSet.FieldByName("ID");
  if (locate) {
    // No search is made when the cursor is already on the row. A failed search returns before any
    // member has changed.
    if (id->GetAsInteger() != ID && !dataSet.Locate("ID", platform::VarFromInteger(ID), 0)) return;
  } else {
    ID = id->GetAsInteger();
  }
  const QString uid = FieldText(*dataSet.FieldByName("UID"));
  // A row without a UID leaves the contact the one it has, and the next save writes that one to
  // the row.
  if (!uid.isEmpty()) UID = uid;
  Assignee = dataSet.FieldByName("Assignee")->GetAsBoolean();
  ReadTexts(*this, dataSet, kReadNames);
  Birthdate = dataSet.FieldByName("Birthdate")->GetAsDateTime();
  RemindOnBirthday = dataSet.FieldByName("RemindOnBirthday")->GetAsBoolean();
  ReadTexts(*this, dataSet, kUserFields);
  const platform::TField& notes = *dataSet.FieldByName("Notes");
  if (notes.IsNull()) {
    Notes.clear();
  } else {
    const std::string bytes = notes.GetAsString();
    Notes = NotesFromBytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
  LastChanged = dataSet.FieldByName("LastChanged")->GetAsDateTime();
  ReadTexts(*this, dataSet, kLastFields);
}

void TContact::SaveToDataset(vsx::TVSXQuery& query) {
  // Moving the contact query must not replace the main window's current
  // contact.
  std::unique_ptr<TDataSetEventAside> scroll;
  // Held until the function returns, so it also covers the reopen after the post.
  if (DM != nullptr) scroll = std::make_unique<TDataSetEventAside>(DM->Q_Contact->AfterScroll);
  // An ID whose row is not found is appended too: a contact with ID 12 whose row is gone ends with
  // the new row's ID.
  if (ID != 0 && query.Locate("ID", platform::VarFromInteger(ID), 0)) {
    query.Edit();
  } else {
    TDataSetEventAside refresh(query.AfterRefresh);
    query.Append();
  }
  // When a write or the post fails, ID and LastChanged keep their old values, because they are
  // assigned only after this block.
  try {
    SetFieldText(*query.FieldByName("UID"), UID);
    query.FieldByName("Assignee")->SetAsBoolean(Assignee);
    WriteTexts(*this, query, kReadNames);
    query.FieldByName("Birthdate")->SetAsDateTime(Birthdate);
    query.FieldByName("RemindOnBirthday")->SetAsBoolean(RemindOnBirthday);
    WriteTexts(*this, query, kUserFields);
    query.FieldByName("Notes")->SetAsString(NotesToBytes(Notes).toStdString());
    query.FieldByName("LastChanged")->SetAsDateTime(LastChanged);
    WriteTexts(*this, query, kLastFields);
    query.Post();
  } catch (...) {
    query.Cancel();
    throw;
  }
  // The save never writes ID itself, so it must be read from the row, after the reopen.
  if (DM != nullptr) DM->ReopenKeepingRecord(query, QStringLiteral("UID"));
  ID = query.FieldByName("ID")->GetAsInteger();
  LastChanged = query.FieldByName("LastChanged")->GetAsDateTime();
}

TContact* TContactList::GetItem(int index) const {
  // With three contacts, 0 to 2 are valid and 3 throws. The list keeps ownership; the pointer
  // survives Add but not Clear or a reload.
  if (index < 0 || index >= Count()) throw EListError("List index Error");
  return m_contacts[static_cast<std::size_t>(index)].get();
}

int TContactList::Add(std::unique_ptr<TContact> contact) {
  m_contacts.push_back(std::move(contact));
  return Count() - 1;
}

void TContactList::LoadFromDataset(platform::TDataSet& query) {
  m_contacts.clear();
  ForEachRow(query, [&] {
    auto contact = std::make_unique<TContact>();
    // Loads without a search, which could move the cursor the loop is stepping.
    contact->LoadFromDataset(query, false);
    m_contacts.push_back(std::move(contact));
  });
}

}  // namespace zelvane
