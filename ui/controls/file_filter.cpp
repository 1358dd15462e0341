// ui/controls/file_filter.cpp
#include "ui/controls/file_filter.h"

#include <QStringList>

namespace zelvane {

QString QtFilter(const QString& programFilter) {
  const QStringList parts = programFilter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are taken in pairs, so an empty filter, or a last description without a pattern part,
  // adds nothing.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // The program's description names its patterns itself: they are given again from the pattern part.
    if (const qsizetype open = description.lastIndexOf(QLatin1Char('(')); open > 0 && description.endsWith(')')) {
      description = description.left(open).trimmed();
    }
    // "Pictures (*.png)|*.png;*.jpg" becomes "Pictures (*.png *.jpg)".
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      // As a wildcard, "*.*" asks for a dot in the name and would leave out files that have none.
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace zelvane
