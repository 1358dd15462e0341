// ui/controls/themed_combo_box.h
// TzqTBXComboBox: a combo box whose frame and drop-down button are painted by
// the current theme, following the mouse, the focus and the list
// (themed_states.h): "over" while hovered (with HotTracking) or focused,
// "down" while pressed or while its list is open, "normal" when disabled.
// A list-only combo box shows its current item on the edit colour, as an
// edit does; an editable one keeps its line edit. With Themed off it paints
// as a standard combo box. CoverBorder widens the themed ring by a pixel;
// ThemedSelect is kept for forms that set it and changes nothing drawn.
// OnDropDown is emitted after the list opens.
// Threads: user-interface thread only.
#pragma once

#include <QComboBox>

#include "ui/controls/themed_states.h"

namespace zelvane {

class TzqTBXComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TzqTBXComboBox(QWidget* parent = nullptr);

  bool Themed() const { return m_themed; }
  void SetThemed(bool on);
  bool HotTracking() const { return m_hotTracking; }
  void SetHotTracking(bool on);
  bool CoverBorder() const { return m_coverBorder; }
  void SetCoverBorder(bool on);
  bool ThemedSelect() const { return m_themedSelect; }
  void SetThemedSelect(bool on);

  int FrameState() const { return m_tracker.FrameState(); }
  bool MouseInside() const { return m_tracker.MouseInside(); }
  bool DroppedDown() const { return m_open; }
  TThemeState PaintedState() const;

  void showPopup() override;
  void hidePopup() override;

 signals:
  void OnDropDown();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int ArrowWidth() const;
  void PaintCurrentItem(QPainter& painter, const QRect& interior) const;
  void Repaint(bool repaint);

  TComboFrameTracker m_tracker;
  bool m_themed = true;
  bool m_hotTracking = true;
  bool m_coverBorder = false;
  bool m_themedSelect = false;
  bool m_open = false;
};

}  // namespace zelvane
