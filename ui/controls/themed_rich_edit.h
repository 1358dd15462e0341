// ui/controls/themed_rich_edit.h
// TzqTBXJvRichEdit: the rich-text memo with a frame painted by the current
// theme, following the mouse and the focus as the themed edit does
// (themed_edit.h); the notes of the item dialog and the new quick note.
// With Themed on the frame is two pixels wide all round; with it off the
// memo has the standard sunken frame. Color is the memo's background colour.
// Threads: user-interface thread only.
#pragma once

#include <QTextEdit>

#include "ui/controls/themed_edit_frame.h"

namespace zelvane {

class TzqTBXJvRichEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TzqTBXJvRichEdit(QWidget* parent = nullptr);

  bool Themed() const { return m_frame.Themed(); }
  void SetThemed(bool themed);
  bool HotTracking() const { return m_frame.HotTracking(); }
  void SetHotTracking(bool hotTracking) { m_frame.SetHotTracking(hotTracking); }
  QColor Color() const;
  void SetColor(const QColor& color);

  int FrameState() const { return m_frame.FrameState(); }
  bool MouseInside() const { return m_frame.MouseInside(); }
  TThemeState PaintedState() const { return m_frame.State(); }

 protected:
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ApplyFrameStyle();

  TThemedEditFrame m_frame;
};

}  // namespace zelvane
