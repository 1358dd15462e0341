// ui/dialogs/tip_of_the_day.h
// TTipOfTheDay and ShowTipsDialog: the tip of the day. The tips come from
// "tips.txt" beside the executable (data/window/tips.h); without it the
// dialog does not show and both values stay. The dialog starts at tipIndex
// (the first tip when that lies beyond a shorter file), "Next tip" and
// "Previous tip" wrap; on closing showOnStartup takes the check box and
// tipIndex the tip after the one shown last.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QStringList>

#include "data/window/tips.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace zelvane {

class TTipOfTheDay : public QDialog {
  Q_OBJECT

 public:
  TTipOfTheDay(const QStringList& tips, bool showOnStartup, int tipIndex, QWidget* parent);

  bool ShowOnStartup() const;
  int NextTipIndex() const { return m_cursor.NextStartIndex(); }

  QLabel* Label2 = nullptr;  // the tip
  QPushButton* PreviousButton = nullptr;
  QPushButton* NextButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QCheckBox* CheckBox1 = nullptr;

 private:
  void ShowTip();

  QStringList m_tips;
  TTipCursor m_cursor;
};

// tipsFile: empty for "tips.txt" beside the executable. False when no
// dialog showed (no tips).
bool ShowTipsDialog(bool& showOnStartup, int& tipIndex, QWidget* parent, const QString& tipsFile = {});

}  // namespace zelvane
