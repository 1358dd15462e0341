// ui/controls/color_selector.h
// TColorSelector: a colour drop-down (the item dialog's colour, the tree's
// colour cell, the filter rule's colour value). The button shows the chosen
// colour; a click opens a palette under it: a full-width "No color" entry
// (white, the colour of an item without one) above a grid of 40 colours,
// among them the sixteen basic ones (black, navy, maroon, olive, green, teal,
// blue, grey, red, purple, fuchsia, yellow, lime, aqua, silver, white). A
// click on an entry chooses it, closes the palette and emits OnSelect.
// Colours are the class library's TColor integers (data/shared/colors.h).
// The caption of "No color" is the owner's (its text table).
// Threads: user-interface thread only.
#pragma once

#include <QToolButton>
#include <array>

#include "data/shared/colors.h"

class QMenu;
class QPushButton;

namespace zelvane {

class TColorSelector : public QToolButton {
  Q_OBJECT

 public:
  static constexpr int kPaletteSize = 40;
  static const std::array<TColor, kPaletteSize>& Palette();

  explicit TColorSelector(QWidget* parent = nullptr);

  TColor SelectedColor() const { return m_color; }
  // Shows the colour (any colour, in the palette or not); emits nothing.
  void SetSelectedColor(TColor color);
  void SetNoColorCaption(const QString& caption);

  QMenu& Popup() { return *m_menu; }
  QPushButton& NoColorButton() { return *m_noColor; }
  QToolButton& PaletteButton(int index) { return *m_swatches.at(static_cast<std::size_t>(index)); }

  QSize sizeHint() const override;

 signals:
  void OnSelect(TColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Choose(TColor color);

  TColor m_color = kWhite;
  QMenu* m_menu;
  QPushButton* m_noColor;
  std::array<QToolButton*, kPaletteSize> m_swatches{};
};

}  // namespace zelvane
