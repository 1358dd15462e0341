/*
 * Looks up user-visible texts by number, asking a replaceable provider first and a fixed English
 * table second. MainWindowExchangeText is the path that tries both; BuiltInExchangeText reads the
 * table alone. The provider is one function object shared by the whole program, and setting it
 * affects the next lookup at once, since no result is cached.
 */
#include "exchange/exchange_texts.h"

#include <map>

namespace zelvane {

// Texts such as 503, 605 and 606 start with a blank so that a count can stand directly before
// them; keep those blanks when editing. In the file filters, "|" separates each label from its
// patterns.
const std::map<int, const char*>& BuiltInExchangeTexts() {
  static const std::map<int, const char*> texts = {
      // CSV export column names
      {50, "Description"},
      {51, "Priority"},
      {52, "Created"},
      {53, "Color"},
      {54, "By day"},
      {55, "Completed"},
      {56, "Completed Date"},
      {57, "Duration"},
      {58, "Reminder On/Off"},
      {59, "Reminder Date"},
      {60, "Reminder Time"},
      {61, "Recurring String"},
      {62, "Categories"},
      {63, "Assignees"},
      {64, "Always Visible"},
      {65, "Status"},
      {66, "Subtask Of"},
      {67, "Notes"},
      {70, "Begin Date"},
      {71, "Begin Time"},
      {72, "End Date"},
      {73, "End Time"},
      {76, "Web"},
      {77, "User1"},
      {78, "User2"},
      {79, "User3"},
      {80, "User4"},
      {85, "Type"},
      {107, "Linked To"},
      {110, "First Name"},
      {111, "Middle Name"},
      {112, "Last Name"},
      {114, "Initials"},
      {115, "Display As"},
      {116, "Email"},
      {117, "Phone Home"},
      {118, "Phone Work"},
      {121, "Phone Mobile"},
      {122, "Fax"},
      {123, "Postal Addr1"},
      {124, "Postal Addr2"},
      {125, "City"},
      {126, "ZIP"},
      {127, "State"},
      {128, "Country"},
      {129, "Birthdate"},
      {132, "Remind On Birthday"},
      {133, "Company"},
      {134, "Job Title"},
      {135, "Assignee"},
      // file dialogs
      {365, "CSV (Comma delimited)|*.csv|All files (*.*)|*.*"},
      {371, "iCalendar / vCalendar Files (*.ics;*.vcs)|*.ics;*.vcs|All files (*.*)|*.*"},
      // the CSV export's question and message
      {434, "All formatting from notes will be removed. Are you sure you want to continue?"},
      {436, "Exporting finished."},
      // the calendar export and import
      {503, " tasks exported"},
      {504, "No tasks to export"},
      {600, "It's advisable to backup data before importing large number of items"},
      {602, "Category or Assignee filters are set. Do you want to set task properties accordingly?"},
      {603, "Choose YES to set categories and/or assignees from filter"},
      {604, "Choose NO to leave categories and assignees empty"},
      {605, " tasks created, "},
      {606, " tasks updated"},
      {607, "No tasks to import"},
  };
  return texts;
}

namespace {

// A static inside a function is made on first use, so a provider can be set even while other
// static objects are still being built.
TExchangeTextProvider& Provider() {
  static TExchangeTextProvider provider;
  return provider;
}

}  // namespace

QString BuiltInExchangeText(int ids) {
  const auto found = BuiltInExchangeTexts().find(ids);
  // The table's literals are decoded as UTF-8, so any non-ASCII text added there must be UTF-8.
  return found == BuiltInExchangeTexts().end() ? QString() : QString::fromUtf8(found->second);
}

QString MainWindowExchangeText(int ids) {
  if (Provider()) {
    const QString text = Provider()(ids);
    // An empty answer counts as no translation, so a provider cannot blank out a text that the
    // table holds.
    if (!text.isEmpty()) return text;
  }
  return BuiltInExchangeText(ids);
}

void SetExchangeTextProvider(TExchangeTextProvider provider) {
  Provider() = std::move(provider);
}

}  // namespace zelvane
