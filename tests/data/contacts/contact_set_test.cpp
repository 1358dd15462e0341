// A few hundred generated contacts (tests/data/contacts/contact_set_model.h)
// saved into a real data file as the editor saves them, then read back as
// the cards, the find window, the deleted-items window and a restart read
// them, each compared with the independent model.
#include <gtest/gtest.h>

#include <QHash>
#include <map>

#include "data/contacts/contact_card_model.h"
#include "data/deleted/deleted_items.h"
#include "data/dm/data_module.h"
#include "data/find/find_search.h"
#include "data/items/item_text.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/data/contacts/contact_set_model.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane::itemtest {
namespace {

using namespace contactmodel;

class ContactSetTest : public ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    generated = GenerateContacts(20261218, 280);
    for (TContact& c : generated) {
      TContact saved = c;
      saved.SaveToDataset(*dm->Q_Contact);
      ASSERT_NE(saved.ID, 0);
      c.ID = saved.ID;
      byUID.insert(c.UID, &c);
    }
  }

  // Every field the contact keeps, side by side, for a readable failure.
  static QStringList Fields(const TContact& c) {
    return {c.UID,       c.FirstName, c.MiddleName, c.LastName, c.Initials, c.DisplayAs, c.Email,
            c.Web,       c.PhoneHome, c.PhoneWork,  c.PhoneMobile, c.Fax,   c.PostAddr1, c.PostAddr2,
            c.City,      c.Zip,       c.State,      c.Country,  c.Company,  c.JobTitle,  c.User1,
            c.User2,     c.User3,     c.User4,      c.Notes.join(u'|'),
            QString::number(c.Birthdate), QString::number(c.Assignee), QString::number(c.RemindOnBirthday)};
  }

  // The notes' text as the find window reads it: each line and CR LF.
  static QString ModelNotesText(const TContact& c) {
    QString text;
    for (const QString& line : NotesModelLines(c)) text += line + QStringLiteral("\r\n");
    return text;
  }

  TContactList Loaded() {
    dm->Q_Contact->Close();
    dm->Q_Contact->Open();
    TContactList list;
    list.LoadFromDataset(*dm->Q_Contact);
    return list;
  }

  void ExpectSameAsModel(const TContactList& list, const std::vector<const TContact*>& expected) {
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    QStringList order;
    QStringList modelOrder;
    for (int i = 0; i < list.Count(); ++i) {
      const TContact& loaded = *list[i];
      order << loaded.DisplayAs;
      const TContact* model = byUID.value(loaded.UID);
      ASSERT_NE(model, nullptr) << loaded.UID.toStdString();
      EXPECT_EQ(Fields(loaded), Fields(*model)) << "row " << i;
      EXPECT_EQ(loaded.ID, model->ID);
    }
    for (const TContact* c : expected) modelOrder << c->DisplayAs;
    std::stable_sort(modelOrder.begin(), modelOrder.end(), SortsBefore);
    EXPECT_EQ(order, modelOrder);
  }

  std::vector<TContact> generated;
  QHash<QString, TContact*> byUID;
};

TEST_F(ContactSetTest, EveryFieldComesBackAndTheCardsAreInAddressBookOrder) {
  std::vector<const TContact*> all;
  for (const TContact& c : generated) all.push_back(&c);
  ExpectSameAsModel(Loaded(), all);

  // The cards show the same contacts in the same order, with their fields.
  TContactCardModel cards;
  cards.SetDataSource(dm->DSQ_Contact);
  cards.Reload();
  ASSERT_EQ(cards.rowCount(), static_cast<int>(generated.size()));
  const TContactList list = Loaded();
  for (int row = 0; row < cards.rowCount(); ++row) {
    const TContact* model = byUID.value(cards.UID(row));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(cards.index(row).data().toString(), list[row]->DisplayAs);
    EXPECT_EQ(cards.Text(row, TContactCardModel::FirstNameRole), model->FirstName);
    EXPECT_EQ(cards.Text(row, TContactCardModel::CompanyRole), model->Company);
    EXPECT_EQ(cards.Text(row, TContactCardModel::CityRole), model->City);
    EXPECT_EQ(cards.Text(row, TContactCardModel::PhoneRole), model->PhoneHome);
  }

  // A restart reads the same.
  dm->DB->Close();
  dm->RefreshAllDatasets();
  ExpectSameAsModel(Loaded(), all);
}

TEST_F(ContactSetTest, SearchFindsWhatTheModelFinds) {
  const TContactList list = Loaded();
  // The notes' text the find window searches is the notes' plain text.
  for (int i = 0; i < list.Count(); ++i) {
    if (!list[i]->Notes.isEmpty()) {
      EXPECT_EQ(NotesPlainText(list[i]->Notes), ModelNotesText(*list[i]));
    }
  }
  const QStringList words{
      QStringLiteral("ann"),     QStringLiteral("ANN"),      QStringLiteral("émile"),  QStringLiteral("ÉMILE"),
      QStringLiteral("emile"),   QStringLiteral("müller"),   QStringLiteral("иван"),   QStringLiteral("ПЕТРОВ"),
      QStringLiteral("σοφία"),   QStringLiteral("王"),       QStringLiteral("o'brien"), QStringLiteral("acme"),
      QStringLiteral("zürich"),  QStringLiteral("łódź"),     QStringLiteral("église"), QStringLiteral("harbour road"),
      QStringLiteral("ленина"),  QStringLiteral("person12@"), QStringLiteral("7946"),   QStringLiteral("example.org"),
      QStringLiteral("10012"),   QStringLiteral("tea"),      QStringLiteral("да"),     QStringLiteral("number 17"),
      QStringLiteral("ingénieur"), QStringLiteral("日本"),   QStringLiteral("chess"),  QStringLiteral("Île"),
      QStringLiteral("côte"),    QStringLiteral("ЖЖЖ"),      QStringLiteral("zzz-none")};
  TFindOptions options;
  for (const QString& word : words) {
    int found = 0;
    for (int i = 0; i < list.Count(); ++i) {
      const TContact& c = *list[i];
      const bool actual = CandidateMatches(FindWords(word, options.Mode), options, ContactTexts(c));
      const bool expected = ModelFinds(c, word, ModelNotesText(c));
      EXPECT_EQ(actual, expected) << word.toStdString() << " in " << c.DisplayAs.toStdString();
      found += actual;
    }
    // Phones, ZIP and web page are not searched.
    if (word == QStringLiteral("7946") || word == QStringLiteral("example.org") || word == QStringLiteral("10012")) {
      EXPECT_EQ(found, 0) << word.toStdString();
    }
  }
}

TEST_F(ContactSetTest, DeletedContactsLeaveTheCardsAndComeBackWhole) {
  // Delete every third contact as the cards' Delete does: the row is found
  // by its UID and flagged.
  std::map<std::int32_t, const TContact*> deleted;
  std::vector<const TContact*> kept;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    const TContact& c = generated[i];
    if (i % 3 == 0) {
      ASSERT_TRUE(dm->Q_Contact->Locate("UID", platform::VarFromString(c.UID.toStdString()), 0));
      dm->Q_Contact->Edit();
      dm->Q_Contact->FieldByName("Deleted")->SetAsBoolean(true);
      dm->Q_Contact->Post();
      deleted[c.ID] = &c;
    } else {
      kept.push_back(&c);
    }
  }
  ExpectSameAsModel(Loaded(), kept);

  // The deleted-items window lists each one by its display name.
  std::map<std::int32_t, QString> listed;
  for (const TDeletedRow& row : LoadDeletedItems()) {
    if (row.Kind == TDeletedKind::Contact) listed[row.ID] = row.Text;
  }
  ASSERT_EQ(listed.size(), deleted.size());
  for (const auto& [id, contact] : deleted) EXPECT_EQ(listed[id], contact->DisplayAs) << id;

  // Undelete half of them; the rest stay deleted; every field comes back.
  TDeletedIDs restore;
  std::vector<const TContact*> shown = kept;
  int n = 0;
  for (const auto& [id, contact] : deleted) {
    if (n++ % 2 == 0) {
      restore.Add(TDeletedKind::Contact, id);
      shown.push_back(contact);
    }
  }
  RestoreItems(restore);
  ExpectSameAsModel(Loaded(), shown);
  EXPECT_EQ(Count("TContact", "Deleted"), static_cast<int>(deleted.size() - restore.Contacts.size()));
}

}  // namespace
}  // namespace zelvane::itemtest
