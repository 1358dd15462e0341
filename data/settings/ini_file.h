// data/settings/ini_file.h
// TIniFile: our reader and writer of ini files ("Zelvane.ini", "Filters.ini",
// "Toolbars.ini"...), held whole in memory.
//
// Format: lines of text, each decoded on its own: a line that is valid UTF-8
// is UTF-8, any other line Windows-1252 (older files, and other programs'
// sections, are written so), so one foreign line cannot garble the rest. A
// leading byte-order mark is kept. Lines are "[section]", "key=value", or
// anything else (comments, blank lines). Section names are taken exactly as
// written between the brackets, a leading backslash included ("[\General]").
// Section and key names match without regard to ASCII case; keys and values
// are trimmed of blanks. CR LF, LF and CR end lines.
//
// Writing keeps every line that no write changed byte for byte, its line end
// included: other programs' sections, keys and comments, in their own
// encoding. A line changes only when a write gives its key another value; it
// is then written "key=value" in UTF-8 with the line end it had. New keys go
// after the last entry of their section, new sections to the end of the file,
// both ending as the file's first line does (LF in a new file).
//
// Contract: a value never spans lines: CR and LF in a written value become
// blanks, so a value cannot add keys or sections. Reads of a missing key give
// nullopt (or the default); typed reads give nullopt for text that is no such
// number.
// Errors: LoadFromFile / SaveToFile return false on an I/O failure (a missing
// file loads as empty and returns true); nothing throws.
// Threads: one owner; not thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace zelvane {

class TIniFile {
 public:
  bool LoadFromFile(const QString& fileName);
  // Writes the whole text to fileName (created, or truncated in place) and
  // syncs it to disk before returning true; a failed open, write, sync or close
  // returns false.
  bool SaveToFile(const QString& fileName) const;
  // Writes the whole text to tempName as SaveToFile does, then renames it
  // over fileName, so that fileName holds the old text or the new one at
  // every moment, never a part; the rename is flushed to the folder. On a
  // failure tempName is removed and fileName is left as it was.
  bool ReplaceFile(const QString& fileName, const QString& tempName) const;
  // The file's bytes, as read and as they would be saved.
  void LoadFromBytes(const QByteArray& bytes);
  QByteArray ToBytes() const;
  // The same as text: LoadFromText takes the UTF-8 form of text, ToText
  // decodes each line as reading does, keeping byte-order marks as U+FEFF.
  void LoadFromText(const QString& text) { LoadFromBytes(text.toUtf8()); }
  QString ToText() const;
  void Clear();

  QStringList Sections() const;
  QStringList Keys(const QString& section) const;
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;

  std::optional<QString> ReadValue(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  std::optional<int> ReadInteger(const QString& section, const QString& key) const;
  std::optional<bool> ReadBool(const QString& section, const QString& key) const;
  std::optional<double> ReadFloat(const QString& section, const QString& key) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void WriteFloat(const QString& section, const QString& key, double value);

  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

  // A whole section at once, in one pass (for sections of many keys).
  // ReadSection: every entry as (key, value) in file order, a repeated key
  // as often as it stands; empty for a missing section. WriteSection: erases
  // the section and writes the entries as a new section at the end, in
  // order, values on one line as WriteString writes them.
  using TEntries = std::vector<std::pair<QString, QString>>;
  TEntries ReadSection(const QString& section) const;
  void WriteSection(const QString& section, const TEntries& entries);

  // The number texts of the typed reads and writes, also used elsewhere:
  // integers decimal (or "$"/"0x" hexadecimal on reading), reals with "." (","
  // accepted on reading), Booleans as "1"/"0" (any non-zero integer is true).
  static std::optional<int> TextToInteger(const QString& text);
  static std::optional<double> TextToFloat(const QString& text);
  static QString FloatToText(double value);

 private:
  // One line of the file: its bytes without the line end, and the line end
  // ("\r\n", "\n", "\r", or empty for a last line without one). An entry
  // also holds its decoded key and value.
  struct Line {
    QByteArray bytes;
    QByteArray end;
    bool isEntry = false;
    QString key;
    QString value;
  };
  struct Section {
    QString name;
    bool hasHeader = true;  // false for the lines before the first header
    Line header;            // the "[name]" line, when hasHeader
    std::vector<Line> lines;
  };

  Line NewLine(const QByteArray& bytes) const { return Line{bytes, m_newLine, false, {}, {}}; }
  const Section* FindSection(const QString& name) const;
  Section* FindSection(const QString& name);
  static const Line* FindEntry(const Section& section, const QString& key);

  std::vector<Section> m_sections;
  bool m_byteOrderMark = false;
  QByteArray m_newLine = "\n";  // the line end of new lines
};

}  // namespace zelvane
