// ui/dialogs/overlay_info.h
// TfrmOverlayInfo: the small window that tells the user what the data layer
// is waiting for (locking the data file, or waiting while another instance
// holds it): no border, always on top, at least 300 x 50 (it grows to show a
// longer text whole), rounded corners (20 x 20), background colour
// 9597516 (red 76, green 115, blue 146), one centred white label TntLabel1
// in "Tahoma" 8 points (the desktop's sans serif where Tahoma is missing),
// centred on the main window. It takes no input.
//
// ShowOverlayInfo makes the one overlay when there is none (which disables
// the main window), sets its text (a carriage return breaks the line) and,
// unless the main window is hidden in the notification area, shows it and
// paints it at once. HideOverlayInfo closes it, enables the main window
// again and frees it. At most one exists.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace zelvane {

class TfrmOverlayInfo : public QWidget {
 public:
  static constexpr QSize kDesignedSize{300, 50};
  static constexpr QRgb kBackground = qRgb(76, 115, 146);

  TfrmOverlayInfo();
  QLabel& TntLabel1() { return *m_label; }
  // Sets the text and fits the window to it.
  void SetText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* m_label;
};

void ShowOverlayInfoForm(const QString& text);
void HideOverlayInfoForm();
// The overlay while one exists, else nullptr.
TfrmOverlayInfo* OverlayInfoForm();

}  // namespace zelvane
