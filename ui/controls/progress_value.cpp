/*
 * Turns a position within a range into a clamped position, a filled width and a caption, the last
 * two both resting on Fraction().
 */
#include "ui/controls/progress_value.h"

#include <QtMath>
#include <algorithm>

namespace zelvane {

int TProgressValue::ClampPosition(int requested) const {
  if (requested > max) return max;
  if (requested < min) return min;
  return requested;
}

double TProgressValue::Fraction() const {
  if (max == min) return 0;
  // In double: the difference of two ints may not fit in one.
  const double fraction = (double(position) - double(min)) / (double(max) - double(min));
  return std::clamp(fraction, 0.0, 1.0);
}

// Rounded, not cut off: a width of 200 at one third is 66.67 and gives 67.
int TProgressValue::FilledWidth(int width) const { return qRound(width * Fraction()); }

QString TProgressValue::Text() const {
  if (!showPosText) return {};
  const QString text =
      percentage ? QString::number(qRound(Fraction() * 100)) + QLatin1Char('%') : QString::number(position);
  return prefix + text + suffix;
}

}  // namespace zelvane
