// platform/strings.h
// TStrings and TStringList: the class library's list of texts, each with an
// optional object pointer (not owned), as the components keep SQL lines,
// table names and field lists in them.
//
// Contract
//  * Texts are Windows-1252. Comparisons follow CaseSensitive (default off)
//    with the one collation of platform/collation.h (AnsiCompareText /
//    AnsiCompareStr); IndexOf, IndexOfName, Find and Sort use it.
//  * Text joins the lines, each followed by LineBreak ("\r\n", the stored
//    form's line break); SetText splits at "\r\n", "\n" or "\r".
//  * CommaText / DelimitedText: an item that holds the delimiter, a quote
//    character, a blank or a control character is quoted, doubling the quote
//    characters inside; reading splits at the delimiter and at blanks outside
//    quotes, as the class library does.
//  * Name=Value lines: Names(i), Values(name), SetValue(name, "") deletes.
//  * A sorted TStringList keeps its order on Add (Insert raises); Duplicates
//    says what a second equal text does: dupIgnore, dupAccept or dupError
//    ("String list does not allow duplicates").
//  * OnChanging / OnChange fire around each change, once per
//    BeginUpdate/EndUpdate bracket.
// Errors: an index outside the list raises EStringListError
// "List index out of bounds (%d)".
// Threads: one thread at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"

namespace platform {

class EStringListError : public Exception {
 public:
  using Exception::Exception;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
 public:
  std::string ClassName() const override { return "TStrings"; }

  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& text);
  virtual TObject* GetObject(int index) const { return nullptr; }
  virtual void PutObject(int index, TObject* object) {}
  virtual void Insert(int index, const std::string& text) = 0;
  virtual void InsertObject(int index, const std::string& text, TObject* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const std::string& text);
  int AddObject(const std::string& text, TObject* object);
  void Append(const std::string& text) { Add(text); }
  void AddStrings(const TStrings& strings);
  void Move(int currentIndex, int newIndex);
  void Exchange(int index1, int index2);

  std::string operator[](int index) const { return Get(index); }
  virtual int IndexOf(std::string_view text) const;
  int IndexOfName(std::string_view name) const;
  int IndexOfObject(const TObject* object) const;

  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(std::string_view name) const;
  void SetValue(std::string_view name, const std::string& value);
  char NameValueSeparator = '=';

  std::string Text() const;
  virtual void SetText(std::string_view text);
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  char Delimiter = ',';
  char QuoteChar = '"';
  std::string LineBreak = "\r\n";

  bool Equals(const TStrings& other) const;
  void Assign(const TPersistent& source) override;
  std::vector<std::string> ToVector() const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const noexcept { return m_updateCount; }

  bool CaseSensitive() const noexcept { return m_caseSensitive; }
  virtual void SetCaseSensitive(bool value) { m_caseSensitive = value; }

 protected:
  // Called with true when the first BeginUpdate starts and false when the last EndUpdate ends.
  virtual void SetUpdateState(bool updating) {}
  int CompareStrings(std::string_view a, std::string_view b) const;
  void CheckIndex(int index, int limit) const;

 private:
  std::string DelimitedWith(char delimiter, char quote) const;
  void SetDelimitedWith(std::string_view text, char delimiter, char quote);

  int m_updateCount = 0;
  bool m_caseSensitive = false;
};

class TStringList : public TStrings {
 public:
  TStringList() = default;
  std::string ClassName() const override { return "TStringList"; }

  int Count() const override { return static_cast<int>(m_items.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& text) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const std::string& text) override;
  void InsertObject(int index, const std::string& text, TObject* object) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const std::string& text) override;
  int IndexOf(std::string_view text) const override;
  void SetCaseSensitive(bool value) override;

  // In a sorted list: true and the position when the text is there, else
  // false and the position where it would go.
  bool Find(std::string_view text, int& index) const;
  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  bool Sorted() const noexcept { return m_sorted; }
  void SetSorted(bool value);
  TDuplicates Duplicates = dupIgnore;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool updating) override;
  virtual void Changed();
  virtual void Changing();

 private:
  void InsertItem(int index, const std::string& text, TObject* object);

  std::vector<std::pair<std::string, TObject*>> m_items;
  bool m_sorted = false;
};

}  // namespace platform
