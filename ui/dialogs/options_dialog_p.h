// ui/dialogs/options_dialog_p.h
// The options dialog's own pieces, shared by its files: the radio group
// control and the tag property.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zelvane {

// The dynamic property holding a control's tag.
inline constexpr char kTagProperty[] = "Tag";

// A framed group of radio buttons whose value is the checked one's index.
class TOptionsRadioGroup : public QGroupBox {
 public:
  TOptionsRadioGroup(QWidget* parent, int count) : QGroupBox(parent), m_group(this) {
    auto* column = new QVBoxLayout(this);
    for (int i = 0; i < count; ++i) {
      auto* button = new QRadioButton(this);
      m_group.addButton(button, i);
      column->addWidget(button);
    }
  }
  int ItemIndex() const { return m_group.checkedId(); }
  void SetItemIndex(int index) {
    if (QAbstractButton* button = m_group.button(index)) button->setChecked(true);
  }
  QAbstractButton* Item(int index) const { return m_group.button(index); }
  QButtonGroup& Group() { return m_group; }

 private:
  QButtonGroup m_group;
};

}  // namespace zelvane
