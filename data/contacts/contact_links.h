// data/contacts/contact_links.h
// The addresses a contact's mail and web links open.
//
// MailtoUrl: "mailto:" and the addresses (empty ones skipped), separated by
// ","; each address percent-encoded as a whole, so that one holding "?",
// "&", "," or "%" stays one address and can never add headers, recipients
// or attachments to the message. An empty URL when no address is left.
// WebUrl: the trimmed address, with "http://" put in front when it does not
// contain "://"; an empty URL for an empty address. Which schemes may be
// opened is the opener's concern (only http, https and mailto are).
// Threads: pure functions.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zelvane {

QUrl MailtoUrl(const QStringList& addresses);
QUrl WebUrl(const QString& address);

}  // namespace zelvane
