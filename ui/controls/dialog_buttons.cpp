/*
 * Builds the two buttons as children of the dialog, which frees them, and a row without a parent
 * that the caller must add to a layout; the struct only hands the pointers back.
 */
#include "ui/controls/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace zelvane {

TOkCancelButtons MakeOkCancelButtons(QDialog& dialog) {
  TOkCancelButtons buttons;
  buttons.Ok = new QPushButton(&dialog);
  buttons.Ok->setObjectName(QStringLiteral("Button1"));
  buttons.Ok->setDefault(true);
  buttons.Cancel = new QPushButton(&dialog);
  buttons.Cancel->setObjectName(QStringLiteral("Button2"));
  // accept() is virtual: a dialog that checks its input first is called.
  QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(buttons.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  buttons.Row = new QHBoxLayout;
  // The stretch takes the spare width and so pushes the buttons right.
  buttons.Row->addStretch();
  buttons.Row->addWidget(buttons.Ok);
  buttons.Row->addWidget(buttons.Cancel);
  return buttons;
}

}  // namespace zelvane
