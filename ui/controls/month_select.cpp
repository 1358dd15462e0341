/*
 * Offers the months around a given one in a pop-up list and reports the choice as an offset. The
 * constructor fills and sizes the list, ShowCentredOn places and shows it, and a click runs
 * ItemClicked, which closes the window and then calls the call-back. That call-back is moved out
 * on the first click, so it runs at most once.
 */
#include "ui/controls/month_select.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls/ner_calendar_layout.h"

namespace zelvane {

TfrmMonthSelect::TfrmMonthSelect(int monthIndex, const QFont& font, const QLocale& locale, TOnChosen onChosen,
                                 QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), m_monthIndex(monthIndex), m_onChosen(std::move(onChosen)) {
  setObjectName(QStringLiteral("frmMonthSelect"));
  // Closing deletes the object, so it must be created with new and not be used by its creator
  // after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(font);
  m_listBox1 = new QListWidget(this);
  m_listBox1->setObjectName(QStringLiteral("ListBox1"));
  m_listBox1->viewport()->setCursor(Qt::PointingHandCursor);
  m_listBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_listBox1->setUniformItemSizes(true);
  const QFontMetrics metrics(font);
  // The designed 13-pixel items, or taller for a larger font.
  const int itemHeight = std::max(13, metrics.height() + 2);
  int widest = 0;
  for (int i = 0; i < kItemCount; ++i) {
    // Row 0 lies six months back: for January 2024 the index is 24288, and row 0 is 24282, July
    // 2023.
    const QDate month = TNerCalendarLayout::MonthStart(monthIndex - kClickedItem + i);
    const QString text = locale.standaloneMonthName(month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
                         QString::number(month.year());
    auto* item = new QListWidgetItem(text, m_listBox1);
    item->setTextAlignment(Qt::AlignCenter);
    item->setSizeHint(QSize(0, itemHeight));
    widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  m_listBox1->setCurrentRow(kClickedItem);
  connect(m_listBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ItemClicked(item); });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_listBox1);
  const int frame = 2 * m_listBox1->frameWidth();
  const int scrollBar = m_listBox1->verticalScrollBar()->sizeHint().width();
  // Room for the widest name, a margin and the scroll bar; with 13-pixel items the height is 7 *
  // 13 + 4 = 95 plus the frame.
  setFixedSize(widest + 24 + scrollBar + frame, kShownItems * itemHeight + 4 + frame);
  // Row 6 - 7 / 2 = 3 goes to the top, which puts the clicked month in the middle of the seven
  // shown.
  m_listBox1->scrollToItem(m_listBox1->item(kClickedItem - kShownItems / 2), QAbstractItemView::PositionAtTop);
}

void TfrmMonthSelect::ShowCentredOn(const QPoint& globalPoint) {
  QRect frame(QPoint(0, 0), size());
  frame.moveCenter(globalPoint);
  if (const QScreen* screen = QGuiApplication::screenAt(globalPoint); screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // right() is the last pixel inside the area, hence the + 1: with an area of 0 to 1919 and a
    // width of 200, the left edge may reach 1720. The inner max keeps the upper bound from falling
    // below the lower, which std::clamp does not allow; a list too wide for the screen starts at
    // its left edge.
    frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height() + 1)));
  }
  move(frame.topLeft());
  show();
  m_listBox1->setFocus();
  // Scrolling takes hold once the list has its size.
  m_listBox1->scrollToItem(m_listBox1->item(kClickedItem - kShownItems / 2), QAbstractItemView::PositionAtTop);
}

void TfrmMonthSelect::ItemClicked(QListWidgetItem* item) {
  const int row = m_listBox1->row(item);
  // Close first: the call-back repaints the calendar under the list.
  TOnChosen chosen = std::move(m_onChosen);
  close();
  // Uses only locals, as close() has set the deletion of this object going. Row 9 reports 3, row 6
  // reports 0.
  if (chosen && row >= 0) chosen(row - kClickedItem);
}

}  // namespace zelvane
