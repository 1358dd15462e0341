// The find window's words and verdicts without the window: splitting in
// every mode (empty words skipped, quotes only group), words in different
// texts of one item, whole words, contacts' fields kept apart, long notes.
#include <gtest/gtest.h>

#include "data/find/find_search.h"
#include "data/items/contact.h"
#include "data/items/note.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Exercises the find logic without a window. FindWords splits the typed text according to the
// mode, and CandidateMatches tests the resulting words against an item's texts, which are passed
// as functions so that a text is produced only when it is needed. The tests feed it plain strings
// through this helper as well as the texts of real contacts and notes.
std::vector<TTextSource> Texts(std::initializer_list<const char*> texts) {
  std::vector<TTextSource> sources;
  // The lambda copies the pointer, not the characters. That holds for string literals, which live
  // as long as the program.
  for (const char* text : texts) sources.push_back([text] { return QString::fromUtf8(text); });
  return sources;
}

TEST(FindWordsTest, SplittingInEveryMode) {
  struct Case {
    const char* text;
    TFindMode mode;
    // In "'O'Brien family' x" the first apostrophe opens a group, the one before the B does not
    // close it, and the one before the blank does. A quote that is never closed groups up to the
    // end of the text. Blank input gives no words even as an exact phrase.
    QStringList words;
  } cases[] = {
      {"alpha beta", TFindMode::AnyWord, {"alpha", "beta"}},
      {"alpha  beta ", TFindMode::AllWords, {"alpha", "beta"}},
      {"\"red car\" blue", TFindMode::AnyWord, {"red car", "blue"}},
      {"'it is' x", TFindMode::AllWords, {"it is", "x"}},
      {"alpha beta", TFindMode::ExactPhrase, {"alpha beta"}},
      {"   ", TFindMode::AnyWord, {}},
      {"   ", TFindMode::ExactPhrase, {}},
      {"\"\"", TFindMode::AnyWord, {}},
      // An apostrophe inside a word belongs to it (it split "O'Brien" into
      // "O" and "Brien", so "Any word" found every contact with an o).
      {"O'Brien", TFindMode::AnyWord, {"O'Brien"}},
      {"don't panic", TFindMode::AllWords, {"don't", "panic"}},
      {"'O'Brien family' x", TFindMode::AnyWord, {"O'Brien family", "x"}},
      {"\"half open", TFindMode::AnyWord, {"half open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FindWords(QString::fromUtf8(c.text), c.mode), c.words) << c.text;
}

TEST(FindWordsTest, VerdictsOverAnItemsTexts) {
  TFindOptions all{TFindMode::AllWords, false, false};
  TFindOptions any{TFindMode::AnyWord, false, false};
  const QStringList words = FindWords("alpha beta", TFindMode::AllWords);
  // Description holds alpha, notes hold beta: each word may match elsewhere.
  EXPECT_TRUE(CandidateMatches(words, all, Texts({"Alpha task", "notes with BETA", "", ""})));
  // "beta" is in none of the texts, and one missing word is enough to fail in this mode.
  EXPECT_FALSE(CandidateMatches(words, all, Texts({"alpha only", "", "", ""})));
  EXPECT_TRUE(CandidateMatches(words, any, Texts({"", "", "beta", ""})));
  EXPECT_FALSE(CandidateMatches(words, any, Texts({"gamma", "", "", ""})));
  // Two blanks between the words no longer make "All words" find nothing.
  EXPECT_TRUE(CandidateMatches(FindWords("alpha  beta", TFindMode::AllWords), all, Texts({"alpha beta"})));
  TFindOptions phrase{TFindMode::ExactPhrase, false, false};
  EXPECT_TRUE(CandidateMatches(FindWords("alpha beta", phrase.Mode), phrase, Texts({"x alpha beta y"})));
  EXPECT_FALSE(CandidateMatches(FindWords("alpha beta", phrase.Mode), phrase, Texts({"beta alpha"})));
  TFindOptions whole{TFindMode::AnyWord, false, true};
  EXPECT_FALSE(CandidateMatches({"art"}, whole, Texts({"start"})));
  // The full stop ends the word, so "art." counts as the whole word "art", while "start" above
  // does not.
  EXPECT_TRUE(CandidateMatches({"art"}, whole, Texts({"modern art."})));
  TFindOptions cased{TFindMode::AnyWord, true, false};
  EXPECT_FALSE(CandidateMatches({"Alpha"}, cased, Texts({"alpha"})));
  // No words means no match, so an empty search does not list every item.
  EXPECT_FALSE(CandidateMatches({}, any, Texts({"anything"})));
}

TEST(FindWordsTest, TextsAreMadeOnlyWhenNeededAndOnce) {
  int made = 0;
  const std::vector<TTextSource> texts{[] { return QString("alpha"); }, [&made] {
                                         ++made;
                                         return QString("beta");
                                       }};
  TFindOptions any{TFindMode::AnyWord, false, false};
  EXPECT_TRUE(CandidateMatches({"alpha"}, any, texts));
  // The word was in the first text, so the second was never produced: texts are made in order and
  // only as far as needed.
  EXPECT_EQ(made, 0);
  TFindOptions all{TFindMode::AllWords, false, false};
  EXPECT_TRUE(CandidateMatches({"beta", "beta", "alpha"}, all, texts));
  // "beta" is looked up twice but its text is made once, so a text is kept and reused for later
  // words of the same call.
  EXPECT_EQ(made, 1);
}

TEST(FindWordsTest, ContactFieldsStayApart) {
  TContact contact;
  contact.FirstName = "Ann";
  contact.LastName = "Lee";
  TFindOptions whole{TFindMode::AnyWord, false, true};
  EXPECT_TRUE(CandidateMatches({"Ann"}, whole, ContactTexts(contact)));
  EXPECT_TRUE(CandidateMatches({"Lee"}, whole, ContactTexts(contact)));
  TFindOptions part{TFindMode::AnyWord, false, false};
  // "nnLe" could be found only if "Ann" and "Lee" were joined without a gap. Whole words must be
  // off here, or the check would pass even with joined fields.
  EXPECT_FALSE(CandidateMatches({"nnLe"}, part, ContactTexts(contact)));
  contact.Notes = {"met at the fair"};
  EXPECT_TRUE(CandidateMatches({"fair"}, whole, ContactTexts(contact)));
}

TEST(FindWordsTest, LongNotesAreShortenedForTheList) {
  TNote note(nullptr, QString(250, QLatin1Char('a')));
  const QString shown = NoteResultText(note);
  // The limit of 200 includes the three dots, so 197 characters come before them.
  EXPECT_EQ(shown.size(), 200);
  EXPECT_TRUE(shown.endsWith("..."));
  TNote twoLines(nullptr, "first\r\nsecond");
  // The line break, two characters long, turns into a single blank.
  EXPECT_EQ(NoteResultText(twoLines), QString("first second"));
  TFindOptions any{TFindMode::AnyWord, false, false};
  EXPECT_TRUE(CandidateMatches({"second"}, any, NoteTexts(twoLines)));
}

}  // namespace
}  // namespace zelvane
