/*
 * Runs one print job at a time over a borrowed QPrinter, with m_page doubling as the job's state:
 * 0 is idle, anything above it means a job has begun. Once a job is being opened, failures go
 * through Fail, which aborts first and throws afterwards, so whoever catches the error finds the
 * target idle. The canvas is bound only while the painter is active.
 */
#include "ui/dialogs/print/printer_target.h"

#include <QFile>
#include <QPrinter>

#include "ui/dialogs/print/print_texts.h"

namespace zelvane {

bool PrintsToFile(const QPrinter& printer) {
  return !printer.outputFileName().isEmpty();
}

QString PrinterDisplayName(const QPrinter& printer) {
  return PrintsToFile(printer) ? printer.outputFileName() : printer.printerName();
}

TPrinterTarget::TPrinterTarget(QPrinter& printer) : m_printer(printer) {}

TPrinterTarget::~TPrinterTarget() {
  if (m_painter.isActive()) Abort();
}

void TPrinterTarget::Fail(const char* textKey) {
  const QString name = PrinterDisplayName(m_printer);
  Abort();
  if (PrintsToFile(m_printer)) {
    throw EPrintJobError(PrintTexts().Text(QStringLiteral("strFileNotWritten")).arg(name));
  }
  throw EPrintJobError(PrintTexts().Text(QLatin1String(textKey)).arg(name));
}

void TPrinterTarget::BeginDoc(const QString& documentName) {
  if (!PrintsToFile(m_printer) && m_printer.printerName().isEmpty()) {
    throw EPrintJobError(PrintTexts().Text(QStringLiteral("strNoPrinter")));
  }
  m_printer.setDocName(documentName);
  if (!m_painter.begin(&m_printer)) Fail("strJobNotStarted");
  m_page = 1;
  // m_page is already 1 here, so Fail also removes the file that begin opened; after a refused
  // begin it is still 0 and an existing file stays.
  if (m_printer.printerState() == QPrinter::Error) Fail("strJobNotStarted");
  m_canvas.Bind(&m_painter, &m_printer, m_printer.logicalDpiX(), QRect(0, 0, m_printer.width(), m_printer.height()));
}

void TPrinterTarget::NewPage() {
  if (!m_printer.newPage() || m_printer.printerState() == QPrinter::Error) Fail("strJobNotFinished");
  ++m_page;
}

void TPrinterTarget::EndDoc() {
  m_canvas.Unbind();
  const bool ended = m_painter.end();
  // The painter has ended by now, so m_page has to stay above 0 until this check is over: it alone
  // tells Abort to remove the file.
  if (!ended || m_printer.printerState() == QPrinter::Error) Fail("strJobNotFinished");
  m_page = 0;
}

void TPrinterTarget::Abort() noexcept {
  m_canvas.Unbind();
  const bool started = m_page > 0;
  if (m_painter.isActive()) {
    m_printer.abort();
    m_painter.end();
  }
  // What a PDF job wrote before it failed is no document: leave no file.
  // A file the job never opened is not ours to remove.
  if (started && PrintsToFile(m_printer)) QFile::remove(m_printer.outputFileName());
  m_page = 0;
}

}  // namespace zelvane
