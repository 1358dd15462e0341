// exchange/vcalendar/vcal_enums.h
// The enumerations of a calendar event and the texts a calendar file holds
// for them.
//
//   type            values (ordinal from 0)                  text written
//   TvEventStatus   esAccepted .. esDelegated                "ACCEPTED", "NEEDS ACTION", "SENT",
//                                                            "TENTATIVE", "CONFIRMED", "DECLINED",
//                                                            "COMPLETED", "DELEGATED"
//   TvEventClass    ecPublic, ecPrivate, ecConfidential      "PUBLIC", "PRIVATE", "CONFIDENTIAL"
//   TvEventTransp   etFree, etNotFree, etOther               the ordinal: "0", "1", "2"
//   TvEventCategory caAppointment .. caVacation              "APPOINTMENT" .. "VACATION"
//
// Reading is forgiving, as other programs write these properties freely:
//  * TextToEventStatus: the upper-cased value equal to one of the texts gives
//    that status; anything else, "NEEDS ACTION" included, esNeedsAction.
//  * TextToEventClass: "CONFIDENTIAL" and "PRIVATE" (any case); else ecPublic.
//  * TextToEventCategories: every category whose text occurs anywhere in the
//    upper-cased value ("Phone Calls; business" gives caPhonecall, caBusiness).
//  * TextToEventTransp: a whole number 0 gives etFree, 1 etNotFree, another
//    number etOther; iCalendar's words "TRANSPARENT" (free) and "OPAQUE"
//    (busy) are read as etFree and etNotFree, any other text as etOther.
// Upper-casing is ASCII only: every text above is ASCII.
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zelvane {

enum TvEventStatus : std::uint8_t {
  esAccepted,
  esNeedsAction,
  esSent,
  esTentative,
  esConfirmed,
  esDeclined,
  esCompleted,
  esDelegated,
};

enum TvEventClass : std::uint8_t { ecPublic, ecPrivate, ecConfidential };

enum TvEventTransp : std::uint8_t { etFree, etNotFree, etOther };

enum TvEventCategory : std::uint8_t {
  caAppointment,
  caBusiness,
  caEducation,
  caHoliday,
  caMeeting,
  caMiscellaneous,
  caPersonal,
  caPhonecall,
  caSickDay,
  caSpecialOccasion,
  caTravel,
  caVacation,
};
inline constexpr int kEventCategoryCount = caVacation + 1;

// A set of categories, as the class library's "set of TvEventCategory".
class TvEventCategories {
 public:
  constexpr TvEventCategories() = default;
  constexpr TvEventCategories(std::initializer_list<TvEventCategory> categories) {
    for (TvEventCategory c : categories) Include(c);
  }
  constexpr bool Contains(TvEventCategory c) const { return (m_bits & Bit(c)) != 0; }
  constexpr void Include(TvEventCategory c) { m_bits = static_cast<std::uint16_t>(m_bits | Bit(c)); }
  constexpr void Exclude(TvEventCategory c) { m_bits = static_cast<std::uint16_t>(m_bits & ~Bit(c)); }
  constexpr bool Empty() const { return m_bits == 0; }
  friend constexpr bool operator==(TvEventCategories, TvEventCategories) = default;

 private:
  static constexpr std::uint16_t Bit(TvEventCategory c) { return static_cast<std::uint16_t>(1u << c); }
  std::uint16_t m_bits = 0;
};

std::string EventStatusToText(TvEventStatus status);
TvEventStatus TextToEventStatus(std::string_view text);

std::string EventClassToText(TvEventClass classification);
TvEventClass TextToEventClass(std::string_view text);

std::string EventTranspToText(TvEventTransp transp);
TvEventTransp TextToEventTransp(std::string_view text);

std::string EventCategoryToText(TvEventCategory category);
// The texts of the categories in the set, in the order of TvEventCategory,
// joined by ";"; empty for an empty set.
std::string EventCategoriesToText(TvEventCategories categories);
TvEventCategories TextToEventCategories(std::string_view text);

}  // namespace zelvane
