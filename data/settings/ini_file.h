// data/settings/ini_file.h
// TIniFile: our reader and writer of ini files ("Zelvane.ini", "Filters.ini",
// "Toolbars.ini"...), held whole in memory.
//
// Format: UTF-8 text (a leading byte-order mark is skipped; a file that is not
// valid UTF-8 is read as Windows-1252, as older files were written). Lines are
// "[section]", "key=value", or anything else (comments, blank lines), which is
// kept as it is. Section names are taken exactly as written between the
// brackets, a leading backslash included ("[\General]"). Section and key names
// match without regard to ASCII case; keys and values are trimmed of blanks.
// Writing keeps the order of sections, keys and other lines of the text read,
// so sections written by other programs survive; new keys go to the end of
// their section, new sections to the end of the file. Lines end with LF on
// writing; CR LF, LF and CR are read.
//
// Contract: a value never spans lines: CR and LF in a written value become
// blanks, so a value cannot add keys or sections. Reads of a missing key give
// nullopt (or the default); typed reads give nullopt for text that is no such
// number.
// Errors: LoadFromFile / SaveToFile return false on an I/O failure (a missing
// file loads as empty and returns true); nothing throws.
// Threads: one owner; not thread-safe.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelvane {

class TIniFile {
 public:
  bool LoadFromFile(const QString& fileName);
  // Writes the whole text to fileName (created, or truncated in place) and
  // syncs it to disk before returning true; a failed open, write, sync or close
  // returns false.
  bool SaveToFile(const QString& fileName) const;
  void LoadFromText(const QString& text);
  QString ToText() const;
  void Clear() { m_sections.clear(); }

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

  // The number texts of the typed reads and writes, also used elsewhere:
  // integers decimal (or "$"/"0x" hexadecimal on reading), reals with "." (","
  // accepted on reading), Booleans as "1"/"0" (any non-zero integer is true).
  static std::optional<int> TextToInteger(const QString& text);
  static std::optional<double> TextToFloat(const QString& text);
  static QString FloatToText(double value);

 private:
  struct Line {
    bool isEntry = false;
    QString key;    // entries
    QString value;  // entries
    QString raw;    // other lines
  };
  struct Section {
    QString name;
    bool hasHeader = true;  // false for lines before the first header
    std::vector<Line> lines;
  };

  const Section* FindSection(const QString& name) const;
  Section* FindSection(const QString& name);
  static const Line* FindEntry(const Section& section, const QString& key);

  std::vector<Section> m_sections;
};

}  // namespace zelvane
