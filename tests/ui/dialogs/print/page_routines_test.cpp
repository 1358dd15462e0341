// The page routines against a canvas of fixed metrics (fake_canvas.h): 96
// dots per inch, so the margin M is 76, 2 mm is 8, 0.5 mm is 2 and 0.2 mm 1.
#include "ui/dialogs/print/page_routines.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/shared/folders.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/fake_canvas.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {
namespace {

using test::TDrawn;
using test::TFakeTarget;

struct TMmCase {
  int dpi;
  double mm;
  int expected;
};

// The result is dpi × mm / 25.4: 96 dpi and 20 mm give 75.59, so 76. The two exact halves tell the
// rounding apart: 2.5 goes down to 2 and 7.5 goes up to 8, where rounding halves up would give 3
// for the first.
TEST(MmToDevice, RoundsToTheNearestDotHalvesToEven) {
  const TMmCase cases[] = {{96, 20, 76}, {96, 0.5, 2}, {600, 20, 472}, {96, 0, 0},
                           // 127 dpi make 0.5 mm exactly 2.5 dots and 1.5 mm 7.5.
                           {127, 0.5, 2}, {127, 1.5, 8}};
  for (const TMmCase& c : cases) EXPECT_EQ(MmToDevice(c.dpi, c.mm), c.expected) << c.dpi << " dpi, " << c.mm << " mm";
}

class PageRoutines : public ::testing::Test {
 protected:
  // Starting the page draws its header and footer. They are cleared afterwards so that a test sees
  // just the text it prints itself.
  void SetUp() override {
    target.BeginDoc(QStringLiteral("doc"));
    page.Start();
    target.CanvasValue.Drawn.clear();
    target.Canvas().SetFont({10, false, false});  // 10 wide, 20 high, a line step of 30
  }
  std::vector<TDrawn> Texts() const { return target.Texts(); }

  // Declared before the page because the page is constructed with it.
  TFakeTarget target;
  TReportPage page{target, QStringLiteral("Title")};
};

TEST_F(PageRoutines, HeaderAndFooterLeaveTheContentBetweenThem) {
  TFakeTarget fresh;
  fresh.BeginDoc(QStringLiteral("doc"));
  TReportPage first(fresh, QStringLiteral("My report"));
  first.Start();
  // Header: title in 10 pt bold at (M + 2 mm, M); content from M + 2 × (20 + 3) + 0.2 mm.
  const TDrawn* title = fresh.Find(QStringLiteral("My report"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->X, 84);
  EXPECT_EQ(title->Y, 76);
  EXPECT_TRUE(title->Font.Bold);
  EXPECT_EQ(title->Font.Size, 10);
  // 76 + 2 × (20 + 3) + 1 = 123, with 20 as the height of the title's font and 1 as 0.2 mm.
  EXPECT_EQ(first.Y, 123);
  // Footer: 8 pt, its height M + 2 × (16 + 3) + 0.2 mm from the bottom; the
  // page number ends 2 mm inside the right margin.
  EXPECT_EQ(first.BottomLimit, 1123 - 115);
  const TDrawn* number = fresh.Find(QStringLiteral("1"));
  ASSERT_NE(number, nullptr);
  // Page width less the margin, less 2 mm, less the width of one digit: 794 - 76 - 8 - 8 = 702.
  EXPECT_EQ(number->X, 794 - 76 - 8 - 8);
  EXPECT_EQ(number->Y, 1123 - 76 - 16);
  // The rules: the header's ends at the right margin, the footer's starts at M.
  const TDrawn& headerRule = fresh.CanvasValue.Drawn[1];
  ASSERT_EQ(headerRule.Kind, TDrawn::TKind::Line);
  EXPECT_EQ(headerRule.PenWidth, 2);
  // The long line lies at 76 + 20 + 3 = 99, with a tick of 8 dots down at the left and one up to
  // the margin at the right, where 794 - 76 = 718.
  EXPECT_EQ(headerRule.Points, (std::vector<QPoint>{{76, 107}, {76, 99}, {718, 99}, {718, 76}}));
}

TEST_F(PageRoutines, TwoWordsWithRoomForOneGoOnTwoLines) {
  const int y = page.Y;
  // The column is 25 dots wide. The first letter and the space take 20, so the second letter would
  // end at 130, past the limit of 125, and goes to the next line.
  PrintWrappedText(page, QStringLiteral("a b"), 100, 125, true);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].Text, QStringLiteral("a"));
  EXPECT_EQ(texts[0].X, 100);
  EXPECT_EQ(texts[0].Y, y);
  EXPECT_EQ(texts[1].Text, QStringLiteral("b"));
  EXPECT_EQ(texts[1].X, 100);
  EXPECT_EQ(texts[1].Y, y + 30);
  EXPECT_EQ(page.Y, y + 30) << "Y stays at the top of the last line";
}

TEST_F(PageRoutines, LineBreaksAreCrLfLoneCrAndLoneLf) {
  struct TCase {
    const char* text;
    int lines;  // line steps before "b"
  };
  // A carriage return with its line feed counts as one break, not two; two breaks in a row leave
  // an empty line between the words.
  for (const TCase& c : {TCase{"a\r\nb", 1}, TCase{"a\rb", 1}, TCase{"a\nb", 1}, TCase{"a\r\n\r\nb", 2},
                         TCase{"a\n\nb", 2}}) {
    target.CanvasValue.Drawn.clear();
    // Read afresh for each case, as the case before has left Y on its last line.
    const int y = page.Y;
    PrintWrappedText(page, QString::fromLatin1(c.text), 100, 700, true);
    const TDrawn* b = target.Find(QStringLiteral("b"));
    ASSERT_NE(b, nullptr) << c.text;
    EXPECT_EQ(b->Y - y, 30 * c.lines) << QString::fromLatin1(c.text).toHtmlEscaped().toStdString();
    EXPECT_EQ(b->X, 100);
    // No word ever carries a line feed to the canvas.
    for (const TDrawn& d : Texts()) EXPECT_FALSE(d.Text.contains(u'\n'));
  }
}

TEST_F(PageRoutines, AWordCrossingTheBottomStartsAPageBelowItsHeaderInTheCallersFont) {
  target.Canvas().SetFont({12, true, false});
  // Just 10 dots are left above the footer, less than the height of a word, so the page must break
  // before the word is drawn.
  page.Y = page.BottomLimit - 10;
  PrintWrappedText(page, QStringLiteral("first"), 100, 700, true);
  EXPECT_EQ(target.Pages(), 2);
  const TDrawn* word = target.Find(QStringLiteral("first"));
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->Page, 2);
  EXPECT_EQ(word->Y, 123) << "below the new page's header";
  // The header and footer of the new page use fonts of their own, so the page break has to bring
  // the caller's font back before it goes on.
  EXPECT_EQ(word->Font, (TPrintFont{12, true, false}));
  const TDrawn* title = target.Find(QStringLiteral("Title"));
  ASSERT_NE(title, nullptr);
  // The title of page 1 was cleared in SetUp, so the one found here was drawn by the page break.
  EXPECT_EQ(title->Page, 2);
  const TDrawn* number = target.Find(QStringLiteral("2"));
  ASSERT_NE(number, nullptr) << "the new page has its footer";
  EXPECT_EQ(target.Canvas().Font(), (TPrintFont{12, true, false}));
}

TEST_F(PageRoutines, AnEmptyTextPrintsNothingAndLeavesY) {
  const int y = page.Y;
  PrintWrappedText(page, QString(), 100, 700, true);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(page.Y, y);
}

TEST_F(PageRoutines, AWordWiderThanTheColumnIsClippedOnItsOwnLine) {
  const int y = page.Y;
  PrintWrappedText(page, QStringLiteral("unbreakable x"), 100, 150, true);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  // The first word stays on the first line: no empty line before it.
  EXPECT_EQ(texts[0].Y, y);
  // The word would be 110 dots wide in a column of 50. It is still drawn, but the clip cuts it off
  // at the column's edge.
  EXPECT_EQ(texts[0].Clip, QRect(100, y, 50, 20));
  EXPECT_EQ(texts[1].Y, y + 30);
}

TEST_F(PageRoutines, WithoutWrapTheTextStaysOnOneLineAndIsClippedAtRight) {
  const int y = page.Y;
  PrintWrappedText(page, QStringLiteral("one two three"), 100, 160, false);
  const auto texts = Texts();
  // "one " and "two " fit before 160; "three" starts past it and is not drawn.
  ASSERT_EQ(texts.size(), 2u);
  for (const TDrawn& d : texts) EXPECT_EQ(d.Y, y);
  EXPECT_EQ(texts[1].X, 140);
  // The second word starts at 140 and would reach 170, so its clip ends at 160. QRect::right() is
  // the last dot inside, hence the + 1.
  EXPECT_EQ(texts[1].Clip.right() + 1, 160);
}

TEST(FooterText, ComesFromTheSettingsFileElseTheNotice) {
  QTemporaryDir folder;
  // Points the settings file to an empty folder, so the first checks see no stored footer. The
  // override is global and is lifted at the end.
  SetExeFolderOverride(folder.path());
  EXPECT_EQ(GetFooterText(), PrintTexts().Text(QStringLiteral("strFooterNotice")));
  EXPECT_TRUE(GetFooterText().contains(QStringLiteral("Zelvane")));
  QFile ini(GetSettingsFileName());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[\\General]\r\nLanguage=English\r\n[\\Unsorted]\r\nFooterText=Printed at home\r\n");
  // Closed before the next call so that the text is on the disk. That call must read the file
  // again, as the notice was returned a moment ago.
  ini.close();
  EXPECT_EQ(GetFooterText(), QStringLiteral("Printed at home"));
  SetExeFolderOverride(QString());
}

// --- The report frame

class TRecordingHost : public TReportHost {
 public:
  // Keeps the messages instead of showing them, so a test can check their text and number.
  void ShowError(const QString& message) override { Messages << message; }
  QStringList Messages;
};

class TScriptedWriter : public TReportWriter {
 public:
  QString Title() override { return QStringLiteral("T"); }
  QString DocumentName() override { return QStringLiteral("D"); }
  bool Collect() override { return HasRows; }
  void WriteRows(TReportPage& page) override {
    // One row is printed before a failure is thrown, so the job is already under way when it has
    // to be aborted.
    PrintWrappedText(page, QStringLiteral("row"), 100, 700, false);
    if (Throw) Throw();
  }
  bool HasRows = true;
  // Empty by default, which means that writing succeeds; a test sets it to choose the exception.
  std::function<void()> Throw;
};

TEST(ReportFrame, NothingToPrintStartsNoJob) {
  TFakeTarget target;
  TRecordingHost host;
  TScriptedWriter writer;
  writer.HasRows = false;
  EXPECT_EQ(WriteReport(writer, target, host), TReportResult::NothingToPrint);
  // The rows are collected before the document is begun, so an empty report leaves no job behind.
  EXPECT_FALSE(target.Began);
  EXPECT_EQ(host.Messages, QStringList{QStringLiteral("Nothing to print")});
}

TEST(ReportFrame, AFailureWhileWritingAbortsTheJobAndIsShown) {
  TFakeTarget target;
  TRecordingHost host;
  TScriptedWriter writer;
  writer.Throw = [] { throw EPrintJobError(QStringLiteral("Printing on \"P\" could not be finished.")); };
  EXPECT_EQ(WriteReport(writer, target, host), TReportResult::Failed);
  EXPECT_TRUE(target.Aborted);
  // Abort and end exclude each other: a failed report must not be finished as if it were complete.
  EXPECT_FALSE(target.Ended);
  EXPECT_EQ(host.Messages, QStringList{QStringLiteral("Printing on \"P\" could not be finished.")});

  // The silent abort shows nothing more.
  host.Messages.clear();
  // This exception also makes the report fail, but the host gets no message for it.
  writer.Throw = [] { throw platform::EAbort(); };
  EXPECT_EQ(WriteReport(writer, target, host), TReportResult::Failed);
  EXPECT_TRUE(host.Messages.isEmpty());
}

TEST(ReportFrame, AWrittenReportEndsItsDocument) {
  TFakeTarget target;
  TRecordingHost host;
  TScriptedWriter writer;
  EXPECT_EQ(WriteReport(writer, target, host), TReportResult::Written);
  EXPECT_EQ(target.DocumentName, QStringLiteral("D"));
  EXPECT_TRUE(target.Ended);
  EXPECT_NE(target.Find(QStringLiteral("row")), nullptr);
  EXPECT_TRUE(host.Messages.isEmpty());
}

}  // namespace
}  // namespace zelvane
