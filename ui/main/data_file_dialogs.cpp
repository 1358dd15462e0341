/*
 * Builds the window's three file dialogs, which differ in name, mode and filter, and hands each to
 * one helper that shows it and reads the answer. Each dialog lives on the stack of its call, so
 * nothing is kept between two questions.
 */
#include "ui/main/data_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

// The dialog comes fully set up; only the choice of Qt's own form is left to this point, before
// exec shows it.
QString Run(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString ChooseDataFileToOpen(QWidget* parent, const QString& title) {
  QFileDialog dialog(parent, title);
  dialog.setObjectName(QStringLiteral("ODDB"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFilter(MainWindowTexts().Text(QStringLiteral("ODDB.Filter"))));
  return Run(dialog);
}

QString ChooseDataFileToSave(QWidget* parent, const QString& title, const QString& proposedName) {
  QFileDialog dialog(parent, title);
  dialog.setObjectName(QStringLiteral("SDDB"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QtFilter(MainWindowTexts().Text(QStringLiteral("SDDB.Filter"))));
  dialog.setDefaultSuffix(QStringLiteral("zlv"));
  const QFileInfo proposed(proposedName);
  dialog.setDirectory(proposed.absolutePath());
  if (!proposed.fileName().contains(QLatin1Char('*'))) dialog.selectFile(proposed.fileName());
  return Run(dialog);
}

QString ChooseOldBackup(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("ODBackup"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFilter(MainWindowTexts().Text(QStringLiteral("ODBackup.Filter"))));
  return Run(dialog);
}

}  // namespace zelvane
