// platform/format_settings.cpp
#include "platform/format_settings.h"

#include <mutex>

namespace platform {
namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

TFormatSettings& Current() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace

TFormatSettings DefaultFormatSettings() {
  return TFormatSettings{};
}

TFormatSettings FormatSettings() {
  std::lock_guard guard(SettingsLock());
  return Current();
}

void SetFormatSettings(const TFormatSettings& settings) {
  std::lock_guard guard(SettingsLock());
  Current() = settings;
}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings) : m_previous(FormatSettings()) {
  SetFormatSettings(settings);
}

ScopedFormatSettings::~ScopedFormatSettings() {
  try {
    SetFormatSettings(m_previous);
  } catch (...) {
    // Copying strings may fail only when memory is gone; the settings stay as they are.
  }
}

}  // namespace platform
