// The main window's contact cards and notes pane: where they sit, their
// menus, and what the data module asks of them as the window's host.
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenuBar>
#include <QSplitter>
#include <QTextEdit>

#include "data/attachments/opened_attachments.h"
#include "data/dm/data_module.h"
#include "data/items/note_list.h"
#include "engine/sql/components/query.h"
#include "ui/controls/foreground_window.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/attachments_window.h"
#include "ui/dialogs/contact_editor.h"
#include "ui/dialogs/input_quick_note.h"
#include "ui/dialogs/list_editor.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/main_window.h"
#include "ui/main/notes_pane.h"
#include "ui/main/pane_texts.h"

namespace zelvane {

QWidget* TfrmZLVMain::MakeContactAndNotesPanes(QWidget* dataFileView) {
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("pnlPanes"));
  m_contactsPane = new TContactsPane(splitter);
  m_notesPane = new TNotesPane(m_itemLists.QuickNotes, splitter);
  dataFileView->setParent(splitter);
  splitter->addWidget(dataFileView);
  splitter->addWidget(m_contactsPane);
  splitter->addWidget(m_notesPane);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 1);

  TContactsPane& cards = *m_contactsPane;
  TNotesPane& notes = *m_notesPane;
  cards.BeforeQueryMoves = [&notes] { notes.WriteNotesPane(); };
  cards.BringToFront = [this] { ForceForegroundWindow(*this); };
  cards.EditContact = [](TContact& contact) { return EditContact(contact); };
  cards.OnChanged = [this] { UpdateStatusBar(); };
  notes.OnChanged = [this] { UpdateStatusBar(); };
  notes.ShowAttachments = [&notes](int itemType, int itemID) {
    ShowAttachments(itemType, itemID, notes.ShownItem());
  };
  QObject::connect(notes.ANewNoteTray, &QAction::triggered, this, [this, &notes] {
    QByteArray text;
    if (InputQuickNote(text)) {
      ForceForegroundWindow(*this);
      notes.NewNoteFromRichText(text);
    }
  });

  const TLocalizedTexts& texts = PaneTexts();
  QMenu* contactsMenu = menuBar()->addMenu(texts.Text(QStringLiteral("mnuContacts.Caption")));
  contactsMenu->setObjectName(QStringLiteral("mnuContacts"));
  contactsMenu->addActions({cards.ANewContact, cards.AEditContact, cards.ADeleteContact});
  contactsMenu->addSeparator();
  contactsMenu->addActions({cards.ASendMailToContact, cards.AGoToWebContact});
  // The category list's editor, until the window's Edit menu holds it.
  contactsMenu->addSeparator();
  QAction* editCategories = contactsMenu->addAction(texts.Text(QStringLiteral("AEditCategories.Caption")));
  editCategories->setObjectName(QStringLiteral("AEditCategories"));
  QObject::connect(editCategories, &QAction::triggered, this, [] { EditCategories(); });
  RegisterItemPickers();
  QMenu* notesMenu = menuBar()->addMenu(texts.Text(QStringLiteral("mnuNotes.Caption")));
  notesMenu->setObjectName(QStringLiteral("mnuNotes"));
  notesMenu->addActions({notes.ANewNote, notes.ANewNoteTray, notes.ADeleteNote});
  notesMenu->addSeparator();
  notesMenu->addActions({notes.APrev, notes.ANext});
  notesMenu->addSeparator();
  notesMenu->addActions({notes.ALoadNote, notes.ASaveNote, notes.ANotesInsertDateTime, notes.ANotePasteSpecial});
  notesMenu->addSeparator();
  notesMenu->addAction(notes.AAttachments);
  // The menus' keys reach the window wherever the focus is.
  for (QAction* action : contactsMenu->actions() + notesMenu->actions()) {
    if (action->shortcutContext() == Qt::WindowShortcut) addAction(action);
  }
  return splitter;
}

void TfrmZLVMain::SavePanesForExit() {
  m_notesPane->WriteNotesPane();
  if (DM == nullptr || DM->Q_Attachment == nullptr) return;
  for (TOpenedAttachments* opened : TOpenedAttachments::All()) FinishAttachmentCopies(*opened);
}

// The task list is about to be read again: a task or scheduled item shown in
// the pane goes with it. A quick note or a contact does not hang on that
// list and stays.
void TfrmZLVMain::ClearNotesPaneObject() {
  if (m_notesPane->ShownKind() == TNotesPane::TKind::Item) m_notesPane->ClearShownObject();
}

void TfrmZLVMain::RedrawContactCards() { m_contactsPane->DBAdvCardList1().viewport()->update(); }

void TfrmZLVMain::FreeCurrentContact() { CurrentContact.reset(); }

void TfrmZLVMain::MakeCurrentContact(vsx::TVSXQuery& contacts) {
  auto contact = std::make_unique<TContact>();
  contact->LoadFromDataset(contacts, false);
  CurrentContact = std::move(contact);
}

bool TfrmZLVMain::NotesMemoCanFocus() {
  return m_notesPane->Memo1().isEnabled() && m_notesPane->Memo1().isVisible();
}

bool TfrmZLVMain::ContactCardsFocused() { return m_contactsPane->DBAdvCardList1().hasFocus(); }

void TfrmZLVMain::ShowCurrentContactInNotesPane() {
  if (CurrentContact) m_notesPane->ShowContact(*CurrentContact);
}

void TfrmZLVMain::UpdateActionStates() {
  m_contactsPane->UpdateActionStates();
  m_notesPane->UpdateActionStates();
}

}  // namespace zelvane
