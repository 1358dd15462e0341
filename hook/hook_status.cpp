/*
 * Builds the status text from the reason the hook is off and the outcome of each shortcut. Each
 * state is mapped to the end of a sentence, or to null when it adds no line, and the sentences are
 * joined in the order given.
 */
#include "hook/hook_status.h"

#include "hook/shortcut_keys.h"

namespace tarnwick {
namespace {

const char* WhyNotHeld(TShortcutState state) {
  switch (state) {
    case TShortcutState::TakenElsewhere:
      return " is taken by another program.";
    case TShortcutState::NoSuchKey:
      return " has no key on this keyboard.";
    case TShortcutState::Invalid:
      return " is not one that can be grabbed.";
    case TShortcutState::NotGrabbed:
    case TShortcutState::Grabbed:
      break;
  }
  return nullptr;
}

// The newline goes before a line, never after it, so the text does not end in one and stays empty
// when nothing is added.
void AddLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += '\n';
  text += line;
}

}  // namespace

std::string HookStatusText(const std::string& reason, const std::vector<TShortcutOutcome>& shortcuts) {
  std::string text;
  // The reason is expected without a full stop, since one is added here.
  if (!reason.empty()) AddLine(text, "Global shortcuts are off: " + reason + ".");
  for (const TShortcutOutcome& shortcut : shortcuts) {
    const char* why = WhyNotHeld(shortcut.State);
    if (why == nullptr) continue;
    // An invalid code has no name worth showing: it is given by number.
    const std::string name = shortcut.State == TShortcutState::Invalid
                                 ? "Shortcut code " + std::to_string(shortcut.Code)
                                 : ShortcutName(shortcut.Code);
    AddLine(text, name + why);
  }
  return text;
}

}  // namespace tarnwick
