// ui/main/filters/filter_rule_row.h
// TfrmFiltersubframe: one rule row of the filter pane: FieldCombo,
// RelationCombo, the value controls (ValueEdit, ValueCombo, ValueDate,
// ValueColor; the rule's field and relation decide which one shows,
// data/filters/filter_fields.h) and the remove button SpeedButton1.
// The row edits a TFilterRule (data/filters/rule_text.h) and reports each
// change with RuleChanged(refilter): refilter is false while the row is
// Loading and for changes that wait (typing in ValueEdit re-filters when the
// edit is left or Enter is pressed). Enter is swallowed.
// Layout: the relation combo stands 4 px right of the field combo with its
// width; the value controls 4 px right of that, all at one place, as wide
// as the row leaves; the remove button 4 px from the right edge.
// Threads: user-interface thread only.
#pragma once

#include <QWidget>

#include "data/filters/rule_text.h"
#include "data/filters/value_lists.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace zelvane {

class TColorSelector;

class TfrmFiltersubframe : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmFiltersubframe(QWidget* parent = nullptr);

  QComboBox* FieldCombo;
  QComboBox* RelationCombo;
  QLineEdit* ValueEdit;
  QComboBox* ValueCombo;
  QDateEdit* ValueDate;
  TColorSelector* ValueColor;
  QToolButton* SpeedButton1;

  bool Loading = false;
  const TFilterRule& Rule() const { return m_rule; }
  // Shows a rule; `lists` gives the category and assignee entries.
  void SetRule(const TFilterRule& rule, const TFilterValueLists& lists);
  void UpdateStrings();
  QSize sizeHint() const override;

 signals:
  void RuleChanged(bool refilter);
  void RemoveClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FieldComboSelect(int index);
  void RelationComboSelect(int index);
  void ShowValueControl();
  void FillValues();
  void FillRelations();
  void Changed(bool refilter);
  int FieldWidth() const;

  TFilterRule m_rule;
  TFilterValueLists m_lists;
  TFilterValueList m_entries;  // what ValueCombo lists
  bool m_showing = false;      // the controls are being set from m_rule
};

}  // namespace zelvane
