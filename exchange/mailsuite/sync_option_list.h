// exchange/mailsuite/sync_option_list.h
// TSyncOptionList: the options of the exchange with the desktop mail suite,
// kept in "sync.ini" in the settings folder: plain text, one name=value line
// per option, loaded and saved whole (lines of other names kept as they
// are). A name is "Outlook", then "Imp" (import page) or "Exp" (export
// page), then a suffix of the table in sync_option_list.cpp; a missing or
// empty value takes the suffix's default. Booleans are "True"/"False",
// numbers decimal text.
// Threads: plain value.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

inline const QString kSyncOptionsFile = QStringLiteral("sync.ini");
inline const QString kSyncOptionPrefix = QStringLiteral("Outlook");

class TSyncOptionList {
 public:
  // A missing file leaves the list empty (all defaults); false only when a
  // file that exists cannot be read.
  bool LoadFromFile(const QString& fileName);
  bool SaveToFile(const QString& fileName) const;

  // The value of name, empty when it has none.
  QString Value(const QString& name) const;
  void SetValue(const QString& name, const QString& value);
  const QStringList& Lines() const { return m_lines; }
  bool operator==(const TSyncOptionList&) const = default;

  // "Outlook" + "Imp"/"Exp" + suffix.
  static QString Name(bool importPage, const QString& suffix);
  // The suffix's default as stored text ("True", "0"); empty for an unknown
  // suffix.
  static QString DefaultValue(const QString& suffix);
  // The value, or the suffix's default when it is empty.
  bool Bool(bool importPage, const QString& suffix) const;
  int Int(bool importPage, const QString& suffix) const;
  void SetBool(bool importPage, const QString& suffix, bool value);
  void SetInt(bool importPage, const QString& suffix, int value);

 private:
  QString Text(bool importPage, const QString& suffix) const;
  QStringList m_lines;
};

}  // namespace zelvane
