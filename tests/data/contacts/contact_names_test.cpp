// The contact editor's name rules: display-as choices, initials, countries,
// and the addresses of mail and web links.
#include <gtest/gtest.h>

#include "data/contacts/contact_links.h"
#include "data/contacts/contact_names.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

struct TDisplayCase {
  const char* first;
  const char* middle;
  const char* last;
  const char* current;
  QStringList expectedChoices;
  const char* expectedText;
};

class DisplayAsCases : public ::testing::TestWithParam<TDisplayCase> {};

TEST_P(DisplayAsCases, ChoicesAndTheTextShownAtOpening) {
  const TDisplayCase& c = GetParam();
  const TDisplayAsChoices result = ComposeDisplayAs(QString::fromUtf8(c.first), QString::fromUtf8(c.middle),
                                                    QString::fromUtf8(c.last), QString::fromUtf8(c.current));
  EXPECT_EQ(result.Choices, c.expectedChoices);
  EXPECT_EQ(result.Text, QString::fromUtf8(c.expectedText));
}

INSTANTIATE_TEST_SUITE_P(
    ContactNames, DisplayAsCases,
    ::testing::Values(
        // Stored "Smith, John": both choices, the stored one shown.
        TDisplayCase{"John", "", "Smith", "Smith, John", {"Smith, John", "John Smith"}, "Smith, John"},
        // Stored "John Smith" (no comma): the second choice.
        TDisplayCase{"John", "", "Smith", "John Smith", {"Smith, John", "John Smith"}, "John Smith"},
        // Empty: the first choice.
        TDisplayCase{"John", "Q.", "Smith", "", {"Smith, John Q.", "John Q. Smith"}, "Smith, John Q."},
        TDisplayCase{"John", "", "", "", {"John"}, "John"},
        TDisplayCase{"", "", "Smith", "", {"Smith"}, "Smith"},
        // A middle name alone still makes F.
        TDisplayCase{"", "Quincy", "", "", {"Quincy"}, "Quincy"},
        // Empty names and no stored text: nothing, so OK stays disabled.
        TDisplayCase{"", "", "", "", {}, ""},
        // A text of its own stays shown and first.
        TDisplayCase{"John", "", "Smith", "Dr. J. Smith", {"Dr. J. Smith", "Smith, John", "John Smith"},
                     "Dr. J. Smith"},
        TDisplayCase{"", "", "", "Acme Ltd", {"Acme Ltd"}, "Acme Ltd"},
        TDisplayCase{"Zoë", "", "Čapek", "Čapek, Zoë", {"Čapek, Zoë", "Zoë Čapek"}, "Čapek, Zoë"}));

TEST(ContactNames, TypingANameFollowsTheComposedTextButLeavesACustomOneAlone) {
  // John typed: the single choice; then Smith: "John" was a choice, so the
  // text follows the names (no comma: the second choice).
  TDisplayAsChoices step = ComposeDisplayAs("John", "", "", "");
  EXPECT_EQ(step.Text, "John");
  step = ComposeDisplayAs("John", "", "Smith", step.Text, step.Choices);
  EXPECT_EQ(step.Text, "John Smith");
  step = ComposeDisplayAs("Jon", "", "Smith", step.Text, step.Choices);
  EXPECT_EQ(step.Text, "Jon Smith");
  // A text the user typed is no choice: a later name change keeps it.
  step = ComposeDisplayAs("Jon", "", "Smyth", "The Smiths", step.Choices);
  EXPECT_EQ(step.Text, "The Smiths");
  EXPECT_EQ(step.Choices.front(), "The Smiths");
}

TEST(ContactNames, InitialsTakeTheFirstLetterOfEachNameWithAsciiLettersInCapitals) {
  EXPECT_EQ(ComposeInitials("john", "quincy", "smith"), "JQS");
  EXPECT_EQ(ComposeInitials("John", "", "smith"), "JS");
  EXPECT_EQ(ComposeInitials("", "", ""), "");
  // Only a to z are raised; other letters stay as typed.
  EXPECT_EQ(ComposeInitials(QStringLiteral("élodie"), "", "9th"), QStringLiteral("é9"));
}

TEST(ContactNames, CountryListHasItsNamesInOrderWithCyprusSpelledRight) {
  const QStringList& names = CountryNames();
  ASSERT_EQ(names.size(), 249);
  EXPECT_EQ(names.front(), "Afghanistan");
  EXPECT_EQ(names.back(), "Zambia");
  EXPECT_EQ(names.indexOf("Cyprus"), names.indexOf("Curacao") + 1);
  EXPECT_FALSE(names.contains("Yprus"));
  EXPECT_TRUE(names.contains(QStringLiteral("Côte D'Ivoire")));
}

TEST(ContactNames, ATypedCountryTakesTheListsSpellingAndOtherTextsStay) {
  EXPECT_EQ(MatchCountry("canada"), "Canada");
  EXPECT_EQ(MatchCountry("USA"), "Usa");
  EXPECT_EQ(MatchCountry(QStringLiteral("CÔTE D'IVOIRE")), QStringLiteral("Côte D'Ivoire"));
  EXPECT_EQ(MatchCountry("Atlantis"), "Atlantis");
  EXPECT_EQ(MatchCountry(""), "");
}

TEST(ContactLinks, MailToSeveralContactsSkipsEmptyAddresses) {
  const QUrl url = MailtoUrl({"ann@example.com", "", "  bob@example.org "});
  EXPECT_EQ(url.scheme(), "mailto");
  EXPECT_EQ(url.toString(QUrl::FullyEncoded), "mailto:ann@example.com,bob@example.org");
  EXPECT_TRUE(MailtoUrl({"", "  "}).isEmpty());
}

TEST(ContactLinks, AnAddressCannotAddHeadersOrRecipients) {
  const QUrl url = MailtoUrl({"eve@example.com?bcc=all@example.com&attach=/etc/passwd", "x,y@example.com"});
  const QString text = url.toString(QUrl::FullyEncoded);
  EXPECT_FALSE(text.contains(QLatin1Char('?'))) << text.toStdString();
  EXPECT_FALSE(text.contains(QLatin1Char('&'))) << text.toStdString();
  // Exactly one separator: the one between the two addresses.
  EXPECT_EQ(text.count(QLatin1Char(',')), 1) << text.toStdString();
  EXPECT_TRUE(url.query().isEmpty());
}

TEST(ContactLinks, AWebAddressWithoutASchemeOpensWithHttp) {
  EXPECT_EQ(WebUrl("www.example.com").toString(), "http://www.example.com");
  EXPECT_EQ(WebUrl(" https://example.com/a ").toString(), "https://example.com/a");
  EXPECT_EQ(WebUrl("ftp://example.com").scheme(), "ftp");  // the opener refuses it
  EXPECT_TRUE(WebUrl("  ").isEmpty());
}

}  // namespace
}  // namespace zelvane
