// tests/engine/storage/file/file_format_fixtures.h
// Hand-built bytes of the database file format, written from the layout
// tables (not from the code under test), and a stand-in page coder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/file/page_cipher.h"

namespace vsx::fixtures {

using Bytes = std::vector<std::byte>;

inline Bytes Hex(std::string_view text) {
  Bytes out;
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<std::byte>(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

inline Bytes Zeros(std::size_t n) {
  return Bytes(n, std::byte{0});
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline const Bytes kSignature = Hex("56 4F 52 53 41 4C 31 58 44 41 54 41 42 41 53 45");  // VORSAL1XDATABASE

// Block A of a new file: 4096-byte pages, 8 per extent, encrypted flag given.
inline Bytes NewBlockA(std::string_view encryptedFlag) {
  return Cat({kSignature,
              Hex("4C 00"                    // own size 76
                  "B8 1E 85 EB 51 B8 14 40"  // version 5.18
                  "00 10"                    // page size 4096
                  "08 00"                    // pages per extent 8
                  "00 00 00 00"              // page count 0
                  "FF FF FF FF"              // highest used page -1
                  "00 00 00 00"              // commit counter 0
                  "02"),                     // state: consistent
              Hex(encryptedFlag), Zeros(32)});
}

// A whole new plain file: blocks A, B, C and the object-id counter.
inline Bytes NewPlainFile() {
  return Cat({NewBlockA("00"), Hex("18 01"), Zeros(278), Hex("14 00"), Zeros(18), Hex("00 00 00 00")});
}

// The header of a freshly set-up page buffer.
inline const Bytes kFreshPageHeader =
    Hex("56 53 58 50"  // "VSXP"
        "00 00 00 00"  // change counter
        "00 00"        // page type
        "FF FF FF FF"  // next page
        "00 00 00 00"  // CRC
        "00 00 00 00"  // reserved, reserved, cipher index, reserved
        "FF FF FF FF"  // owner object id
        "FF FF FF FF"  // reserved i32
        "00 00"        // reserved i16
        "00 00 00 00 00 00 00 00");

// A stand-in coder: XOR with a stream from the password and the index, so
// enciphering twice gives the plain bytes back and a wrong password garbles.
// The password "refuse" makes it report failure.
inline bool XorCoder(int cipherIndex, std::string_view password, std::span<std::byte> buffer,
                     TVSXPageCoding) {
  if (password == "refuse") return false;
  std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(cipherIndex);
  for (char c : password) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
  for (std::byte& b : buffer) {
    state = state * 1103515245u + 12345u;
    b ^= static_cast<std::byte>(state >> 24);
  }
  return true;
}

}  // namespace vsx::fixtures
