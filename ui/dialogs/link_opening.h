// ui/dialogs/link_opening.h
// OpenLinkOrExplain: opens a link the user clicked (in a notes editor, on a
// contact card, in the contact editor) through OpenLink
// (ui/controls/open_link.h: http, https and mailto only); any other link is
// not opened and a message says why, naming the link. Empty links do
// nothing. Returns whether the link was handed on.
// Texts: the table "siLangLinked_LinkOpening" ("IDS_0").
// Threads: user-interface thread only.
#pragma once

#include <QUrl>

namespace zelvane {

class TLocalizedTexts;

TLocalizedTexts& LinkOpeningTexts();
bool OpenLinkOrExplain(const QUrl& url);

}  // namespace zelvane
