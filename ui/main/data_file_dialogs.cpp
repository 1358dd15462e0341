#include "ui/main/data_file_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

QString Run(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

QString QtFilter(const QString& programFilter) {
  const QStringList parts = programFilter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    // The program's description names its patterns itself: they are given again from the pattern part.
    if (const qsizetype open = description.lastIndexOf(QLatin1Char('(')); open > 0 && description.endsWith(')')) {
      description = description.left(open).trimmed();
    }
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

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
