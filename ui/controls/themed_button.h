// ui/controls/themed_button.h
// TzqTBXButton: a push button painted by the current theme, with an optional
// image beside, above or below the caption, an optional checked state with
// exclusive groups, hot tracking, a focus look and automatic sizing.
//
// States (ButtonState): 0 normal, 1 over, 2 down, 3 checked, 4 checked and
// hot; the state painted follows themed_states.h (a focused button looks
// "over" with ShowFocus, a checked one "checked" or "checkedhot").
//
// Checking: SetChecked(v) asks for a check state. With AllowAllUp a request
// to check a checked button unchecks it; only a Checkable button changes;
// in every case OnChange is emitted afterwards. A left click released inside
// the button and the Space key ask to check it. Checkable buttons of one
// parent with the same non-zero GroupIndex are exclusive: checking one
// unchecks the others.
//
// Sizes: 85 × 25 when made; sizeHint is the caption and image extent plus a
// margin, never below the standard 75 × 25; with AutoSize the button takes
// exactly that extent (button_geometry.h) whenever its caption (SetCaption),
// image, layout or font changes. With Themed off it paints as a standard
// button; the check and group rules still apply.
// Images: a borrowed TImageList (image_list.h); a list that goes away leaves
// the button without images.
// Threads: user-interface thread only.
#pragma once

#include <QPointer>
#include <QPushButton>

#include "ui/controls/button_geometry.h"
#include "ui/controls/image_list.h"
#include "ui/controls/themed_states.h"

namespace zelvane {

enum class TEllipsisStyle { esNone, esEndEllipsis, esPathEllipsis };

class TzqTBXButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TzqTBXButton(QWidget* parent = nullptr);
  explicit TzqTBXButton(const QString& caption, QWidget* parent = nullptr);

  static constexpr QSize kCreatedSize{85, 25};

  void SetCaption(const QString& caption);

  bool Checkable() const { return m_checkable; }
  void SetCheckable(bool on) { m_checkable = on; }
  bool Checked() const { return m_checked; }
  void SetChecked(bool value);
  bool AllowAllUp() const { return m_allowAllUp; }
  void SetAllowAllUp(bool on) { m_allowAllUp = on; }
  int GroupIndex() const { return m_groupIndex; }
  void SetGroupIndex(int index);
  bool AutoSize() const { return m_autoSize; }
  void SetAutoSize(bool on);
  TImageList* Images() const { return m_images; }
  void SetImages(TImageList* images);
  int ImageIndex() const { return m_imageIndex; }
  void SetImageIndex(int index);
  TGlyphLayout GlyphLayout() const { return m_glyphLayout; }
  void SetGlyphLayout(TGlyphLayout layout);
  int GlyphSpacing() const { return m_glyphSpacing; }
  void SetGlyphSpacing(int spacing);
  TEllipsisStyle EllipsisStyle() const { return m_ellipsisStyle; }
  void SetEllipsisStyle(TEllipsisStyle style);
  bool ShowFocus() const { return m_showFocus; }
  void SetShowFocus(bool on);
  bool Framed() const { return m_framed; }
  void SetFramed(bool on);
  bool ExtraFrame() const { return m_extraFrame; }
  void SetExtraFrame(bool on);
  bool Themed() const { return m_themed; }
  void SetThemed(bool on);
  bool HotTracking() const { return m_hotTracking; }
  void SetHotTracking(bool on);

  int ButtonState() const { return m_buttonState; }
  bool MouseInside() const { return m_mouseInside; }
  // The state name the button is painted in now.
  TThemeState PaintedState() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void OnChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TButtonInputs Inputs() const;
  bool HasImage() const;
  QSize ImageSize() const;
  QSize CaptionExtent() const;
  QSize ContentSize() const;
  void ApplyAutoSize();
  void UpdateExclusive();
  // Another button of the parent's group was checked.
  void ButtonPressed(int groupIndex, const TzqTBXButton& sender);
  void PaintGlyphAndCaption(QPainter& painter, const TThemeItem& item) const;

  QPointer<TImageList> m_images;
  QMetaObject::Connection m_imagesLink;
  int m_imageIndex = -1;
  int m_groupIndex = 0;
  int m_glyphSpacing = 4;
  int m_buttonState = bsNormal;
  TGlyphLayout m_glyphLayout = TGlyphLayout::glyLeft;
  TEllipsisStyle m_ellipsisStyle = TEllipsisStyle::esNone;
  bool m_checkable = false;
  bool m_checked = false;
  bool m_allowAllUp = false;
  bool m_autoSize = false;
  bool m_showFocus = true;
  bool m_framed = true;
  bool m_extraFrame = false;
  bool m_themed = true;
  bool m_hotTracking = true;
  bool m_mouseInside = false;
  bool m_mousePressed = false;
};

}  // namespace zelvane
