/*
 * Checks the reader and writer of translation files, which hold tables of key and text pairs. A
 * parameterised test feeds single byte strings to the parser, another sends a translation through
 * writer and parser, and the last covers files that give no result.
 */
#include "data/translation_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

struct TParseCase {
  const char* name;
  QByteArray file;
  TTranslation expected;
};

class TranslationParseTest : public ::testing::TestWithParam<TParseCase> {};

TEST_P(TranslationParseTest, ReadsEntries) {
  EXPECT_EQ(ParseTranslation(GetParam().file), GetParam().expected);
}

// In the Escapes case a backslash with s becomes a blank, while an unknown escape such as
// backslash q and a lone backslash at the line's end are kept as they stand.
const TParseCase kParseCases[] = {
    {"Basic",
     "[siLang_DM]\nIDS_8=Heute\nIDS_9=Gestern\n",
     {{"siLang_DM", {{"IDS_8", "Heute"}, {"IDS_9", "Gestern"}}}}},
    {"CrLfAndBom", "\xEF\xBB\xBF[T]\r\nA=x\r\n", {{"T", {{"A", "x"}}}}},
    {"CommentsBlankLinesAndJunk",
     "; c\n# c\n\n[T]\nno equals sign\n=empty key\n  ; indented comment\nA=1\n",
     {{"T", {{"A", "1"}}}}},
    {"EntriesBeforeATableIgnored", "A=1\n[T]\nB=2\n", {{"T", {{"B", "2"}}}}},
    {"BlanksOfTextKept", "[T]\n  A  = x y  \n", {{"T", {{"A", " x y  "}}}}},
    {"Escapes", "[T]\nA=a\\nb\\r\\tc\\\\d\\se\\qf\\\n", {{"T", {{"A", "a\nb\r\tc\\d e\\qf\\"}}}}},
    {"EqualsInText", "[T]\nA=x=y\n", {{"T", {{"A", "x=y"}}}}},
    {"LastDuplicateWins", "[T]\nA=1\n[U]\nA=u\n[T]\nA=2\n", {{"T", {{"A", "2"}}}, {"U", {{"A", "u"}}}}},
    {"Utf8", "[T]\nA=Größe €\n", {{"T", {{"A", QString::fromUtf8("Größe €")}}}}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TranslationParseTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TranslationFile, WriteThenParseGivesSameTexts) {
  // These texts hold what the line format could lose: outer blanks, real line breaks, a backslash
  // followed by a plain n, a leading equals sign and an empty text.
  const TTranslation translation = {
      {"siLang_DM", {{"IDS_58", "locked by another user. "}, {"IDS_1", " lead\tand\\n \r\nbreaks"}}},
      {"siLangLinked_frmX", {{"strName", "=[x]"}, {"IDS_2", ""}}},
  };
  EXPECT_EQ(ParseTranslation(WriteTranslation(translation)), translation);
}

TEST(TranslationFile, MissingAndOversizedFilesGiveNone) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_FALSE(ReadTranslationFile(folder.filePath("None.sil")).has_value());
  QFile big(folder.filePath("Big.sil"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // resize reaches one byte over the limit without writing any content.
  ASSERT_TRUE(big.resize(kMaxTranslationFileSize + 1));
  big.close();
  EXPECT_FALSE(ReadTranslationFile(big.fileName()).has_value());
}

}  // namespace
}  // namespace zelvane
