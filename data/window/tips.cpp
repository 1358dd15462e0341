#include "data/window/tips.h"

#include <QFile>

namespace zelvane {

std::optional<QStringList> LoadTips(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QStringList tips;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    const QString tip = line.trimmed();
    if (!tip.isEmpty()) tips.append(tip);
  }
  if (tips.isEmpty()) return std::nullopt;
  return tips;
}

TTipCursor::TTipCursor(int tipCount, int startIndex)
    : m_count(tipCount < 1 ? 1 : tipCount), m_index(startIndex >= 0 && startIndex < m_count ? startIndex : 0) {}

void TTipCursor::Next() { m_index = m_index + 1 >= m_count ? 0 : m_index + 1; }

void TTipCursor::Previous() { m_index = m_index == 0 ? m_count - 1 : m_index - 1; }

int TTipCursor::NextStartIndex() const { return m_index + 1 >= m_count ? 0 : m_index + 1; }

}  // namespace zelvane
