/*
 * Draws the cells of the task tree and runs their in-place editing. For painting, paint() fetches
 * the task behind an index, asks TaskCellStyle for colours and font flags, then draws either text
 * or, through PaintDrawn, a picture, swatch or bar. An edit passes through createEditor,
 * setEditorData and setModelData in that order. The start key and the text shown at opening are
 * kept in two mutable members, so the delegate handles one edit at a time. setModelData compares
 * EditorText with that opening text and hands a changed one to CommitText, leaving the model
 * unwritten.
 */
#include "ui/main/task_tree/task_tree_delegate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QTreeView>
#include <cmath>

#include "data/dm/name_lists.h"
#include "data/items/appointment.h"
#include "data/shared/control_lists.h"
#include "data/shared/date_serial.h"
#include "data/shared/display_switches.h"
#include "data/shared/user_formats.h"
#include "data/task_tree/task_cells.h"
#include "data/task_tree/task_columns.h"
#include "data/task_tree/task_tree_model.h"
#include "data/texts/data_module_texts.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/color_selector.h"
#include "ui/controls/item_images.h"
#include "ui/dialogs/item_pickers.h"
#include "ui/main/task_tree/task_tree_pictures.h"

namespace zelvane {

namespace {

constexpr TColor kSelectionColor = 0xEACAB6;
constexpr TColor kInactiveSelectionColor = 0xE0E0E0;
constexpr TColor kRowNumberColor = 0xE2E2E2;

// TColor is taken apart and rebuilt through its own component helpers here and in FromQColor, so
// neither function depends on the byte order inside a TColor.
QColor ToQColor(TColor color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}
TColor FromQColor(const QColor& color) {
  return MakeColor(color.red(), color.green(), color.blue());
}

// The model hands out the task's address as a number under ItemRole. An invalid index yields an
// empty variant, which converts to 0 and so to nullptr; callers that may see such an index test
// for it. The pointer is borrowed.
TAppointment* ItemOf(const QModelIndex& index) {
  return reinterpret_cast<TAppointment*>(index.data(TTaskTreeModel::ItemRole).value<quintptr>());
}

// Whole day number of the current moment: flooring the serial drops the time of day, so due dates
// compare by day.
double Today() {
  return std::floor(DateTimeToSerial(QDateTime::currentDateTime()));
}

QDate DateOfDay(double day) {
  return SerialToDateTime(day).date();
}
// Inverse of DateOfDay: midnight of the date becomes a serial, and the floor leaves a whole day
// number for ShortDateText.
double DayOfDate(const QDate& date) {
  return std::floor(DateTimeToSerial(QDateTime(date, QTime(0, 0))));
}

// A count beside a picture: 8-point bold black, 14 pixels right of the
// picture's left edge, on the cell's bottom.
void PaintCount(QPainter& painter, const QRect& cell, const QRect& picture, int count, const QFont& base) {
  // Works on a copy of the font, but the painter keeps the new font and pen afterwards. That is
  // harmless because paint() restores the painter once PaintDrawn returns.
  QFont font = base;
  font.setPointSize(8);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font);
  // drawText with a point takes the baseline, so the descent is subtracted to keep the glyphs
  // above the cell's bottom edge.
  painter.drawText(QPoint(picture.left() + 14, cell.bottom() - metrics.descent()), QString::number(count));
}

}  // namespace

// The view becomes the QObject parent and so deletes the delegate; m_view therefore stays valid
// for as long as the delegate is used by that view.
TTaskTreeDelegate::TTaskTreeDelegate(QTreeView& view, TTaskTreeModel& model)
    : QStyledItemDelegate(&view), m_view(view), m_model(model) {}

QSize TTaskTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // Only the height is replaced; the width stays with the base class. A font 10 pixels high gives
  // max(22, 21) = 22, one 16 pixels high gives 27. The floor of 22 leaves room for the 16-pixel
  // pictures.
  size.setHeight(std::max(22, option.fontMetrics.height() + 11));
  return size;
}

void TTaskTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  TAppointment* item = ItemOf(index);
  // This exit must stay ahead of save(): every later way out of the function has its own matching
  // restore().
  if (item == nullptr) return;
  const int column = index.column();
  const QRect cell = option.rect;
  painter->save();

  // The row number takes neither the task's style nor the GridLines settings. It draws its own
  // grey right and bottom edges and leaves early, so selection colours do not reach it.
  if (column == kColRowNumber) {
    painter->fillRect(cell, ToQColor(kRowNumberColor));
    painter->setPen(QColor(192, 192, 192));
    painter->drawLine(cell.topRight(), cell.bottomRight());
    painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    painter->drawText(cell.adjusted(1, 1, -2, -2), Qt::AlignCenter,
                      QString::number(index.data(TTaskTreeModel::RowNumberRole).toInt()));
    painter->restore();
    return;
  }

  const bool hasChildren = index.data(TTaskTreeModel::HasChildrenRole).toBool();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // With RowSelect off, a selected row is highlighted only in the column of the view's current
  // index; with it on, every column counts as focused.
  const bool focusedColumn = RowSelect || m_view.currentIndex().column() == column;
  // The palette's base colour serves twice: as the starting background given to TaskCellStyle and
  // as the value its answer is compared with below. Both must be the same value, or plain cells
  // would be filled.
  const TColor base = FromQColor(option.palette.color(QPalette::Base));
  TCellStyleInput input;
  input.Column = column;
  input.HasChildren = hasChildren;
  input.TopLevel = index.data(TTaskTreeModel::TopLevelRole).toBool();
  input.Background = base;
  input.FontColor = FromQColor(option.palette.color(QPalette::Text));
  input.Highlighted = selected && focusedColumn;
  input.HighlightColor = m_view.hasFocus() ? kSelectionColor : kInactiveSelectionColor;
  input.Today = Today();
  input.CriticalDueShow = CriticalDueShow;
  input.CriticalDue = CriticalDue;
  const TCellStyle style = TaskCellStyle(*item, input);
  if (style.Background != base) painter->fillRect(cell, ToQColor(style.Background));

  QFont font = option.font;
  if (IsDrawnTaskColumn(column)) {
    // PaintDrawn gets the plain option font; bold and strike-out from the style apply to text
    // cells alone.
    PaintDrawn(*painter, cell, column, index, font);
  } else {
    font.setBold(style.Bold);
    font.setStrikeOut(style.StrikeOut);
    painter->setFont(font);
    painter->setPen(ToQColor(style.Text));
    const QRect textRect = cell.adjusted(3, 0, -2, 0);
    // The text is elided with the metrics of the final font, after bold is set, because bold
    // glyphs are wider and would otherwise overrun the cell.
    const QString text = QFontMetrics(font).elidedText(TaskCellText(*item, column, hasChildren), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
  }

  // Grid lines come last so that neither the background fill nor a picture covers them. They lie
  // on the cell's own bottom and right pixels.
  if (GridLines.Horizontal || GridLines.Vertical) {
    painter->setPen(GridLines.Strong ? option.palette.color(QPalette::WindowText)
                                     : option.palette.color(QPalette::Button));
    if (GridLines.Horizontal) painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    if (GridLines.Vertical) painter->drawLine(cell.topRight(), cell.bottomRight());
  }
  painter->restore();
}

void TTaskTreeDelegate::PaintDrawn(QPainter& painter, const QRect& cell, int column, const QModelIndex& index,
                                   const QFont& font) const {
  // Dereferences without a test, relying on paint() having already turned away an index with no
  // task.
  TAppointment& item = *ItemOf(index);
  // Centres a 16 x 16 square: in a cell 40 wide and 22 high it starts 12 pixels from the left and
  // 3 from the top.
  const QRect picture(cell.left() + (cell.width() - 16) / 2, cell.top() + (cell.height() - 16) / 2, 16, 16);
  const bool pictureFits = cell.width() >= kMinPictureCellWidth;
  switch (column) {
    case kColFinished:
      if (pictureFits) {
        PaintTreePicture(painter, picture,
                         item.GetCompleted() >= 100 ? TTreePicture::CheckBoxTicked : TTreePicture::CheckBox);
      }
      break;
    case kColScheduled:
      if (pictureFits && item.IsScheduled()) {
        PaintTreePicture(painter, picture, TTreePicture::Scheduled);
        const int count = item.GetScheduledNumber();
        // A count is drawn from 2 upwards; the picture alone already says one. Attachments follow
        // the same rule.
        if (count >= 2) PaintCount(painter, cell, picture, count, font);
      }
      break;
    case kColAttachments:
      if (pictureFits && item.NrAttachments >= 1) {
        PaintTreePicture(painter, picture, TTreePicture::Attachments);
        if (item.NrAttachments >= 2) PaintCount(painter, cell, picture, item.NrAttachments, font);
      }
      break;
    case kColNotes:
      // The note lines are joined and trimmed first, so notes made of blank lines or spaces show
      // no picture.
      if (pictureFits && !item.GetNotes().join(QString()).trimmed().isEmpty()) {
        PaintTreePicture(painter, picture, TTreePicture::Notes);
      }
      break;
    case kColPriority:
      if (pictureFits) PriorityImage(item.GetPriority()).paint(&painter, picture);
      break;
    case kColColor:
      if (cell.width() >= kMinSwatchCellWidth) {
        // The height expression reduces to a 3-pixel margin above and below; the sides keep 4
        // pixels each.
        const QRect swatch(cell.left() + 4, cell.top() + (cell.height() - (cell.height() - 6)) / 2, cell.width() - 8,
                           cell.height() - 6);
        painter.setPen(Qt::black);
        painter.setBrush(ToQColor(item.Color));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
      }
      break;
    case kColCompletion:
      if (cell.width() >= kMinBarCellWidth) {
        QFont barFont = font;
        barFont.setFamily(QStringLiteral("Arial"));
        const QFontMetrics metrics(barFont);
        // The bar is as high as a line of its font, but leaves at least two pixels of the cell's
        // height free.
        const int height = std::min(metrics.height(), cell.height() - 2);
        const QRect bar(cell.left() + 3, cell.top() + (cell.height() - height) / 2, cell.width() - 6, height);
        painter.setPen(QColor(0x00, 0x00, 0xC0));
        painter.setBrush(Qt::white);
        painter.drawRect(bar.adjusted(0, 0, -1, -1));
        // Values outside 0 to 100 are clamped for display, so the filled part cannot run past the
        // frame.
        const int percent = std::clamp(item.GetCompleted(), 0, 100);
        // In a cell 106 wide the bar is 100 wide. At 50 percent filled is 50 and the gradient
        // covers 48 pixels; at 100 percent it covers 98, exactly the space inside the one-pixel
        // frame. At 1 percent filled is 1, and the max() below turns the negative width into 0.
        const int filled = static_cast<int>(std::lround(percent * bar.width() / 100.0));
        if (percent > 0 && filled > 0) {
          QLinearGradient gradient(0, bar.top(), 0, bar.bottom());
          const QColor band(0xA6, 0xCA, 0xF0);
          gradient.setColorAt(0, band);
          gradient.setColorAt(0.5, Qt::white);
          gradient.setColorAt(1, band);
          painter.fillRect(QRect(bar.left() + 1, bar.top() + 1, std::max(0, filled - 2), bar.height() - 2), gradient);
        }
        painter.setFont(barFont);
        painter.setPen(Qt::black);
        painter.drawText(bar, Qt::AlignCenter, QString::number(percent) + QLatin1Char('%'));
      }
      break;
    default:
      break;
  }
}

// --- Editors

QWidget* TTaskTreeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
  // Column decides the editor; a column without a case returns nullptr, which tells the view not
  // to edit. The parent passed in owns the new widget.
  QWidget* editor = nullptr;
  switch (index.column()) {
    case kColTask: {
      editor = new QLineEdit(parent);
      break;
    }
    case kColDuration: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(true);
      QStringList items;
      FillReminderList(items, false);
      combo->addItems(items);
      // The combo has a completer only once it is editable, so setEditable must come before these
      // two calls.
      combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
      combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
      editor = combo;
      break;
    }
    case kColCreated:
    case kColDateCompleted:
    case kColDue: {
      auto* date = new QDateEdit(parent);
      date->setCalendarPopup(true);
      date->setDisplayFormat(UserFormats().ShortDateFormat);
      editor = date;
      break;
    }
    case kColCategories:
    case kColAssignees: {
      QStringList names;
      const bool categories = index.column() == kColCategories;
      if (categories) {
        FillCategoryNames(names);
      } else {
        FillAssigneeNames(names);
      }
      auto* edit = new TButtonEdit(parent);
      edit->SetCompletion(names, true);
      const TItemPickers& pickers = ItemPickers();
      // With no picker installed for this column the button is disabled, while typing names still
      // works.
      edit->SetButtonEnabled(categories ? bool(pickers.PickCategories) : bool(pickers.PickAssignees));
      // The pick dialog replaces the edit: the picked names are saved at once.
      connect(edit, &TButtonEdit::ButtonClick, this, [this, edit, column = index.column()] {
        // createEditor is const, so the lambda holds a const pointer, while emitting the signal
        // needs a non-const one. No commitData is sent here, so text typed before the button press
        // is not committed. The zero timer calls PickNames from the event loop, after this click
        // has been handled.
        auto* self = const_cast<TTaskTreeDelegate*>(this);
        emit self->closeEditor(edit, QAbstractItemDelegate::NoHint);
        if (PickNames) QTimer::singleShot(0, self, [self, column] { self->PickNames(column); });
      });
      editor = edit;
      break;
    }
    case kColColor: {
      auto* selector = new TColorSelector(parent);
      selector->SetNoColorCaption(siLang_DM().Text(43));
      // Choosing a colour ends the edit; the palette opens at once.
      connect(selector, &TColorSelector::OnSelect, this, [this, selector] {
        auto* self = const_cast<TTaskTreeDelegate*>(this);
        // The commit must precede closeEditor, since setModelData reads the chosen colour from the
        // widget.
        emit self->commitData(selector);
        emit self->closeEditor(selector);
      });
      // The menu is opened from the event loop, once the view has placed and filled the editor.
      // With the selector as context, the call is dropped if the editor is gone by then.
      QTimer::singleShot(0, selector, [selector] { selector->showMenu(); });
      editor = selector;
      break;
    }
    case kColStatus: {
      auto* combo = new QComboBox(parent);
      QStringList names;
      FillStatusList(names);
      combo->addItems(names);
      editor = combo;
      break;
    }
    default:
      return nullptr;
  }
  editor->setObjectName(QStringLiteral("TaskCellEditor"));
  // Routes the editor's keys through eventFilter below, which handles Up and Down and leaves the
  // rest to the base class.
  editor->installEventFilter(const_cast<TTaskTreeDelegate*>(this));
  return editor;
}

void TTaskTreeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  TAppointment* item = ItemOf(index);
  if (item == nullptr) return;
  // The start key is used once and cleared, so the next edit does not begin with a stale
  // character.
  const QChar key = m_startKey;
  m_startKey = QChar();
  // Passes false where paint() passes the real child flag, so the editor gets the text of a task
  // without children.
  const QString text = TaskCellText(*item, index.column(), false);
  m_startText = text;
  if (auto* names = qobject_cast<TButtonEdit*>(editor)) {
    names->setText(text);
    if (key.isNull()) {
      names->selectAll();
    } else {
      names->clear();
      // The key is replayed as a key press carrying just its text, not set with setText, so
      // completion reacts as it does to real typing.
      QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
      QCoreApplication::sendEvent(names, &typed);
    }
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(key.isNull() ? text : QString(key));
    if (key.isNull()) line->selectAll();
  } else if (auto* date = qobject_cast<QDateEdit*>(editor)) {
    const std::optional<double> day = ReadShortDate(text);
    QDate shown = day ? DateOfDay(*day) : QDate::currentDate();
    // A null key sorts below '1' and leaves the date alone. With the 23rd shown, key 5 selects the
    // 5th of the same month and year. The daysInMonth test fails only for an invalid date, where
    // it returns 0.
    if (key >= QLatin1Char('1') && key <= QLatin1Char('9')) {
      const int wanted = key.digitValue();
      if (wanted <= shown.daysInMonth()) shown = QDate(shown.year(), shown.month(), wanted);
    }
    date->setDate(shown);
  } else if (auto* selector = qobject_cast<TColorSelector*>(editor)) {
    selector->SetSelectedColor(item->Color);
    // Replaces the cell text with the colour number, the form EditorText returns for a selector;
    // otherwise an untouched colour would look changed.
    m_startText = QString::number(item->Color);
  } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) {
      if (key.isNull()) {
        combo->setEditText(text);
        combo->lineEdit()->selectAll();
      } else {
        combo->setEditText(QString());
        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QCoreApplication::sendEvent(combo->lineEdit(), &typed);
      }
    } else {
      // A text missing from the list selects the first entry.
      const int found = combo->findText(text);
      combo->setCurrentIndex(found < 0 ? 0 : found);
    }
  }
}

QString TTaskTreeDelegate::EditorText(QWidget* editor) {
  // The result must have the same form as m_startText from setEditorData, because setModelData
  // compares the two. A combo entry with attached data yields that number, one without yields its
  // text.
  if (auto* selector = qobject_cast<TColorSelector*>(editor)) return QString::number(selector->SelectedColor());
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  if (auto* date = qobject_cast<QDateEdit*>(editor)) return ShortDateText(DayOfDate(date->date()));
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) return combo->currentText();
    const QVariant data = combo->currentData();
    return data.isValid() ? QString::number(data.toInt()) : combo->currentText();
  }
  return {};
}

void TTaskTreeDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  const QString text = EditorText(editor);
  // An editor left as it opened changes nothing.
  if (text == m_startText) return;
  // The index is passed on as it is; without a handler the edited text is dropped.
  if (CommitText) CommitText(index, text);
}

void TTaskTreeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
  QRect rect = option.rect;
  if (index.column() == kColColor) rect.setRight(rect.right() - 4);
  // Widens a narrow cell's editor to its minimum size, so it may cover part of the next column.
  rect.setWidth(std::max(rect.width(), editor->minimumSizeHint().width()));
  editor->setGeometry(rect);
}

bool TTaskTreeDelegate::eventFilter(QObject* object, QEvent* event) {
  // Up and Down in a line edit move the caret as Left and Right do.
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(object) != nullptr) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      // The replacement event passes through this filter again, but as Left or Right it no longer
      // matches and goes on to the base class. Modifiers are kept, so Shift+Up extends the
      // selection by one character. A combo is not a QLineEdit and keeps Up and Down for its list.
      QKeyEvent moved(QEvent::KeyPress, key->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
                      key->modifiers());
      QCoreApplication::sendEvent(object, &moved);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

}  // namespace zelvane
