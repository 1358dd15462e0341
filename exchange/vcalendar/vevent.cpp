/*
 * Implements copying for single events and the list that owns them. Both Assign methods accept a
 * source of their own type and leave other types to TPersistent. Add creates each event, and
 * Append builds on it, so events in the list point back to their collection.
 */
#include "exchange/vcalendar/vevent.h"

#include "exchange/vcalendar/vcal_error.h"
#include "platform/format.h"

namespace zelvane {

void TvEvent::Assign(const platform::TPersistent& source) {
  if (const auto* other = dynamic_cast<const TvEvent*>(&source)) {
    // Assigns the property part alone; the event keeps its own collection pointer.
    static_cast<TvEventProperties&>(*this) = *other;
    return;
  }
  TPersistent::Assign(source);
}

TvEvent& TvEventCollection::Add() {
  // Events are held by pointer, so references to them survive when the vector grows.
  m_events.push_back(std::make_unique<TvEvent>(this));
  return *m_events.back();
}

TvEvent& TvEventCollection::Items(int index) const {
  CheckIndex(index);
  return *m_events[static_cast<std::size_t>(index)];
}

void TvEventCollection::Delete(int index) {
  CheckIndex(index);
  m_events.erase(m_events.begin() + index);
}

void TvEventCollection::Assign(const platform::TPersistent& source) {
  const auto* other = dynamic_cast<const TvEventCollection*>(&source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  // Copied before Clear, so if copying throws, this collection still has its events.
  std::vector<TvEventProperties> copies;
  copies.reserve(other->m_events.size());
  for (const auto& event : other->m_events) copies.push_back(*event);
  Clear();
  Append(std::move(copies));
}

void TvEventCollection::Append(std::vector<TvEventProperties> events) {
  m_events.reserve(m_events.size() + events.size());
  for (TvEventProperties& properties : events) {
    static_cast<TvEventProperties&>(Add()) = std::move(properties);
  }
}

void TvEventCollection::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw EVCalendarError(platform::Format("List index out of bounds (%d)", {index}));
  }
}

}  // namespace zelvane
