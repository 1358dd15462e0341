/*
 * Keeps an INI file as the lines it was read from, so that an edit touches only the lines
 * concerned and the others are written back byte for byte. LoadFromBytes splits the input into
 * sections and lines, and ToBytes joins them again. Typed reads go through ReadValue and convert
 * its text; typed writes produce text for WriteString. Edits stay in memory until SaveToFile or
 * ReplaceFile is called.
 */
#include "data/settings/ini_file.h"

#include <QFile>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "data/shared/text_routines.h"
#include "platform/file_handle.h"
#include "platform/file_replace.h"
#include "platform/integer_text.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

// Section names and keys are matched without regard to case, so [Main] and [MAIN] are the same
// section.
bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// A line break inside a value would be read back as a separate line, so each CR and each LF
// becomes a blank; a CR LF pair gives two.
QString OneLine(QString value) {
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return value;
}

}  // namespace

// A missing file counts as an empty one and succeeds. False means that the file exists but could
// not be read, and the object is then empty.
bool TIniFile::LoadFromFile(const QString& fileName) {
  Clear();
  QFile file(fileName);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got before an error, so this check keeps half a file from being
  // taken for the whole.
  if (file.error() != QFileDevice::NoError) return false;
  LoadFromBytes(bytes);
  return true;
}

// Written through the platform file layer, not QFile: its Flush syncs to disk
// and reports a failed sync (QSaveFile ignores one, and a file whose bytes
// never reached the disk must not be renamed over the settings), and tests can
// inject faults into it.
bool TIniFile::SaveToFile(const QString& fileName) const {
  using namespace platform;
  const std::string name = QFile::encodeName(fileName).toStdString();
  TFileHandle file;
  // An existing file is truncated in place, so its permissions and links stay.
  std::uint32_t error =
      file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::OpenExisting);
  if (error == kErrorSuccess) {
    // Emptied first, so that shorter new contents leave no tail of the old ones.
    error = file.SetSize(0);
  } else if (error == kErrorFileNotFound) {
    // Only a missing file leads to creation; any other open error is reported as failure.
    error = file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways);
  }
  if (error != kErrorSuccess) return false;
  const QByteArray bytes = ToBytes();
  error = file.Write(0, std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  if (error == kErrorSuccess) error = file.Flush();
  // Closes after a failed write or flush too, and a failed close also makes the save fail.
  const std::uint32_t closed = file.Close();
  return error == kErrorSuccess && closed == kErrorSuccess;
}

// Writes the complete contents under tempName and only then puts that file in the place of
// fileName, so a failed save never touches the settings. The temporary file is removed on each
// failure path.
bool TIniFile::ReplaceFile(const QString& fileName, const QString& tempName) const {
  // SaveToFile reuses an existing file in place, so a leftover is removed to start with a new one.
  QFile::remove(tempName);
  if (!SaveToFile(tempName)) {
    QFile::remove(tempName);
    return false;
  }
  if (platform::ReplaceFileSynced(QFile::encodeName(tempName).toStdString(),
                                  QFile::encodeName(fileName).toStdString()) != platform::kErrorSuccess) {
    QFile::remove(tempName);
    return false;
  }
  return true;
}

void TIniFile::Clear() {
  m_sections.clear();
  m_byteOrderMark = false;
  m_newLine = "\n";
}

// Splits at CR, LF or CR LF and stores each line's raw bytes and line end beside the decoded key
// and value. Lookups use the decoded parts, ToBytes the raw ones.
void TIniFile::LoadFromBytes(const QByteArray& bytes) {
  Clear();
  qsizetype start = 0;
  if (bytes.startsWith(kByteOrderMark)) {
    m_byteOrderMark = true;
    start = 3;
  }
  bool sawLineEnd = false;
  while (start < bytes.size()) {
    qsizetype stop = start;
    while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
    // The length is 0 for a last line without a line end, 2 for CR LF and 1 otherwise.
    qsizetype endLength = stop == bytes.size() ? 0 : 1;
    if (endLength == 1 && bytes[stop] == '\r' && stop + 1 < bytes.size() && bytes[stop + 1] == '\n')
      endLength = 2;
    Line line{bytes.mid(start, stop - start), bytes.mid(stop, endLength), false, {}, {}};
    start = stop + endLength;
    if (!sawLineEnd && endLength > 0) {
      // The first line end found stands for the whole file; ToBytes uses it where a line lacks its
      // own.
      m_newLine = line.end;
      sawLineEnd = true;
    }

    const QString trimmed = DecodeUtf8OrCp1252(line.bytes).trimmed();
    // The name between the brackets is taken as it stands, inner blanks included.
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      m_sections.push_back({trimmed.mid(1, trimmed.size() - 2), true, std::move(line), {}});
      continue;
    }
    // Lines before the first header go into a section without one. FindSection skips it, but
    // ToBytes still writes it back.
    if (m_sections.empty()) m_sections.push_back({QString(), false, {}, {}});
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // A line starting with = has no key and stays plain text, as do comments. Only the first =
    // separates: a=b=c gives key a and value b=c.
    if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
      line.isEntry = true;
      line.key = trimmed.left(eq).trimmed();
      line.value = trimmed.mid(eq + 1).trimmed();
    }
    m_sections.back().lines.push_back(std::move(line));
  }
}

// When a line is added after a last line "a=1" that has no line end, the file's line end goes
// between them; otherwise both would merge into one line.
QByteArray TIniFile::ToBytes() const {
  QByteArray bytes = m_byteOrderMark ? QByteArray(kByteOrderMark) : QByteArray();
  // Only the file's last line may lack a line end; one that no longer is last
  // gets the file's.
  bool endPending = false;
  const auto append = [&](const Line& line) {
    if (endPending) bytes += m_newLine;
    bytes += line.bytes;
    bytes += line.end;
    endPending = line.end.isEmpty();
  };
  for (const Section& section : m_sections) {
    if (section.hasHeader) append(section.header);
    for (const Line& line : section.lines) append(line);
  }
  return bytes;
}

QString TIniFile::ToText() const {
  // The file's own mark stays too (on its own: the first line may be
  // Windows-1252), so the text reads back as these bytes.
  QString text = m_byteOrderMark ? QString(QChar(0xFEFF)) : QString();
  const QByteArray bytes = ToBytes();
  // The mark's three bytes are skipped because the text already starts with the mark as a
  // character.
  qsizetype start = m_byteOrderMark ? 3 : 0;
  // Line ends are ASCII in both encodings, so each line decodes on its own.
  while (start < bytes.size()) {
    qsizetype stop = start;
    while (stop < bytes.size() && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
    // A mark starting a later line is that line's text: dropping it here
    // would drop one more at each trip through LoadFromText.
    text += DecodeUtf8OrCp1252(bytes.mid(start, stop - start), true);
    // Copies one line end character at a time. For CR LF the next round finds an empty line ending
    // in LF, so both survive.
    if (stop < bytes.size()) text += QLatin1Char(bytes[stop]);
    start = stop + 1;
  }
  return text;
}

// Returns the first section of that name. The pointer leads into m_sections, so adding or erasing
// sections can invalidate it.
const TIniFile::Section* TIniFile::FindSection(const QString& name) const {
  for (const Section& s : m_sections) {
    if (s.hasHeader && SameName(s.name, name)) return &s;
  }
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const QString& name) {
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

// The first of several equal keys wins, for reads and for WriteString.
const TIniFile::Line* TIniFile::FindEntry(const Section& section, const QString& key) {
  for (const Line& line : section.lines) {
    if (line.isEntry && SameName(line.key, key)) return &line;
  }
  return nullptr;
}

QStringList TIniFile::Sections() const {
  QStringList names;
  for (const Section& s : m_sections) {
    if (s.hasHeader) names << s.name;
  }
  return names;
}

QStringList TIniFile::Keys(const QString& section) const {
  QStringList keys;
  if (const Section* s = FindSection(section)) {
    for (const Line& line : s->lines) {
      if (line.isEntry) keys << line.key;
    }
  }
  return keys;
}

bool TIniFile::SectionExists(const QString& section) const {
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  return ReadValue(section, key).has_value();
}

// Tells a missing key from an empty value: "key=" gives an empty string, so ReadString returns
// that and not the default.
std::optional<QString> TIniFile::ReadValue(const QString& section, const QString& key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  const Line* line = FindEntry(*s, key);
  if (!line) return std::nullopt;
  return line->value;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  return ReadValue(section, key).value_or(defaultValue);
}

std::optional<int> TIniFile::TextToInteger(const QString& text) {
  // The platform's integer text ("$FFFFFFFF" is -1), around blanks, and "0x"
  // as another hexadecimal prefix.
  QString t = text.trimmed();
  const qsizetype signLength = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')) ? 1 : 0;
  // Puts $ in place of the prefix behind any sign: -0x1F becomes -$1F.
  if (t.mid(signLength, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0)
    t.replace(signLength, 2, u'$');
  const QByteArray latin1 = t.toLatin1();
  int value = 0;
  if (!platform::TryStrToInt(std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())),
                             value))
    return std::nullopt;
  return value;
}

std::optional<double> TIniFile::TextToFloat(const QString& text) {
  QString t = text.trimmed();
  // Accepts a decimal comma: 1,5 reads as 1.5. With a thousands separator, 1,234.5 becomes 1.234.5
  // and is refused.
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString TIniFile::FloatToText(double value) {
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3.
  return QString::number(value, 'g', 15);
}

std::optional<int> TIniFile::ReadInteger(const QString& section, const QString& key) const {
  const auto value = ReadValue(section, key);
  return value ? TextToInteger(*value) : std::nullopt;
}

// Goes through the integer reader, so any number but 0 is true, while the word "true" gives no
// value.
std::optional<bool> TIniFile::ReadBool(const QString& section, const QString& key) const {
  const auto value = ReadInteger(section, key);
  if (!value) return std::nullopt;
  return *value != 0;
}

std::optional<double> TIniFile::ReadFloat(const QString& section, const QString& key) const {
  const auto value = ReadValue(section, key);
  return value ? TextToFloat(*value) : std::nullopt;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // Loading trims values, so trimming here keeps the value in memory equal to what a reload would
  // give.
  const QString oneLine = OneLine(value).trimmed();
  Section* s = FindSection(section);
  if (!s) {
    const QByteArray header = (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8();
    m_sections.push_back({section, true, NewLine(header), {}});
    // Taken after push_back, which may move the sections.
    s = &m_sections.back();
  }
  for (Line& line : s->lines) {
    if (line.isEntry && SameName(line.key, key)) {
      // An unchanged value keeps its line as it was read.
      if (line.value == oneLine) return;
      line.value = oneLine;
      // Rebuilds the line with the key's spelling as read and leaves its line end alone; blanks
      // around the = are lost.
      line.bytes = (line.key + QLatin1Char('=') + oneLine).toUtf8();
      return;
    }
  }
  // After the last entry, so that blank lines closing the section stay last.
  auto insertAt = s->lines.end();
  // Steps back over blank lines only, so a closing comment stays above the new entry.
  while (insertAt != s->lines.begin() && !(insertAt - 1)->isEntry &&
         (insertAt - 1)->bytes.trimmed().isEmpty()) {
    --insertAt;
  }
  Line line = NewLine((key + QLatin1Char('=') + oneLine).toUtf8());
  line.isEntry = true;
  line.key = key;
  line.value = oneLine;
  s->lines.insert(insertAt, std::move(line));
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString& section, const QString& key, double value) {
  WriteString(section, key, FloatToText(value));
}

// Removes each entry with this key, since deleting only the first would let a duplicate take its
// place.
void TIniFile::DeleteKey(const QString& section, const QString& key) {
  Section* s = FindSection(section);
  if (!s) return;
  std::erase_if(s->lines, [&](const Line& line) { return line.isEntry && SameName(line.key, key); });
}

// Erases repeated sections of this name as well, though reads use only the first. The part before
// the first header has no name and stays.
void TIniFile::EraseSection(const QString& section) {
  std::erase_if(m_sections, [&](const Section& s) { return s.hasHeader && SameName(s.name, section); });
}

// Keeps file order and repeated keys, unlike ReadValue, which stops at the first match.
TIniFile::TEntries TIniFile::ReadSection(const QString& section) const {
  TEntries entries;
  if (const Section* s = FindSection(section)) {
    for (const Line& line : s->lines) {
      if (line.isEntry) entries.emplace_back(line.key, line.value);
    }
  }
  return entries;
}

// Replaces the section as a whole: its comments and blank lines go, and the new one stands at the
// end of the file, even when entries is empty.
void TIniFile::WriteSection(const QString& section, const TEntries& entries) {
  EraseSection(section);
  const QByteArray header = (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8();
  Section s{section, true, NewLine(header), {}};
  s.lines.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    // Applies the same cleaning as WriteString, so each value fits on one line and reads back
    // unchanged.
    const QString oneLine = OneLine(value).trimmed();
    Line line = NewLine((key + QLatin1Char('=') + oneLine).toUtf8());
    line.isEntry = true;
    line.key = key;
    line.value = oneLine;
    s.lines.push_back(std::move(line));
  }
  m_sections.push_back(std::move(s));
}

}  // namespace zelvane
