/*
 * Turns part sizes into rectangles, working from top to bottom with a running y. All widths are
 * settled first, because the button row is centred in the content width; the height is known only
 * once the buttons are placed, so it is set last.
 */
#include "ui/dialogs/message_layout.h"

#include <algorithm>

namespace zelvane {

TMessageLayout LayOutMessage(const TMessageLayoutInput& in) {
  TMessageLayout out;
  const int n = std::max(in.ButtonCount, 0);
  const int rowWidth = n == 0 ? 0 : n * in.Button.width() + kMessageButtonGap * (n - 1);
  const int checkLabelLeft =
      in.ShowCheckBox ? std::max(kCheckLabelLeft, kMessageMargin + in.CheckBox.width() + 4) : kCheckLabelLeft;

  int width = std::max(rowWidth, in.Label.width() + in.Icon.width() + 8);
  if (in.ShowCheckLabel) width = std::max(width, checkLabelLeft + in.CheckLabel.width() - kMessageMargin);
  out.Client.setWidth(width + 2 * kMessageMargin);

  out.Icon = QRect(QPoint(kMessageMargin, kMessageMargin), in.Icon);
  out.Label = QRect(QPoint(in.Icon.width() + 2 * kMessageMargin, kMessageMargin), in.Label);

  int y = std::max(in.Icon.height(), in.Label.height()) + 2 * kMessageMargin;
  const int rowTop = y;
  if (in.ShowCheckBox) {
    out.CheckBox = QRect(QPoint(kMessageMargin, y), in.CheckBox);
    y += 2;
  }
  if (in.ShowCheckLabel) {
    out.CheckLabel = QRect(QPoint(checkLabelLeft, y), in.CheckLabel);
    y += in.CheckLabel.height();
  }
  if (in.ShowCheckBox) y = std::max(y, rowTop + in.CheckBox.height());

  // For example, three buttons 75 wide give rowWidth 241; a 300 wide label with a 32 wide icon
  // gives width 340, so left is 16 + 49 = 65 and the buttons start at 65, 148 and 231.
  const int left = kMessageMargin + (width - rowWidth) / 2;
  for (int k = 0; k < n; ++k) {
    out.Buttons.emplace_back(QPoint(left + k * (in.Button.width() + kMessageButtonGap), y), in.Button);
  }
  out.Client.setHeight(y + in.Button.height() + kMessageMargin);
  return out;
}

}  // namespace zelvane
