#include "engine/sql/components/database_prompts.h"

#include <mutex>
#include <utility>

namespace vsx {
namespace {

std::mutex g_promptLock;
TVSXMessagePrompt g_prompt;

TVSXMessagePrompt InstalledPrompt() {
  std::lock_guard<std::mutex> lock(g_promptLock);
  return g_prompt;
}

}  // namespace

void InstallMessagePrompt(TVSXMessagePrompt prompt) {
  std::lock_guard<std::mutex> lock(g_promptLock);
  g_prompt = std::move(prompt);
}

bool HasMessagePrompt() noexcept {
  std::lock_guard<std::mutex> lock(g_promptLock);
  return static_cast<bool>(g_prompt);
}

bool ShowMessagePrompt(TVSXPromptKind kind, const std::string& message) {
  // Called outside the lock: the prompt runs a modal loop.
  const TVSXMessagePrompt prompt = InstalledPrompt();
  if (!prompt) return kind != TVSXPromptKind::Confirmation;
  return prompt(kind, message);
}

}  // namespace vsx
