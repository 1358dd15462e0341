#include "data/contacts/contact_links.h"

namespace zelvane {

QUrl MailtoUrl(const QStringList& addresses) {
  QByteArray path;
  for (const QString& address : addresses) {
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty()) continue;
    if (!path.isEmpty()) path += ',';
    // "@" and the characters RFC 6068 leaves unencoded in an address.
    path += QUrl::toPercentEncoding(trimmed, "@!$'()*+-._~");
  }
  if (path.isEmpty()) return {};
  return QUrl::fromEncoded("mailto:" + path, QUrl::StrictMode);
}

QUrl WebUrl(const QString& address) {
  const QString trimmed = address.trimmed();
  if (trimmed.isEmpty()) return {};
  const QString text = trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("http://") + trimmed;
  return QUrl(text, QUrl::TolerantMode);
}

}  // namespace zelvane
