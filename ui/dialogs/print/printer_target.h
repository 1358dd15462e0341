// ui/dialogs/print/printer_target.h
// TPrinterTarget: a report's pages sent to a QPrinter: a printer of the
// system (through CUPS) or a PDF file.
//
// Job errors (EPrintJobError, named after the printer or the file):
//  * BeginDoc: no printer set up, or QPainter::begin refusing (a CUPS queue
//    that cannot be reached, a PDF path that cannot be written);
//  * NewPage and EndDoc: the printer reporting its error state.
// Abort: asks the printer to drop the job and removes a PDF file the job
// wrote. A printer whose engine cannot drop a job (Qt's CUPS engine) is sent
// what was drawn when the painter ends; reports therefore decide whether
// they have anything to print before the job starts (report_frame.h).
// Ownership: the printer is borrowed and must outlive the target.
// Threads: user-interface thread only.
#pragma once

#include <QPainter>

#include "ui/dialogs/print/painter_canvas.h"
#include "ui/dialogs/print/print_target.h"

class QPrinter;

namespace zelvane {

// What a message names a printer by: the file of a PDF printer, else the
// printer's name.
QString PrinterDisplayName(const QPrinter& printer);
bool PrintsToFile(const QPrinter& printer);

class TPrinterTarget : public TPrintTarget {
 public:
  explicit TPrinterTarget(QPrinter& printer);
  ~TPrinterTarget() override;

  bool IsPreview() const override { return false; }
  void BeginDoc(const QString& documentName) override;
  void NewPage() override;
  void EndDoc() override;
  void Abort() noexcept override;
  TPrintCanvas& Canvas() override { return m_canvas; }
  int PageNumber() const override { return m_page; }

 private:
  [[noreturn]] void Fail(const char* textKey);

  QPrinter& m_printer;
  QPainter m_painter;
  TPainterCanvas m_canvas;
  int m_page = 0;
};

}  // namespace zelvane
