// platform/strings.cpp
#include "platform/strings.h"

#include <algorithm>

#include "platform/collation.h"
#include "platform/format.h"

namespace platform {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Quoted(const std::string& text, char quote) {
  std::string result(1, quote);
  for (char c : text) {
    if (c == quote) result += quote;
    result += c;
  }
  result += quote;
  return result;
}

// Reads a quoted item at text[pos] (the opening quote); doubled quotes stand
// for one. Moves pos past the closing quote (or to the end when it is missing).
std::string ExtractQuoted(std::string_view text, std::size_t& pos, char quote) {
  std::string result;
  ++pos;
  while (pos < text.size()) {
    if (text[pos] == quote) {
      if (pos + 1 < text.size() && text[pos + 1] == quote) {
        result += quote;
        pos += 2;
        continue;
      }
      ++pos;
      return result;
    }
    result += text[pos++];
  }
  return result;
}

}  // namespace

void TStrings::CheckIndex(int index, int limit) const {
  if (index < 0 || index >= limit) throw EStringListError(Format("List index out of bounds (%d)", {index}));
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const {
  return CollateA(a, b, !m_caseSensitive);
}

void TStrings::Put(int index, const std::string& text) {
  TObject* object = GetObject(index);
  BeginUpdate();
  Delete(index);
  InsertObject(index, text, object);
  EndUpdate();
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object) {
  Insert(index, text);
  PutObject(index, object);
}

int TStrings::Add(const std::string& text) {
  const int index = Count();
  Insert(index, text);
  return index;
}

int TStrings::AddObject(const std::string& text, TObject* object) {
  const int index = Add(text);
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  BeginUpdate();
  for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
  EndUpdate();
}

void TStrings::Move(int currentIndex, int newIndex) {
  if (currentIndex == newIndex) return;
  BeginUpdate();
  const std::string text = Get(currentIndex);
  TObject* object = GetObject(currentIndex);
  Delete(currentIndex);
  InsertObject(newIndex, text, object);
  EndUpdate();
}

void TStrings::Exchange(int index1, int index2) {
  BeginUpdate();
  const std::string text1 = Get(index1);
  TObject* object1 = GetObject(index1);
  Put(index1, Get(index2));
  PutObject(index1, GetObject(index2));
  Put(index2, text1);
  PutObject(index2, object1);
  EndUpdate();
}

int TStrings::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), text) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Get(i);
    const std::size_t separator = line.find(NameValueSeparator);
    if (separator != std::string::npos && CompareStrings(std::string_view(line).substr(0, separator), name) == 0)
      return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

std::string TStrings::Names(int index) const {
  const std::string line = Get(index);
  const std::size_t separator = line.find(NameValueSeparator);
  return separator == std::string::npos ? std::string() : line.substr(0, separator);
}

std::string TStrings::ValueFromIndex(int index) const {
  const std::string line = Get(index);
  const std::size_t separator = line.find(NameValueSeparator);
  return separator == std::string::npos ? std::string() : line.substr(separator + 1);
}

std::string TStrings::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValue(std::string_view name, const std::string& value) {
  const int index = IndexOfName(name);
  const std::string line = std::string(name) + NameValueSeparator + value;
  if (!value.empty()) {
    if (index < 0) {
      Add(line);
    } else {
      Put(index, line);
    }
  } else if (index >= 0) {
    Delete(index);
  }
}

std::string TStrings::Text() const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    text += Get(i);
    text += LineBreak;
  }
  return text;
}

void TStrings::SetText(std::string_view text) {
  BeginUpdate();
  Clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    Add(std::string(text.substr(start, end - start)));
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    start = end;
  }
  EndUpdate();
}

std::string TStrings::DelimitedWith(char delimiter, char quote) const {
  const int count = Count();
  if (count == 1 && Get(0).empty()) return std::string(2, quote);
  std::string result;
  for (int i = 0; i < count; ++i) {
    const std::string item = Get(i);
    const bool needsQuotes = std::any_of(item.begin(), item.end(), [&](char c) {
      return IsBlankOrControl(c) || c == quote || c == delimiter;
    });
    if (i > 0) result += delimiter;
    result += needsQuotes ? Quoted(item, quote) : item;
  }
  return result;
}

void TStrings::SetDelimitedWith(std::string_view text, char delimiter, char quote) {
  BeginUpdate();
  Clear();
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && text[pos] != '\0' && IsBlankOrControl(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < text.size()) {
    std::string item;
    if (text[pos] == quote) {
      item = ExtractQuoted(text, pos, quote);
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && !IsBlankOrControl(text[pos]) && text[pos] != delimiter) ++pos;
      item = std::string(text.substr(start, pos - start));
    }
    Add(item);
    skipBlanks();
    if (pos < text.size() && text[pos] == delimiter) {
      if (pos + 1 == text.size()) Add("");
      ++pos;
      skipBlanks();
    }
  }
  EndUpdate();
}

// The comma form always uses "," and the double quote.
std::string TStrings::CommaText() const { return DelimitedWith(',', '"'); }

void TStrings::SetCommaText(std::string_view text) { SetDelimitedWith(text, ',', '"'); }

std::string TStrings::DelimitedText() const { return DelimitedWith(Delimiter, QuoteChar); }

void TStrings::SetDelimitedText(std::string_view text) { SetDelimitedWith(text, Delimiter, QuoteChar); }

bool TStrings::Equals(const TStrings& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != other.Get(i)) return false;
  return true;
}

void TStrings::Assign(const TPersistent& source) {
  const auto* strings = dynamic_cast<const TStrings*>(&source);
  if (strings == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (strings == this) return;
  BeginUpdate();
  Clear();
  AddStrings(*strings);
  EndUpdate();
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> result;
  result.reserve(static_cast<std::size_t>(Count()));
  for (int i = 0; i < Count(); ++i) result.push_back(Get(i));
  return result;
}

void TStrings::BeginUpdate() {
  if (m_updateCount == 0) SetUpdateState(true);
  ++m_updateCount;
}

void TStrings::EndUpdate() {
  if (m_updateCount == 0) return;
  if (--m_updateCount == 0) SetUpdateState(false);
}

std::string TStringList::Get(int index) const {
  CheckIndex(index, Count());
  return m_items[static_cast<std::size_t>(index)].first;
}

void TStringList::Put(int index, const std::string& text) {
  if (m_sorted) throw EStringListError("Operation not allowed on sorted string list");
  CheckIndex(index, Count());
  Changing();
  m_items[static_cast<std::size_t>(index)].first = text;
  Changed();
}

TObject* TStringList::GetObject(int index) const {
  CheckIndex(index, Count());
  return m_items[static_cast<std::size_t>(index)].second;
}

void TStringList::PutObject(int index, TObject* object) {
  CheckIndex(index, Count());
  Changing();
  m_items[static_cast<std::size_t>(index)].second = object;
  Changed();
}

void TStringList::Insert(int index, const std::string& text) { InsertObject(index, text, nullptr); }

void TStringList::InsertObject(int index, const std::string& text, TObject* object) {
  if (m_sorted) throw EStringListError("Operation not allowed on sorted string list");
  CheckIndex(index, Count() + 1);
  InsertItem(index, text, object);
}

void TStringList::InsertItem(int index, const std::string& text, TObject* object) {
  Changing();
  m_items.insert(m_items.begin() + index, {text, object});
  Changed();
}

void TStringList::Delete(int index) {
  CheckIndex(index, Count());
  Changing();
  m_items.erase(m_items.begin() + index);
  Changed();
}

void TStringList::Clear() {
  if (m_items.empty()) return;
  Changing();
  m_items.clear();
  Changed();
}

int TStringList::Add(const std::string& text) {
  if (!m_sorted) {
    const int index = Count();
    InsertItem(index, text, nullptr);
    return index;
  }
  int index = 0;
  if (Find(text, index)) {
    if (Duplicates == dupIgnore) return index;
    if (Duplicates == dupError) throw EStringListError("String list does not allow duplicates");
  }
  InsertItem(index, text, nullptr);
  return index;
}

int TStringList::IndexOf(std::string_view text) const {
  if (!m_sorted) return TStrings::IndexOf(text);
  int index = 0;
  return Find(text, index) ? index : -1;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == CaseSensitive()) return;
  TStrings::SetCaseSensitive(value);
  if (m_sorted) Sort();
}

bool TStringList::Find(std::string_view text, int& index) const {
  // Binary search; on equal texts (dupAccept) the first one is reported.
  int low = 0;
  int high = Count() - 1;
  bool found = false;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int comparison = CompareStrings(m_items[static_cast<std::size_t>(middle)].first, text);
    if (comparison < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (comparison == 0) {
        found = true;
        if (Duplicates != dupAccept) low = middle;
      }
    }
  }
  index = low;
  return found;
}

void TStringList::Sort() {
  CustomSort([](const TStringList& list, int a, int b) {
    return list.CompareStrings(list.m_items[static_cast<std::size_t>(a)].first,
                               list.m_items[static_cast<std::size_t>(b)].first);
  });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  if (m_items.size() < 2) return;
  Changing();
  // Sort positions, so the comparer may look at the list as it was.
  std::vector<int> order(m_items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<std::pair<std::string, TObject*>> sorted;
  sorted.reserve(m_items.size());
  for (int i : order) sorted.push_back(std::move(m_items[static_cast<std::size_t>(i)]));
  m_items = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (value == m_sorted) return;
  if (value) Sort();
  m_sorted = value;
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    Changing();
  } else {
    Changed();
  }
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

}  // namespace platform
