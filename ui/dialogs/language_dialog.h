// ui/dialogs/language_dialog.h
// TfrmLanguage and ChooseLanguage: the language choice. The list holds
// "English" and every "*.sil" beside the executable (or in folder), sorted;
// the entry equal to languageName is selected. OK with a selection stores
// it in languageName; the result is true for OK (also without a selection).
// Threads: user-interface thread only.
#pragma once

#include <QDialog>

class QPushButton;

namespace zelvane {

class TzqTBXComboBox;

class TfrmLanguage : public QDialog {
  Q_OBJECT

 public:
  TfrmLanguage(const QStringList& languages, const QString& current, QWidget* parent);

  TzqTBXComboBox* ComboBox1 = nullptr;
  QPushButton* OkButton = nullptr;
  QPushButton* CancelButton = nullptr;
};

bool ChooseLanguage(QString& languageName, QWidget* parent, const QString& folder = {});

}  // namespace zelvane
