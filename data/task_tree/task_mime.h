// data/task_tree/task_mime.h
// What the task tree puts on the clipboard and into a drag: its own format,
// kTaskMimeType, naming the tasks by ID together with the run that made it
// (a UID made once per run) and the data file the IDs belong to, beside the
// rows as text for other programs (text/plain with tabs, text/csv,
// text/html, text/rtf). A paste or drop takes only the own format, and only
// from this run and this data file: IDs of another file name other tasks. A
// scheduled item dragged from a planner travels in the same format.
//
// Byte form of kTaskMimeType (QDataStream, big-endian, Qt 6.4 stream version):
//   "ZLVT" (4 bytes), version quint8 = 1, Instance QString, DataFile QString,
//   Cut bool, count quint32, count × qint32 IDs.
// Decoding refuses a wrong magic or version, a count larger than the bytes
// that follow, and trailing or missing bytes.
// Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class QMimeData;

namespace zelvane {

inline const QString kTaskMimeType = QStringLiteral("application/x-zelvane-tasks");

struct TTaskTransfer {
  QString Instance;
  QString DataFile;
  bool Cut = false;  // clipboard: the tasks move when pasted
  std::vector<std::int32_t> IDs;
  bool operator==(const TTaskTransfer&) const = default;
};

QByteArray EncodeTaskTransfer(const TTaskTransfer& transfer);
std::optional<TTaskTransfer> DecodeTaskTransfer(const QByteArray& bytes);
// The transfer of data when it holds the own format from this instance and
// data file; none otherwise.
std::optional<TTaskTransfer> OwnTaskTransfer(const QMimeData* data, const QString& instance,
                                             const QString& dataFile);

// The rows as text: a header line and one line per row, cells in order.
struct TTaskRows {
  QStringList Headers;
  std::vector<QStringList> Rows;
  std::vector<int> Levels;  // depth of each row (0 top), to indent plain text
};
QString RowsAsPlainText(const TTaskRows& rows);
QString RowsAsCsv(const TTaskRows& rows);
QString RowsAsHtml(const TTaskRows& rows);
QByteArray RowsAsRtf(const TTaskRows& rows);

// A new mime data object (the caller owns it) with the transfer and the texts.
QMimeData* MakeTaskMimeData(const TTaskTransfer& transfer, const TTaskRows& rows);

}  // namespace zelvane
