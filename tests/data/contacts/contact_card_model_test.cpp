// The contact cards over the contact query of a real data file.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "data/contacts/contact_card_model.h"
#include "data/dm/data_module_host.h"
#include "data/items/contact.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane::itemtest {
namespace {

class CountingHost : public TDMHost {
 public:
  void MakeCurrentContact(vsx::TVSXQuery& contacts) override {
    ++made;
    current = QString::fromStdString(contacts.FieldByName("UID")->GetAsString());
  }
  int made = 0;
  QString current;
};

class ContactCardModelTest : public ItemFileTest {
 protected:
  TContact& Add(const QString& first, const QString& last, const QString& email = {}) {
    auto contact = std::make_unique<TContact>();
    contact->FirstName = first;
    contact->LastName = last;
    contact->DisplayAs = last + ", " + first;
    contact->Email = email;
    contact->SaveToDataset(*dm->Q_Contact);
    contacts.push_back(std::move(contact));
    return *contacts.back();
  }
  std::vector<std::unique_ptr<TContact>> contacts;
};

TEST_F(ContactCardModelTest, CardsFollowTheQueryOrderAndReadingThemMovesNoCurrentContact) {
  Add("Carl", "Zeta", "carl@example.com");
  TContact& ann = Add("Ann", "Alpha");
  Add(QStringLiteral("Žofie"), QStringLiteral("Müller"));
  dm->Q_Contact->Close();
  dm->Q_Contact->Open();
  CountingHost host;
  SetDMHost(&host);
  ASSERT_TRUE(dm->Q_Contact->Locate("UID", platform::VarFromString(ann.UID.toStdString()), 0));
  host.made = 0;

  TContactCardModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
  int stale = 0;
  model.OnStale = [&] { ++stale; };
  model.SetDataSource(dm->DSQ_Contact);
  model.Reload();
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(0).data().toString(), "Alpha, Ann");
  EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("Müller, Žofie"));
  EXPECT_EQ(model.index(2).data().toString(), "Zeta, Carl");
  EXPECT_EQ(model.index(2).data(TContactCardModel::EmailRole).toString(), "carl@example.com");
  EXPECT_EQ(model.index(0).data(TContactCardModel::UIDRole).toString(), ann.UID);
  EXPECT_EQ(host.made, 0) << "walking the rows replaced the current contact";
  EXPECT_EQ(model.CurrentRow(), 0);
  EXPECT_FALSE(model.Stale());

  // A card click moves the query: the handler runs, the cards stay.
  int current = -1;
  model.OnCurrentChanged = [&](int row) { current = row; };
  ASSERT_TRUE(model.MoveQueryTo(2));
  EXPECT_EQ(current, 2);
  EXPECT_EQ(host.made, 1);
  EXPECT_FALSE(model.Stale());

  // A new contact, or an edited one, makes the cards stale once.
  Add("Bea", "Beta");
  EXPECT_TRUE(model.Stale());
  EXPECT_EQ(stale, 1);
  model.Reload();
  EXPECT_EQ(model.rowCount(), 4);
  dm->Q_Contact->First();
  dm->Q_Contact->Edit();
  dm->Q_Contact->FieldByName("Email")->SetAsString("new@example.com");
  dm->Q_Contact->Post();
  EXPECT_TRUE(model.Stale());
  model.Reload();
  EXPECT_EQ(model.index(0).data(TContactCardModel::EmailRole).toString(), "new@example.com");
  SetDMHost(nullptr);
}

TEST_F(ContactCardModelTest, AClosedQueryShowsNoCards) {
  Add("Ann", "Alpha");
  TContactCardModel model;
  model.SetDataSource(dm->DSQ_Contact);
  model.Reload();
  EXPECT_EQ(model.rowCount(), 1);
  dm->Q_Contact->Close();
  EXPECT_TRUE(model.Stale());
  model.Reload();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_EQ(model.CurrentRow(), -1);
}

}  // namespace
}  // namespace zelvane::itemtest
