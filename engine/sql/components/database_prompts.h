// engine/sql/components/database_prompts.h
// The message boxes a database component shows when SilentMode is off and
// no handler of its own answers: the repair question, the notice before an
// old file is converted, the repair's log, and errors at design time. The
// engine has no screen: the user interface installs the one prompt at
// start-up. With none installed nothing is shown and a question is answered
// No.
//  * Confirmation: Yes and No; true on Yes.
//  * Information, Warning, Error: an OK button; the answer is true.
// Threads: installed once at start-up; called in the caller's thread.
#pragma once

#include <functional>
#include <string>

namespace vsx {

enum class TVSXPromptKind { Confirmation, Information, Warning, Error };

using TVSXMessagePrompt = std::function<bool(TVSXPromptKind kind, const std::string& message)>;

// Null removes the prompt.
void InstallMessagePrompt(TVSXMessagePrompt prompt);
bool HasMessagePrompt() noexcept;
// Confirmation without a prompt: false; the other kinds: true.
bool ShowMessagePrompt(TVSXPromptKind kind, const std::string& message);

}  // namespace vsx
