/*
 * Couples a check box with a date edit and keeps one rule: the date edit is enabled exactly when
 * Checked() is true. Changes of the box's state or visibility therefore run UpdateEnabling.
 * Toggles and date changes both end in Changed.
 */
#include "ui/controls/checked_date_edit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

#include "data/shared/user_formats.h"

namespace zelvane {

TCheckedDateEdit::TCheckedDateEdit(QWidget* parent) : QWidget(parent) {
  m_checkBox = new QCheckBox(this);
  m_checkBox->setObjectName(QStringLiteral("CheckBox"));
  m_checkBox->setChecked(true);
  m_dateEdit = new QDateEdit(this);
  m_dateEdit->setObjectName(QStringLiteral("DateEdit"));
  m_dateEdit->setCalendarPopup(true);
  m_dateEdit->setDisplayFormat(UserFormats().ShortDateFormat);
  // Box and date get their start values before the connections below, so construction emits no
  // Changed.
  m_dateEdit->setDate(QDate::currentDate());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(m_checkBox);
  row->addWidget(m_dateEdit, 1);
  setFocusProxy(m_dateEdit);
  connect(m_checkBox, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    emit Changed();
  });
  connect(m_dateEdit, &QDateEdit::dateChanged, this, [this] { emit Changed(); });
}

QDate TCheckedDateEdit::Date() const {
  return m_dateEdit->date();
}

void TCheckedDateEdit::SetDate(const QDate& date) {
  // An invalid date leaves the shown one in place; having no date is expressed by the box alone.
  if (date.isValid()) m_dateEdit->setDate(date);
}

bool TCheckedDateEdit::Checked() const {
  // A hidden box counts as checked, whatever state it still holds.
  return !m_showCheckBox || m_checkBox->isChecked();
}

void TCheckedDateEdit::SetChecked(bool checked) {
  m_checkBox->setChecked(checked);
  UpdateEnabling();
}

void TCheckedDateEdit::SetShowCheckBox(bool show) {
  m_showCheckBox = show;
  m_checkBox->setVisible(show);
  UpdateEnabling();
}

void TCheckedDateEdit::UpdateEnabling() {
  m_dateEdit->setEnabled(Checked());
}

}  // namespace zelvane
