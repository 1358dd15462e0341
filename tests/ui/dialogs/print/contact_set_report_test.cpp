// The contact report over a generated set of contacts
// (tests/data/contacts/contact_set_model.h) saved in a real data file: the
// texts it draws, in order, against a model of the printed lines written
// from what a user reads on the page.
#include <gtest/gtest.h>

#include <QHash>
#include <algorithm>
#include <utility>

#include "tests/data/contacts/contact_set_model.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_file_fixture.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/dialogs/print/contacts_report.h"

namespace zelvane {
namespace {

using namespace contactmodel;

// What the page shows for one contact, line by line: the display name,
// then each line that has a value as its label and value (Assignee always,
// Birthday when there is one, the mailing address when either line has
// text, the second line without a label), the user fields under their
// captions, the notes' text line by line after "Notes:".
QStringList ModelLines(const TContact& c) {
  QStringList texts;
  if (!c.DisplayAs.isEmpty()) texts << c.DisplayAs;
  auto line = [&](const QString& label, const QString& value) {
    if (value.isEmpty()) return;
    texts << label + u' ' + value;
  };
  line(QStringLiteral("First name:"), c.FirstName);
  line(QStringLiteral("Middle name:"), c.MiddleName);
  line(QStringLiteral("Last name:"), c.LastName);
  line(QStringLiteral("Initials:"), c.Initials);
  line(QStringLiteral("Assignee:"), c.Assignee ? QStringLiteral("Yes") : QStringLiteral("No"));
  line(QStringLiteral("E-mail:"), c.Email);
  line(QStringLiteral("Web page:"), c.Web);
  if (c.Birthdate != 0) {
    line(QStringLiteral("Birthday:"),
         QDate(1899, 12, 30).addDays(static_cast<qint64>(c.Birthdate)).toString(QStringLiteral("dd/MM/yyyy")));
  }
  line(QStringLiteral("Home phone:"), c.PhoneHome);
  line(QStringLiteral("Work phone:"), c.PhoneWork);
  line(QStringLiteral("Mobile phone:"), c.PhoneMobile);
  line(QStringLiteral("Fax:"), c.Fax);
  if (!c.PostAddr1.isEmpty() || !c.PostAddr2.isEmpty()) {
    // A line break typed into the first line prints as the lines it holds.
    const QStringList first = c.PostAddr1.split(QStringLiteral("\r\n"));
    texts << (QStringLiteral("Mailing address: ") + first.first()).trimmed();
    texts << first.mid(1);
    if (!c.PostAddr2.isEmpty()) texts << c.PostAddr2;
  }
  line(QStringLiteral("City:"), c.City);
  line(QStringLiteral("ZIP:"), c.Zip);
  line(QStringLiteral("State/Province:"), c.State);
  line(QStringLiteral("Country:"), c.Country);
  line(QStringLiteral("Company:"), c.Company);
  line(QStringLiteral("Job title:"), c.JobTitle);
  line(QStringLiteral("User Field 1:"), c.User1);
  line(QStringLiteral("User Field 2:"), c.User2);
  line(QStringLiteral("User Field 3:"), c.User3);
  line(QStringLiteral("User Field 4:"), c.User4);
  const QStringList notes = NotesModelLines(c);
  if (!notes.isEmpty()) texts << QStringLiteral("Notes: ") + notes.first() << notes.mid(1);
  return texts;
}

class ContactSetReportTest : public test::PrintDataTest {};

TEST_F(ContactSetReportTest, EveryContactPrintsTheModelsLinesInCardOrder) {
  test::TScopedFormats formats;
  std::vector<TContact> generated = GenerateContacts(77, 150);
  // One contact without a display name (several would print in no set
  // order); names of their own, so that the order of the contacts is the order of
  // their names alone (the card order of equal names is the cards' test).
  bool unnamed = false;
  generated.erase(std::remove_if(generated.begin(), generated.end(),
                                 [&](const TContact& c) {
                                   if (!c.DisplayAs.isEmpty()) return false;
                                   return std::exchange(unnamed, true);
                                 }),
                  generated.end());
  ASSERT_TRUE(unnamed);
  int number = 0;
  for (TContact& c : generated) {
    if (!c.DisplayAs.isEmpty()) c.DisplayAs = c.DisplayAs.left(90) + QStringLiteral(" #%1").arg(number++);
    TContact saved = c;
    saved.SaveToDataset(*dm->Q_Contact);
  }
  Load();
  std::stable_sort(generated.begin(), generated.end(),
                   [](const TContact& a, const TContact& b) { return SortsBefore(a.DisplayAs, b.DisplayAs); });

  TContactsReport report(sources, {});
  test::TFakeTarget target;
  test::WriteToFake(report, target);
  // The page's lines: the words drawn at one height, joined by blanks;
  // without the page's header and footer (the title, the program's notice,
  // the page number).
  QStringList drawn;
  int page = -1;
  int y = -1;
  for (const test::TDrawn& d : target.Texts()) {
    // The body is in 10 points (the names in 12); the header and footer are not.
    if ((d.Font.Size != 10 && d.Font.Size != 12) || d.Text.trimmed().isEmpty()) continue;
    if (d.Page != page || d.Y != y) {
      drawn << QString();
      page = d.Page;
      y = d.Y;
    }
    drawn.last() = (drawn.last() + u' ' + d.Text.trimmed()).trimmed();
  }
  QStringList expected;
  for (const TContact& c : generated) expected << ModelLines(c);
  drawn.removeAll(QStringLiteral("Contacts"));
  for (qsizetype i = 0; i < std::min(drawn.size(), expected.size()); ++i) {
    // Lines print without wrapping: one wider than the page shows the words
    // that fit.
    if (drawn[i] != expected[i] && expected[i].size() > 40 && expected[i].startsWith(drawn[i])) continue;
    ASSERT_EQ(drawn[i].toStdString(), expected[i].toStdString()) << "text " << i << " after " << expected.mid(std::max<qsizetype>(0, i - 6), 6).join(u'|').toStdString();
  }
  EXPECT_EQ(drawn.size(), expected.size());
}

}  // namespace
}  // namespace zelvane
