// ui/controls/themed_panel.h
// TzqTBXPanel: a panel (a container with an optional one-line caption) whose
// edge, or whole face, is painted by the current theme: the caption bars of
// the main window's panes, the filter panel and the panels of many dialogs.
//
//  * Themed off: the panel's colour, its raised bevel and the caption.
//  * Themed on, ThemeBackground off: a one-pixel theme ring around the
//    panel's colour; on: the theme's toolbar background fills the face.
//    ButtonStyle gives the theme's "checked" button look instead of a plain
//    one. A disabled panel is drawn disabled.
//  * The caption is drawn on one line, vertically centred, aligned left,
//    right or centred (Alignment); the panel is never narrower or lower than
//    its caption needs.
//
// The themed surface is cached once for the whole process: panels of the
// same size and look under the same theme share one image, which is built
// again after a theme change (SurfaceBuilds counts the builds) and dropped
// whenever any themed panel is destroyed. The cache holds only what the
// theme paints, keyed by size, scale, theme and look, so a panel never shows
// another panel's colour or caption.
// Threads: user-interface thread only.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

namespace zelvane {

class TzqTBXPanel : public QFrame {
  Q_OBJECT

 public:
  explicit TzqTBXPanel(QWidget* parent = nullptr);
  ~TzqTBXPanel() override;

  bool Themed() const { return m_themed; }
  void SetThemed(bool themed);
  bool ThemeBackground() const { return m_themeBackground; }
  void SetThemeBackground(bool on);
  bool ButtonStyle() const { return m_buttonStyle; }
  void SetButtonStyle(bool on);
  QString Caption() const { return m_caption; }
  void SetCaption(const QString& caption);
  Qt::Alignment Alignment() const { return m_alignment; }
  void SetAlignment(Qt::Alignment alignment);
  // The face colour, used unless ParentColor is on.
  QColor Color() const { return m_color; }
  void SetColor(const QColor& color);
  bool ParentColor() const { return m_parentColor; }
  void SetParentColor(bool on);

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  // The shared surface: how many times it has been painted, and whether one is held.
  static int SurfaceBuilds();
  static bool SurfaceCached();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QRect CaptionRect() const;
  void PaintCaption(QPainter& painter) const;
  void PaintThemedSurface(QPainter& painter) const;

  QString m_caption;
  QColor m_color;
  Qt::Alignment m_alignment = Qt::AlignHCenter;
  bool m_themed = true;
  bool m_themeBackground = false;
  bool m_buttonStyle = false;
  bool m_parentColor = false;
};

}  // namespace zelvane
