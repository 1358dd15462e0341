// Bookmarks, Locate, Lookup and filters of the dataset base class.
#include <gtest/gtest.h>

#include "platform/application_exception.h"
#include "platform/data_access/database_error.h"
#include "tests/platform/data_access/people_fixture.h"

namespace platform::testutil {
namespace {

TEST(DataSetBookmarkTest, BookmarksSurviveInsertsAndDeletesOfOtherRecords) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.MoveBy(2);
  const TBookmark cid = people.GetBookmark();
  people.Last();
  const TBookmark eve = people.GetBookmark();
  people.First();
  people.Insert();
  people.FieldByName("Name")->SetAsString("Aaron");
  people.Post();
  people.Next();
  people.Next();
  // Stops the test here if the moves went wrong, since the delete below would then remove another
  // record and the later checks would mislead.
  ASSERT_EQ(CurrentName(people), "Bob");
  people.Delete();
  people.GotoBookmark(cid);
  EXPECT_EQ(CurrentName(people), "Cid");
  // The position is the same as before by coincidence: Aaron added one record in front of Cid and
  // deleting Bob took one away.
  EXPECT_EQ(people.RecNo(), 3);  // Aaron Ann Cid
  EXPECT_TRUE(people.BookmarkValid(eve));
  // The sign follows the order of the records in the dataset: negative when the first bookmark's
  // record comes earlier.
  EXPECT_EQ(people.CompareBookmarks(cid, eve), -1);
  EXPECT_EQ(people.CompareBookmarks(eve, cid), 1);
  EXPECT_EQ(people.CompareBookmarks(cid, cid), 0);
  people.GotoBookmark(eve);
  EXPECT_EQ(CurrentName(people), "Eve");
  people.GotoBookmark(cid);
  people.Delete();
  EXPECT_FALSE(people.BookmarkValid(cid));
  EXPECT_EQ(CurrentName(people), "Dee");  // BookmarkValid did not move the dataset
  try {
    // Asking whether the bookmark is valid gives a plain false, but going to it raises an error.
    people.GotoBookmark(cid);
    FAIL() << "a deleted record's bookmark must not be found";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Record not found");
  }
}

TEST(DataSetBookmarkTest, NoBookmarkComparesAfterAnyOtherAndGoesNowhere) {
  TInMemoryDataSet people;
  FillPeople(people);
  const TBookmark ann = people.GetBookmark();
  // A default-constructed bookmark stands for no record.
  const TBookmark none;
  EXPECT_EQ(people.CompareBookmarks(none, none), 0);
  EXPECT_EQ(people.CompareBookmarks(none, ann), 1);
  EXPECT_EQ(people.CompareBookmarks(ann, none), -1);
  EXPECT_FALSE(people.BookmarkValid(none));
  people.Last();
  // Going to an empty bookmark is no error, unlike going to that of a deleted record; the dataset
  // stays on Eve.
  people.GotoBookmark(none);
  EXPECT_EQ(CurrentName(people), "Eve");
  people.Insert();
  EXPECT_TRUE(people.GetBookmark().Empty());  // a new record has none yet
  people.Cancel();
}

TEST(DataSetLocateTest, LocateMatchesOneOrSeveralFieldsWithTheOptions) {
  TInMemoryDataSet people;
  FillPeople(people);
  // The pairs of rows differ in one option or value to show its effect: "oslo" finds Cid exactly
  // but Ann when case is ignored, and "Ber" finds Bob only as a partial key. A partial key may be
  // shorter than the field's value but not longer, so "Bergenx" finds nothing. Text is converted
  // for a number field, and text that is no number is a miss rather than an error. Blanks after
  // the semicolon are allowed in the field list.
  const struct {
    const char* fields;
    TPlatformVariant values;
    TLocateOptions options;
    const char* found;  // nullptr: not found
  } cases[] = {
      {"Name", VarFromString("Dee"), 0, "Dee"},
      {"Name", VarFromString("dee"), 0, nullptr},
      {"Name", VarFromString("dee"), loCaseInsensitive, "Dee"},
      {"City", VarFromString("oslo"), 0, "Cid"},
      {"City", VarFromString("oslo"), loCaseInsensitive, "Ann"},
      {"City", VarFromString("Ber"), 0, nullptr},
      {"City", VarFromString("Ber"), loPartialKey, "Bob"},
      {"City", VarFromString("berl"), loPartialKey | loCaseInsensitive, "Dee"},
      {"City", VarFromString("Bergenx"), loPartialKey, nullptr},
      {"Age", VarFromInteger(31), 0, "Ann"},
      {"Age", VarFromString("52"), 0, "Eve"},
      {"Age", VarFromString("old"), 0, nullptr},
      {"City;Age", VarArrayOf({VarFromString("oslo"), VarFromInteger(31)}), 0, "Cid"},
      {"City;Age", VarArrayOf({VarFromString("OSLO"), VarFromInteger(31)}), loCaseInsensitive, "Ann"},
      {"Age; City", VarArrayOf({VarFromInteger(31), VarFromString("Bergen")}), 0, nullptr},
      {"Born", VarFromDateTime(EncodeDate(1996, 1, 1)), 0, "Dee"},
      {"Name", VarArrayOf({VarFromString("Eve")}), 0, "Eve"},
  };
  for (const auto& c : cases) {
    people.MoveBy(1);  // start elsewhere than at the first record
    const std::string before = CurrentName(people);
    const bool found = people.Locate(c.fields, c.values, c.options);
    // For an array of values the message shows its first element.
    EXPECT_EQ(found, c.found != nullptr) << c.fields << " " << VarToStr(c.values.Elements.empty() ? c.values : c.values.Elements[0]);
    // A failed search must leave the dataset on the record where it was.
    EXPECT_EQ(CurrentName(people), c.found != nullptr ? std::string(c.found) : before) << c.fields;
  }
}

TEST(DataSetLocateTest, LocateFindsNullsAndRunsTheScrollEventsOnlyWhenFound) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.Append();
  people.FieldByName("Name")->SetAsString("Nil");
  people.Post();
  EventLog log(people);
  // Nil was posted without an age, and a null search value matches that missing value.
  EXPECT_TRUE(people.Locate("Age", VarNull(), 0));
  EXPECT_EQ(CurrentName(people), "Nil");
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"BeforeScroll", "AfterScroll"}));
  EXPECT_FALSE(people.Locate("Name", VarFromString("Zoe"), 0));
  // BeforeScroll runs before the outcome is known, so a miss has it as well; AfterScroll needs a
  // record to have been found.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"BeforeScroll"}));
  // The cursor went through every record; the next move starts from Nil again.
  people.Prior();
  EXPECT_EQ(CurrentName(people), "Eve");
}

TEST(DataSetLocateTest, LocateEndsAnEditFirst) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.Edit();
  people.FieldByName("Age")->SetAsInteger(99);
  // The search can find 99 only because the changed record is posted before the search begins.
  EXPECT_TRUE(people.Locate("Age", VarFromInteger(99), 0));
  EXPECT_EQ(people.State(), dsBrowse);
  EXPECT_EQ(CurrentName(people), "Ann");
}

TEST(DataSetLocateTest, LocateNeedsOneValuePerField) {
  TInMemoryDataSet people;
  FillPeople(people);
  // Two fields with a single value are refused, as is an unknown field name; neither counts as a
  // mere miss.
  EXPECT_THROW(people.Locate("Name;Age", VarFromString("Ann"), 0), EDatabaseError);
  EXPECT_THROW(people.Locate("Nope", VarFromString("Ann"), 0), EDatabaseError);
}

TEST(DataSetLocateTest, LookupAnswersWithoutMoving) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.MoveBy(4);
  EXPECT_EQ(VarToStr(people.Lookup("City;Age", VarArrayOf({VarFromString("oslo"), VarFromInteger(31)}), "Name")),
            "Cid");
  // Several result fields give an array in the order of the field list, where a single one gives a
  // plain value.
  const TPlatformVariant both = people.Lookup("Name", VarFromString("Bob"), "City;Age");
  ASSERT_TRUE(VarIsArray(both));
  EXPECT_EQ(VarToStr(both.Elements[0]), "Bergen");
  EXPECT_EQ(VarAsInteger(both.Elements[1]), 45);
  EXPECT_TRUE(VarIsNull(people.Lookup("Name", VarFromString("Zoe"), "City")));
  EXPECT_EQ(CurrentName(people), "Eve");
  // The step back lands on Dee, which shows that the lookups left the underlying cursor at Eve too
  // and not just the visible record.
  people.Prior();
  EXPECT_EQ(CurrentName(people), "Dee");
}

TEST(DataSetFilterTest, FilterTextAndOptionsChooseTheVisibleRecords) {
  TInMemoryDataSet people;
  FillPeople(people);
  const struct {
    const char* filter;
    TFilterOptions options;
    std::vector<std::string> names;
  } cases[] = {
      {"Age = 31", 0, {"Ann", "Cid"}},
      {"Age > 30 and Age < 50", 0, {"Ann", "Bob", "Cid"}},
      {"Age < 30 or Name = 'Eve'", 0, {"Dee", "Eve"}},
      {"not (Age = 31)", 0, {"Bob", "Dee", "Eve"}},
      {"City = 'oslo'", 0, {"Cid"}},
      {"City = 'oslo'", foCaseInsensitive, {"Ann", "Cid"}},
      {"City = 'Ber*'", 0, {"Bob", "Dee", "Eve"}},
      {"City = 'Ber*'", foNoPartialCompare, {}},
      {"Born >= '1/1/1995'", 0, {"Dee"}},
      {"Born < '1/1/1980' and City = 'Ber*'", 0, {"Bob", "Eve"}},
  };
  // Filtering is on before the first text is set, so each new text or option takes effect at once.
  // The star at the end of a text is a wildcard unless foNoPartialCompare is set; then 'Ber*'
  // matches no city. Dates are compared with text written as a date.
  people.SetFiltered(true);
  for (const auto& c : cases) {
    people.SetFilterOptions(c.options);
    people.SetFilter(c.filter);
    EXPECT_EQ(Names(people), c.names) << c.filter;
    // The record count follows the filter and leaves hidden records out.
    EXPECT_EQ(people.RecordCount(), static_cast<int>(c.names.size())) << c.filter;
  }
  people.SetFiltered(false);
  EXPECT_EQ(people.RecordCount(), 5);
}

TEST(DataSetFilterTest, OnFilterRecordTakesEffectAtOnceOnAnOpenFilteredDataset) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.SetFiltered(true);
  people.MoveBy(2);
  people.SetOnFilterRecord([](TDataSet& dataSet, bool& accept) {
    accept = dataSet.FieldByName("Age")->GetAsInteger() > 40;
  });
  // The dataset stood on Cid, whose age of 31 fails the new condition, so it has to move to a
  // record that passes.
  EXPECT_EQ(CurrentName(people), "Bob");
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Bob", "Eve"}));
  // A handler that leaves Accept alone accepts every record.
  people.SetOnFilterRecord([](TDataSet&, bool&) {});
  EXPECT_EQ(people.RecordCount(), 5);
  // Without Filtered the handler is not asked.
  people.SetOnFilterRecord([](TDataSet&, bool& accept) { accept = false; });
  people.SetFiltered(false);
  EXPECT_EQ(Names(people).size(), 5u);
}

TEST(DataSetFilterTest, AHandlerThatThrowsIsReportedAndFiltersNothingOut) {
  TInMemoryDataSet people;
  FillPeople(people);
  int reported = 0;
  // The exception handler belongs to the whole application, so the previous one is kept and put
  // back at the end; this one refers to a local counter and must not outlive the test.
  const TExceptionHandler previous =
      SetApplicationExceptionHandler([&](std::exception_ptr) { ++reported; });
  people.SetOnFilterRecord([](TDataSet& dataSet, bool&) {
    if (dataSet.FieldByName("Name")->GetAsString() == "Cid") throw EDatabaseError("broken filter");
  });
  people.SetFiltered(true);
  // The record whose check failed, Cid, stays visible along with the other four.
  EXPECT_EQ(people.RecordCount(), 5);
  EXPECT_GT(reported, 0);
  SetApplicationExceptionHandler(previous);
}

TEST(DataSetFilterTest, APostedRecordThatFailsTheFilterLeavesTheView) {
  TInMemoryDataSet people;
  FillPeople(people);
  people.SetFilter("Age > 30");
  people.SetFiltered(true);
  people.Edit();
  people.FieldByName("Age")->SetAsInteger(5);
  people.Post();
  // Ann's age of 5 no longer passes, so the post takes her out of the view and the dataset moves
  // to Bob.
  EXPECT_EQ(CurrentName(people), "Bob");
  EXPECT_EQ(Names(people), (std::vector<std::string>{"Bob", "Cid", "Eve"}));
  EXPECT_THROW(people.SetFilter("Age >"), EDatabaseError);
  EXPECT_EQ(people.Filter(), "Age > 30");  // a bad filter changes nothing
}

}  // namespace
}  // namespace platform::testutil
