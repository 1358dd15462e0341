// data/window/web_addresses.h
// The maker's addresses, kept in one place: the web pages the Help menu
// and the about box open and the support mail address. Only web (https)
// and mailto addresses; the links are opened through
// ui/controls/open_link.h, which refuses anything else.
#pragma once

#include <QString>

namespace zelvane {

inline QString CompanyPageAddress() { return QStringLiteral("https://www.zelvane.org/"); }
inline QString ProductPageAddress() { return QStringLiteral("https://www.zelvane.org/organiser/"); }
inline QString FeedbackPageAddress() { return QStringLiteral("https://www.zelvane.org/support/"); }
inline QString ForumPageAddress() { return QStringLiteral("https://www.zelvane.org/forum/"); }
inline QString SupportMailAddress() { return QStringLiteral("mailto:support@zelvane.org?subject=Zelvane%20comment"); }

}  // namespace zelvane
