// data/rtf/rtf_format_state.h
// The character and paragraph state that a rich text group carries, as the
// reader collects it from control words and the document builder applies it.
// Units are those of the format: font sizes in half points, distances in twips.
// Plain values; nothing here is shared.
#pragma once

#include <QTextFormat>
#include <Qt>

namespace zelvane {

// List kinds of paragraph numbering (\pnlvlblt, \pndec, \pnlcltr ...).
enum class TRtfListStyle { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// QTextListFormat property that keeps a numbered list's first number (\pnstart)
// when it is not 1.
inline constexpr int kRtfListStartProperty = QTextFormat::UserProperty + 1;

// QTextImageFormat property naming the stored bytes of an image read from rich
// text: "png" or "jpeg" (the image's resource holds those bytes undecoded).
inline constexpr int kRtfImageKindProperty = QTextFormat::UserProperty + 2;

enum class TRtfVerticalPosition { Normal, Super, Sub };

struct TRtfCharState {
  static constexpr int kDefaultHalfPoints = 24;  // 12 pt when a document names no size

  int font = -1;  // index into the font table; -1 none
  int halfPoints = kDefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int foreground = 0;  // index into the colour table; 0 is the automatic colour
  int background = 0;
  TRtfVerticalPosition position = TRtfVerticalPosition::Normal;
  int link = -1;  // index into the document's hyperlink targets; -1 none

  bool operator==(const TRtfCharState&) const = default;
};

struct TRtfParaState {
  Qt::Alignment alignment = Qt::AlignLeft;
  int leftIndent = 0;  // twips
  int rightIndent = 0;
  int firstIndent = 0;
  int spaceBefore = 0;
  int spaceAfter = 0;
  TRtfListStyle list = TRtfListStyle::None;
  int listStart = 1;

  bool operator==(const TRtfParaState&) const = default;
};

}  // namespace zelvane
