// exchange/csv/csv_fields.h
// Records and fields of a comma-separated text, as the CSV import reads them
// and the CSV export writes them.
//
// Reading
//  * SplitCsvLines: the text split at CR LF, CR or LF; a line break at the
//    very end adds no empty line.
//  * TCsvRecordReader: one record at a time from the lines, starting at a
//    given line: a record is its first line, joined (with CR LF) to the
//    following lines for as long as the double quotes read so far are odd in
//    number, so a quoted field may hold line breaks; a double quote that
//    never closes makes the rest of the lines one record. Apostrophes take
//    no part. The count is kept as the lines are read, so every line is
//    looked at once however long the record grows.
//  * CsvSeparatorOf: the separator a file's header line uses: the comma,
//    unless the line has none outside double quotes but a semicolon or a tab
//    (programs set to a language whose decimal mark is the comma write ";").
//  * SplitCsvFields: a record's fields, unquoted. At the start of each field
//    CR and LF are skipped; a field runs to the next separator (the comma
//    unless told) outside double quotes, or to the end; a double quote anywhere in a field opens or
//    closes a quoted run (an apostrophe is a plain character, so O'Brien
//    stays one field). Each field is then unquoted: one leading and one
//    trailing double quote go, and every pair of double quotes becomes one.
//    Empty fields stay ("a,,b" gives three, a trailing comma a last empty
//    one); an empty record gives no fields.
//  * CountDoubleQuotes: the double quotes of a text.
// Writing
//  * QuoteCsvValue: the value in double quotes, its double quotes doubled.
//  * CsvRecord: the values quoted and joined by commas, without spaces.
// Threads: pure functions; a reader belongs to one caller.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace zelvane {

QStringList SplitCsvLines(const QString& text);
QChar CsvSeparatorOf(QStringView header);
QStringList SplitCsvFields(QStringView record, QChar separator = QLatin1Char(','));
qsizetype CountDoubleQuotes(QStringView text);

class TCsvRecordReader {
 public:
  // `lines` must outlive the reader; reading starts at index `first`.
  TCsvRecordReader(const QStringList& lines, qsizetype first);

  bool AtEnd() const { return m_next >= m_lines.size(); }
  // The file line (counting from 1) on which the record last read begins.
  qsizetype RecordLine() const { return m_recordLine; }
  // Whether the record last read ended with a double quote still open (the
  // lines ran out before it closed).
  bool RecordLeftOpen() const { return m_leftOpen; }
  // Reads the next record; `eachLine` runs once for every line it takes.
  template <class EachLine>
  QString Next(EachLine eachLine) {
    m_recordLine = m_next + 1;
    QString record = m_lines[m_next++];
    eachLine();
    qsizetype quotes = CountDoubleQuotes(record);
    while (quotes % 2 != 0 && m_next < m_lines.size()) {
      const QString& line = m_lines[m_next++];
      record += QLatin1String("\r\n");
      record += line;
      quotes += CountDoubleQuotes(line);
      eachLine();
    }
    m_leftOpen = quotes % 2 != 0;
    return record;
  }
  QString Next() {
    return Next([] {});
  }

 private:
  const QStringList& m_lines;
  qsizetype m_next;
  qsizetype m_recordLine = 0;
  bool m_leftOpen = false;
};

QString QuoteCsvValue(const QString& value);
QString CsvRecord(const QStringList& values);

}  // namespace zelvane
