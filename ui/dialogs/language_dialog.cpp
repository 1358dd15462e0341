/*
 * Builds the language choice in code and runs it modally. ChooseLanguage collects the names, hands
 * them to the form with the current one, and reads the combo box after the form closes. The form
 * itself changes no setting and switches no language; the caller does what follows from the name.
 */
#include "ui/dialogs/language_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/shared/folders.h"
#include "data/texts/language_manager.h"
#include "ui/controls/themed_combo_box.h"
#include "ui/dialogs/frame_texts.h"

namespace zelvane {

TfrmLanguage::TfrmLanguage(const QStringList& languages, const QString& current, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmLanguage"));
  const TLocalizedTexts& texts = FrameTexts();
  setWindowTitle(texts.Text(QStringLiteral("Language.Caption")));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(texts.Text(QStringLiteral("Language.Prompt")), this);
  prompt->setObjectName(QStringLiteral("Label1"));
  layout->addWidget(prompt);
  ComboBox1 = new TzqTBXComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->addItems(languages);
  // indexOf gives -1 when the current language is not in the list, and the combo box then shows no
  // selection instead of a wrong first entry.
  ComboBox1->setCurrentIndex(static_cast<int>(languages.indexOf(current)));
  prompt->setBuddy(ComboBox1);
  layout->addWidget(ComboBox1);
  auto* note = new QLabel(texts.Text(QStringLiteral("Language.Note")), this);
  note->setObjectName(QStringLiteral("Label2"));
  note->setWordWrap(true);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  OkButton = new QPushButton(texts.Text(QStringLiteral("Language.OK")), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setDefault(true);
  CancelButton = new QPushButton(texts.Text(QStringLiteral("Language.Cancel")), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(256);
}

bool ChooseLanguage(QString& languageName, QWidget* parent, const QString& folder) {
  // An empty folder, the default argument, stands for the executable's folder.
  const QStringList languages =
      TLanguageManager::AvailableLanguages(folder.isEmpty() ? TLanguageManager::ExecutableFolder() : folder);
  TfrmLanguage dialog(languages, languageName, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Without a selection the index is -1 and the caller's name stays as it was, though the result
  // is still true.
  if (dialog.ComboBox1->currentIndex() >= 0) languageName = dialog.ComboBox1->currentText();
  return true;
}

}  // namespace zelvane
