// ui/controls/open_link.h
// Opening a link the user clicked in a notes editor. Only web and mail
// addresses are opened (schemes http, https and mailto, in any case), with
// the desktop's handler for them (QDesktopServices); any other link (a file,
// a program, a scheme of another program) is refused, so a link in a note
// can never start a program. SetLinkOpener replaces the desktop's handler
// (tests record the links instead); the check stays in front of it.
// Threads: user-interface thread only.
#pragma once

#include <QUrl>
#include <functional>

namespace zelvane {

bool IsOpenableLink(const QUrl& url);
// Whether the link was handed on (false for a refused or empty link).
bool OpenLink(const QUrl& url);

using TLinkOpener = std::function<bool(const QUrl&)>;
// An empty opener puts the desktop's handler back.
void SetLinkOpener(TLinkOpener opener);

}  // namespace zelvane
