/*
 * Checks how note text is split into stored lines, turned into rich text when the column can't
 * hold its characters, and joined again as plain text for files.
 */
#include "exchange/notes/notes_text.h"

#include <gtest/gtest.h>

#include "data/items/item_text.h"
#include "data/rtf/rich_text.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

TEST(NotesTextTest, TextTheColumnHoldsGoesInAsItIs) {
  // The break at the end closes the second line and doesn't open an empty third one.
  EXPECT_EQ(NotesLinesFromText(QString::fromUtf8("Café €\r\nsecond\n")), (QStringList{QString::fromUtf8("Café €"), "second"}));
  EXPECT_EQ(NotesLinesFromText(""), QStringList{});
  const QStringList rich = NotesLinesFromText("{\\rtf1\\ansi {\\b bold}\\par}");
  EXPECT_EQ(NotesPlainText(rich), "bold\r\n");
}

TEST(NotesTextTest, OtherTextBecomesRichTextAndLosesNothing) {
  const QStringList lines = NotesLinesFromText(QString::fromUtf8("Αθήνα\r\nΘεσσαλονίκη"));
  EXPECT_TRUE(NotesToBytes(lines).startsWith("{\\rtf"));
  EXPECT_EQ(NotesPlainTextForFile(lines), QString::fromUtf8("Αθήνα\r\nΘεσσαλονίκη"));
}

TEST(NotesTextTest, PlainTextForFilesHasNoBreakAfterItsLastLine) {
  EXPECT_EQ(NotesPlainTextForFile({"one", "two"}), "one\r\ntwo");
  EXPECT_EQ(NotesPlainTextForFile({}), "");
  // Breaks go between lines only, so an empty last line shows as the break before it.
  EXPECT_EQ(NotesPlainTextForFile({"one", ""}), "one\r\n");
}

}  // namespace
}  // namespace zelvane
