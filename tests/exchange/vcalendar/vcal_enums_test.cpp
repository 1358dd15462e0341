/*
 * Pins the texts that stand for an event's status, class, transparency and categories in a
 * calendar file. Writing gives one fixed spelling per value, while reading ignores case and never
 * fails: unknown text falls back to a default value, or to an empty set for categories.
 */
#include "exchange/vcalendar/vcal_enums.h"

#include <gtest/gtest.h>

namespace zelvane {
namespace {

TEST(VCalEnumsTest, StatusTextsRoundTripAndUnknownIsNeedsAction) {
  const char* texts[] = {"ACCEPTED",  "NEEDS ACTION", "SENT",      "TENTATIVE",
                         "CONFIRMED", "DECLINED",     "COMPLETED", "DELEGATED"};
  // The ordinal indexes the table, so the texts must stand in the order of the enum; a status
  // added or moved there needs the same change here.
  for (int i = esAccepted; i <= esDelegated; ++i) {
    const auto status = static_cast<TvEventStatus>(i);
    EXPECT_EQ(EventStatusToText(status), texts[i]);
    EXPECT_EQ(TextToEventStatus(texts[i]), status);
  }
  EXPECT_EQ(TextToEventStatus("completed"), esCompleted);
  EXPECT_EQ(TextToEventStatus("CANCELLED"), esNeedsAction);
  // The spelling with a hyphen is not a known text: it gets the right value only because that is
  // also the default.
  EXPECT_EQ(TextToEventStatus("NEEDS-ACTION"), esNeedsAction);
  EXPECT_EQ(TextToEventStatus(""), esNeedsAction);
}

TEST(VCalEnumsTest, ClassTexts) {
  EXPECT_EQ(EventClassToText(ecPublic), "PUBLIC");
  EXPECT_EQ(EventClassToText(ecPrivate), "PRIVATE");
  EXPECT_EQ(EventClassToText(ecConfidential), "CONFIDENTIAL");
  EXPECT_EQ(TextToEventClass("private"), ecPrivate);
  EXPECT_EQ(TextToEventClass("Confidential"), ecConfidential);
  EXPECT_EQ(TextToEventClass("SECRET"), ecPublic);
}

TEST(VCalEnumsTest, TranspIsTheOrdinalAndIcalendarWordsRead) {
  EXPECT_EQ(EventTranspToText(etFree), "0");
  EXPECT_EQ(EventTranspToText(etNotFree), "1");
  EXPECT_EQ(EventTranspToText(etOther), "2");
  EXPECT_EQ(TextToEventTransp("0"), etFree);
  EXPECT_EQ(TextToEventTransp(" 1 "), etNotFree);
  // A number beyond the known ordinals reads as etOther, just like an unknown word.
  EXPECT_EQ(TextToEventTransp("7"), etOther);
  EXPECT_EQ(TextToEventTransp("OPAQUE"), etNotFree);
  EXPECT_EQ(TextToEventTransp("transparent"), etFree);
  EXPECT_EQ(TextToEventTransp("maybe"), etOther);
}

TEST(VCalEnumsTest, CategoriesWriteInOrderAndReadAnywhereInTheValue) {
  TvEventCategories all;
  for (int i = 0; i < kEventCategoryCount; ++i) all.Include(static_cast<TvEventCategory>(i));
  const std::string text = EventCategoriesToText(all);
  EXPECT_EQ(text,
            "APPOINTMENT;BUSINESS;EDUCATION;HOLIDAY;MEETING;MISCELLANEOUS;PERSONAL;PHONE CALL;SICK DAY;"
            "SPECIAL OCCASION;TRAVEL;VACATION");
  EXPECT_EQ(TextToEventCategories(text), all);
  EXPECT_EQ(EventCategoriesToText({}), "");
  EXPECT_EQ(EventCategoriesToText({caVacation, caBusiness}), "BUSINESS;VACATION");
  // Names are found inside longer text, whatever separates the entries: "Phone Calls" contains
  // PHONE CALL, and "business trip" contains BUSINESS.
  EXPECT_EQ(TextToEventCategories("Phone Calls, business trip"),
            (TvEventCategories{caPhonecall, caBusiness}));
  EXPECT_TRUE(TextToEventCategories("Compo_show").Empty());
}

}  // namespace
}  // namespace zelvane
