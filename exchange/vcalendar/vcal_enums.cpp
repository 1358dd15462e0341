/*
 * Maps the event enumerations to their calendar texts and back. Status, class and category texts
 * come from tables indexed by the enumerator's ordinal, while transparency is written as the
 * ordinal itself. The readers upper-case words before comparing them, and fall back to a default
 * value or an empty set instead of failing.
 */
#include "exchange/vcalendar/vcal_enums.h"

#include <array>

#include "exchange/vcalendar/vcal_line_text.h"
#include "platform/integer_text.h"

namespace zelvane {
namespace {

// The order must follow TvEventStatus, since the ordinal is the index in both directions. An
// enumerator inserted in the middle needs its text at the same place.
constexpr std::array<const char*, esDelegated + 1> kStatusTexts = {
    "ACCEPTED", "NEEDS ACTION", "SENT", "TENTATIVE", "CONFIRMED", "DECLINED", "COMPLETED", "DELEGATED"};

constexpr std::array<const char*, ecConfidential + 1> kClassTexts = {"PUBLIC", "PRIVATE", "CONFIDENTIAL"};

constexpr std::array<const char*, kEventCategoryCount> kCategoryTexts = {
    "APPOINTMENT", "BUSINESS",   "EDUCATION", "HOLIDAY",          "MEETING", "MISCELLANEOUS",
    "PERSONAL",    "PHONE CALL", "SICK DAY",  "SPECIAL OCCASION", "TRAVEL",  "VACATION"};

}  // namespace

std::string EventStatusToText(TvEventStatus status) {
  // at() throws std::out_of_range for a value cast from outside the enumeration, rather than
  // reading past the table.
  return kStatusTexts.at(status);
}

TvEventStatus TextToEventStatus(std::string_view text) {
  const std::string upper = AsciiUpperCase(text);
  for (std::size_t i = 0; i < kStatusTexts.size(); ++i) {
    if (upper == kStatusTexts[i]) return static_cast<TvEventStatus>(i);
  }
  return esNeedsAction;
}

std::string EventClassToText(TvEventClass classification) {
  return kClassTexts.at(classification);
}

TvEventClass TextToEventClass(std::string_view text) {
  const std::string upper = AsciiUpperCase(text);
  if (upper == "CONFIDENTIAL") return ecConfidential;
  if (upper == "PRIVATE") return ecPrivate;
  return ecPublic;
}

std::string EventTranspToText(TvEventTransp transp) {
  return std::to_string(static_cast<int>(transp));
}

TvEventTransp TextToEventTransp(std::string_view text) {
  const std::string_view value = TrimBlanks(text);
  int number = 0;
  // Numbers are tried first, as that is the form EventTranspToText writes; the words are looked at
  // only when the text is no number.
  if (platform::TryStrToInt(value, number)) {
    if (number == 0) return etFree;
    return number == 1 ? etNotFree : etOther;
  }
  const std::string upper = AsciiUpperCase(value);
  if (upper == "TRANSPARENT") return etFree;
  return upper == "OPAQUE" ? etNotFree : etOther;
}

std::string EventCategoryToText(TvEventCategory category) {
  return kCategoryTexts.at(category);
}

std::string EventCategoriesToText(TvEventCategories categories) {
  std::string result;
  for (int i = 0; i < kEventCategoryCount; ++i) {
    const auto category = static_cast<TvEventCategory>(i);
    if (!categories.Contains(category)) continue;
    // The separator goes before each text but the first, so the list never ends in ";".
    if (!result.empty()) result += ';';
    result += kCategoryTexts[i];
  }
  return result;
}

TvEventCategories TextToEventCategories(std::string_view text) {
  const std::string upper = AsciiUpperCase(text);
  TvEventCategories result;
  for (int i = 0; i < kEventCategoryCount; ++i) {
    // A substring search needs no splitting and accepts any separator. No category text contains
    // another, so a list from EventCategoriesToText reads back as the same set.
    if (upper.find(kCategoryTexts[i]) != std::string::npos) result.Include(static_cast<TvEventCategory>(i));
  }
  return result;
}

}  // namespace zelvane
