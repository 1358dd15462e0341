// The main window's contact cards and notes pane: where they sit, their
// menus, and what the data module asks of them as the window's host.
#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenuBar>
#include <QPointer>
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
#include "ui/main/pane_slots.h"
#include "ui/main/pane_texts.h"
#include "ui/main/task_tree/task_tree_pane.h"

namespace zelvane {

namespace {

// The cards as the window's contacts slot holds them.
class TContactsSlotPane final : public TMainPane {
 public:
  TContactsSlotPane() : m_pane(new TContactsPane) {}
  ~TContactsSlotPane() override { delete m_pane.data(); }
  TContactsPane& Pane() { return *m_pane; }
  QWidget& Widget() override { return *m_pane; }
  void DataFileClosing() override { m_pane->DataFileClosing(); }
  void DataFileLoaded() override { m_pane->DataFileLoaded(); }

 private:
  QPointer<TContactsPane> m_pane;  // its slot's panel may go first
};

// The notes pane as the window's notes slot holds it (its font comes with the
// window's own settings step): what it shows is
// written whenever the window saves everything.
class TNotesSlotPane final : public TMainPane {
 public:
  explicit TNotesSlotPane(TNoteList& quickNotes) : m_pane(new TNotesPane(quickNotes)) {}
  ~TNotesSlotPane() override { delete m_pane.data(); }
  TNotesPane& Pane() { return *m_pane; }
  QWidget& Widget() override { return *m_pane; }
  void DataFileClosing() override { m_pane->DataFileClosing(); }
  void DataFileLoaded() override { m_pane->DataFileLoaded(); }
  void SaveState() override { m_pane->WriteNotesPane(); }

 private:
  QPointer<TNotesPane> m_pane;
};

}  // namespace

void TfrmZLVMain::MakeContactAndNotesPanes() {
  auto contacts = std::make_unique<TContactsSlotPane>();
  auto notesSlot = std::make_unique<TNotesSlotPane>(m_lists.QuickNotes);
  m_contactsPane = &contacts->Pane();
  m_notesPane = &notesSlot->Pane();
  m_panes->SetPane(TPaneKind::Contacts, std::move(contacts));
  m_panes->SetPane(TPaneKind::Notes, std::move(notesSlot));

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
}

void TfrmZLVMain::WriteNotesPane() {
  m_notesPane->WriteNotesPane();
  NotesDirty = false;
}

void TfrmZLVMain::ApplyNotesFont() { m_notesPane->ApplyNotesFont(); }

void TfrmZLVMain::RefillNotesPane() { m_notesPane->FillQuickNotesCombo(); }

void TfrmZLVMain::FillQuickNotesCombo() { m_notesPane->FillQuickNotesCombo(); }

// Before the data file closes for good: the notes pane writes what it shows,
// the attachments opened in other programs are finished.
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
  if (m_taskTree != nullptr) m_taskTree->UpdateActionStates();
  m_contactsPane->UpdateActionStates();
  m_notesPane->UpdateActionStates();
}

}  // namespace zelvane
