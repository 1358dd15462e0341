/*
 * Reads the META elements of an update page into a map and holds the helpers that make use of such
 * values. ReadMetaValues finds the tags and has AttributeValue pick the name and content out of
 * each, then Unescape turns the content into plain text. Keys are stored in lower case, and
 * MetaValue lowers the name it is asked for to match them. The version and file-name functions
 * work on plain strings and do not need the map.
 */
#include "exchange/update/update_page.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace zelvane {
namespace {

// Walks the tag's name=value pairs and returns the first whose name matches in any case; a null
// string when there is none.
QString AttributeValue(const QString& tag, const QString& name) {
  static const QRegularExpression attribute(
      QStringLiteral(R"re(([A-Za-z-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re"));
  auto matches = attribute.globalMatch(tag);
  while (matches.hasNext()) {
    const QRegularExpressionMatch match = matches.next();
    if (match.captured(1).compare(name, Qt::CaseInsensitive) != 0) continue;
    for (int group = 2; group <= 4; ++group) {
      // Groups 2 to 4 are the double-quoted, single-quoted and bare forms, and only one takes part
      // in a match. Testing the start rather than the text lets an empty quoted value count as
      // found.
      if (match.capturedStart(group) >= 0) return match.captured(group);
    }
  }
  return QString();
}

// The few character references a META value carries.
QString Unescape(QString text) {
  text.replace(QLatin1String("&quot;"), QLatin1String("\""));
  text.replace(QLatin1String("&apos;"), QLatin1String("'"));
  text.replace(QLatin1String("&lt;"), QLatin1String("<"));
  text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  // Must come last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;" first would turn
  // it into "<".
  text.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return text.trimmed();
}

}  // namespace

QMap<QString, QString> ReadMetaValues(const QByteArray& html) {
  static const QRegularExpression meta(QStringLiteral(R"(<meta\b[^>]*>)"), QRegularExpression::CaseInsensitiveOption);
  QMap<QString, QString> values;
  const QString text = QString::fromUtf8(html);
  auto matches = meta.globalMatch(text);
  while (matches.hasNext()) {
    const QString tag = matches.next().captured(0);
    const QString name = AttributeValue(tag, QStringLiteral("name")).trimmed().toLower();
    // The first element of a given name wins, and elements without a name are skipped.
    if (name.isEmpty() || values.contains(name)) continue;
    values.insert(name, Unescape(AttributeValue(tag, QStringLiteral("content"))));
  }
  return values;
}

QString MetaValue(const QMap<QString, QString>& values, const QString& name) { return values.value(name.toLower()); }

// Parts compare as numbers, not text: "3.10" against "3.9" ties on 3, then 10 > 9 gives 1. "3.1"
// equals "3.1.0".
int CompareVersions(const QString& a, const QString& b) {
  const QStringList left = a.trimmed().split(QLatin1Char('.'));
  const QStringList right = b.trimmed().split(QLatin1Char('.'));
  const qsizetype parts = std::max(left.size(), right.size());
  for (qsizetype i = 0; i < parts; ++i) {
    const qlonglong x = i < left.size() ? left[i].trimmed().toLongLong() : 0;
    const qlonglong y = i < right.size() ? right[i].trimmed().toLongLong() : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

QString CleanDownloadFileName(const QString& nameOrAddress) {
  QString name = nameOrAddress;
  const QUrl url(nameOrAddress);
  // For a full address only the path counts, which keeps a query such as "?id=5" out of the file
  // name.
  if (url.isValid() && !url.scheme().isEmpty() && !url.path().isEmpty()) name = url.path();
  // Backslashes become slashes so that the cut at the last "/" also handles Windows paths.
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  name = name.section(QLatin1Char('/'), -1);
  QString clean;
  for (const QChar c : name) {
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
        (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-') ||
        c == QLatin1Char('_')) {
      clean += c;
    }
  }
  while (clean.startsWith(QLatin1Char('.'))) clean.remove(0, 1);
  return clean;
}

QString ProgramVersionText() {
  QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) parts = {QStringLiteral("0"), QStringLiteral("1")};
  while (parts.size() < 4) parts << QStringLiteral("0");
  return parts.mid(0, 4).join(QLatin1Char('.'));
}

}  // namespace zelvane
