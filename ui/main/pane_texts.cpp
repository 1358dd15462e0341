/*
 * Holds the texts of the contact and note panes in a single shared table, each entry pairing a
 * lookup key with its English wording. Keys ending in ".Caption" join a name and that suffix, the
 * form in which the pane layout looks up its own action texts; the others are plain keys for card
 * fields, questions and messages.
 */
#include "ui/main/pane_texts.h"

namespace zelvane {

// Returns the same table on each call, by non-const reference, so a change made through it is seen
// by every other user of the table.
TLocalizedTexts& PaneTexts() {
  // A local static is built on the first call, and the language guarantees that this happens once
  // even if threads race for it. Keys are plain strings that the compiler cannot check, so
  // renaming one means renaming it wherever it is looked up. In menu texts "&" marks the access
  // key: "&New Note" answers to N. In the file filter ";;" separates the entries of the dialog's
  // list, and the patterns in brackets are parsed by Qt, so a translation must keep both.
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_ContactNotesPanes"),
                               {
                                   // contact commands
                                   {"mnuContacts.Caption", "&Contacts"},
                                   {"ANewContact.Caption", "&New Contact"},
                                   {"AEditContact.Caption", "&Edit Contact"},
                                   {"ADeleteContact.Caption", "&Delete Contact"},
                                   {"ASendMailToContact.Caption", "Send &E-mail"},
                                   {"AGoToWebContact.Caption", "Go to &Web"},
                                   {"AEditCategories.Caption", "Edit &Categories"},
                                   // note commands
                                   {"mnuNotes.Caption", "&Notes"},
                                   {"ANewNote.Caption", "&New Note"},
                                   {"ADeleteNote.Caption", "&Delete Note"},
                                   {"APrev.Caption", "&Previous Note"},
                                   {"ANext.Caption", "&Next Note"},
                                   {"ALoadNote.Caption", "&Load Note"},
                                   {"ASaveNote.Caption", "&Save Note As..."},
                                   {"ANotesInsertDateTime.Caption", "&Insert Date and Time"},
                                   {"ANotePasteSpecial.Caption", "Paste &Special..."},
                                   {"AAttachments.Caption", "&Attachments"},
                                   {"ANewNoteTray.Caption", "New &Quick Note"},
                                   // card fields
                                   {"FirstName", "First name"},
                                   {"LastName", "Last name"},
                                   {"Company", "Company"},
                                   {"Phone", "Phone"},
                                   {"City", "City"},
                                   {"Email", "E-mail"},
                                   {"Web", "Web"},
                                   // questions and captions
                                   {"IDS_269", "  Task note"},
                                   {"IDS_270", "  Scheduled task note"},
                                   {"IDS_271", "  Contact note"},
                                   {"IDS_274", "Are you sure you want to delete selected note?"},
                                   {"IDS_617", "Are you sure you want to delete selected contacts?"},
                                   {"NoteFilter", "All supported files (*.txt *.rtf);;Rich Text files (*.rtf);;"
                                                  "Text files (*.txt);;All files (*)"},
                                   {"NoteFileCannotRead", "The file cannot be read:"},
                                   {"NoteFileTooLarge", "The file is too large for a note:"},
                                   {"NoteFileCannotWrite", "The file cannot be written:"},
                                   {"PasteSpecial", "Paste as plain text"},
                               });
  // The reference stays valid until the program ends, when static objects are destroyed.
  return texts;
}

}  // namespace zelvane
