/*
 * Runs a report from collecting its rows to closing the job and turns whatever happens into one
 * TReportResult.
 */
#include "ui/dialogs/print/report_frame.h"

#include "ui/dialogs/print/print_target.h"
#include "ui/dialogs/print/print_texts.h"

namespace zelvane {

TReportResult WriteReport(TReportWriter& writer, TPrintTarget& target, TReportHost& host) {
  QString error;
  try {
    if (!writer.Collect()) {
      host.ShowError(PrintText(12));
      return TReportResult::NothingToPrint;
    }
    TReportPage page(target, writer.Title(), writer.HeaderHook());
    target.BeginDoc(writer.DocumentName());
    // Start draws, so it has to follow BeginDoc: the canvas is not valid earlier.
    page.Start();
    writer.WriteRows(page);
    target.EndDoc();
    return TReportResult::Written;
  } catch (const platform::EAbort&) {
    // Silent: whoever aborted has said why.
  } catch (const EPrintJobError& e) {
    error = e.Message();
  } catch (const std::exception& e) {
    error = QString::fromStdString(e.what());
  }
  // Also reached when Collect throws, with no job begun yet.
  target.Abort();
  if (!error.isEmpty()) host.ShowError(error);
  return TReportResult::Failed;
}

}  // namespace zelvane
