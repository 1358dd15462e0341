/*
 * Splits text into lines and fields and writes values back as quoted records. The header scan and
 * the field split share one rule: each double quote flips a flag, and separators count only while
 * it is off. A doubled quote flips it twice and so changes nothing, which keeps the separators
 * inside a written value from splitting it.
 */
#include "exchange/csv/csv_fields.h"

#include "data/shared/text_routines.h"

namespace zelvane {

QStringList SplitCsvLines(const QString& text) {
  QStringList lines;
  TextToStrings(text, lines);
  return lines;
}

qsizetype CountDoubleQuotes(QStringView text) {
  return text.count(QLatin1Char('"'));
}

QChar CsvSeparatorOf(QStringView header) {
  bool quoted = false;
  QChar other;
  for (const QChar c : header) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
    } else if (!quoted && c == QLatin1Char(',')) {
      return c;
    } else if (!quoted && other.isNull() && (c == QLatin1Char(';') || c == QLatin1Char('\t'))) {
      // Kept only as a fallback, as a later comma still wins: "a;b,c" gives the comma.
      other = c;
    }
  }
  return other.isNull() ? QLatin1Char(',') : other;
}

QStringList SplitCsvFields(QStringView record, QChar separator) {
  QStringList fields;
  const qsizetype length = record.size();
  // The loop below adds a field before it tests for the end, so an empty record must leave here.
  if (length == 0) return fields;
  qsizetype pos = 0;
  while (true) {
    while (pos < length && (record[pos] == QLatin1Char('\r') || record[pos] == QLatin1Char('\n'))) ++pos;
    const qsizetype start = pos;
    bool quoted = false;
    for (; pos < length; ++pos) {
      const QChar c = record[pos];
      if (c == QLatin1Char('"')) {
        quoted = !quoted;
      } else if (c == separator && !quoted) {
        break;
      }
    }
    fields << UnquoteCsvField(record.mid(start, pos - start).toString());
    if (pos >= length) break;
    ++pos;  // past the separator: a field follows, even an empty last one
  }
  return fields;
}

TCsvRecordReader::TCsvRecordReader(const QStringList& lines, qsizetype first) : m_lines(lines), m_next(first) {}

QString QuoteCsvValue(const QString& value) {
  QString quoted = value;
  // Done before the outer quotes are added, or they would be doubled too: a"b becomes "a""b".
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvRecord(const QStringList& values) {
  QString record;
  for (qsizetype i = 0; i < values.size(); ++i) {
    if (i > 0) record += QLatin1Char(',');
    record += QuoteCsvValue(values[i]);
  }
  return record;
}

}  // namespace zelvane
