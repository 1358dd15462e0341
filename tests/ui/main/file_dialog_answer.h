// tests/ui/main/file_dialog_answer.h
// AnswerFileDialog: answers one of the program's file dialogs (Qt's own, not
// the desktop's) as a person does: types the name into its file-name box and
// presses Open or Save, or presses Cancel when the name is empty.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace zelvane::test {

inline void AnswerFileDialog(QDialog& dialog, const QString& fileName) {
  auto* files = qobject_cast<QFileDialog*>(&dialog);
  ASSERT_NE(files, nullptr) << dialog.objectName().toStdString();
  auto* buttons = files->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_NE(buttons, nullptr);
  if (fileName.isEmpty()) {
    buttons->button(QDialogButtonBox::Cancel)->click();
    return;
  }
  auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(edit, nullptr);
  edit->setText(fileName);
  const auto accept = files->acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save : QDialogButtonBox::Open;
  QPushButton* button = buttons->button(accept);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  button->click();
}

}  // namespace zelvane::test
