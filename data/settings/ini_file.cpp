#include "data/settings/ini_file.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/file_handle.h"
#include "platform/integer_text.h"
#include "platform/win_error.h"

namespace zelvane {

namespace {

bool SameName(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString DecodeFileText(const QByteArray& bytes) {
  QByteArray body = bytes;
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(body);
  if (!utf8.hasError()) return text;
  return QString::fromStdU16String(
      platform::Cp1252ToUtf16(std::string_view(body.constData(), static_cast<std::size_t>(body.size()))));
}

QString OneLine(QString value) {
  value.replace(QLatin1Char('\r'), QLatin1Char(' '));
  value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return value;
}

}  // namespace

bool TIniFile::LoadFromFile(const QString& fileName) {
  m_sections.clear();
  QFile file(fileName);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  LoadFromText(DecodeFileText(bytes));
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
    error = file.SetSize(0);
  } else if (error == kErrorFileNotFound) {
    error = file.Open(name, TFileAccess::ReadWrite, TFileShare::ReadWrite, TFileCreation::CreateAlways);
  }
  if (error != kErrorSuccess) return false;
  const QByteArray bytes = ToText().toUtf8();
  error = file.Write(0, std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
  if (error == kErrorSuccess) error = file.Flush();
  const std::uint32_t closed = file.Close();
  return error == kErrorSuccess && closed == kErrorSuccess;
}

void TIniFile::LoadFromText(const QString& text) {
  m_sections.clear();
  QString normalised = text;
  normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = normalised.split(QLatin1Char('\n'));
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (const QString& rawLine : lines) {
    const QString trimmed = rawLine.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      m_sections.push_back({trimmed.mid(1, trimmed.size() - 2), true, {}});
      continue;
    }
    if (m_sections.empty()) m_sections.push_back({QString(), false, {}});
    Line line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq > 0 && !trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
      line.isEntry = true;
      line.key = trimmed.left(eq).trimmed();
      line.value = trimmed.mid(eq + 1).trimmed();
    } else {
      line.raw = rawLine;
    }
    m_sections.back().lines.push_back(std::move(line));
  }
}

QString TIniFile::ToText() const {
  QString text;
  for (const Section& section : m_sections) {
    if (section.hasHeader) text += QLatin1Char('[') + section.name + QLatin1String("]\n");
    for (const Line& line : section.lines) {
      text += line.isEntry ? line.key + QLatin1Char('=') + line.value : line.raw;
      text += QLatin1Char('\n');
    }
  }
  return text;
}

const TIniFile::Section* TIniFile::FindSection(const QString& name) const {
  for (const Section& s : m_sections) {
    if (s.hasHeader && SameName(s.name, name)) return &s;
  }
  return nullptr;
}

TIniFile::Section* TIniFile::FindSection(const QString& name) {
  return const_cast<Section*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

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
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString TIniFile::FloatToText(double value) {
  return QString::number(value, 'g', 15);
}

std::optional<int> TIniFile::ReadInteger(const QString& section, const QString& key) const {
  const auto value = ReadValue(section, key);
  return value ? TextToInteger(*value) : std::nullopt;
}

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
  Section* s = FindSection(section);
  if (!s) {
    m_sections.push_back({section, true, {}});
    s = &m_sections.back();
  }
  for (Line& line : s->lines) {
    if (line.isEntry && SameName(line.key, key)) {
      line.value = OneLine(value).trimmed();
      return;
    }
  }
  // After the last entry, so that blank lines closing the section stay last.
  auto insertAt = s->lines.end();
  while (insertAt != s->lines.begin() && !(insertAt - 1)->isEntry &&
         (insertAt - 1)->raw.trimmed().isEmpty()) {
    --insertAt;
  }
  Line line;
  line.isEntry = true;
  line.key = key;
  line.value = OneLine(value).trimmed();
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

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  Section* s = FindSection(section);
  if (!s) return;
  std::erase_if(s->lines, [&](const Line& line) { return line.isEntry && SameName(line.key, key); });
}

void TIniFile::EraseSection(const QString& section) {
  std::erase_if(m_sections, [&](const Section& s) { return s.hasHeader && SameName(s.name, section); });
}

}  // namespace zelvane
