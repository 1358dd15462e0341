// ui/dialogs/print/print_target.h
// TPrintTarget: where a report's pages go, the printer (printer_target.h) or
// a preview (preview.h), with the one canvas the report draws on.
//
// States: idle -> BeginDoc -> printing (page 1) -> NewPage ... -> EndDoc ->
// idle; Abort from printing discards the job and returns to idle.
// Contract
//  * Canvas() is valid while printing and draws on the current page; its
//    font and pen carry over to a new page.
//  * PageNumber() is the number of the page being written (1 after BeginDoc).
//  * BeginDoc, NewPage and EndDoc throw EPrintJobError when the job cannot
//    start, go on or finish; its message names the printer or file.
//  * Abort never throws; after it nothing of the job is left (no file, no
//    pages).
// Threads: user-interface thread only.
#pragma once

#include <QString>

#include "platform/exception.h"

namespace zelvane {

class TPrintCanvas;

// A print job that could not start or finish.
class EPrintJobError : public platform::Exception {
 public:
  explicit EPrintJobError(const QString& message) : platform::Exception(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

class TPrintTarget {
 public:
  virtual ~TPrintTarget() = default;

  virtual bool IsPreview() const = 0;
  virtual void BeginDoc(const QString& documentName) = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  virtual void Abort() noexcept = 0;
  virtual TPrintCanvas& Canvas() = 0;
  virtual int PageNumber() const = 0;
};

}  // namespace zelvane
