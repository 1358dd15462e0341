// data/rtf/rtf_tokenizer.h
// TRtfTokenizer: splits rich text bytes into the tokens of its syntax.
//
//   "{" "}"                group start and end
//   "\word" ["-"]digits    control word: up to kMaxWordLength letters, then an
//                          optional signed parameter clamped to the 32-bit
//                          range; one blank after it belongs to the word
//   "\x" (not a letter)    control symbol; "\'hh" is a byte given in hex
//   "\binN"                N raw bytes follow (clamped to the bytes left)
//   other bytes            text; CR and LF are not text and are dropped
//
// Contract: the tokenizer borrows the bytes, which must outlive it. Every call
// to Next() consumes at least one byte until End, so reading always ends.
// Nothing here throws. Threads: one tokenizer per reader.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>

namespace zelvane {

enum class TRtfTokenKind { End, GroupStart, GroupEnd, ControlWord, ControlSymbol, HexByte, Binary, Text };

struct TRtfToken {
  TRtfTokenKind kind = TRtfTokenKind::End;
  QByteArrayView word;  // ControlWord: the letters; Text and Binary: the bytes
  bool hasParameter = false;
  std::int32_t parameter = 0;
  char symbol = 0;         // ControlSymbol
  unsigned char byte = 0;  // HexByte
};

class TRtfTokenizer {
 public:
  static constexpr int kMaxWordLength = 32;

  explicit TRtfTokenizer(QByteArrayView bytes) : m_bytes(bytes) {}
  TRtfToken Next();

 private:
  TRtfToken ReadControl();
  TRtfToken ReadText();

  QByteArrayView m_bytes;
  qsizetype m_pos = 0;
};

}  // namespace zelvane
