/*
 * Builds the entries a rule row offers for its kind of field and finds an entry's value from its
 * text. Names from the data file are passed in; the other lists are made afresh on each call.
 */
#include "data/filters/value_lists.h"

#include <QStringList>

#include "data/filters/filter_texts.h"
#include "data/shared/control_lists.h"
#include "data/shared/durations.h"

namespace zelvane {

TFilterValueList ValueListFor(TFilterKind kind, const TFilterValueLists& lists) {
  TFilterValueList entries;
  auto withEmpty = [&](const TFilterValueList& named) {
    // The empty entry goes first, so FindValueByText prefers its 0 to a category or assignee with
    // the same text.
    entries.push_back({FilterEmptyEntryText(), 0});
    entries.insert(entries.end(), named.begin(), named.end());
  };
  switch (kind) {
    case TFilterKind::Categories:
      withEmpty(lists.Categories);
      break;
    case TFilterKind::Assignees:
      withEmpty(lists.Assignees);
      break;
    case TFilterKind::Priority: {
      const QStringList names = FilterPriorityNames();
      // The position is the value, so a change in the order of the names changes what each number
      // means.
      for (int i = 0; i < names.size(); ++i) entries.push_back({names[i], i});
      break;
    }
    case TFilterKind::Status:
      for (std::size_t i = 0; i < StatusNames.size(); ++i) entries.push_back({StatusNames[i], static_cast<int>(i)});
      break;
    case TFilterKind::Duration: {
      QStringList texts;
      FillReminderList(texts, true);
      for (const QString& text : texts) entries.push_back({text, ParseDuration(text)});
      break;
    }
    default:
      break;
  }
  return entries;
}

std::optional<int> FindValueByText(const TFilterValueList& list, const QString& text) {
  for (const TFilterValueEntry& entry : list) {
    if (entry.Text == text) return entry.Value;
  }
  return std::nullopt;
}

}  // namespace zelvane
