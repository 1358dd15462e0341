/*
 * Reads RTF into a QTextDocument and compares a compact description of the document with the
 * expected one. One table holds well-formed input, covering formats, code pages, Unicode escapes,
 * pictures, links, lists and tables. A second holds damaged or extreme input, where the status is
 * checked as well. Nearly all of the damaged cases still count as Ok and keep the text that could
 * be read; only input that does not start as RTF is refused.
 */
#include "data/rtf/rtf_reader.h"

#include <gtest/gtest.h>

#include <QTextDocument>
#include <string>

#include "tests/data/rtf/rtf_describe.h"

namespace zelvane {
namespace {

using testing::Describe;
using namespace std::string_literals;

// Reads into a fresh document, so nothing carries over between cases. A failed read is reported
// with the reader's message, but the description is still returned and compared. With `details`
// set, the description also gives font names and sizes.
QString Read(const QByteArray& rtf, bool details = false) {
  QTextDocument document;
  const TRtfReadResult result = ReadRtf(rtf, document);
  EXPECT_TRUE(result.Ok()) << result.message.toStdString();
  return Describe(document, details);
}

// In `expected` each paragraph is one line: its own properties, a bar, then the runs, each with
// its formats in brackets. So "align=c|[]a" is a centred paragraph with one unformatted run, and a
// bar alone is an empty paragraph.
struct TReadCase {
  const char* name;
  QByteArray rtf;
  QString expected;
};

class RtfReadTest : public ::testing::TestWithParam<TReadCase> {};

// Picture sizes are expected in points. Without a goal size, pixels count 0.75 each, so 10 by 20
// gives 7.5 by 15. A goal is in twentieths of a point and is then scaled: 300 is 15 points, and 50
// percent of that is 7.5. A picture with neither is listed as 0x0, while one with no data at all
// is left out.
TEST_P(RtfReadTest, GivesTextAndFormats) {
  EXPECT_EQ(Read(GetParam().rtf), GetParam().expected);
}

// The entry before the first semicolon is empty and stands for the default colour, so \cf1 is red
// and \cf2 is green. An index past the table, such as \cf9, also gives the default. The constants
// must stand above the case table, which joins them into its rows while it is being initialised.
const QByteArray kColors = "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}";
// The fonts differ in charset so that one byte can be read in several ways: 9e is ž under \f1 with
// charset 238, although the document itself declares Windows-1252.
const QByteArray kFonts =
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fnil\\fcharset238 Tahoma;}"
    "{\\f2\\fnil\\fcharset204 Courier;}{\\f3\\fnil\\fcharset134 SimSun;}{\\f4\\fnil\\fcharset2 Symbol;}}";

// Each case is one rich text as a rich edit control (or another writer) would
// produce it, and the document it must give.
const TReadCase kReadCases[] = {
    {"PlainRun", "{\\rtf1 Hello world}", "|[]Hello world"},
    {"ToggleWithZero", "{\\rtf1 a\\b b\\b0 c\\i d\\i0\\ul e\\ulnone\\strike f\\strike0 g}",
     "|[]a[b]b[]c[i]d[u]e[s]f[]g"},
    {"GroupsRestoreFormat", "{\\rtf1 a{\\b\\i b{\\ul c}d}e}", "|[]a[b i]b[b i u]c[b i]d[]e"},
    {"PlainResets", "{\\rtf1 " + kColors + "\\b\\i\\cf1 a\\plain b}", "|[b i fg=#ff0000]a[]b"},
    {"UnderlineVariantsAndSuperscript", "{\\rtf1 \\uldb a\\ul0 b\\super c\\sub d\\nosupersub e}",
     "|[u]a[]b[sup]c[sub]d[]e"},
    {"Colours", "{\\rtf1 " + kColors + "a\\cf1 b\\cf2\\highlight1 c\\cf0\\highlight0 d\\cf9 e}",
     "|[]a[fg=#ff0000]b[fg=#008000 bg=#ff0000]c[]de"},
    {"Windows1252Bytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'9e \\'93q\\'94}", "|[]café € ž “q”"},
    {"FontCharsetDecidesCodePage",
     "{\\rtf1\\ansi\\ansicpg1252\\deff0" + kFonts + "\\f1\\'9e\\'e8\\f2\\'c0\\f3\\'d6\\'d0\\f0\\'e9}",
     "|[]žč[]А[]中[]é"},
    // \fcharset0 is Windows-1252 whatever \ansicpg says; a font without a
    // \fcharset takes the document's code page.
    {"Charset0IsWindows1252UnderAnotherAnsiCpg",
     "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset204 Arial CYR;}"
     "{\\f2 Tahoma;}}"
     "\\f0\\'c0\\'e1\\f1\\'c0\\'e1\\f2\\'c0\\'e1 \xc0}",
     "|[]Àá[]Аб[]Аб А"},
    {"MacintoshDocument",
     "{\\rtf1\\mac\\deff0{\\fonttbl{\\f0\\fnil Geneva;}}"
     "\\f0 Caf\\'8e cr\\'8fme br\\'9el\\'8ee \\'d2q\\'d3 \\'a5 na\x95ve}",
     "|[]Café crème brûlée “q” • naïve"},
    {"MacintoshCharsetsInAnAnsiDocument",
     "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset77 Helvetica;}{\\f1\\fcharset89 Charcoal CY;}"
     "{\\f2\\fcharset78 Osaka;}{\\f3\\fcharset88 Geneva CE;}{\\f4\\fcharset0 Arial;}}"
     "\\f0\\'8e\\f1\\'80\\'e0\\f2\\'82\\'a0\\f3\\'9e\\f4\\'8e}",
     "|[]é[]Аа[]あ[]ě[]Ž"},
    {"RawHighBytesUseCodePage", "{\\rtf1\\ansi caf\xe9}", "|[]café"},
    {"UnicodeSkipsOneByDefault", "{\\rtf1 a\\u20013?b\\u-10188?\\u-8930?c}",
     QString("|[]a中b") + QString::fromUtf8("\xF0\x9D\x84\x9E") + "c"},
    {"UnicodeSkipCounts", "{\\rtf1 \\uc2\\u233\\'65\\'27x{\\uc0\\u20013 y}\\u20013??z}", "|[]éx中y中z"},
    {"UnicodeSkipStopsAtGroup", "{\\rtf1 \\uc3\\u233 a{\\b b}c}", "|[]é[b]b[]c"},
    {"UnicodeSkipCountsControlWords", "{\\rtf1\\uc1\\u8364\\'80x}", "|[]€x"},
    {"SpecialCharacters",
     "{\\rtf1 a\\tab b\\line c\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~\\\\\\{\\}}",
     QString("|[]a\tb") + QChar(QChar::LineSeparator) + QString::fromUtf8("c—–‘’“”•\u00a0\\{}")},
    {"CrLfAreNotText", "{\\rtf1 ab\r\ncd\\par\r\nef}", "|[]abcd\n|[]ef"},
    {"BackslashNewlineEndsParagraph", "{\\rtf1 ab\\\ncd}", "|[]ab\n|[]cd"},
    {"TrailingParagraphMarkIsAbsorbed", "{\\rtf1 a\\par b\\par}", "|[]a\n|[]b"},
    {"EmptyParagraphsKept", "{\\rtf1 a\\par\\par b}", "|[]a\n|\n|[]b"},
    {"Alignment", "{\\rtf1\\pard\\qc a\\par\\qr b\\par\\pard\\qj c\\par\\pard d\\par}",
     "align=c|[]a\nalign=r|[]b\nalign=j|[]c\n|[]d"},
    {"UnknownStarDestinationSkipped", "{\\rtf1 a{\\*\\unknownthing {nested x} y}b{\\*\\generator W;}c}",
     "|[]abc"},
    {"InfoAndStylesheetSkipped", "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s1 H;}}a}", "|[]a"},
    {"PngPictureIsImage", "{\\rtf1 a{\\pict\\pngblip\\picw10\\pich20 89504e470d0a1a0a0000}b}",
     "|[]a[img 7.5x15 png][]b"},
    {"JpegPictureWithBinary", "{\\rtf1 a{\\pict\\jpegblip\\bin6 }{\\}x\\b}b}", "|[]a[img 0x0 jpeg][]b"},
    {"GoalSizeScaledAndPicturePropertiesSkipped",
     "{\\rtf1 {\\pict{\\*\\picprop{\\sp{\\sn x}{\\sv 1}}}\\pngblip\\picw1\\pich1\\picwgoal300\\pichgoal150"
     "\\picscalex50{\\*\\blipuid 0123}00}}",
     "|[img 7.5x7.5 png]"},
    {"ShapePictureReadFallbackSkipped",
     "{\\rtf1 a{\\*\\shppict{\\pict\\pngblip 00}}{\\nonshppict{\\pict 00}}b}", "|[]a[img 0x0 png][]b"},
    {"OtherPicturesSkipped",
     "{\\rtf1 a{\\pict\\wmetafile8\\picw10 0100}{\\pict\\emfblip 01}{\\pict\\pngblip}b}", "|[]ab"},
    {"HyperlinkFieldIsAnchor",
     "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://x/a b\"}}{\\fldrslt{\\ul link}}} after}",
     "|[u a=http://x/a b]link[] after"},
    {"HyperlinkToBookmarkAndOtherFields",
     "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\l \"top\"}{\\fldrslt here}}"
     "{\\field{\\*\\fldinst{PAGE}}{\\fldrslt 3}}{\\field{\\fldinst HYPERLINK x{\\*\\datafield 00}}{\\fldrslt "
     "y}}}",
     "|[a=#top]here[]3[a=x]y"},
    {"UnknownWordsIgnored", "{\\rtf1\\viewkind4\\nouicompat\\lang1033\\sl240\\slmult1 a\\zzz b}", "|[]ab"},
    {"RichEditBullets",
     "{\\rtf1" + kFonts +
         "\\pard a\\par{\\pntext\\f4\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf4\\pnindent0{\\pntxtb\\'B7}}"
         "\\fi-720\\li720 one\\par{\\pntext\\f4\\'B7\\tab}two\\par\\pard b\\par}",
     "|[]a\nlist=disc #1|[]one\nlist=disc #1|[]two\n|[]b"},
    {"RichEditNumbering",
     "{\\rtf1{\\pntext\\f0 3.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart3\\pndec{\\pntxta.}}"
     "\\fi-360\\li360 x\\par{\\pntext\\f0 4.\\tab}y\\par}",
     "list=dec start=3 #1|[]x\nlist=dec start=3 #1|[]y"},
    {"NumberingStyles",
     "{\\rtf1{\\*\\pn\\pnlvlbody\\pnlcltr}a\\par\\pard{\\*\\pn\\pnlvlbody\\pnucrm}b\\par"
     "\\pard{\\*\\pn\\pnlvlbody\\pnucltr}c\\par\\pard{\\*\\pn\\pnlvlbody\\pnlcrm}d\\par}",
     "list=alpha #1|[]a\nlist=ROMAN #2|[]b\nlist=ALPHA #3|[]c\n"
     "list=roman #4|[]d"},
    {"NewNumberingStartsNewList", "{\\rtf1{\\*\\pn\\pnlvlblt}a\\par{\\*\\pn\\pnlvlblt}b\\par}",
     "list=disc #1|[]a\nlist=disc #2|[]b"},
    // Word's nested table: each cell of the inner table ends with \nestcell,
    // each of its rows with the \nestrow in {\*\nesttableprops}; the stand-in
    // {\nonesttables} is for readers without nested tables.
    {"NestedTableCellsSeparated",
     "{\\rtf1\\ansi\\trowd\\cellx4000\\cellx8000\\pard\\intbl outer\\cell"
     "\\pard\\intbl\\itap2 a\\nestcell b\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000\\cellx4000\\nestrow}"
     "{\\nonesttables\\par}\\pard\\intbl\\itap2 c\\nestcell d\\nestcell{\\*\\nesttableprops\\trowd\\cellx2000"
     "\\cellx4000\\nestrow}{\\nonesttables\\par}\\pard\\intbl\\itap1 \\cell\\row\\pard after\\par}",
     "|[]outer\ta\tb\t\n|[]c\td\t\n|[]\t\n|[]after"},
    // Past the depth limit the text goes on in the deepest kept group's
    // formatting (bold here): the italic, the font table and the unknown
    // destination in deeper groups change nothing, and closing them restores
    // the kept groups' formatting.
    {"DeepNestingKeepsTextAndDeepestFormatting",
     "{\\rtf1 a{\\b " + QByteArray(kMaxRtfGroupDepth + 500, '{') +
         "{\\i b\\par c\\u20013?{\\*\\x hidden}{\\fonttbl{\\f0 F;}}\\tab d}" +
         QByteArray(kMaxRtfGroupDepth + 500, '}') + " e}f}",
     "|[]a[b]b\n|[b]c中\td e[]f"},
    {"WordListOverrideIsBullet", "{\\rtf1{\\*\\listtable{\\list x}}\\pard\\ls1{\\listtext \\'b7\\tab}a\\par}",
     "list=disc #1|[]a"},
};

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Cases, RtfReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RtfReadFonts, FontTableNamesSizesAndDefaultFont) {
  // The font table is awkward on purpose: groups nested inside a name must be left out without
  // breaking it, so the pieces join to "Times Roman", and the last font has no braces of its own.
  const QByteArray rtf =
      "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fnil Courier New;}{\\f1\\froman{\\*\\panose 0}"
      "Times{\\*\\falt T} Roman;}\\f2 Flat;}a\\f0\\fs20 b\\f2\\fs31 c\\plain d\\f7 e}";
  // \fs counts half points, so 20 is 10 and 31 is 15.5. Before any \fs, and again after \plain,
  // the font is the one named by \deff1 at 12 points. Font 7 is not in the table and gives an
  // empty name.
  EXPECT_EQ(Read(rtf, true),
            "|[font=Times Roman pt=12]a[font=Courier New pt=10]b[font=Flat pt=15.5]c"
            "[font=Times Roman pt=12]d[font= pt=12]e");
}

struct TBadCase {
  const char* name;
  QByteArray rtf;
  TRtfReadStatus status;
  QString expected;
};

class RtfBadInputTest : public ::testing::TestWithParam<TBadCase> {};

TEST_P(RtfBadInputTest, GivesClearResult) {
  QTextDocument document;
  // The document starts with content so that each case also proves that it is replaced. Even
  // refused input must leave it empty, which is why those cases expect a bare bar.
  document.setPlainText("old content");
  const TRtfReadResult result = ReadRtf(GetParam().rtf, document);
  EXPECT_EQ(result.status, GetParam().status);
  // A message is present exactly when the read failed, so callers can rely on either one.
  EXPECT_EQ(result.Ok(), result.message.isEmpty());
  EXPECT_EQ(Describe(document), GetParam().expected);
}

// The outer RTF group counts as a level too, so Nested(kMaxRtfGroupDepth - 1) reaches the limit
// exactly.
QByteArray Nested(int depth) {
  return "{\\rtf1 a" + QByteArray(depth, '{') + "b" + QByteArray(depth, '}') + "}";
}

const TBadCase kBadCases[] = {
    {"NotRtf", "Hello {\\rtf1 x}", TRtfReadStatus::NotRtf, "|"},
    {"Empty", "", TRtfReadStatus::NotRtf, "|"},
    {"OnlyPrefix", "{\\rtf", TRtfReadStatus::Ok, "|"},
    {"MissingClosingBraces", "{\\rtf1 a{\\b b", TRtfReadStatus::Ok, "|[]a[b]b"},
    {"BytesAfterLastBrace", "{\\rtf1 a}b}{c", TRtfReadStatus::Ok, "|[]a"},
    {"BackslashAtEnd", "{\\rtf1 a\\", TRtfReadStatus::Ok, "|[]a"},
    {"BrokenHex", "{\\rtf1 a\\'zb\\'4", TRtfReadStatus::Ok, "|[]azb"},
    {"DeepNestingAllowed", Nested(kMaxRtfGroupDepth - 1), TRtfReadStatus::Ok, "|[]ab"},
    // Some mail programs nest balanced groups thousands deep.
    {"DeeplyNestedBalancedKeepsAllText", Nested(100000), TRtfReadStatus::Ok, "|[]ab"},
    {"DeeplyNestedTextAtEveryLevel",
     "{\\rtf1 " + QByteArray(20000, '{').replace("{", "{x") + "y" + QByteArray(20000, '}') + "z}",
     TRtfReadStatus::Ok, "|[]" + QString(20000, u'x') + "yz"},
    {"DeeplyNestedUnclosed", "{\\rtf1 a" + QByteArray(50000, '{') + "b", TRtfReadStatus::Ok, "|[]ab"},
    {"HugeNumbersClamped",
     "{\\rtf1\\fs99999999999999999999 a\\fs-5 b\\li-99999999999 c\\uc99999999999\\u99999999999 d"
     "\\cf-2147483648 e}",
     TRtfReadStatus::Ok, "|[]a[]bc"},
    {"BinaryLongerThanInput", "{\\rtf1 a{\\pict\\bin2147483647 xyz}}", TRtfReadStatus::Ok, "|[]a"},
    {"NegativeBinary", "{\\rtf1 a\\bin-5 b}", TRtfReadStatus::Ok, "|[]ab"},
    {"ControlCharactersDropped",
     QByteArray::fromStdString("{\\rtf1 a\0b\x01\x1f\x7f"
                               "c\\u8233?d\\u65020?\\u65535?}"s),
     TRtfReadStatus::Ok, QString("|[]abc") + QChar(QChar::LineSeparator) + QString::fromUtf8("d\uFDFC")},
    {"OverlongWord", "{\\rtf1 \\" + QByteArray(5000, 'b') + " a}", TRtfReadStatus::Ok, "|[]a"},
    {"ColourTableWithoutSemicolons", "{\\rtf1{\\colortbl\\red1}\\cf1 a}", TRtfReadStatus::Ok, "|[]a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfBadInputTest, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zelvane
