// tests/ui/main/dialog_answers.h
// Answers to the main window's dialogs, for TModalScript, as a person gives
// them:
//  * AnswerFileDialog: one of the program's file dialogs (Qt's own, not the
//    desktop's): types the name into its file-name box and presses Open or
//    Save, or presses Cancel when the name is empty;
//  * Box: a message box whose text holds a part, closed with a result;
//  * FileDialog: the answer that checks the dialog's name and gives a file;
//  * ReplaceYes: the file dialog's own question whether to replace a file.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "tests/ui/controls/modal_script.h"
#include "ui/controls/modal_result.h"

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

// A file dialog named objectName, answered with fileName (empty: Cancel).
inline TModalScript::TAnswer FileDialog(const char* objectName, const QString& fileName = {}) {
  return [objectName, fileName](QDialog& dialog) {
    EXPECT_EQ(dialog.objectName(), QString::fromLatin1(objectName));
    AnswerFileDialog(dialog, fileName);
  };
}

// Every label's text of a dialog, one line each.
inline QString DialogText(QDialog& dialog) {
  QStringList texts;
  for (QLabel* label : dialog.findChildren<QLabel*>()) texts << label->text();
  return texts.join(QLatin1Char('\n'));
}

inline TModalScript::TAnswer Box(const QString& part, int result = mrOk) {
  return [part, result](QDialog& dialog) {
    EXPECT_TRUE(DialogText(dialog).contains(part)) << DialogText(dialog).toStdString();
    dialog.done(result);
  };
}

inline TModalScript::TAnswer ReplaceYes() {
  return [](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr) << dialog.objectName().toStdString();
    box->button(QMessageBox::Yes)->click();
  };
}

}  // namespace zelvane::test
