// CSV files come from other programs: any bytes must decode, split into
// records and fields, and convert to values without a crash or a hang, or
// raise the import's own error for a number too large. Each line is looked at
// once however its quotes fall, and fields written back read the same.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exchange/csv/csv_error.h"
#include "exchange/csv/csv_fields.h"
#include "exchange/csv/csv_values.h"
#include "exchange/files/text_encoding.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadValues(const QString& field) {
  using namespace zelvane;
  try {
    (void)ReadCsvDate(field);
    (void)ReadCsvDateTime(field);
    (void)ReadCsvDecimal(field);
    (void)ReadCsvBoolean(field);
    const std::int32_t completed = ReadCsvCompleted(field);
    Check(completed >= 0 && completed <= 100);
    if (const auto priority = ReadCsvPriority(field)) Check(*priority <= 8);
    Check(ReadCsvDuration(field, 30) >= 0);
    (void)ReadCsvNumber(field);
  } catch (const ECsvError&) {
    // A number too large to hold: the import's own error.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelvane;
  const QString text = DecodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size));
  const QStringList lines = SplitCsvLines(text);
  TCsvRecordReader reader(lines, 0);
  qsizetype steps = 0;
  // The header line decides the separator, as the import reads it.
  const QChar separator = lines.isEmpty() ? QLatin1Char(',') : CsvSeparatorOf(lines.front());
  while (!reader.AtEnd()) {
    const QString record = reader.Next([&steps] { ++steps; });
    const QStringList fields = SplitCsvFields(record, separator);
    // Written back, the fields read the same, one record still.
    const QString written = CsvRecord(fields);
    Check(SplitCsvFields(written) == fields || fields.isEmpty());
    Check(CountDoubleQuotes(written) % 2 == 0);
    for (const QString& field : fields) ReadValues(field);
  }
  Check(steps == lines.size());
  return 0;
}
