#include "platform/strings.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

std::vector<std::string> Items(const TStrings& list) { return list.ToVector(); }

TEST(StringsTest, TextSplitsAtEveryLineBreakAndJoinsWithCrLf) {
  TStringList list;
  list.SetText("SELECT *\r\nFROM TTask\nWHERE NOT Deleted\rORDER BY ID");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"SELECT *", "FROM TTask", "WHERE NOT Deleted", "ORDER BY ID"}));
  EXPECT_EQ(list.Text(), "SELECT *\r\nFROM TTask\r\nWHERE NOT Deleted\r\nORDER BY ID\r\n");
  list.SetText("");
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringsTest, CommaTextQuotesWhatNeedsIt) {
  const struct {
    std::vector<std::string> items;
    const char* text;
  } cases[] = {
      {{"a", "b"}, "a,b"},
      {{"a b", "c"}, "\"a b\",c"},
      {{"say \"hi\"", "x,y"}, "\"say \"\"hi\"\"\",\"x,y\""},
      {{""}, "\"\""},
      {{"a", ""}, "a,"},
      {{"\xE9t\xE9"}, "\xE9t\xE9"},
  };
  for (const auto& c : cases) {
    TStringList list;
    for (const auto& item : c.items) list.Add(item);
    EXPECT_EQ(list.CommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(Items(back), c.items) << c.text;
  }
  TStringList blanks;
  blanks.SetCommaText("one two, three");  // blanks separate too, as in the class library
  EXPECT_EQ(Items(blanks), (std::vector<std::string>{"one", "two", "three"}));
  TStringList semicolons;
  semicolons.Delimiter = ';';
  semicolons.SetDelimitedText("ID;\"Last Name\"");
  EXPECT_EQ(Items(semicolons), (std::vector<std::string>{"ID", "Last Name"}));
  EXPECT_EQ(semicolons.DelimitedText(), "ID;\"Last Name\"");
}

TEST(StringsTest, NamesAndValues) {
  TStringList list;
  list.SetValue("Width", "100");
  list.SetValue("Height", "50");
  list.SetValue("width", "120");
  EXPECT_EQ(Items(list), (std::vector<std::string>{"width=120", "Height=50"}));
  EXPECT_EQ(list.Values("HEIGHT"), "50");
  EXPECT_EQ(list.Names(1), "Height");
  EXPECT_EQ(list.ValueFromIndex(0), "120");
  list.SetValue("Height", "");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Values("Missing"), "");
}

TEST(StringsTest, SortedListsKeepOrderAndObeyDuplicates) {
  TStringList list;
  list.SetSorted(true);
  for (const char* name : {"bob", "Ann", "cid", "ann", "\xC9mile", "Eve"}) list.Add(name);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"Ann", "bob", "cid", "\xC9mile", "Eve"}));  // ann is a duplicate
  int index = -1;
  EXPECT_TRUE(list.Find("BOB", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("Dee", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.IndexOf("eve"), 4);
  list.Duplicates = dupError;
  EXPECT_THROW(list.Add("CID"), EStringListError);
  list.Duplicates = dupAccept;
  list.Add("CID");
  EXPECT_EQ(list.Count(), 6);
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("eve"), -1);
}

TEST(StringsTest, ChangeEventsFireOncePerUpdate) {
  TStringList list;
  int changing = 0;
  int changed = 0;
  list.OnChanging = [&](TObject*) { ++changing; };
  list.OnChange = [&](TObject*) { ++changed; };
  list.Add("a");
  EXPECT_EQ(changed, 1);
  list.BeginUpdate();
  list.Add("b");
  list.Add("c");
  list.Delete(0);
  EXPECT_EQ(changed, 1);
  list.EndUpdate();
  EXPECT_EQ(changing, 2);
  EXPECT_EQ(changed, 2);
  list.SetText("x\ny");
  EXPECT_EQ(changed, 3);
}

TEST(StringsTest, IndexErrorsAndAssign) {
  TStringList list;
  list.Add("a");
  EXPECT_THROW(list.Get(1), EStringListError);
  EXPECT_THROW(list.Delete(-1), EStringListError);
  TStringList copy;
  copy.Add("old");
  copy.Assign(list);
  EXPECT_TRUE(copy.Equals(list));
  list.Move(0, 0);
  list.Add("b");
  list.Exchange(0, 1);
  EXPECT_EQ(Items(list), (std::vector<std::string>{"b", "a"}));
}

}  // namespace
}  // namespace platform
