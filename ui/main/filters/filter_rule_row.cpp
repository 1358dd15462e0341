/*
 * Edits one filter rule through a row of controls, with m_rule as the one place that holds its
 * state. User input is written into m_rule by the signal handlers, and the controls are refilled
 * from m_rule whenever the field, the rule or the language changes. A refill runs in a fixed
 * order: field, relations, values, then the choice of the visible value control. m_showing is
 * raised while code fills the controls, so the handlers that check it don't take those changes for
 * user input. Listeners learn of changes through RuleChanged, whose flag says whether to filter
 * now or wait.
 */
#include "ui/main/filters/filter_rule_row.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>

#include "data/filters/filter_texts.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/color_selector.h"

namespace zelvane {

namespace {

constexpr int kGap = 4;
// What a value needs to stay readable (a date, a short word).
constexpr int kValueRoom = 110;

int TodayNumber() {
  return static_cast<int>(ClockToday());
}

// Turns a stored day number back into a date, the inverse of the daysTo() call in the dateChanged
// handler; day 0 is kSerialDateBase itself.
QDate DayToDate(int day) {
  return kSerialDateBase.addDays(day);
}

}  // namespace

TfrmFiltersubframe::TfrmFiltersubframe(QWidget* parent)
    : QWidget(parent),
      FieldCombo(new QComboBox(this)),
      RelationCombo(new QComboBox(this)),
      ValueEdit(new QLineEdit(this)),
      ValueCombo(new QComboBox(this)),
      ValueDate(new QDateEdit(this)),
      ValueColor(new TColorSelector(this)),
      SpeedButton1(new QToolButton(this)) {
  setObjectName(QStringLiteral("frmFiltersubframe"));
  FieldCombo->setObjectName(QStringLiteral("FieldCombo"));
  RelationCombo->setObjectName(QStringLiteral("RelationCombo"));
  ValueEdit->setObjectName(QStringLiteral("ValueEdit"));
  ValueCombo->setObjectName(QStringLiteral("ValueCombo"));
  ValueDate->setObjectName(QStringLiteral("ValueDate"));
  ValueColor->setObjectName(QStringLiteral("ValueColor"));
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  ValueDate->setCalendarPopup(true);
  ValueDate->setDate(DayToDate(TodayNumber()));
  QFont bold(QStringLiteral("Arial"));
  bold.setBold(true);
  SpeedButton1->setFont(bold);
  SpeedButton1->setAutoRaise(true);
  RelationCombo->setEnabled(false);
  for (QWidget* control : std::initializer_list<QWidget*>{FieldCombo, RelationCombo, ValueEdit, ValueCombo, ValueDate,
                                                          ValueColor}) {
    control->installEventFilter(this);
  }
  // The first filling happens before the signals are connected, so building the row reports no
  // change.
  UpdateStrings();
  ShowValueControl();

  connect(FieldCombo, &QComboBox::activated, this, &TfrmFiltersubframe::FieldComboSelect);
  connect(RelationCombo, &QComboBox::activated, this, &TfrmFiltersubframe::RelationComboSelect);
  // textEdited comes only from the user's typing and not from setText(), so this handler needs no
  // m_showing check.
  connect(ValueEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
    m_rule.Text = text;
    Changed(false);
  });
  connect(ValueEdit, &QLineEdit::editingFinished, this, [this] { Changed(true); });
  // A fixed list re-filters at once; a typed length when it is confirmed.
  connect(ValueCombo, &QComboBox::activated, this, [this](int index) {
    if (m_showing || index < 0 || index >= static_cast<int>(m_entries.size())) return;
    m_rule.Text = m_entries[static_cast<std::size_t>(index)].Text;
    // Only a fixed list has a value behind its text. In an editable combo the entry merely
    // supplies text, and ListValue stays as it was.
    if (ValueComboIsList(m_rule.Kind())) m_rule.ListValue = m_entries[static_cast<std::size_t>(index)].Value;
    Changed(true);
  });
  // Unlike textEdited, this signal also fires when FillValues() calls setEditText(), which is why
  // m_showing is tested.
  connect(ValueCombo, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (m_showing || ValueComboIsList(m_rule.Kind())) return;
    m_rule.Text = text;
    Changed(false);
  });
  connect(ValueDate, &QDateEdit::dateChanged, this, [this](const QDate& date) {
    if (m_showing) return;
    m_rule.Day = static_cast<int>(kSerialDateBase.daysTo(date));
    Changed(true);
  });
  connect(ValueColor, &TColorSelector::OnSelect, this, [this](TColor color) {
    m_rule.Color = color;
    // A colour choice re-filters even while the row loads.
    emit RuleChanged(true);
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { emit RemoveClicked(); });
}

void TfrmFiltersubframe::UpdateStrings() {
  const TLocalizedTexts& texts = FilterRowTexts();
  // Hints are looked up by object name, for example "FieldCombo.Hint", so the names must be set
  // before UpdateStrings() runs.
  const auto hint = [&](QWidget* control) {
    control->setToolTip(texts.Text(control->objectName() + QStringLiteral(".Hint")));
  };
  for (QWidget* control : std::initializer_list<QWidget*>{FieldCombo, RelationCombo, ValueEdit, ValueCombo, ValueDate,
                                                          ValueColor, SpeedButton1}) {
    hint(control);
  }
  SpeedButton1->setText(texts.Text(QStringLiteral("SpeedButton1.Caption")));
  ValueColor->SetNoColorCaption(texts.Text(QStringLiteral("ValueColor.NoColor")));
  m_showing = true;
  FieldCombo->clear();
  FieldCombo->addItems(FilterFieldCaptions());
  FieldCombo->setCurrentIndex(IsFilterField(m_rule.Field) ? m_rule.Field : -1);
  m_showing = false;
  FillRelations();
  FillValues();
  ShowValueControl();
  updateGeometry();
  // New captions can change FieldWidth() while the row keeps its size, and then Qt sends no resize
  // event. The controls are therefore placed again by hand; null is fine here because the handler
  // doesn't use its argument.
  resizeEvent(nullptr);
}

void TfrmFiltersubframe::SetRule(const TFilterRule& rule, const TFilterValueLists& lists) {
  // Both members are stored before any control is touched, because FillRelations() and
  // FillValues() read them and not the arguments.
  m_rule = rule;
  m_lists = lists;
  m_showing = true;
  FieldCombo->setCurrentIndex(IsFilterField(rule.Field) ? rule.Field : -1);
  m_showing = false;
  FillRelations();
  FillValues();
  ShowValueControl();
}

// Lowers m_showing at its end instead of restoring the earlier value, as FillValues() does too. A
// caller can't keep the flag raised across these calls and has to raise it again for its own
// changes.
void TfrmFiltersubframe::FillRelations() {
  m_showing = true;
  RelationCombo->clear();
  RelationCombo->addItems(FilterRelationTexts(m_rule.Kind()));
  RelationCombo->setEnabled(RelationCombo->count() > 0);
  RelationCombo->setCurrentIndex(IsRelationOf(m_rule.Kind(), m_rule.Relation) ? m_rule.Relation : -1);
  m_showing = false;
}

void TfrmFiltersubframe::FillValues() {
  m_showing = true;
  const TFilterKind kind = m_rule.Kind();
  // Entry i of m_entries has to stay item i of ValueCombo, since the activated handler uses the
  // combo's index to look up the entry.
  m_entries = ValueListFor(kind, m_lists);
  ValueCombo->clear();
  // The combo has to be editable before setEditText() below, which has no effect without a line
  // edit.
  ValueCombo->setEditable(!ValueComboIsList(kind));
  for (const TFilterValueEntry& entry : m_entries) ValueCombo->addItem(entry.Text);
  if (ValueComboIsList(kind)) {
    int chosen = -1;
    // Entries may share a value, so a match on value and text is preferred. With entries (3, "A")
    // and (3, "B"), a rule holding 3 and "B" selects index 1. If the rule's text is "C", the
    // second search falls back to the first entry with value 3, index 0. A rule without a
    // ListValue selects nothing.
    if (m_rule.ListValue) {
      for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].Value == *m_rule.ListValue && m_entries[i].Text == m_rule.Text) chosen = static_cast<int>(i);
      }
      if (chosen < 0) {
        for (std::size_t i = 0; i < m_entries.size() && chosen < 0; ++i)
          if (m_entries[i].Value == *m_rule.ListValue) chosen = static_cast<int>(i);
      }
    }
    ValueCombo->setCurrentIndex(chosen);
  } else {
    ValueCombo->setCurrentIndex(-1);
    ValueCombo->setEditText(m_rule.Text);
  }
  // A percentage accepts digits only, and an empty text is valid too. Other kinds must drop the
  // validator, or it would go on blocking letters after a change of field.
  if (m_rule.Kind() == TFilterKind::Percentage) {
    ValueEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ValueEdit));
  } else {
    ValueEdit->setValidator(nullptr);
  }
  ValueEdit->setText(m_rule.Text);
  // Day 0 counts as no date yet. The control then shows today, but m_rule.Day stays 0 because
  // m_showing holds off the dateChanged handler.
  ValueDate->setDate(DayToDate(m_rule.Day != 0 ? m_rule.Day : TodayNumber()));
  ValueColor->SetSelectedColor(m_rule.Color);
  m_showing = false;
}

void TfrmFiltersubframe::ShowValueControl() {
  const TValueControl control = m_rule.Control();
  ValueEdit->setVisible(control == TValueControl::Edit);
  ValueCombo->setVisible(control == TValueControl::Combo);
  ValueDate->setVisible(control == TValueControl::Date);
  ValueColor->setVisible(control == TValueControl::Color);
}

void TfrmFiltersubframe::FieldComboSelect(int index) {
  if (m_showing) return;
  // Picking the current field again keeps its relation and value; another field replaces the whole
  // rule.
  if (index == m_rule.Field) return;
  TFilterRule rule;
  rule.Field = index;
  // The first relation is chosen with the field; the value starts empty,
  // the date at today and the colour at white.
  rule.Relation = RelationCount(rule.Kind()) > 0 ? 0 : -1;
  rule.Day = TodayNumber();
  m_rule = rule;
  FillRelations();
  FillValues();
  ShowValueControl();
  Changed(true);
}

void TfrmFiltersubframe::RelationComboSelect(int index) {
  if (m_showing || index == m_rule.Relation) return;
  m_rule.Relation = index;
  // A relation change keeps the value already entered. Only a missing date is filled in, so that
  // the rule holds the day the control is showing.
  if (m_rule.Control() == TValueControl::Date && m_rule.Day == 0) m_rule.Day = TodayNumber();
  ShowValueControl();
  Changed(true);
}

void TfrmFiltersubframe::Changed(bool refilter) {
  emit RuleChanged(refilter && !Loading);
}

bool TfrmFiltersubframe::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter takes the typed value and filters; the key goes no further.
      if (watched == ValueCombo && !ValueComboIsList(m_rule.Kind())) m_rule.Text = ValueCombo->currentText();
      if (watched == ValueEdit) m_rule.Text = ValueEdit->text();
      Changed(true);
      // Consuming the key also keeps an editable QComboBox from adding the typed text to its list,
      // which would put the items out of step with m_entries.
      return true;
    }
  } else if (event->type() == QEvent::FocusOut && watched == ValueCombo && ValueCombo->isEditable()) {
    // Leaving the editable combo confirms its text, as editingFinished does for ValueEdit. The
    // text is already in m_rule through editTextChanged, and the event still goes on to the base
    // class.
    Changed(true);
  }
  return QWidget::eventFilter(watched, event);
}

int TfrmFiltersubframe::FieldWidth() const {
  const QFontMetrics metrics(FieldCombo->font());
  int widest = 0;
  for (int i = 0; i < FieldCombo->count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(FieldCombo->itemText(i)));
  // Every row gets the same widths: the widest relation of any kind counts.
  for (const TFilterKind kind : {TFilterKind::Text, TFilterKind::Date, TFilterKind::Duration, TFilterKind::YesNo,
                                 TFilterKind::Status}) {
    for (const QString& text : FilterRelationTexts(kind)) widest = std::max(widest, metrics.horizontalAdvance(text));
  }
  // Room for the drop-down arrow and the frame.
  return widest + FieldCombo->sizeHint().height() + 16;
}

// The extra 2 pixels leave one above and one below the controls; resizeEvent() takes them off
// again, so the two must change together.
QSize TfrmFiltersubframe::sizeHint() const {
  const int height = std::max({FieldCombo->sizeHint().height(), ValueDate->sizeHint().height(),
                               ValueColor->sizeHint().height(), SpeedButton1->sizeHint().height()});
  return {2 * FieldWidth() + 3 * kGap + 120 + SpeedButton1->sizeHint().width() + 20, height + 2};
}

void TfrmFiltersubframe::resizeEvent(QResizeEvent* /*event*/) {
  const int height = sizeHint().height() - 2;
  const int remove = SpeedButton1->sizeHint().width();
  // In a narrow pane the two combos give up room before the value does: a
  // value cut to a few letters cannot be read, a combo's list still shows
  // its texts whole.
  const int room = width() - remove - 20;
  // With FieldWidth() 150 and a 20 px button, a 600 px row has room 560: the combos get their full
  // 150 and the value 260. At 400 px the room is 360, so each combo shrinks to (360 - 110) / 2 =
  // 125 and the value keeps 110. At 200 px the lower limits apply: 60 for each combo and 40 for
  // the value.
  const int field = std::min(FieldWidth(), std::max(60, (room - kValueRoom) / 2));
  const int value = std::max(40, room - 2 * field);
  FieldCombo->setGeometry(0, 1, field, height);
  RelationCombo->setGeometry(field + kGap, 1, field, height);
  for (QWidget* control : std::initializer_list<QWidget*>{ValueEdit, ValueCombo, ValueDate, ValueColor}) {
    control->setGeometry(2 * field + 2 * kGap, 1, value, height);
  }
  SpeedButton1->setGeometry(width() - remove - kGap, 1, remove, height);
}

}  // namespace zelvane
