// engine/storage/base/secret_text.h
// Handling of secrets held as text (database passwords): comparing them
// without giving their length or contents away through timing, and wiping
// a copy that is no longer needed so that it does not linger in memory.
//
// Contract
//  * SecretsEqual(a, b): true exactly when the bytes are equal. It reads
//    every byte of the longer text and has no early return, so the time it
//    takes depends on the longer length only, never on where the texts
//    first differ or on whether one is a prefix of the other.
//  * WipeSecret(text): overwrites the text's bytes (and its spare capacity)
//    in a way the compiler may not remove, then empties it.
// Threads: pure functions over the caller's data.
#pragma once

#include <string>
#include <string_view>

namespace vsx {

bool SecretsEqual(std::string_view a, std::string_view b) noexcept;
void WipeSecret(std::string& text) noexcept;

}  // namespace vsx
