// ui/controls/progress_value.h
// TProgressValue: the value rules of the themed progress bar, apart from the
// widget: where the position may lie, how much of the bar is filled and what
// its text reads.
//
//  * ClampPosition(p): a position above Max becomes Max, one below Min
//    becomes Min.
//  * Fraction(): (Position - Min) / (Max - Min), 0 when Max equals Min, and
//    never outside 0..1 (a range changed after the position, or a Min above
//    Max, never fills more than the bar or less than nothing).
//  * FilledWidth(w): round(w × Fraction()), the filled part of a bar w wide;
//    ChunkCount(w): that width divided into 11-pixel steps (whole chunks).
//  * Text(): empty without ShowPosText; else prefix + text + suffix, the text
//    being round(Fraction() × 100) and "%" with Percentage, else Position.
#pragma once

#include <QString>

namespace zelvane {

inline constexpr int kProgressChunkStep = 11;
inline constexpr int kProgressChunkWidth = 10;

struct TProgressValue {
  int min = 0;
  int max = 100;
  int position = 0;
  bool percentage = true;
  bool showPosText = true;
  QString prefix;
  QString suffix;

  int ClampPosition(int requested) const;
  double Fraction() const;
  int FilledWidth(int width) const;
  int ChunkCount(int width) const { return FilledWidth(width) / kProgressChunkStep; }
  QString Text() const;
};

}  // namespace zelvane
