// tests/ui/controls/themed_controls_gallery.h
// TThemedGallery: a window holding one of each themed control, as a dialog
// would place them, for the tests that switch themes and look at them all:
// a panel with a caption, an edit, a rich edit, a spin edit, a spin button,
// a button, a progress bar and a combo box, and a plain label where the
// pointer can rest away from all of them.
#pragma once

#include <QFormLayout>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "ui/controls/themed_button.h"
#include "ui/controls/themed_combo_box.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_panel.h"
#include "ui/controls/themed_progress_bar.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/themed_spin_button.h"
#include "ui/controls/themed_spin_edit.h"

namespace zelvane::test {

struct TThemedGallery {
  QWidget window;
  TzqTBXPanel* panel = new TzqTBXPanel;
  TzqTBXEdit* edit = new TzqTBXEdit;
  TzqTBXJvRichEdit* richEdit = new TzqTBXJvRichEdit;
  TzqTBXSpinEdit* spinEdit = new TzqTBXSpinEdit;
  TzqTBXSpinButton* spinButton = new TzqTBXSpinButton;
  TzqTBXButton* button = new TzqTBXButton(QStringLiteral("&Snooze"));
  TzqTBXProgressBar* progressBar = new TzqTBXProgressBar;
  TzqTBXComboBox* comboBox = new TzqTBXComboBox;
  QLabel* rest = new QLabel(QStringLiteral("Rest the pointer here"));

  TThemedGallery() {
    window.setObjectName(QStringLiteral("ThemedGallery"));
    panel->setObjectName(QStringLiteral("pnlTodoCaption"));
    panel->SetCaption(QStringLiteral("To-Do"));
    panel->SetAlignment(Qt::AlignLeft);
    panel->setMinimumHeight(24);
    edit->setObjectName(QStringLiteral("Edit1"));
    edit->setText(QStringLiteral("Call the dentist"));
    richEdit->setObjectName(QStringLiteral("Memo1"));
    richEdit->setPlainText(QStringLiteral("Bring the insurance card."));
    richEdit->setFixedHeight(std::max(80, richEdit->minimumSizeHint().height()));
    spinEdit->setObjectName(QStringLiteral("SpinEdit1"));
    spinEdit->SetMinValue(0);
    spinEdit->SetMaxValue(100);
    spinEdit->SetValue(40);
    spinButton->setObjectName(QStringLiteral("SpinButton1"));
    button->setObjectName(QStringLiteral("btnSnooze"));
    button->SetCheckable(true);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar->SetPosition(25);
    comboBox->setObjectName(QStringLiteral("ComboBox1"));
    comboBox->addItems({QStringLiteral("English"), QStringLiteral("Deutsch")});
    rest->setObjectName(QStringLiteral("Rest"));

    auto* form = new QFormLayout(&window);
    form->addRow(panel);
    form->addRow(QStringLiteral("Name:"), edit);
    form->addRow(QStringLiteral("Notes:"), richEdit);
    form->addRow(QStringLiteral("Complete:"), spinEdit);
    form->addRow(QStringLiteral("Spin:"), spinButton);
    form->addRow(QStringLiteral("Button:"), button);
    form->addRow(QStringLiteral("Progress:"), progressBar);
    form->addRow(QStringLiteral("Language:"), comboBox);
    form->addRow(rest);
    window.resize(window.sizeHint().expandedTo(QSize(360, 0)));
  }

  std::vector<QWidget*> Controls() const {
    return {panel, edit, richEdit, spinEdit, spinButton, button, progressBar, comboBox};
  }
};

}  // namespace zelvane::test
