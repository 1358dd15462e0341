/*
 * Turns attachment data into display text and file names, and tells files that would run from
 * documents. The functions share no state and need no order of calls, but TemporaryPrefix and
 * StripTemporaryPrefix must agree on the prefix's length.
 */
#include "data/attachments/attachment_names.h"

#include <QRandomGenerator>
#include <QStringList>
#include <cmath>

namespace zelvane {

QString AttachmentSizeText(std::int64_t bytes, QChar decimalSeparator) {
  if (bytes == 0) return {};
  static const char* const kUnits[] = {"B", "KB", "MB", "GB"};
  double value = static_cast<double>(bytes);
  int divisions = 0;
  while (value >= 1024 && divisions < 3) {
    value /= 1024;
    ++divisions;
  }
  // Rounding comes after the unit is chosen, so it can reach 1024 without moving up a unit:
  // 1048575 bytes is divided once to about 1023.999 and gives "1024 KB".
  const double rounded = std::round(value * 10) / 10;
  QString number = QString::number(rounded, 'f', 1);
  // QString::number writes a point whatever the locale, so ".0" is looked for before the separator
  // is swapped in.
  if (number.endsWith(QStringLiteral(".0"))) number.chop(2);
  number.replace(QLatin1Char('.'), decimalSeparator);
  return number + QLatin1Char(' ') + QLatin1String(kUnits[divisions]);
}

QString TemporaryPrefix() {
  QString prefix(QStringLiteral("~"));
  for (int i = 0; i < 5; ++i) prefix += QChar(u'a' + QRandomGenerator::global()->bounded(25));
  return prefix + QLatin1Char(' ');
}

QString StripTemporaryPrefix(const QString& name) {
  return name.startsWith(QLatin1Char('~')) ? name.mid(7) : name;
}

QString SafeFileName(const QString& storedName) {
  const qsizetype cut = std::max(storedName.lastIndexOf(QLatin1Char('/')), storedName.lastIndexOf(QLatin1Char('\\')));
  QString name = storedName.mid(cut + 1);
  name.removeIf([](QChar c) { return c.category() == QChar::Other_Control || c == QChar::Null; });
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("attachment");
  // File systems take 255 bytes a name; the temporary prefix needs some.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A dot at position 0 starts no extension, so ".profile" is all stem. An extension of up to 16
  // characters, its dot included, is kept; a longer tail is shortened as part of the stem.
  const QString extension = dot > 0 && name.size() - dot <= 16 ? name.mid(dot) : QString();
  QString stem = name.left(name.size() - extension.size());
  while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxSafeNameBytes) stem.chop(1);
  // Chopping takes one UTF-16 unit at a time and may split a surrogate pair; the half left over is
  // dropped.
  if (stem.size() > 0 && stem.back().isHighSurrogate()) stem.chop(1);
  return stem.isEmpty() ? QStringLiteral("attachment") + extension : stem + extension;
}

bool LooksExecutable(const QString& fileName, QByteArrayView firstBytes) {
  // The literal is split because the E of ELF would otherwise be read as part of the hex escape.
  if (firstBytes.startsWith("\x7f" "ELF") || firstBytes.startsWith("#!")) return true;
  // Types a desktop runs, or hands to an interpreter or a program loader,
  // when asked to open them.
  static const QStringList kRunnable = {
      QStringLiteral("desktop"),  QStringLiteral("exe"), QStringLiteral("com"),   QStringLiteral("bat"),
      QStringLiteral("cmd"),      QStringLiteral("msi"), QStringLiteral("scr"),   QStringLiteral("pif"),
      QStringLiteral("sh"),       QStringLiteral("bash"), QStringLiteral("csh"),  QStringLiteral("run"),
      QStringLiteral("appimage"), QStringLiteral("jar"), QStringLiteral("vbs"),   QStringLiteral("ps1"),
      QStringLiteral("py"),       QStringLiteral("pl"),  QStringLiteral("rb"),    QStringLiteral("so"),
      QStringLiteral("flatpakref"), QStringLiteral("snap"), QStringLiteral("deb"), QStringLiteral("rpm"),
  };
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  return kRunnable.contains(fileName.mid(dot + 1).trimmed().toLower());
}

}  // namespace zelvane
