/*
 * Turns a list of task IDs into one text and back, keeping the order, since the first entry has a
 * meaning of its own.
 */
#include "data/task_tree/node_states.h"

#include <QStringList>

namespace zelvane {

QString FormatNodeStates(const std::vector<std::int32_t>& ids) {
  QString text;
  for (const std::int32_t id : ids) text += QString::number(id) + QLatin1Char(';');
  return text;
}

std::vector<std::int32_t> ParseNodeStates(const QString& text) {
  std::vector<std::int32_t> ids;
  QString blankless = text;
  blankless.remove(QLatin1Char(' '));
  blankless.remove(QLatin1Char('\t'));
  if (blankless.isEmpty()) return ids;
  const QStringList pieces = blankless.split(QLatin1Char(';'));
  for (qsizetype i = 0; i < pieces.size(); ++i) {
    // The ";" after the last ID leaves an empty piece that is no entry.
    if (i == pieces.size() - 1 && pieces[i].isEmpty()) break;
    bool ok = false;
    const int id = pieces[i].toInt(&ok);
    // A bad piece keeps its place: "x;3;" gives 0 and 3, so 3 does not move up to become the
    // focused task.
    ids.push_back(ok ? id : 0);
  }
  return ids;
}

}  // namespace zelvane
