// engine/storage/table/session_named_object.h
// Named per-session objects: what a session keeps for itself beside its
// transaction, found by name or by id.
//
//  TVSXSessionNamedObject               ID (signed 32-bit), Name (at most 255
//                                       characters; empty at creation).
//  TVSXSessionNamedObjectSequenceValue  LastValue (signed 64-bit): the last
//                                       value the session drew from the
//                                       sequence of the AUTOINC field whose
//                                       object id is ID; no name.
// Threads: owned by one session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/table/meta_object_def.h"

namespace vsx {

class TVSXSessionNamedObject {
 public:
  explicit TVSXSessionNamedObject(std::int32_t id) noexcept : m_id(id) {}
  virtual ~TVSXSessionNamedObject() = default;
  TVSXSessionNamedObject(const TVSXSessionNamedObject&) = delete;
  TVSXSessionNamedObject& operator=(const TVSXSessionNamedObject&) = delete;

  std::int32_t ID() const noexcept { return m_id; }
  const std::string& Name() const noexcept { return m_name; }
  void SetName(std::string_view name) { m_name = ShortStringOf(name); }

 private:
  std::int32_t m_id;
  std::string m_name;
};

class TVSXSessionNamedObjectSequenceValue : public TVSXSessionNamedObject {
 public:
  TVSXSessionNamedObjectSequenceValue(std::int32_t id, std::int64_t lastValue) noexcept
      : TVSXSessionNamedObject(id), m_lastValue(lastValue) {}

  std::int64_t LastValue() const noexcept { return m_lastValue; }
  void SetLastValue(std::int64_t value) noexcept { m_lastValue = value; }

 private:
  std::int64_t m_lastValue;
};

}  // namespace vsx
