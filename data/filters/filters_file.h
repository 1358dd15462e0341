// data/filters/filters_file.h
// "Filters.ini" in the settings folder: the named filters, section
// "Filters", through the settings store's ini class (settings/ini_file.h).
//
//   NrOfFilters            number n of filters
//   Name[i]                name ("Untitled" when missing)
//   ApplyToSchedule[i]     "1" or "0" (the setting "ApplyFilterToSchedule"
//                          when missing)
//   MatchType[i]           0 all, 1 any (0 when missing or anything else)
//   Count[i]               number of rules (0 when missing)
//   Rule[i][j]             rule text j (rule_text.h; empty when missing)
//
// Counts are not trusted: a damaged file may claim two billion filters.
// Filters stop after the highest index any key of the section names, and a
// filter's rules after the highest rule index of that filter; indexes are
// decimal without a sign or leading zeros, as written. Keys match without
// regard to ASCII case; a repeated key counts its first value.
// Saving reads the file whole, replaces the "Filters" section (every filter
// in list order) and writes the result under "Filters.~ini", which is then
// renamed over the file: other sections and comments keep their bytes, and
// the file holds the old filters or the new ones at every moment. Names in
// any script survive (changed lines are UTF-8; lines of older files in
// Windows-1252 are still read).
// Errors: a missing file gives no filters; Load and Save return false when
// the file cannot be read (Save then writes nothing, so a file it could not
// read is never replaced) or written; nothing throws.
// Threads: user-interface thread only.
#pragma once

#include <QString>

namespace zelvane {

class TFilter;
class TFilterList;
class TIniFile;

inline constexpr char kFiltersSection[] = "Filters";

// GetSettingsFolder() + "Filters.ini".
QString FiltersFileName();

// Replaces the list's filters by those of the file.
bool LoadFilterList(TFilterList& list, const QString& fileName);
bool LoadFilterList(TFilterList& list);
bool SaveFilterList(const TFilterList& list, const QString& fileName);
bool SaveFilterList(const TFilterList& list);

// The section in an ini held in memory.
void ReadFilterList(const TIniFile& ini, TFilterList& list);
void WriteFilterList(TIniFile& ini, const TFilterList& list);

}  // namespace zelvane
