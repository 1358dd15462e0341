// ui/controls/themed_edit.h
// TzqTBXEdit: a single-line edit whose frame is painted by the current theme
// and follows the mouse and the focus: "normal", "over" while hovered (with
// HotTracking) or focused, "down" while pressed, always "normal" when
// disabled. With Themed off it paints exactly like a standard edit.
//
// Besides QLineEdit's own: Alignment (left, right or centred text),
// DefaultPasswordSymbol (the system's password echo), AutoSelect (all text
// selected when the edit gets the focus other than by a mouse click), Color
// (the edit's background colour), and MaxLength, which limits what the user
// types or pastes but never cuts a text the program sets (QLineEdit's own
// setMaxLength would); it is a validator, so it does not apply to an edit
// that has a validator of its own.
// OnResize is emitted after every resize.
// Threads: user-interface thread only.
#pragma once

#include <QLineEdit>

#include "ui/controls/themed_edit_frame.h"

namespace zelvane {

class TzqTBXEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TzqTBXEdit(QWidget* parent = nullptr);

  bool Themed() const { return m_frame.Themed(); }
  void SetThemed(bool themed) { m_frame.SetThemed(themed); }
  bool HotTracking() const { return m_frame.HotTracking(); }
  void SetHotTracking(bool hotTracking) { m_frame.SetHotTracking(hotTracking); }
  Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
  void SetAlignment(Qt::Alignment alignment);
  bool DefaultPasswordSymbol() const { return echoMode() == QLineEdit::Password; }
  void SetDefaultPasswordSymbol(bool on);
  bool AutoSelect() const { return m_autoSelect; }
  void SetAutoSelect(bool on) { m_autoSelect = on; }
  QColor Color() const;
  void SetColor(const QColor& color);
  // 0 means no limit.
  int MaxLength() const { return m_maxLength; }
  void SetMaxLength(int maxLength);

  int FrameState() const { return m_frame.FrameState(); }
  bool MouseInside() const { return m_frame.MouseInside(); }
  TThemeState PaintedState() const { return m_frame.State(); }

 signals:
  void OnResize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TThemedEditFrame m_frame;
  bool m_autoSelect = true;
  int m_maxLength = 0;
};

}  // namespace zelvane
