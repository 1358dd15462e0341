/*
 * Packs tasks for the clipboard or a drag as one MIME object with several forms of the same data:
 * a private binary form with the task IDs, and the rows as plain text, CSV, HTML and RTF for other
 * programs. MakeTaskMimeData runs the encoders; OwnTaskTransfer reads only the private form back
 * and accepts it only from the same instance and data file. EncodeTaskTransfer and
 * DecodeTaskTransfer must agree on field order and types, so they have to change together.
 */
#include "data/task_tree/task_mime.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace zelvane {

namespace {

constexpr char kMagic[4] = {'Z', 'L', 'V', 'T'};
constexpr quint8 kVersion = 1;
// Pinned on both sides, so that the encoding of the strings does not depend on the Qt version the
// program runs with.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

// Quotes only where a comma, quote or line break would split the field. Inner quotes are doubled:
// a "b" becomes "a ""b""".
QString CsvField(const QString& text) {
  if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
      !text.contains(QLatin1Char('\r'))) {
    return text;
  }
  QString quoted = text;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QByteArray RtfText(const QString& text) {
  QByteArray out;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == '\n') {
      out += "\\line ";
    } else if (u >= 32 && u < 128) {
      out += static_cast<char>(u);
    } else if (u >= 32) {
      // \uN takes a signed 16-bit number, then one fallback character.
      out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
    }
  }
  return out;
}

}  // namespace

QByteArray EncodeTaskTransfer(const TTaskTransfer& transfer) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(kStreamVersion);
  out.writeRawData(kMagic, sizeof kMagic);
  out << kVersion << transfer.Instance << transfer.DataFile << transfer.Cut
      << static_cast<quint32>(transfer.IDs.size());
  for (const std::int32_t id : transfer.IDs) out << static_cast<qint32>(id);
  return bytes;
}

std::optional<TTaskTransfer> DecodeTaskTransfer(const QByteArray& bytes) {
  QDataStream in(bytes);
  in.setVersion(kStreamVersion);
  char magic[sizeof kMagic] = {};
  // A text shorter than the mark fails on the length, before the comparison.
  if (in.readRawData(magic, sizeof magic) != sizeof magic || !std::equal(magic, magic + sizeof magic, kMagic)) {
    return std::nullopt;
  }
  quint8 version = 0;
  TTaskTransfer transfer;
  quint32 count = 0;
  in >> version;
  // Checked before the other fields are read, since their layout is known only for this version.
  if (version != kVersion) return std::nullopt;
  in >> transfer.Instance >> transfer.DataFile >> transfer.Cut >> count;
  if (in.status() != QDataStream::Ok) return std::nullopt;
  const qint64 left = bytes.size() - in.device()->pos();
  // The count must match the remaining bytes exactly, 12 for 3 IDs, before memory is reserved by
  // it; a damaged count therefore cannot ask for a huge block. The product is taken in 64 bits so
  // that it cannot wrap.
  if (static_cast<qint64>(count) * 4 != left) return std::nullopt;
  transfer.IDs.reserve(count);
  for (quint32 i = 0; i < count; ++i) {
    qint32 id = 0;
    in >> id;
    transfer.IDs.push_back(id);
  }
  if (in.status() != QDataStream::Ok || !in.atEnd()) return std::nullopt;
  return transfer;
}

std::optional<TTaskTransfer> OwnTaskTransfer(const QMimeData* data, const QString& instance,
                                             const QString& dataFile) {
  if (data == nullptr || !data->hasFormat(kTaskMimeType)) return std::nullopt;
  std::optional<TTaskTransfer> transfer = DecodeTaskTransfer(data->data(kTaskMimeType));
  // An empty instance is refused even when the transfer's is empty too, because two missing names
  // prove no common origin.
  if (!transfer || transfer->Instance != instance || transfer->DataFile != dataFile || instance.isEmpty()) {
    return std::nullopt;
  }
  return transfer;
}

// The characters of every cell, and how many cells there are: room to
// reserve, so a copy of 100,000 rows never moves its text while it grows.
static std::pair<qsizetype, qsizetype> CellVolume(const TTaskRows& rows) {
  qsizetype chars = 0;
  qsizetype cells = rows.Headers.size();
  for (const QString& header : rows.Headers) chars += header.size();
  for (const QStringList& row : rows.Rows) {
    cells += row.size();
    for (const QString& cell : row) chars += cell.size();
  }
  return {chars, cells};
}

QString RowsAsPlainText(const TTaskRows& rows) {
  QString text;
  const auto [chars, cells] = CellVolume(rows);
  // Allows one tab or line end per cell and eight tabs of indentation per row; deeper levels only
  // cost a reallocation.
  text.reserve(chars + cells + 8 * static_cast<qsizetype>(rows.Rows.size()));
  for (std::size_t r = 0; r < rows.Rows.size(); ++r) {
    // Rows beyond the end of Levels count as top level. At level 2 the cells A and B give two
    // tabs, A, a tab, B and the line feed.
    const int level = r < rows.Levels.size() ? rows.Levels[r] : 0;
    text += QString(level, QLatin1Char('\t')) + rows.Rows[r].join(QLatin1Char('\t')) + QLatin1Char('\n');
  }
  return text;
}

QString RowsAsCsv(const TTaskRows& rows) {
  auto line = [](const QStringList& cells) {
    QStringList fields;
    for (const QString& cell : cells) fields << CsvField(cell);
    return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
  };
  const auto [chars, cells] = CellVolume(rows);
  QString text;
  text.reserve(chars * 11 / 10 + 3 * cells);
  // The header line comes first here, whereas the plain text has none.
  text += line(rows.Headers);
  for (const QStringList& row : rows.Rows) text += line(row);
  return text;
}

QString RowsAsHtml(const TTaskRows& rows) {
  const auto [chars, cells] = CellVolume(rows);
  QString html;
  html.reserve(chars * 11 / 10 + 9 * cells + 16 * static_cast<qsizetype>(rows.Rows.size()) + 128);
  html += QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><table border=\"1\">\n<tr>");
  for (const QString& header : rows.Headers) html += QStringLiteral("<th>") + header.toHtmlEscaped() + QStringLiteral("</th>");
  html += QStringLiteral("</tr>\n");
  for (const QStringList& row : rows.Rows) {
    html += QStringLiteral("<tr>");
    for (const QString& cell : row) html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
    html += QStringLiteral("</tr>\n");
  }
  html += QStringLiteral("</table></body></html>\n");
  return html;
}

QByteArray RowsAsRtf(const TTaskRows& rows) {
  const auto [chars, cells] = CellVolume(rows);
  QByteArray rtf;
  rtf.reserve(chars * 12 / 10 + 30 * cells + 32 * static_cast<qsizetype>(rows.Rows.size()) + 128);
  rtf += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs16\n";
  auto row = [&rtf](const QStringList& cells, bool bold) {
    rtf += "\\trowd\\trgaph60";
    // \cellx sets a cell's right edge, measured from the left of the table in twips, so the edges
    // lie at 1400, 2800, 4200 and so on. The edges must precede the cells' contents.
    for (qsizetype c = 0; c < cells.size(); ++c) rtf += "\\cellx" + QByteArray::number((c + 1) * 1400);
    rtf += '\n';
    // The space after the control word ends it and is not shown; without it a cell starting with a
    // digit would be read as the word's parameter. Bold is switched off before \cell so that it
    // does not run on.
    for (const QString& cell : cells) rtf += "\\pard\\intbl" + QByteArray(bold ? "\\b " : " ") + RtfText(cell) + (bold ? "\\b0\\cell " : "\\cell ");
    rtf += "\\row\n";
  };
  row(rows.Headers, true);
  for (const QStringList& line : rows.Rows) row(line, false);
  rtf += "}\n";
  return rtf;
}

// The result has no parent, so the caller owns it until it hands it to QDrag or QClipboard, which
// take ownership.
QMimeData* MakeTaskMimeData(const TTaskTransfer& transfer, const TTaskRows& rows) {
  auto* data = new QMimeData;
  data->setData(kTaskMimeType, EncodeTaskTransfer(transfer));
  data->setText(RowsAsPlainText(rows));
  data->setData(QStringLiteral("text/csv"), RowsAsCsv(rows).toUtf8());
  data->setHtml(RowsAsHtml(rows));
  data->setData(QStringLiteral("text/rtf"), RowsAsRtf(rows));
  return data;
}

}  // namespace zelvane
