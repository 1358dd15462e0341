/*
 * Keeps the option lines in memory as text, with typed access on top. Bool and Int build the full
 * name, look its line up through Text and fall back to kDefaults; SetBool and SetInt write text
 * back through SetValue. Changes stay in memory until SaveToFile writes the whole list.
 */
#include "exchange/mailsuite/sync_option_list.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <utility>

namespace zelvane {
namespace {

// The import and export pages share these suffixes. Cont has no D1, D2 or Completed entry, so Int
// for such a suffix ends at 0 through an empty default.
constexpr std::pair<const char*, const char*> kDefaults[] = {
    {"Todo", "True"},    {"TodoWhich", "0"}, {"TodoOverwrite", "False"}, {"TodoD1", "0"},
    {"TodoD2", "0"},     {"TodoCompleted", "0"}, {"Sch", "True"},        {"SchWhich", "0"},
    {"SchOverwrite", "False"}, {"SchD1", "0"}, {"SchD2", "0"},           {"SchCompleted", "0"},
    {"Cont", "True"},    {"ContWhich", "0"}, {"ContOverwrite", "False"}, {"Not", "True"},
    {"NotWhich", "0"},   {"NotOverwrite", "False"}, {"NotD1", "0"},      {"NotD2", "0"},
};

}  // namespace

bool TSyncOptionList::LoadFromFile(const QString& fileName) {
  m_lines.clear();
  QFile file(fileName);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  QTextStream in(&file);
  while (!in.atEnd()) m_lines << in.readLine();
  return true;
}

bool TSyncOptionList::SaveToFile(const QString& fileName) const {
  // QSaveFile writes to a temporary file and replaces the old one in commit, so a failed save
  // leaves the earlier options intact.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  QTextStream out(&file);
  for (const QString& line : m_lines) out << line << '\n';
  // The stream buffers its text; without the flush, commit could finish the file before the last
  // lines reach it.
  out.flush();
  return file.commit();
}

QString TSyncOptionList::Value(const QString& name) const {
  // The "=" belongs to the match: without it "OutlookImpSch" would also hit the line
  // "OutlookImpSchWhich=0". The first matching line wins.
  const QString start = name + QLatin1Char('=');
  for (const QString& line : m_lines) {
    if (line.startsWith(start, Qt::CaseInsensitive)) return line.mid(start.size());
  }
  return QString();
}

void TSyncOptionList::SetValue(const QString& name, const QString& value) {
  const QString start = name + QLatin1Char('=');
  for (QString& line : m_lines) {
    if (line.startsWith(start, Qt::CaseInsensitive)) {
      // The line keeps its place but takes the caller's spelling of the name, since the match
      // ignores case.
      line = start + value;
      return;
    }
  }
  m_lines << start + value;
}

QString TSyncOptionList::Name(bool importPage, const QString& suffix) {
  return kSyncOptionPrefix + (importPage ? QStringLiteral("Imp") : QStringLiteral("Exp")) + suffix;
}

QString TSyncOptionList::DefaultValue(const QString& suffix) {
  for (const auto& [name, value] : kDefaults) {
    if (suffix == QLatin1String(name)) return QString::fromLatin1(value);
  }
  return QString();
}

QString TSyncOptionList::Text(bool importPage, const QString& suffix) const {
  const QString value = Value(Name(importPage, suffix));
  return value.isEmpty() ? DefaultValue(suffix) : value;
}

bool TSyncOptionList::Bool(bool importPage, const QString& suffix) const {
  const QString text = Text(importPage, suffix);
  // Other text, "yes" for example, counts as false and does not fall back to the default.
  return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
         text == QLatin1String("-1");
}

int TSyncOptionList::Int(bool importPage, const QString& suffix) const {
  bool ok = false;
  // Text that is no number, or one too large for an int, gives the suffix's default: "abc" for
  // SchD1 becomes 0.
  const int value = Text(importPage, suffix).trimmed().toInt(&ok);
  return ok ? value : DefaultValue(suffix).toInt();
}

void TSyncOptionList::SetBool(bool importPage, const QString& suffix, bool value) {
  SetValue(Name(importPage, suffix), value ? QStringLiteral("True") : QStringLiteral("False"));
}

void TSyncOptionList::SetInt(bool importPage, const QString& suffix, int value) {
  SetValue(Name(importPage, suffix), QString::number(value));
}

}  // namespace zelvane
