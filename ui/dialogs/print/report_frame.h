// ui/dialogs/print/report_frame.h
// The frame every report follows, whether it goes to the printer or to a
// preview:
//  1. Collect: the writer gathers its rows. With none, "Nothing to print" is
//     shown and the report ends before any job starts, so no file is made
//     and nothing reaches a printer.
//  2. BeginDoc on the target with the report's document name; Start draws
//     the first page's header and footer.
//  3. WriteRows draws the rows, starting pages as they fill.
//  4. EndDoc. The report is written.
// A job that cannot start, go on or finish (EPrintJobError), or any other
// error while writing, aborts the target (no pages, no file are left) and is
// shown in an error box; the silent abort (platform::EAbort) shows nothing.
// The frame returns the outcome; the dialog decides what comes next (closing,
// showing the preview).
// Threads: user-interface thread only.
#pragma once

#include <QString>

#include "ui/dialogs/print/page_routines.h"
#include "ui/dialogs/print/print_sources.h"

namespace zelvane {

class TPrintTarget;

class TReportWriter {
 public:
  virtual ~TReportWriter() = default;
  virtual QString Title() = 0;
  virtual QString DocumentName() = 0;
  // Gathers the rows; false when there is nothing to print.
  virtual bool Collect() = 0;
  // Drawn under every page header (the completion report's column headings).
  virtual TPageHeaderHook HeaderHook() { return {}; }
  virtual void WriteRows(TReportPage& page) = 0;
};

// A writer over the main window's sources and one tab's choices, both
// read when the report starts; the sources are borrowed for its life.
template <class TChoices>
class TReportOf : public TReportWriter {
 public:
  TReportOf(const TPrintSources& sources, const TChoices& choices) : m_sources(sources), m_choices(choices) {}

 protected:
  const TPrintSources& m_sources;
  TChoices m_choices;
};

// Where the frame shows its messages (the print dialog: an error box).
class TReportHost {
 public:
  virtual ~TReportHost() = default;
  virtual void ShowError(const QString& message) = 0;
};

enum class TReportResult { Written, NothingToPrint, Failed };

TReportResult WriteReport(TReportWriter& writer, TPrintTarget& target, TReportHost& host);

}  // namespace zelvane
