#include "data/datafile/recent_files.h"

#include <QDir>
#include <QFileInfo>

#include "data/settings/ini_file.h"

namespace zelvane {

namespace {

QString SamePathForm(const QString& fileName) { return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()); }

QString Key(int place) { return TRecentFiles::kPrefix + QString::number(place); }

}  // namespace

qsizetype TRecentFiles::IndexOf(const QString& fileName) const {
  const QString wanted = SamePathForm(fileName);
  for (qsizetype i = 0; i < m_items.size(); ++i) {
    if (SamePathForm(m_items[i]) == wanted) return i;
  }
  return -1;
}

void TRecentFiles::Add(const QString& fileName) {
  if (fileName.isEmpty()) return;
  if (const qsizetype at = IndexOf(fileName); at >= 0) m_items.removeAt(at);
  m_items.prepend(fileName);
  while (m_items.size() > kMaxItems) m_items.removeLast();
}

void TRecentFiles::Remove(const QString& fileName) {
  if (const qsizetype at = IndexOf(fileName); at >= 0) m_items.removeAt(at);
}

void TRecentFiles::LoadFromIni(const TIniFile& ini) {
  m_items.clear();
  for (int place = 1; place <= kMaxItems; ++place) {
    const QString name = ini.ReadString(kSection, Key(place), QString());
    if (!name.isEmpty() && IndexOf(name) < 0) m_items.push_back(name);
  }
}

void TRecentFiles::SaveToIni(TIniFile& ini) const {
  for (int place = 1; place <= kMaxItems; ++place) {
    if (place <= m_items.size()) {
      ini.WriteString(kSection, Key(place), m_items[place - 1]);
    } else {
      ini.DeleteKey(kSection, Key(place));
    }
  }
}

QString TRecentFiles::Caption(int index, const QString& fileName) {
  QString shown = QDir::toNativeSeparators(fileName);
  shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
  return QLatin1Char('&') + QString::number(index + 1) + QLatin1Char(' ') + shown;
}

}  // namespace zelvane
