/*
 * Converts between the filter list and the "Filters" section of an ini file. Reading goes through
 * TFilterKeys, which indexes the section once and notes the highest filter and rule numbers found;
 * ReadFilterList and ReadFilter use these bounds to limit the stored counts before looping.
 * Writing builds the whole section from the list and replaces the old one. The file functions wrap
 * both around loading and replacing the file.
 */
#include "data/filters/filters_file.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "data/filters/filter_list.h"
#include "data/settings/ini_file.h"
#include "data/settings/registry_center.h"
#include "data/shared/folders.h"

namespace zelvane {

namespace {

const QString kSection = QString::fromLatin1(kFiltersSection);

// IndexKey("Name", 2) gives "Name[2]". The key must keep a form NoteIndexes recognises once
// lower-cased, or the filter would not count towards the bound.
QString IndexKey(const char* name, int i) {
  return QString::fromLatin1(name) + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
}

QString RuleKey(int i, int j) {
  return QStringLiteral("Rule[%1][%2]").arg(i).arg(j);
}

// A decimal index as the writer spells it: digits without a sign or leading
// zeros, small enough for an int.
std::optional<int> ParseIndex(QStringView text) {
  // Nine digits reach at most 999999999, so neither the sum below nor the + 1 applied to bounds
  // can overflow an int. "0" is accepted, "007" and an empty text are not.
  if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == u'0')) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

// The section read once: values by lower-case key (the first of a repeated
// key), and the highest filter and rule indexes the keys name.
class TFilterKeys {
 public:
  explicit TFilterKeys(const TIniFile::TEntries& entries) {
    m_values.reserve(entries.size());
    for (const auto& [key, value] : entries) {
      const QString lower = key.toLower();
      // try_emplace leaves an existing entry alone, which is what makes the first of repeated keys
      // count.
      m_values.try_emplace(lower, value);
      NoteIndexes(lower);
    }
  }

  std::optional<QString> Value(const QString& key) const {
    const auto it = m_values.find(key.toLower());
    if (it == m_values.end()) return std::nullopt;
    return it->second;
  }
  std::optional<int> Integer(const QString& key) const {
    const std::optional<QString> text = Value(key);
    return text ? TIniFile::TextToInteger(*text) : std::nullopt;
  }
  // Filters named by some key: 0 .. FilterBound() - 1.
  int FilterBound() const { return m_filterBound; }
  // One more than the highest rule index seen for the filter, or 0 if it has no rule keys.
  int RuleBound(int filter) const {
    const auto it = m_ruleBounds.find(filter);
    return it == m_ruleBounds.end() ? 0 : it->second;
  }

 private:
  // Expects a lower-case key, as the prefixes are lower-case. Keys of any other shape are passed
  // over and do not raise a bound.
  void NoteIndexes(const QString& key) {
    static const QString prefixes[] = {QStringLiteral("name["), QStringLiteral("applytoschedule["),
                                       QStringLiteral("matchtype["), QStringLiteral("count[")};
    for (const QString& prefix : prefixes) {
      if (key.startsWith(prefix) && key.endsWith(QLatin1Char(']'))) {
        NoteFilter(ParseIndex(QStringView(key).sliced(prefix.size(), key.size() - prefix.size() - 1)));
        return;
      }
    }
    static const QString rule = QStringLiteral("rule[");
    const qsizetype middle = key.indexOf(QStringLiteral("]["));
    if (!key.startsWith(rule) || !key.endsWith(QLatin1Char(']')) || middle < 0) return;
    const auto filter = ParseIndex(QStringView(key).sliced(rule.size(), middle - rule.size()));
    // Skips the two characters "][" and leaves off the final bracket. For "rule[2][5]", middle is
    // 6 and the length 10, so one character from position 8 is taken, "5"; the rule bound of
    // filter 2 becomes at least 6 and the filter bound at least 3.
    const auto row = ParseIndex(QStringView(key).sliced(middle + 2, key.size() - middle - 3));
    if (!filter || !row) return;
    NoteFilter(filter);
    int& bound = m_ruleBounds[*filter];
    bound = std::max(bound, *row + 1);
  }
  void NoteFilter(std::optional<int> index) {
    if (index) m_filterBound = std::max(m_filterBound, *index + 1);
  }

  std::unordered_map<QString, QString> m_values;
  std::unordered_map<int, int> m_ruleBounds;
  int m_filterBound = 0;
};

std::unique_ptr<TFilter> ReadFilter(const TFilterKeys& keys, int i) {
  auto filter = std::make_unique<TFilter>();
  filter->Name = keys.Value(IndexKey("Name", i)).value_or(QStringLiteral("Untitled"));
  // A missing or unreadable value leaves the setting that a new TFilter starts with.
  if (const auto apply = keys.Integer(IndexKey("ApplyToSchedule", i))) filter->ApplyToSchedule = *apply != 0;
  filter->MatchType = keys.Integer(IndexKey("MatchType", i)).value_or(kMatchAll) == kMatchAny ? kMatchAny : kMatchAll;
  // A Count of 2000000000 with rule keys up to index 2 gives 3 rounds, and a negative one gives
  // none. A gap among the indexes becomes an empty rule text, so later rules keep their positions.
  const int count = std::clamp(keys.Integer(IndexKey("Count", i)).value_or(0), 0, keys.RuleBound(i));
  for (int j = 0; j < count; ++j) filter->Rules << keys.Value(RuleKey(i, j)).value_or(QString());
  return filter;
}

}  // namespace

QString FiltersFileName() {
  return GetSettingsFolder() + QStringLiteral("Filters.ini");
}

void ReadFilterList(const TIniFile& ini, TFilterList& list) {
  list.Clear();
  const TFilterKeys keys(ini.ReadSection(kSection));
  // Limits the number of filters in the same way. An index below the bound without keys of its own
  // still yields a filter, named "Untitled" and without rules.
  const int count = std::clamp(keys.Integer(QStringLiteral("NrOfFilters")).value_or(0), 0, keys.FilterBound());
  for (int i = 0; i < count; ++i) list.Add(ReadFilter(keys, i));
}

// The counts come from the list itself, so they match the entries written after them, and filters
// since removed leave no keys behind.
void WriteFilterList(TIniFile& ini, const TFilterList& list) {
  TIniFile::TEntries entries;
  entries.emplace_back(QStringLiteral("NrOfFilters"), QString::number(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    const TFilter& filter = list[i];
    entries.emplace_back(IndexKey("Name", i), filter.Name);
    entries.emplace_back(IndexKey("ApplyToSchedule", i), filter.ApplyToSchedule ? QStringLiteral("1") : QStringLiteral("0"));
    entries.emplace_back(IndexKey("MatchType", i), QString::number(filter.MatchType));
    entries.emplace_back(IndexKey("Count", i), QString::number(filter.Rules.size()));
    for (int j = 0; j < filter.Rules.size(); ++j) entries.emplace_back(RuleKey(i, j), filter.Rules[j]);
  }
  ini.WriteSection(kSection, entries);
}

bool LoadFilterList(TFilterList& list, const QString& fileName) {
  TIniFile ini;
  // Returns before ReadFilterList clears the list, so after a failed load the caller still has its
  // former filters.
  if (!ini.LoadFromFile(fileName)) return false;
  ReadFilterList(ini, list);
  return true;
}

bool LoadFilterList(TFilterList& list) {
  return LoadFilterList(list, FiltersFileName());
}

bool SaveFilterList(const TFilterList& list, const QString& fileName) {
  TIniFile ini;
  // The existing content is loaded first so that the other sections are there to be written back
  // with the new one.
  if (!ini.LoadFromFile(fileName)) return false;
  WriteFilterList(ini, list);
  return ini.ReplaceFile(fileName, TRegistryCenter::BackupCopyName(fileName));
}

bool SaveFilterList(const TFilterList& list) {
  return SaveFilterList(list, FiltersFileName());
}

}  // namespace zelvane
