// ui/main/notes_pane.h
// TNotesPane: the main window's notes pane ("pnlNotes"): a rich-text memo
// (Memo1, with the formatting toolbar above it) that edits one object at a
// time, a quick note chosen in the day-grouped combo (CB, on the toolbar
// TBQuickNotes), the notes of a task or scheduled item, or the notes of a
// contact; the caption line Label4 says which.
//
// Showing (ShowNote, ShowItem, ShowContact, ShowNothing): the object shown
// before is written first when the memo changed it (WriteNotesPane), then
// the memo is filled without counting as an edit. Notes stay rich text: the
// memo's document is written as RTF into the object on every change, and
// into the data file by WriteNotesPane (the memo losing the focus, another
// object shown, the data file closing, the program ending).
//  * A contact is shown from a copy; WriteNotesPane saves that copy, so the
//    notes always go to the contact they were typed for, whatever contact
//    the cards stand on by then.
//  * Typing into the empty pane makes a quick note holding what was typed.
// Commands (QActions named as the program's, with their shortcuts, made by
// the pane; the window puts them in its menus): ANewNote, ADeleteNote,
// APrev, ANext, ALoadNote, ASaveNote, ANotesInsertDateTime,
// ANotePasteSpecial, AAttachments, ANewNoteTray.
// Hooks: OnChanged runs after the notes list or the shown object changed
// (status bar, action states); ShowAttachments opens the attachments window
// for the shown object (kind, ID; set by the window).
// Ownership: the quick-notes list is the window's (borrowed); the pane
// keeps pointers into it (the combo's model) and is told before the list
// empties (DataFileClosing) and after it fills (DataFileLoaded).
// Threads: user-interface thread only.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "data/items/contact.h"
#include "data/texts/language_manager.h"

class QAction;
class QComboBox;
class QLabel;
class QTextEdit;
class QToolBar;

namespace zelvane {

class TAppointment;
class TNote;
class TNoteList;
class TQuickNotesModel;
class TfrmFormatting;

class TNotesPane : public QWidget {
  Q_OBJECT

 public:
  enum class TKind { None, Note, Item, Contact };

  TNotesPane(TNoteList& quickNotes, QWidget* parent = nullptr);
  ~TNotesPane() override;

  // --- What the memo shows
  void ShowNote(TNote* note);
  void ShowItem(TAppointment* item);
  void ShowContact(const TContact& contact);
  // No object: the quick note selected in the combo, or an empty pane.
  void ShowNothing();
  TKind ShownKind() const { return m_kind; }
  TNote* ShownNote() const { return m_kind == TKind::Note ? m_note : nullptr; }
  TAppointment* ShownItem() const { return m_kind == TKind::Item ? m_item : nullptr; }
  const TContact* ShownContact() const { return m_kind == TKind::Contact ? &*m_contact : nullptr; }
  // Forgets the shown object without writing it (deleted elsewhere).
  void ClearShownObject();
  bool NotesDirty() const { return m_dirty; }

  // Writes the shown object into the data file when the memo changed it.
  void WriteNotesPane();
  void FillQuickNotesCombo();

  void DataFileClosing();
  void DataFileLoaded();
  void ApplyNotesFont();
  void UpdateActionStates();

  // --- Commands
  void NewNote();
  // ANewNoteTray after its dialog: a new note holding the text (RTF).
  void NewNoteFromRichText(const QByteArray& richText);
  void DeleteNote();
  void PreviousNote();
  void NextNote();
  void LoadNote(const QString& path);
  void SaveNote(const QString& path);

  QTextEdit& Memo1() { return *m_memo; }
  QComboBox& CB() { return *m_combo; }
  QLabel& Label4() { return *m_caption; }
  TfrmFormatting& FormattingFrame() { return *m_formatting; }
  TQuickNotesModel& ComboModel() { return *m_model; }

  QAction* ANewNote = nullptr;
  QAction* ADeleteNote = nullptr;
  QAction* APrev = nullptr;
  QAction* ANext = nullptr;
  QAction* ALoadNote = nullptr;
  QAction* ASaveNote = nullptr;
  QAction* ANotesInsertDateTime = nullptr;
  QAction* ANotePasteSpecial = nullptr;
  QAction* AAttachments = nullptr;
  QAction* ANewNoteTray = nullptr;

  std::function<void()> OnChanged;
  std::function<void(int itemType, int itemID)> ShowAttachments;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateStrings();
  void FillMemo(const QByteArray& richText);
  QByteArray MemoRichText() const;
  void SetShown(TKind kind);
  void MemoChanged();
  void ComboChanged(int row);
  void SelectComboRow(int row);
  void AddAndShow(TNote* note);
  void Changed();
  void AskLoadNote();
  void AskSaveNote();
  void ShowFileError(const std::exception& error);

  TNoteList& m_notes;
  TQuickNotesModel* m_model;
  QToolBar* m_toolbar;
  QComboBox* m_combo;
  QLabel* m_caption;
  TfrmFormatting* m_formatting;
  QTextEdit* m_memo;

  TKind m_kind = TKind::None;
  TNote* m_note = nullptr;
  TAppointment* m_item = nullptr;
  std::optional<TContact> m_contact;
  bool m_dirty = false;
  bool m_updating = false;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
