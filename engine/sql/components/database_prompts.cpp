/*
 * Keeps the one installed prompt in a function-local static, built on first use, and supplies the
 * answer when none is installed.
 */
#include "engine/sql/components/database_prompts.h"

#include <utility>

#include "engine/sql/components/database_installed_callback.h"

namespace vsx {
namespace {

TVSXInstalledCallback<TVSXMessagePrompt>& Prompt() {
  static TVSXInstalledCallback<TVSXMessagePrompt> prompt;
  return prompt;
}

}  // namespace

void InstallMessagePrompt(TVSXMessagePrompt prompt) {
  Prompt().Install(std::move(prompt));
}

bool HasMessagePrompt() noexcept {
  return static_cast<bool>(Prompt().Get());
}

bool ShowMessagePrompt(TVSXPromptKind kind, const std::string& message) {
  // Taken once, so the prompt tested is the prompt called.
  const TVSXMessagePrompt prompt = Prompt().Get();
  if (!prompt) return kind != TVSXPromptKind::Confirmation;
  return prompt(kind, message);
}

}  // namespace vsx
