// ui/controls/click_label.h
// TClickLabel: a label that reports a click of the left mouse button (press
// and release over it), for texts that stand beside the control they belong
// to, such as the "Don't ask me again" text that toggles its check box.
#pragma once

#include <QLabel>

namespace zelvane {

class TClickLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TClickLabel(QWidget* parent = nullptr);

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool m_pressed = false;
};

}  // namespace zelvane
