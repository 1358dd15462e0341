// ui/controls/color_swatch.h
// TColorSwatch: a framed rectangle filled with one colour (a TColor,
// data/shared/colors.h) that reports a mouse release on it through
// OnRelease (the owner then offers a colour dialog).
// Threads: user-interface thread only.
#pragma once

#include <QFrame>
#include <functional>

#include "data/shared/colors.h"

class QColor;

namespace zelvane {

QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

class TColorSwatch : public QFrame {
 public:
  explicit TColorSwatch(QWidget* parent = nullptr);

  TColor Color() const { return m_color; }
  void SetColor(TColor color);
  QSize sizeHint() const override;

  std::function<void()> OnRelease;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TColor m_color = kWhite;
};

}  // namespace zelvane
