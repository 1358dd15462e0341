// data/rtf/rtf_control_words.h
// The rich text control words the reader acts on, by name. Any other word is
// Unknown and ignored. Several names share one meaning (every underline style
// is Ul, \sect and \page end a paragraph like \par).
// Threads: the table is built once, thread-safely, and only read.
#pragma once

#include <QByteArrayView>

namespace zelvane {

enum class TRtfWord {
  Unknown,
  // document
  Ansi,
  AnsiCpg,
  Mac,
  Pc,
  Pca,
  Deff,
  Uc,
  U,
  // destinations
  FontTable,
  ColorTable,
  Pn,
  PnText,
  SkipDestination,
  Pict,
  ShpPict,
  Field,
  FldInst,
  FldRslt,
  NestTableProps,
  // font and colour table entries
  F,
  FCharset,
  Cpg,
  Red,
  Green,
  Blue,
  // characters
  Par,
  Line,
  Tab,
  Cell,
  NestRow,
  EmDash,
  EnDash,
  EmSpace,
  EnSpace,
  QmSpace,
  Bullet,
  LQuote,
  RQuote,
  LDblQuote,
  RDblQuote,
  // character format
  Plain,
  B,
  I,
  Ul,
  UlNone,
  Strike,
  FontSize,
  Cf,
  Highlight,
  Super,
  Sub,
  NoSuperSub,
  // paragraph format
  Pard,
  Ql,
  Qc,
  Qr,
  Qj,
  Li,
  Ri,
  Fi,
  Sb,
  Sa,
  Ls,
  // numbering
  PnLvlBlt,
  PnLvlBody,
  PnLvl,
  PnDec,
  PnUcLtr,
  PnLcLtr,
  PnUcRm,
  PnLcRm,
  PnStart,
  PnTxt,
};

TRtfWord LookUpRtfWord(QByteArrayView word);

}  // namespace zelvane
