// ui/dialogs/input_quick_note.h
// TfrmNewQuickNote and InputQuickNote: the dialog that asks for the text of
// a new quick note in a rich edit (Memo, in the notes font of the settings
// "NotesFontFace", "NotesFontSize", "NotesFontStyle") under the formatting
// toolbar, with OK and Cancel. Its place and size are kept as
// "NewNoteDialog". InputQuickNote shows `richText` (RTF or plain text, as a
// notes column holds it) and on OK gives back the edited text as RTF; true
// on OK.
// Texts: the table "siLangLinked_frmNewQuickNote".
// Threads: user-interface thread only.
#pragma once

#include <QByteArray>
#include <QDialog>

class QTextEdit;

namespace zelvane {

class TfrmFormatting;

class TfrmNewQuickNote : public QDialog {
 public:
  explicit TfrmNewQuickNote(QWidget* parent = nullptr);
  ~TfrmNewQuickNote() override;
  QTextEdit& Memo() { return *m_memo; }
  TfrmFormatting& Formatting() { return *m_formatting; }

 private:
  TfrmFormatting* m_formatting;
  QTextEdit* m_memo;
};

bool InputQuickNote(QByteArray& richText);

}  // namespace zelvane
