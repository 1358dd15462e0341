/*
 * Keeps one process-wide opener in a function-local static; while that is empty, callers get a
 * lambda that hands the path to QDesktopServices.
 */
#include "ui/controls/file_opener.h"

#include <QDesktopServices>
#include <QUrl>
#include <utility>

namespace zelvane {

namespace {

TFileOpener& StandIn() {
  static TFileOpener opener;
  return opener;
}

}  // namespace

TFileOpener ProgramFileOpener() {
  if (StandIn()) return StandIn();
  return [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
}

void SetFileOpener(TFileOpener opener) { StandIn() = std::move(opener); }

}  // namespace zelvane
