/*
 * Builds the note dialog and runs it for one note. The constructor puts the notes font on the
 * document, ties the formatting toolbar to the editor and restores the saved bounds; the
 * destructor unties the toolbar and saves the bounds. InputQuickNote loads the text, waits for the
 * user and writes RTF back.
 */
#include "ui/dialogs/input_quick_note.h"

#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "data/rtf/rich_text.h"
#include "data/rtf/rtf_writer.h"
#include "data/settings/program_settings.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/button_size.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/form_bounds.h"
#include "ui/controls/formatting_frame.h"
#include "ui/controls/themed_rich_edit.h"

namespace zelvane {

namespace {

TLocalizedTexts& Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmNewQuickNote"), {
                                                                                   {"Caption", "New Quick Note"},
                                                                                   {"Button1.Caption", "OK"},
                                                                                   {"Button2.Caption", "Cancel"},
                                                                               });
  return texts;
}

const QString kBoundsName = QStringLiteral("NewNoteDialog");

}  // namespace

TfrmNewQuickNote::TfrmNewQuickNote(QWidget* parent)
    : QDialog(parent), m_formatting(new TfrmFormatting(this)), m_memo(new TzqTBXJvRichEdit(this)) {
  setObjectName(QStringLiteral("frmNewQuickNote"));
  setWindowTitle(Texts().Text(QStringLiteral("Caption")));
  m_memo->setObjectName(QStringLiteral("Memo"));
  const auto& values = Settings().Values();
  QFont font = m_memo->font();
  // An empty face or a size of 0 or less keeps what the editor's own font has.
  if (const QString face = values.GetString(QStringLiteral("NotesFontFace")); !face.isEmpty()) font.setFamily(face);
  if (const int size = values.GetInt(QStringLiteral("NotesFontSize")); size > 0) font.setPointSize(size);
  // A bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. A value of 5 gives bold and underline.
  const int style = values.GetInt(QStringLiteral("NotesFontStyle"));
  font.setBold(style & 1);
  font.setItalic(style & 2);
  font.setUnderline(style & 4);
  font.setStrikeOut(style & 8);
  m_memo->document()->setDefaultFont(font);
  m_formatting->UseDialogBackground();
  m_formatting->AttachEditor(m_memo);

  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  buttons.Ok->setText(Texts().Text(QStringLiteral("Button1.Caption")));
  buttons.Cancel->setText(Texts().Text(QStringLiteral("Button2.Caption")));
  SetUniformButtonSize({buttons.Ok, buttons.Cancel});
  buttons.Ok->setDefault(false);  // Enter makes a new line in the note
  buttons.Ok->setAutoDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_formatting);
  layout->addWidget(m_memo, 1);
  layout->addLayout(buttons.Row);
  // Wide enough for the whole formatting toolbar.
  resize(sizeHint().expandedTo(QSize(420, 280)));
  // After resize, so that saved bounds win over the computed first size.
  RestoreFormBounds(*this, kBoundsName);
}

// The toolbar lets go of the editor while both still exist; they are child widgets, deleted later
// by the base class destructor.
TfrmNewQuickNote::~TfrmNewQuickNote() {
  m_formatting->AttachEditor(nullptr);
  SaveFormBounds(*this, kBoundsName);
}

bool InputQuickNote(QByteArray& richText) {
  TfrmNewQuickNote dialog;
  // Loaded after the constructor has set the default font, which then serves text that names no
  // font. An empty note leaves the document empty.
  if (!richText.isEmpty()) LoadRichText(richText, *dialog.Memo().document());
  dialog.Memo().setFocus();
  if (dialog.exec() != QDialog::Accepted) return false;
  // Reached on OK alone; a cancelled dialog leaves the caller's bytes untouched.
  richText = WriteRtf(*dialog.Memo().document());
  return true;
}

}  // namespace zelvane
