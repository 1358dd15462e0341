// ui/controls/checked_date_edit.h
// TCheckedDateEdit: a date picker that may be left empty, our stand-in for a
// date-time picker with a check box: a check box (no caption) in front of a
// date edit with a calendar to drop down, in the user's short date format.
// While the box is unchecked the date edit is disabled and the date counts
// as none; the box can be hidden (ShowCheckBox off), and the picker is then
// always checked. Changed is emitted when the date or the box changes, by
// the user or the program; owners that load values ignore it while loading.
// Threads: user-interface thread only.
#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

namespace zelvane {

class TCheckedDateEdit : public QWidget {
  Q_OBJECT

 public:
  explicit TCheckedDateEdit(QWidget* parent = nullptr);

  QDate Date() const;
  void SetDate(const QDate& date);
  bool Checked() const;
  void SetChecked(bool checked);
  bool ShowCheckBox() const { return m_showCheckBox; }
  void SetShowCheckBox(bool show);

  QCheckBox& CheckBox() { return *m_checkBox; }
  QDateEdit& DateEdit() { return *m_dateEdit; }

 signals:
  void Changed();

 private:
  void UpdateEnabling();

  QCheckBox* m_checkBox;
  QDateEdit* m_dateEdit;
  bool m_showCheckBox = true;
};

}  // namespace zelvane
