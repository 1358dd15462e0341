// ui/dialogs/message_layout.h
// Where the parts of the message box (message_win.h) go, from their sizes,
// in client pixels:
//
//   1. n requested buttons; button row width B = n × button width + 8 × (n − 1).
//   2. Content width W = the largest of B, label width + icon width + 8, and
//      (when shown) the "Don't ask me again" text's right edge − 16.
//      Client width = W + 32.
//   3. Icon at left 16, top 16. Label at top 16, left = icon width + 32.
//   4. y = the larger of icon height and label height, + 16 + 16.
//   5. With the check box: the box at left 16, top y; y += 2. With its text:
//      the text at left 40 (or right of the box when the box is wider than
//      the gap), top y; y += the text's height. The row ends no higher than
//      the box's bottom.
//   6. Buttons left to right, all at top y: the k-th (from 0) at left
//      16 + (W − B) div 2 + k × (button width + 8).
//   7. Client height = y + button height + 16.
//
// Step 2's third term and step 5's last sentence keep a long translation of
// the check box's text, or a tall check box, from being cut off or covered.
// Pure: no widgets; sizes in, rectangles out.
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

namespace zelvane {

struct TMessageLayoutInput {
  QSize Icon;
  QSize Label;
  bool ShowCheckBox = false;
  QSize CheckBox;
  bool ShowCheckLabel = false;
  QSize CheckLabel;
  int ButtonCount = 0;
  QSize Button;
};

struct TMessageLayout {
  QSize Client;
  QRect Icon;
  QRect Label;
  QRect CheckBox;    // empty unless shown
  QRect CheckLabel;  // empty unless shown
  std::vector<QRect> Buttons;  // in layout order
};

inline constexpr int kMessageMargin = 16;
inline constexpr int kMessageButtonGap = 8;
inline constexpr int kCheckLabelLeft = 40;

TMessageLayout LayOutMessage(const TMessageLayoutInput& input);

}  // namespace zelvane
