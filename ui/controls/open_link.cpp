/*
 * Checks a link's scheme and its host or mail address, then hands it to one process-wide
 * replaceable opener or, while that is empty, to the desktop.
 */
#include "ui/controls/open_link.h"

#include <QDesktopServices>
#include <utility>

namespace zelvane {

namespace {

TLinkOpener& Opener() {
  static TLinkOpener opener;
  return opener;
}

}  // namespace

bool IsOpenableLink(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  // A mailto URL has no host: its address is the path, so a bare "mailto:" is refused.
  if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool OpenLink(const QUrl& url) {
  if (!IsOpenableLink(url)) return false;
  if (Opener()) return Opener()(url);
  return QDesktopServices::openUrl(url);
}

void SetLinkOpener(TLinkOpener opener) {
  Opener() = std::move(opener);
}

}  // namespace zelvane
