// data/filters/value_lists.h
// The entries of a rule row's value list: what the row shows and the value a
// chosen entry stands for (a category or contact ID, a priority or status
// number, minutes). A rule text stores the entry's text; reading a rule
// selects the entry with exactly that text (rule_text.h).
//
//   categories  "Empty" (0), then every category by name: name (ID)
//   assignees   "Empty" (0), then every undeleted contact marked as an
//               assignee, by display name: DisplayAs (ID)
//   priority    "Highest" .. "Lowest" (0 .. 8)
//   status      the five status names (0 .. 4)
//   duration    the reminder lead times from "0 minutes" (their minutes); the
//               list only offers texts, any typed length counts
// Categories and assignees come from the data file: LoadFilterValueLists
// reads them (the data module's database must be open; the engine's errors
// pass to the caller); tests fill TFilterValueLists by hand.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/filters/filter_fields.h"

namespace zelvane {

struct TFilterValueEntry {
  QString Text;
  int Value = 0;
};
using TFilterValueList = std::vector<TFilterValueEntry>;

// The named categories and assignees, without the "Empty" entry.
struct TFilterValueLists {
  TFilterValueList Categories;
  TFilterValueList Assignees;
};

// Reads the category and assignee names with their IDs from the data file.
TFilterValueLists LoadFilterValueLists();

// The entries a row of that kind offers, in list order; empty for kinds
// without a value list.
TFilterValueList ValueListFor(TFilterKind kind, const TFilterValueLists& lists);
// The value of the first entry whose text is exactly `text`.
std::optional<int> FindValueByText(const TFilterValueList& list, const QString& text);

}  // namespace zelvane
