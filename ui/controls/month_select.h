// ui/controls/month_select.h
// TfrmMonthSelect: the month list a click on a calendar's month title opens.
// A borderless pop-up with one list, ListBox1, of 13 months (the long month
// name of the locale, a blank and the year), from six months before to six
// after the clicked month; the clicked month (item 6) is selected and items 3
// to 9 show. A click on an item reports how many months it lies from the
// clicked one (item index - 6) and closes the list; so do Escape and a click
// elsewhere (closing without a choice reports nothing). The pop-up frees
// itself when closed.
// Threads: user-interface thread only.
#pragma once

#include <QWidget>
#include <functional>

class QListWidget;
class QListWidgetItem;

namespace zelvane {

class TfrmMonthSelect : public QWidget {
 public:
  using TOnChosen = std::function<void(int monthsMoved)>;
  static constexpr int kItemCount = 13;
  static constexpr int kClickedItem = 6;
  static constexpr int kShownItems = 7;

  // monthIndex: year x 12 + month - 1 of the clicked month.
  TfrmMonthSelect(int monthIndex, const QFont& font, const QLocale& locale, TOnChosen onChosen,
                  QWidget* parent = nullptr);

  QListWidget& ListBox1() { return *m_listBox1; }
  int MonthIndex() const { return m_monthIndex; }
  // Shows the list centred on a point of the screen, wholly on that screen.
  void ShowCentredOn(const QPoint& globalPoint);

 private:
  void ItemClicked(QListWidgetItem* item);

  QListWidget* m_listBox1;
  int m_monthIndex;
  TOnChosen m_onChosen;
};

}  // namespace zelvane
