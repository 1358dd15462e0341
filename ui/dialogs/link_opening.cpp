/*
 * Sorts a clicked link three ways: empty ends quietly, openable goes to OpenLink, whose result is
 * returned, and the rest brings a warning.
 */
#include "ui/dialogs/link_opening.h"

#include "data/texts/localized_texts.h"
#include "ui/controls/open_link.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

TLocalizedTexts& LinkOpeningTexts() {
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_LinkOpening"),
      {
          {"IDS_0", "Only web pages (http, https) and e-mail addresses (mailto) can be opened from here. "
                    "This link was not opened:"},
      });
  return texts;
}

bool OpenLinkOrExplain(const QUrl& url) {
  if (url.isEmpty()) return false;
  if (IsOpenableLink(url)) return OpenLink(url);
  // toDisplayString leaves out a password in the link, so the message does not show it.
  MessageDlg(LinkOpeningTexts().Text(0) + QLatin1Char('\n') + url.toDisplayString(), TMsgDlgType::mtWarning,
             TMsgDlgBtn::mbOK);
  return false;
}

}  // namespace zelvane
