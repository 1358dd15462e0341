// Where pages go: the preview keeps recorded drawings, not bitmaps, and
// renders them when asked; the printer target reports a job that cannot
// start or finish by the file's or printer's name and leaves no file behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/dialogs/print/page_routines.h"
#include "ui/dialogs/print/preview.h"
#include "ui/dialogs/print/printer_target.h"
#include "ui/dialogs/print/todo_standard_report.h"

namespace zelvane {
namespace {

TEST(Preview, PagesAreRecordedDrawingsRenderedOnDemand) {
  test::TScopedFormats formats;
  TAppointmentList list;
  // 200 tasks are enough to fill the three or more pages asserted below, so there are inner pages
  // to look at as well as the first and the last.
  for (int i = 0; i < 200; ++i) test::AddTask(list, i + 1, QStringLiteral("Task %1 with a few words").arg(i));
  TPrintSources sources;
  sources.Appointments = &list;
  sources.TaskTree = TaskTreeInListOrder(list);
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageSize(QPageSize(QPageSize::A4));
  TPreview preview;
  preview.SetPageSize(TPreview::PageSizeFor(printer, TPreview::ScreenDpi()));
  // The printer's paintable area at the screen's resolution.
  EXPECT_NEAR(static_cast<double>(preview.PageSize().height()) / preview.PageSize().width(),
              static_cast<double>(printer.height()) / printer.width(), 0.01);
  TTodoStandardReport report(sources, {});
  test::TRecordingHost host;
  ASSERT_EQ(WriteReport(report, preview, host), TReportResult::Written);
  ASSERT_GE(preview.PageCount(), 3);
  // Pages count from 1, so the current page equals the page count when the last page written is
  // the current one.
  EXPECT_EQ(preview.CurrentPage, preview.PageCount()) << "while writing, the pages so far";
  // The size the page would take as a plain bitmap with 3 bytes per pixel. At 800 by 1100 pixels
  // that is 2,640,000 bytes, and a recorded page would have to stay under a twentieth of it,
  // 132,000. The cast to qint64 keeps the product out of int range limits.
  const qint64 bitmapBytes = qint64(preview.PageSize().width()) * preview.PageSize().height() * 3;
  for (int page = 1; page <= preview.PageCount(); ++page) {
    EXPECT_LT(preview.Page(page).size(), bitmapBytes / 20) << "page " << page << " kept as a drawing";
    // Each picture must report the whole page as its bounds, even a last page with only a few rows
    // on it.
    EXPECT_EQ(preview.Page(page).boundingRect(), QRect(QPoint(0, 0), preview.PageSize()));
  }
  // Rendered when shown: ink on white.
  QImage shown(preview.PageSize(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, which could be counted as ink if they were not painted
  // over first.
  shown.fill(Qt::white);
  QPainter painter(&shown);
  painter.drawPicture(0, 0, preview.Page(2));
  painter.end();
  int ink = 0;
  // Every second pixel in both directions is sampled, about a quarter of the page, and values
  // below 110 count as dark. The limit of 100 only tells text from an empty page and says nothing
  // about the layout.
  for (int y = 0; y < shown.height(); y += 2) {
    for (int x = 0; x < shown.width(); x += 2) ink += qGray(shown.pixel(x, y)) < 110 ? 1 : 0;
  }
  EXPECT_GT(ink, 100);

  // Aborted: nothing is kept.
  preview.Abort();
  EXPECT_EQ(preview.PageCount(), 0);
  // 0 means no page, since page numbers start at 1.
  EXPECT_EQ(preview.CurrentPage, 0);
}

TEST(PrinterTarget, AJobThatCannotStartNamesTheFile) {
  QTemporaryDir folder;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  // The temporary folder exists but the folder inside it does not, so the file cannot be created.
  const QString missing = folder.filePath(QStringLiteral("no such folder/out.pdf"));
  printer.setOutputFileName(missing);
  TPrinterTarget target(printer);
  try {
    target.BeginDoc(QStringLiteral("doc"));
    // Reached only if BeginDoc did not throw. The try block is used in place of EXPECT_THROW
    // because the message is checked too.
    ADD_FAILURE() << "the job started";
  } catch (const EPrintJobError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The file \"%1\" could not be written.").arg(missing));
  }
  EXPECT_FALSE(QFile::exists(missing));
}

TEST(PrinterTarget, AFileTheJobCannotOpenIsNotRemoved) {
  QTemporaryDir folder;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString readOnly = folder.filePath(QStringLiteral("kept.pdf"));
  QFile kept(readOnly);
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("mine");
  // Closing writes the content to disk before the file is made read-only.
  kept.close();
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
  printer.setOutputFileName(readOnly);
  TPrinterTarget second(printer);
  // An account that may write in spite of the permissions would let the job start and overwrite
  // the file, so the test can't show anything there. The check must come before BeginDoc.
  if (QFileInfo(readOnly).isWritable()) GTEST_SKIP() << "running with rights that ignore file permissions";
  EXPECT_THROW(second.BeginDoc(QStringLiteral("doc")), EPrintJobError);
  // A failed start must not delete what was there before: the file belongs to the user and not to
  // the job.
  EXPECT_TRUE(QFile::exists(readOnly));
}

TEST(PrinterTarget, AnAbortedJobLeavesNoFileAndAFinishedOneAPdf) {
  QTemporaryDir folder;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = folder.filePath(QStringLiteral("out.pdf"));
  printer.setOutputFileName(pdf);
  {
    // Each job has its own target in its own scope, but both use the same printer and path, so the
    // second block also shows that an aborted job leaves the printer ready for another.
    TPrinterTarget target(printer);
    target.BeginDoc(QStringLiteral("doc"));
    EXPECT_EQ(target.Canvas().Dpi(), printer.logicalDpiX());
    // BeginDoc already opens page 1; NewPage is needed only from the second page on.
    EXPECT_EQ(target.PageNumber(), 1);
    target.Canvas().DrawText(100, 100, QStringLiteral("half a job"));
    target.NewPage();
    EXPECT_EQ(target.PageNumber(), 2);
    // The abort comes with two pages begun, so output already under way has to be discarded too.
    target.Abort();
  }
  EXPECT_FALSE(QFile::exists(pdf));
  {
    TPrinterTarget target(printer);
    target.BeginDoc(QStringLiteral("doc"));
    target.Canvas().DrawText(100, 100, QStringLiteral("a whole job"));
    target.EndDoc();
  }
  QFile written(pdf);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // A PDF file starts with these five bytes, so an empty file or other content fails.
  EXPECT_TRUE(written.read(5) == "%PDF-");
}

TEST(PrinterTarget, NoPrinterAndNoFileIsReportedBeforeAnyJob) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::NativeFormat);
  printer.setOutputFileName(QString());
  printer.setPrinterName(QString());
  // With a default printer the name stays filled, and BeginDoc could then start a real print job,
  // so the test stops here.
  if (!printer.printerName().isEmpty()) GTEST_SKIP() << "this machine has a default printer";
  TPrinterTarget target(printer);
  try {
    target.BeginDoc(QStringLiteral("doc"));
    ADD_FAILURE() << "the job started";
  } catch (const EPrintJobError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("No printer")));
  }
}

}  // namespace
}  // namespace zelvane
