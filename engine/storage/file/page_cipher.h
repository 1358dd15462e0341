// engine/storage/file/page_cipher.h
// The coder through which page data and the password check bytes are
// enciphered and deciphered in place (one cipher per buffer, keyed from the
// password and the cipher index 0-7).
//
// Contract
//  * A coder returns true when the buffer was coded; false means the buffer is
//    undefined and must be neither stored nor used as data.
//  * DefaultPageCoder is the cipher framework's page coder
//    (engine/storage/base/page_coder.h). Tests may install
//    another one for the whole process with SetPageCoder (nullptr restores).
// Threads: set the coder before files are used; calls may run in any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vsx {

enum class TVSXPageCoding { Encipher, Decipher };

using TVSXPageCoderProc = bool (*)(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                                   TVSXPageCoding direction);

bool DefaultPageCoder(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                      TVSXPageCoding direction) noexcept;

void SetPageCoder(TVSXPageCoderProc coder) noexcept;

// Codes through the installed coder. Indexes outside 0-7 are refused here
// (false): they only come from a damaged file.
bool CodePageBuffer(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                    TVSXPageCoding direction) noexcept;

}  // namespace vsx
