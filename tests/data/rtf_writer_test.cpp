/*
 * Checks the RTF writer mainly by reading its output back. A document is built with a QTextCursor,
 * turned into bytes by WriteRtf, loaded into a second document by ReadRtf, and both are compared
 * through their Describe text. Some tests also look into the bytes for exact control words, or
 * take the plain text from RtfToPlainText. Where the trip is meant to change something, such as a
 * font name or a quoted address, the expected result is spelled out instead of taken from the
 * source.
 */
#include "data/rtf_writer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <random>

#include "data/rich_text.h"
#include "data/rtf_reader.h"
#include "tests/data/rtf_describe.h"

namespace zelvane {
namespace {

using testing::Describe;

// Font, size, weight and slant are set on each run, so the detailed description compares real
// values instead of unset ones. The default colour is invalid and leaves the foreground unset,
// which is not the same as black.
QTextCharFormat Format(bool bold, bool italic, QColor color = {}) {
  QTextCharFormat format;
  format.setFontFamilies({"Arial"});
  format.setFontPointSize(10);
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(italic);
  if (color.isValid()) format.setForeground(color);
  return format;
}

// The document of the acceptance case: bold, italic, colours, a bullet list and
// characters from four scripts.
void BuildSample(QTextDocument& document) {
  QTextCursor cursor(&document);
  cursor.insertText("Plain ", Format(false, false));
  cursor.insertText("bold", Format(true, false));
  cursor.insertText(" and ", Format(false, false));
  cursor.insertText("italic red", Format(false, true, Qt::red));
  cursor.insertText(" blue", Format(true, true, QColor(0, 0, 255)));
  cursor.insertBlock();
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QString::fromUtf8("é € ž 中"), Format(false, false));
  // insertBlock without a format carries on the current block's format, list membership included,
  // so this paragraph becomes the second item of the bullet list.
  cursor.insertBlock();
  cursor.insertText(QString::fromUtf8("second {item} \\ tab\there"), Format(false, false, QColor(0, 128, 0)));
  cursor.insertBlock();
  // The new paragraph has again inherited the list. It is taken out, and a default block format
  // then clears whatever else came along, so "after" is an ordinary paragraph.
  cursor.currentList()->remove(cursor.block());
  cursor.setBlockFormat(QTextBlockFormat());
  cursor.insertText("after", Format(false, false));
}

// Writes, reads back and returns the detailed description of the copy; the RTF goes to written
// when that is not null. A failed read is recorded with EXPECT, because ASSERT cannot be used in a
// function that returns a value, and the caller's comparison still runs.
QString RoundTrip(const QTextDocument& document, QByteArray* written = nullptr) {
  const QByteArray rtf = WriteRtf(document);
  if (written != nullptr) *written = rtf;
  QTextDocument copy;
  EXPECT_TRUE(ReadRtf(rtf, copy).Ok());
  return Describe(copy, true);
}

TEST(RtfWriter, SampleReadsBackToSameTextAndFormatting) {
  QTextDocument document;
  BuildSample(document);
  QByteArray rtf;
  EXPECT_EQ(RoundTrip(document, &rtf), Describe(document, true));
  // The source is pinned literally as well: the comparison above would also hold if Describe left
  // out the same thing on both sides.
  EXPECT_EQ(Describe(document),
            QString::fromUtf8("|[]Plain [b]bold[] and [i fg=#ff0000]italic red[b i fg=#0000ff] blue\n"
                              "list=disc #1|[]é € ž 中\n"
                              "list=disc #1|[fg=#008000]second {item} \\ tab\there\n"
                              "|[]after"));
  // Plain text ends each paragraph with CR LF, the last one too, and shows no bullet for list
  // items.
  EXPECT_EQ(RtfToPlainText(rtf),
            QString::fromUtf8(
                "Plain bold and italic red blue\r\né € ž 中\r\nsecond {item} \\ tab\there\r\nafter\r\n"));
}

TEST(RtfWriter, OutputIsAsciiWithAnsiHeader) {
  QTextDocument document;
  BuildSample(document);
  const QByteArray rtf = WriteRtf(document);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
  EXPECT_TRUE(rtf.endsWith('}'));
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
  // the comparison.
  for (char c : rtf) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << "byte " << int(c);
  EXPECT_TRUE(rtf.contains("\\'e9 \\'80 \\'9e \\u20013?")) << rtf.toStdString();
}

// Comparing bytes also catches changes that Describe does not show, for example something the
// reader adds to the document and the writer then writes out.
TEST(RtfWriter, WritingTwiceGivesSameBytes) {
  QTextDocument document;
  BuildSample(document);
  const QByteArray first = WriteRtf(document);
  QTextDocument copy;
  ASSERT_TRUE(ReadRtf(first, copy).Ok());
  EXPECT_EQ(WriteRtf(copy), first);
}

TEST(RtfWriter, EmptyDocumentStaysEmpty) {
  QTextDocument document;
  QTextDocument copy;
  // The copy starts with text in it, so the test also shows that reading replaces the old content
  // instead of adding to it.
  copy.setPlainText("x");
  ASSERT_TRUE(ReadRtf(WriteRtf(document), copy).Ok());
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_EQ(RtfToPlainText(WriteRtf(document)), "");
}

TEST(RtfWriter, ParagraphFormatsAndListsReadBack) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  cursor.setBlockFormat(centred);
  cursor.insertText("centred", Format(false, false));
  QTextBlockFormat indented;
  indented.setLeftMargin(36);
  indented.setAlignment(Qt::AlignRight);
  cursor.insertBlock(indented);
  // A line separator breaks the line inside one paragraph; it has to come back as that character
  // and not as a second block.
  cursor.insertText(QString("right") + QChar(QChar::LineSeparator) + "second line", Format(false, false));
  cursor.insertBlock(QTextBlockFormat());
  QTextListFormat numbered;
  numbered.setStyle(QTextListFormat::ListUpperRoman);
  // The start belongs to the list and not to a paragraph, so both items are described with
  // start=4.
  numbered.setProperty(kRtfListStartProperty, 4);
  cursor.createList(numbered);
  cursor.insertText("four", Format(false, false));
  cursor.insertBlock();
  // The existing format is changed instead of building a new one, because it also holds the list
  // membership; a fresh format would take "five" out of the list.
  QTextBlockFormat justified = cursor.blockFormat();
  justified.setAlignment(Qt::AlignJustify);
  cursor.setBlockFormat(justified);
  cursor.insertText("five", Format(false, false));
  // A second list right after the first stays a list of its own.
  cursor.insertBlock(QTextBlockFormat());
  cursor.createList(QTextListFormat::ListLowerAlpha);
  cursor.insertText("a", Format(false, false));
  cursor.insertBlock();
  cursor.insertText("b", Format(false, false));

  EXPECT_EQ(RoundTrip(document), Describe(document, true));
  EXPECT_EQ(Describe(document),
            QString("align=c|[]centred\nalign=r|[]right") + QChar(QChar::LineSeparator) +
                "second line\nlist=ROMAN start=4 #1|[]four\nalign=j list=ROMAN start=4 #1|[]five\n"
                "list=alpha #2|[]a\nlist=alpha #2|[]b");
}

// The expected text is written out because the name does not come back whole: a semicolon ends an
// entry in the RTF font table, so it is dropped, while the braces survive.
TEST(RtfWriter, SupplementaryCharactersAndFontNames) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat format = Format(false, false);
  format.setFontFamilies({QString::fromUtf8("Šrift {x};")});
  // RTF counts font sizes in half points, so 7.5 becomes 15 and comes back exactly.
  format.setFontPointSize(7.5);
  format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  format.setBackground(QColor(1, 2, 3));
  // The first character lies outside the 16-bit range and is two QChars; both halves have to
  // arrive, and in order.
  cursor.insertText(QString::fromUtf8("𝄞 ¤ Ω"), format);
  const QString described = RoundTrip(document);
  EXPECT_EQ(described, QString::fromUtf8("|[sup bg=#010203 font=Šrift {x} pt=7.5]𝄞 ¤ Ω"));
}

// Returns the stored bytes of the image fragment with the given index, counted from 0 through the
// whole document, or an empty array when there are fewer. It counts fragments, so neighbouring
// images of one format would count as one.
QByteArray ImageBytes(const QTextDocument& document, int index) {
  int seen = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().charFormat().isImageFormat()) continue;
      if (seen++ == index) {
        const QString name = it.fragment().charFormat().toImageFormat().name();
        return document.resource(QTextDocument::ImageResource, QUrl(name)).toByteArray();
      }
    }
  }
  return {};
}

TEST(RtfWriter, ImageMadeInDocumentIsWrittenAsPng) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  // One pixel in the far corner differs, so a flipped or shifted picture would not pass.
  image.setPixelColor(2, 1, QColor(200, 100, 50));
  QTextDocument document;
  // The resource is a QImage and not encoded bytes, so the writer has to do the encoding.
  document.addResource(QTextDocument::ImageResource, QUrl("mem:pic"), image);
  QTextCursor cursor(&document);
  cursor.insertText("x", Format(false, false));
  QTextImageFormat format;
  format.setName("mem:pic");
  format.setWidth(30);
  format.setHeight(20);
  cursor.insertImage(format);

  const QByteArray rtf = WriteRtf(document);
  // The size comes from the format, not from the 3 by 2 pixels. A width of 30 points is 600 twips
  // at 20 to the point, and 40 pixels at 96 to the inch; a height of 20 gives 400 twips and 26.67
  // pixels, rounded to 27.
  EXPECT_TRUE(rtf.contains("{\\pict\\pngblip\\picw40\\picwgoal600\\pich27\\pichgoal400"))
      << rtf.toStdString();
  QTextDocument copy;
  ASSERT_TRUE(ReadRtf(rtf, copy).Ok());
  EXPECT_EQ(Describe(copy), "|[]x[img 30x20 png]");
  const QImage back = QImage::fromData(ImageBytes(copy, 0), "PNG");
  ASSERT_EQ(back.size(), QSize(3, 2));
  EXPECT_EQ(back.pixelColor(2, 1), QColor(200, 100, 50));
  EXPECT_EQ(back.pixelColor(0, 0), QColor(10, 20, 30));
}

TEST(RtfWriter, PicturesReadGoBackByteForByte) {
  // These bytes are no complete JPEG, so they can only come back unchanged if nobody decodes and
  // encodes them again. The braces and the backslash would upset a reader that parsed binary data.
  const QByteArray jpeg = "\xFF\xD8\xFF\xE0 not decoded {}\\";
  // The first picture is binary with its exact length after \bin, the second is hex digits. Goals
  // of 200 and 100 twips read as 10 by 5, and the picture without goals reads as 0 by 0.
  const QByteArray rtf = "{\\rtf1 a{\\pict\\jpegblip\\picwgoal200\\pichgoal100\\bin" +
                         QByteArray::number(jpeg.size()) + " " + jpeg + "}{\\pict\\pngblip 0102}}";
  QTextDocument first;
  ASSERT_TRUE(ReadRtf(rtf, first).Ok());
  QTextDocument second;
  ASSERT_TRUE(ReadRtf(WriteRtf(first), second).Ok());
  EXPECT_EQ(Describe(second), "|[]a[img 10x5 jpeg][img 0x0 png]");
  EXPECT_EQ(ImageBytes(second, 0), jpeg);
  EXPECT_EQ(ImageBytes(second, 1), QByteArray("\x01\x02"));
  EXPECT_EQ(RtfToPlainText(rtf), "a\r\n");
}

TEST(RtfWriter, HyperlinksReadBack) {
  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("see ", Format(false, false));
  QTextCharFormat link = Format(true, false, Qt::blue);
  link.setAnchor(true);
  link.setAnchorHref(QString::fromUtf8("http://example.org/ž?a={b}"));
  cursor.insertText("site", link);
  // The second link run differs in slant but keeps the address, so a link made of several formats
  // is covered too.
  link.setFontItalic(true);
  cursor.insertText(" too", link);
  cursor.insertText(" end", Format(false, false));
  QByteArray rtf;
  EXPECT_EQ(RoundTrip(document, &rtf), Describe(document, true));
  // Inside the field the address is escaped like other text: ž becomes its code page byte 9E, and
  // the braces get backslashes.
  EXPECT_TRUE(
      rtf.contains("{\\field{\\*\\fldinst{HYPERLINK \"http://example.org/\\'9e?a=\\{b\\}\"}}{\\fldrslt{"))
      << rtf.toStdString();

  // The address stands between quotes in the field, so a quote within it would end it early. It
  // travels as %22 and stays that way after reading, hence the literal expectation.
  link.setAnchorHref("http://q/\"x\"");
  QTextDocument quoted;
  QTextCursor(&quoted).insertText("q", link);
  QTextDocument copy;
  ASSERT_TRUE(ReadRtf(WriteRtf(quoted), copy).Ok());
  EXPECT_EQ(Describe(copy), "|[b i fg=#0000ff a=http://q/%22x%22]q");
}

// Random documents against their own description: whatever the formats and
// characters, writing and reading back changes nothing.
TEST(RtfWriter, RandomDocumentsRoundTrip) {
  // With a fixed seed a failing round comes up again when the test is repeated; the message below
  // names both.
  const std::uint32_t seed = 20240611;
  std::mt19937 random(seed);
  // Mixes RTF's own characters, a tab, letters inside and outside code page 1252 and a line
  // separator. Each is a single QChar, so picking by index cannot cut a character in half.
  const QString alphabet = QString::fromUtf8("abc XYZ\\{}\té€žč中Ω;?\u2028");
  const QColor colors[] = {QColor(), Qt::red, QColor(0, 128, 0), QColor(17, 34, 51)};
  for (int round = 0; round < 40; ++round) {
    QTextDocument document;
    QTextCursor cursor(&document);
    const int paragraphs = 1 + static_cast<int>(random() % 5);
    for (int p = 0; p < paragraphs; ++p) {
      // The first paragraph uses the block a new document already has. Later ones get a default
      // format, so a list is not inherited and each createList starts a list of its own.
      if (p > 0) cursor.insertBlock(QTextBlockFormat());
      if (random() % 3 == 0)
        cursor.createList(random() % 2 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
      // Zero runs is wanted too: it leaves an empty paragraph, sometimes as a list item.
      const int runs = static_cast<int>(random() % 4);
      for (int r = 0; r < runs; ++r) {
        QTextCharFormat format = Format(random() % 2, random() % 2, colors[random() % 4]);
        format.setFontUnderline(random() % 2);
        format.setFontStrikeOut(random() % 4 == 0);
        format.setFontPointSize(8 + random() % 10);
        if (random() % 4 == 0) {
          format.setAnchor(true);
          // With just three addresses, neighbouring runs often share a link or change from one
          // straight to another.
          format.setAnchorHref("http://h/" + QString::number(random() % 3));
        }
        QString text;
        for (int c = 1 + static_cast<int>(random() % 6); c > 0; --c)
          text += alphabet[random() % alphabet.size()];
        cursor.insertText(text, format);
      }
    }
    ASSERT_EQ(RoundTrip(document), Describe(document, true)) << "seed " << seed << " round " << round;
  }
}

}  // namespace
}  // namespace zelvane
