// platform/format_settings.cpp
#include "platform/format_settings.h"

#include <mutex>

namespace platform {
namespace {

std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<const TFormatSettings>& Current() {
  static std::shared_ptr<const TFormatSettings> settings = std::make_shared<const TFormatSettings>();
  return settings;
}

}  // namespace

TFormatSettings DefaultFormatSettings() {
  return TFormatSettings{};
}

TFormatSettings FormatSettings() {
  return *FormatSettingsSnapshot();
}

std::shared_ptr<const TFormatSettings> FormatSettingsSnapshot() {
  std::lock_guard guard(SettingsLock());
  return Current();
}

void SetFormatSettings(const TFormatSettings& settings) {
  auto replacement = std::make_shared<const TFormatSettings>(settings);
  std::lock_guard guard(SettingsLock());
  Current() = std::move(replacement);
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
