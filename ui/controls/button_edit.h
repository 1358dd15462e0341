// ui/controls/button_edit.h
// TButtonEdit: a one-line edit with a "..." button at its right end (the
// category and assignee fields), reporting ButtonClick for a click on the
// button and for a double click in the edit. It completes names while they
// are typed: each typed character may complete the name being typed from
// SetCompletion's candidates, the completed rest selected, by
// AutocompleteOnKeyPress (data/shared/autocomplete.h), in a ";"-separated
// list when inList is set. Exited is emitted when the edit loses the focus
// (the owner takes its text then). The button can be disabled alone.
// Threads: user-interface thread only.
#pragma once

#include <QLineEdit>
#include <QStringList>

class QAction;

namespace zelvane {

class TButtonEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TButtonEdit(QWidget* parent = nullptr);

  // The candidates are borrowed by copy; an empty list completes nothing.
  void SetCompletion(const QStringList& candidates, bool inList);
  void SetButtonEnabled(bool enabled);
  bool ButtonEnabled() const;
  void SetButtonHint(const QString& hint);
  QAction& Button() { return *m_button; }

 signals:
  void ButtonClick();
  void Exited();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QAction* m_button;
  QStringList m_candidates;
  bool m_inList = true;
};

}  // namespace zelvane
