/*
 * Loads the keyboard-hook library at run time and drives it through six entry points resolved by
 * name. Load() writes the target window into a record owned by the library, hands over the
 * shortcuts and starts the hook; success is then read back from the same record. The record and
 * the entry points are valid only while the library is loaded, so m_loaded guards their use.
 */
#include "ui/main/hook_loader.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <type_traits>
#include <utility>

#include "engine/storage/base/byte_codec.h"

namespace zelvane {
namespace {

// The record's layout, whose home is the library's hook/hook_record.h: the
// program writes TargetWindow and reads HookHandle (4 bytes each,
// little-endian). The program's tests load the real library and would see a
// wrong offset (no start, or no active hook).
constexpr std::size_t kHookHandleOffset = 0;
constexpr std::size_t kTargetWindowOffset = 4;

// GETSHORTCUTSTATE's answer for a shortcut another program holds.
constexpr int kTakenElsewhere = 2;

}  // namespace

TKeyboardHookLoader::TKeyboardHookLoader(QString libraryPath) : m_library(std::move(libraryPath)) {}

TKeyboardHookLoader::~TKeyboardHookLoader() {
  Unload();
}

QString TKeyboardHookLoader::DefaultLibraryPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/libTarnwick.so");
}

bool TKeyboardHookLoader::LoadLibrary() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    m_loadFailure = QStringLiteral("Global shortcuts need an X11 session.");
    return false;
  }
  if (!m_library.load()) {
    m_loadFailure = QStringLiteral("The keyboard-hook library could not be loaded: ") + m_library.errorString();
    return false;
  }
  // Takes the pointer type from the member being filled. Only the first missing name is kept as
  // the reason, which is why m_loadFailure is cleared just before.
  const auto bind = [this](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(m_library.resolve(name));
    if (entry == nullptr && m_loadFailure.isEmpty()) {
      m_loadFailure = QStringLiteral("The keyboard-hook library has no %1.").arg(QLatin1String(name));
    }
  };
  m_loadFailure.clear();
  bind(m_entry.GetHookRecPointer, "GETHOOKRECPOINTER");
  bind(m_entry.Start, "STARTKEYBOARDHOOK");
  bind(m_entry.Stop, "STOPKEYBOARDHOOK");
  bind(m_entry.SetShortcuts, "SETHOOKSHORTCUTS");
  bind(m_entry.ShortcutState, "GETSHORTCUTSTATE");
  bind(m_entry.Status, "GETHOOKSTATUS");
  // Either all entry points are bound or none are kept, so the other methods need to test only
  // m_loaded.
  if (!m_loadFailure.isEmpty()) {
    m_library.unload();
    m_entry = {};
    return false;
  }
  m_loaded = true;
  m_record = static_cast<std::byte*>(m_entry.GetHookRecPointer());
  return true;
}

bool TKeyboardHookLoader::Load(std::uint32_t targetWindow, const QList<std::uint32_t>& shortcutCodes) {
  // A running hook is left as it is: the new window and codes are not applied, and a changed list
  // has to go through Rename().
  if (IsActive()) return true;
  if (!m_loaded && !LoadLibrary()) return false;
  if (m_record == nullptr) return false;
  vsx::codec::StoreU32LE(m_record + kTargetWindowOffset, targetWindow);
  Name(shortcutCodes);
  // Start comes last, so that the hook finds its window and shortcuts already in place.
  m_entry.Start();
  return IsActive();
}

void TKeyboardHookLoader::Rename(const QList<std::uint32_t>& shortcutCodes) {
  if (m_loaded) Name(shortcutCodes);
}

void TKeyboardHookLoader::Name(const QList<std::uint32_t>& shortcutCodes) {
  // The member copy lets TakenShortcuts() ask about each code later, and keeps the array passed
  // below alive after the call.
  m_shortcuts = shortcutCodes;
  m_entry.SetShortcuts(m_shortcuts.constData(), static_cast<int>(m_shortcuts.size()));
}

void TKeyboardHookLoader::Unload() {
  if (!m_loaded) return;
  // The hook must stop while its code is still mapped. Afterwards the pointers are cleared because
  // they would lead into unloaded memory.
  m_entry.Stop();
  m_library.unload();
  m_entry = {};
  m_record = nullptr;
  m_loaded = false;
  m_loadFailure.clear();
}

bool TKeyboardHookLoader::IsActive() const {
  return m_loaded && m_record != nullptr && vsx::codec::LoadU32LE(m_record + kHookHandleOffset) != 0;
}

QString TKeyboardHookLoader::Reason() const {
  if (!m_loaded) return m_loadFailure;
  // The first call only asks for the length. For a text of 12 bytes the buffer gets 13, leaving
  // room for a terminator, and is then cut back to 12.
  QByteArray text(m_entry.Status(nullptr, 0) + 1, '\0');
  const int length = m_entry.Status(text.data(), static_cast<int>(text.size()));
  text.truncate(length);
  return QString::fromUtf8(text);
}

QList<std::uint32_t> TKeyboardHookLoader::TakenShortcuts() const {
  QList<std::uint32_t> taken;
  if (!m_loaded) return taken;
  for (const std::uint32_t code : m_shortcuts) {
    // A code listed twice in the settings is reported once.
    if (m_entry.ShortcutState(code) == kTakenElsewhere && !taken.contains(code)) taken.push_back(code);
  }
  return taken;
}

}  // namespace zelvane
