/*
 * Shows and edits the notes of one object at a time: a quick note picked in the combo, a task or
 * appointment, or a contact. Typing goes through MemoChanged into the object in memory at once and
 * sets m_dirty; WriteNotesPane later saves that object to its dataset, when the memo loses the
 * focus, before another object is shown and before the data file closes. The pane's own changes to
 * memo and combo run with m_updating set, so that their signals are not taken for the user's. The
 * shown object must be written before it is switched, because saving goes by what is shown at that
 * moment.
 */
#include "ui/main/notes_pane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/notes/note_files.h"
#include "data/notes/quick_notes_model.h"
#include "data/rtf/rich_text.h"
#include "data/rtf/rtf_writer.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "ui/controls/formatting_frame.h"
#include "ui/controls/named_controls.h"
#include "ui/controls/text_links.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/timestamp.h"
#include "ui/dialogs/link_opening.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/pane_texts.h"

namespace zelvane {

namespace {

// The least height of a combo line in pixels; a larger font raises it in sizeHint.
constexpr int kComboLineHeight = 16;
constexpr int kNoteIndent = 10;

// The combo's lines: a day heading in bold at the left edge; a note's line
// 10 pixels in, its time, then 10 pixels further its text.
class TQuickNoteLineDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // With the text removed, the style draws only the background and the selection; the text is
    // painted by hand below.
    base.text.clear();
    QStyle* style = base.widget != nullptr ? base.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);
    painter->save();
    painter->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                          : option.palette.text().color());
    const bool heading = index.data(TQuickNotesModel::HeadingRole).toBool();
    QFont font = option.font;
    font.setBold(heading);
    painter->setFont(font);
    const QFontMetrics metrics(font);
    QRect text = option.rect.adjusted(2, 0, -2, 0);
    const QString line = index.data(Qt::DisplayRole).toString();
    if (!heading) {
      text.setLeft(text.left() + kNoteIndent);
      const QString time = index.data(TQuickNotesModel::TimeRole).toString();
      painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, time);
      // For a line starting at 0 and a time 30 pixels wide, the time stands at 2 + 10 = 12 and the
      // text at 12 + 30 + 10 = 52.
      text.setLeft(text.left() + metrics.horizontalAdvance(time) + kNoteIndent);
    }
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      metrics.elidedText(line, Qt::ElideRight, text.width()));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The font's height plus 2, but at least 16: a font 12 high gives 16, one 20 high gives 22.
    size.setHeight(std::max(kComboLineHeight, QFontMetrics(option.font).height() + 2));
    return size;
  }
};

// An image alone counts as content. So do two blank paragraphs: the document is then not empty for
// Qt, and its block count is 2.
bool DocumentIsEmpty(const QTextDocument& document) {
  return document.isEmpty() || (document.blockCount() == 1 && document.firstBlock().text().isEmpty() &&
                                !document.toHtml().contains(QLatin1String("<img")));
}

QString DayCaption(double serial) {
  return FormatDateCaption(SerialToDateTime(serial).date(), true, false);
}

}  // namespace

// The pane keeps a reference to the note list, so the list must outlive it. The child widgets
// belong to the pane through their Qt parent.
TNotesPane::TNotesPane(TNoteList& quickNotes, QWidget* parent)
    : QWidget(parent),
      m_notes(quickNotes),
      m_model(new TQuickNotesModel(this)),
      m_toolbar(new QToolBar(this)),
      m_combo(new QComboBox(this)),
      m_caption(new QLabel(this)),
      m_formatting(new TfrmFormatting(this)),
      m_memo(new TzqTBXJvRichEdit(this)) {
  setObjectName(QStringLiteral("pnlNotes"));
  m_model->SetNotes(&m_notes);
  m_toolbar->setObjectName(QStringLiteral("TBQuickNotes"));
  m_combo->setObjectName(QStringLiteral("CB"));
  m_combo->setModel(m_model);
  m_combo->setItemDelegate(new TQuickNoteLineDelegate(m_combo));
  m_combo->setMinimumContentsLength(20);
  m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The combo takes the toolbar's width left by its buttons, at least 200.
  m_combo->setMinimumWidth(200);
  m_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_caption->setObjectName(QStringLiteral("Label4"));
  m_caption->setTextFormat(Qt::PlainText);
  m_memo->setObjectName(QStringLiteral("Memo1"));
  m_memo->setAcceptRichText(true);
  // Lets eventFilter see the memo lose the focus, which is when edits are saved.
  m_memo->installEventFilter(this);
  m_memo->setContextMenuPolicy(Qt::CustomContextMenu);

  ANewNote = MakeNamedAction(*this, "ANewNote", QKeySequence(Qt::CTRL | Qt::Key_N));
  ADeleteNote = MakeNamedAction(*this, "ADeleteNote", {});
  APrev = MakeNamedAction(*this, "APrev", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Left));
  ANext = MakeNamedAction(*this, "ANext", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right));
  ALoadNote = MakeNamedAction(*this, "ALoadNote", {});
  ASaveNote = MakeNamedAction(*this, "ASaveNote", {});
  ANotesInsertDateTime = MakeNamedAction(*this, "ANotesInsertDateTime", InsertTimestampShortcut());
  ANotePasteSpecial = MakeNamedAction(*this, "ANotePasteSpecial", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
  AAttachments = MakeNamedAction(*this, "AAttachments", {});
  ANewNoteTray = MakeNamedAction(*this, "ANewNoteTray", {});
  // The memo's own keys win while it has the focus: the pane's commands that
  // edit it are reachable from its menu and keys alike.
  for (QAction* action : {ANotesInsertDateTime, ANotePasteSpecial}) {
    // With this context a key works only while the focus is in a widget that holds the action or
    // in a child of it, which is why the action is added to the memo as well.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_memo->addAction(action);
  }
  connect(ANewNote, &QAction::triggered, this, [this] { NewNote(); });
  connect(ADeleteNote, &QAction::triggered, this, [this] { DeleteNote(); });
  connect(APrev, &QAction::triggered, this, [this] { PreviousNote(); });
  connect(ANext, &QAction::triggered, this, [this] { NextNote(); });
  connect(ALoadNote, &QAction::triggered, this, [this] { AskLoadNote(); });
  connect(ASaveNote, &QAction::triggered, this, [this] { AskSaveNote(); });
  connect(ANotesInsertDateTime, &QAction::triggered, this, [this] { InsertTimestamp(*m_memo); });
  connect(ANotePasteSpecial, &QAction::triggered, this, [this] {
    // Paste without the clipboard's formatting.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // The read-only test is needed because insertPlainText changes a read-only memo too.
    if (data != nullptr && data->hasText() && !m_memo->isReadOnly()) m_memo->insertPlainText(data->text());
  });
  connect(AAttachments, &QAction::triggered, this, [this] {
    if (!ShowAttachments) return;
    if (TNote* note = ShownNote()) {
      // The note is saved before its ID is read; a note whose ID is still 0 opens no attachments.
      WriteNotesPane();
      if (note->ID() != 0) ShowAttachments(3, note->ID());
    } else if (TAppointment* item = ShownItem()) {
      ShowAttachments(1, item->ID());
    } else if (const TContact* contact = ShownContact()) {
      ShowAttachments(2, contact->ID);
    }
  });

  // Its commands' pictures come with their names: the row has room for both.
  m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  m_toolbar->addWidget(m_combo);
  m_toolbar->addAction(APrev);
  m_toolbar->addAction(ANext);
  m_toolbar->addAction(ANewNote);
  m_formatting->AttachEditor(m_memo);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(m_toolbar);
  layout->addWidget(m_caption);
  layout->addWidget(m_formatting);
  layout->addWidget(m_memo, 1);

  connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int row) {
    // Rows set by the pane itself are skipped here; the code that sets them decides what to show.
    if (!m_updating) ComboChanged(row);
  });
  connect(m_memo, &QTextEdit::textChanged, this, [this] { MemoChanged(); });
  connect(m_memo, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // createStandardContextMenu leaves the menu to the caller. exec returns only when the menu has
    // closed, so it can be deleted at the end of this block; the added actions still belong to the
    // pane.
    std::unique_ptr<QMenu> menu(m_memo->createStandardContextMenu(pos));
    menu->setObjectName(QStringLiteral("NotesMenu"));
    menu->addSeparator();
    for (QAction* action : {ANotesInsertDateTime, ANotePasteSpecial, ALoadNote, ASaveNote, AAttachments})
      menu->addAction(action);
    menu->exec(m_memo->viewport()->mapToGlobal(pos));
  });
  new TTextLinkClicks(*m_memo, [](const QUrl& url) { OpenLinkOrExplain(url); });

  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
  ApplyNotesFont();
  UpdateActionStates();
}

// Lets the formatting frame go of the memo while both still exist: the child widgets are deleted
// after this body, by the base class.
TNotesPane::~TNotesPane() { m_formatting->AttachEditor(nullptr); }

void TNotesPane::UpdateStrings() { SetActionTexts(*this, PaneTexts()); }

// An empty face or a size of 0 or less leaves that part of the memo's font as it is. Only the
// document's default font is set, so text with a font of its own keeps it.
void TNotesPane::ApplyNotesFont() {
  const auto& values = Settings().Values();
  QFont font = m_memo->font();
  const QString face = values.GetString(QStringLiteral("NotesFontFace"));
  if (!face.isEmpty()) font.setFamily(face);
  const int size = values.GetInt(QStringLiteral("NotesFontSize"));
  if (size > 0) font.setPointSize(size);
  m_memo->document()->setDefaultFont(font);
}

// --- Showing ------------------------------------------------------------------------

void TNotesPane::FillMemo(const QByteArray& richText) {
  const bool updating = m_updating;
  m_updating = true;
  m_memo->clear();
  // clear() may keep the current format when the cursor already stands at the start, and bold from
  // the last object would then carry over to new typing.
  m_memo->setCurrentCharFormat({});
  if (!richText.isEmpty()) LoadRichText(richText, *m_memo->document());
  m_memo->moveCursor(QTextCursor::Start);
  // Otherwise undo could bring the previous object's text back into this one.
  m_memo->document()->clearUndoRedoStacks();
  m_updating = updating;
}

// An empty memo gives no bytes rather than an RTF frame without text, so that Content.isEmpty()
// can tell an empty note.
QByteArray TNotesPane::MemoRichText() const {
  if (DocumentIsEmpty(*m_memo->document())) return {};
  return WriteRtf(*m_memo->document());
}

// Keeps at most one of note, item and contact set. It does not set the one for the new kind: the
// caller must do so right after, since other methods use it without a null test.
void TNotesPane::SetShown(TKind kind) {
  m_kind = kind;
  if (kind != TKind::Note) m_note = nullptr;
  if (kind != TKind::Item) m_item = nullptr;
  if (kind != TKind::Contact) m_contact.reset();
}

void TNotesPane::ShowNote(TNote* note) {
  if (note == nullptr) return ShowNothing();
  // Must come before SetShown: afterwards the edited object is no longer known here, and its
  // changes would not be saved.
  WriteNotesPane();
  const bool updating = m_updating;
  m_updating = true;
  SetShown(TKind::Note);
  m_note = note;
  m_caption->setText(QStringLiteral("  ") + DayCaption(note->DateTime) + QStringLiteral(" - ") +
                     FormatTimeText(SerialToDateTime(note->DateTime).time()));
  FillMemo(ToWindows1252(note->Content));
  // m_updating is still on, so moving the combo to this note does not call ComboChanged and
  // through it ShowNote again.
  m_combo->setCurrentIndex(m_model->RowOf(note));
  m_updating = updating;
  UpdateActionStates();
}

// The combo keeps its row while an item is shown, so ShowNothing can return to that quick note
// later.
void TNotesPane::ShowItem(TAppointment* item) {
  if (item == nullptr) return ShowNothing();
  WriteNotesPane();
  const bool updating = m_updating;
  m_updating = true;
  SetShown(TKind::Item);
  m_item = item;
  FillMemo(NotesToBytes(item->GetNotes()));
  m_caption->setText(PaneTexts().Text(item->IsATask ? 269 : 270) + QStringLiteral(" - ") + item->Description);
  m_updating = updating;
  UpdateActionStates();
}

void TNotesPane::ShowContact(const TContact& contact) {
  WriteNotesPane();
  const bool updating = m_updating;
  m_updating = true;
  SetShown(TKind::Contact);
  // The pane edits its own copy of the contact. Typing does not alter the caller's object; the
  // change leaves the pane when WriteNotesPane saves the copy.
  m_contact = contact;
  FillMemo(NotesToBytes(contact.Notes));
  m_caption->setText(PaneTexts().Text(271) + QStringLiteral(" - ") + contact.DisplayAs);
  m_updating = updating;
  UpdateActionStates();
}

// Falls back to the quick note selected in the combo; the memo is emptied only when no row is
// selected.
void TNotesPane::ShowNothing() {
  WriteNotesPane();
  if (m_combo->currentIndex() >= 0) {
    ComboChanged(m_combo->currentIndex());
    return;
  }
  const bool updating = m_updating;
  m_updating = true;
  SetShown(TKind::None);
  m_caption->clear();
  FillMemo({});
  m_updating = updating;
  UpdateActionStates();
}

// Drops the shown object without saving it, for an object that is about to go. A caller that wants
// pending edits stored must call WriteNotesPane first, as DataFileClosing does.
void TNotesPane::ClearShownObject() {
  const bool updating = m_updating;
  m_updating = true;
  SetShown(TKind::None);
  m_dirty = false;
  m_caption->clear();
  FillMemo({});
  m_updating = updating;
  UpdateActionStates();
}

// --- Editing and writing --------------------------------------------------------------

void TNotesPane::MemoChanged() {
  if (m_updating || !m_memo->isEnabled() || m_memo->isReadOnly()) return;
  m_updating = true;
  if (m_kind == TKind::None) {
    // Typing into the empty pane: what was typed becomes a new quick note.
    const QByteArray typed = MemoRichText();
    NewNote();
    // NewNote ends with the flag off, through AddAndShow, so it is set again before the memo is
    // refilled.
    m_updating = true;
    FillMemo(typed);
    QTextCursor cursor(m_memo->document());
    cursor.movePosition(QTextCursor::End);
    // Steps back over trailing paragraph ends, so that typing goes on behind the last character.
    // With "a" and one separator the end is position 2; the character at 1 is the separator, so
    // the cursor stops at 1.
    while (cursor.position() > 0 &&
           m_memo->document()->characterAt(cursor.position() - 1) == QChar::ParagraphSeparator)
      cursor.movePosition(QTextCursor::PreviousCharacter);
    m_memo->setTextCursor(cursor);
  }
  const QByteArray richText = MemoRichText();
  switch (m_kind) {
    case TKind::Note:
      // The reverse of the conversion in ShowNote: Content holds the RTF bytes as a Windows-1252
      // text.
      m_note->Content = FromWindows1252(richText);
      m_model->NoteChanged(m_note);
      break;
    case TKind::Item:
      m_item->GetNotes() = NotesFromBytes(richText);
      break;
    case TKind::Contact:
      m_contact->Notes = NotesFromBytes(richText);
      break;
    case TKind::None:
      break;
  }
  m_updating = false;
  m_dirty = true;
  UpdateActionStates();
}

void TNotesPane::WriteNotesPane() {
  if (!m_dirty) return;
  // Cleared before saving, so a call that arrives while the object is being saved returns at once.
  m_dirty = false;
  if (DM == nullptr || !DM->DB->Connected()) return;
  try {
    switch (m_kind) {
      case TKind::Note:
        m_note->SaveToDataset(*DM->Q_Note);
        break;
      case TKind::Item:
        if (m_item->IsATask) {
          m_item->SaveToDataset(*DM->Q_Task);
        } else {
          m_item->SaveToDataset(*DM->Q_App);
          // An appointment linked to a task has that task saved too, through the task dataset.
          if (TAppointment* task = m_item->GetLinked()) task->SaveToDataset(*DM->Q_Task);
        }
        break;
      case TKind::Contact:
        m_contact->SaveToDataset(*DM->Q_Contact);
        break;
      case TKind::None:
        break;
    }
  } catch (const std::exception& error) {
    m_dirty = true;  // kept for the next try
    ShowExceptionMessage(error);
  }
  Changed();
}

bool TNotesPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_memo && event->type() == QEvent::FocusOut) {
    // The formatting toolbar's own controls take the focus while the
    // memo's text is still being edited.
    QWidget* focus = QApplication::focusWidget();
    // A null focus widget means that no widget of the program has the focus, as when the user
    // changes to another program; the edits are written then too.
    if (focus == nullptr || !m_formatting->isAncestorOf(focus)) WriteNotesPane();
  }
  return QWidget::eventFilter(watched, event);
}

// --- The combo --------------------------------------------------------------------------

void TNotesPane::FillQuickNotesCombo() {
  const bool updating = m_updating;
  m_updating = true;
  m_model->Fill();
  m_combo->setCurrentIndex(m_note != nullptr ? m_model->RowOf(m_note) : -1);
  m_updating = updating;
}

// Calls ComboChanged itself because Qt sends no signal when the index stays the same, as after a
// deletion that puts another note in the same row. The flag keeps it from running twice when the
// index does change.
void TNotesPane::SelectComboRow(int row) {
  const bool updating = m_updating;
  m_updating = true;
  m_combo->setCurrentIndex(row);
  m_updating = updating;
  ComboChanged(row);
}

void TNotesPane::ComboChanged(int row) {
  // A heading is not a note, so the choice moves to the line below: with a heading in row 0,
  // picking it selects row 1. Row -1 means no selection.
  if (row >= 0 && m_model->IsHeading(row) && row + 1 < m_model->rowCount()) {
    ++row;
    const bool updating = m_updating;
    m_updating = true;
    m_combo->setCurrentIndex(row);
    m_updating = updating;
  }
  TNote* note = row >= 0 ? m_model->NoteAt(row) : nullptr;
  if (note != nullptr) {
    ShowNote(note);
  } else {
    // Reached when the row has no note: pending edits are saved, then the pane is emptied.
    WriteNotesPane();
    m_updating = true;
    SetShown(TKind::None);
    m_caption->clear();
    FillMemo({});
    m_updating = false;
    UpdateActionStates();
  }
}

// --- Commands -------------------------------------------------------------------------

void TNotesPane::NewNote() {
  // A note whose text was deleted by hand counts as empty as well, since MemoRichText then gives
  // no bytes.
  if (TNote* shown = ShownNote(); shown != nullptr && shown->Content.isEmpty()) {
    const QDateTime created = SerialToDateTime(shown->DateTime);
    const QDateTime now = SerialToDateTime(ClockNow());
    // An empty note of this minute is used again.
    if (created.date() == now.date() && FormatTimeText(created.time()) == FormatTimeText(now.time())) {
      m_memo->setFocus();
      return;
    }
  }
  AddAndShow(new TNote(&m_notes, QString()));
  m_memo->setFocus();
}

// Filling the memo does not count as an edit, so m_dirty is set by hand; without it WriteNotesPane
// would return without saving.
void TNotesPane::NewNoteFromRichText(const QByteArray& richText) {
  AddAndShow(new TNote(&m_notes, FromWindows1252(richText)));
  // Like any shown note, the pane writes it.
  m_dirty = true;
  WriteNotesPane();
}

// The model is refilled after the note joins the list and before RowOf looks for its row. The
// edits of the object shown until now are written first.
void TNotesPane::AddAndShow(TNote* note) {
  WriteNotesPane();
  m_notes.Add(note);
  m_updating = true;
  m_model->Fill();
  m_updating = false;
  SelectComboRow(m_model->RowOf(note));
  Changed();
}

// Goes by the combo's row, not by what the memo shows: while a task is shown, the selected quick
// note is still the one deleted.
void TNotesPane::DeleteNote() {
  const int row = m_combo->currentIndex();
  TNote* note = row >= 0 ? m_model->NoteAt(row) : nullptr;
  if (note == nullptr) return;
  if (MessageDlg(PaneTexts().Text(274), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) !=
      mrYes)
    return;
  // The pane lets go of the note before it is deleted, so that no later write reaches it. If
  // something else is shown, its pending edits stay marked and are written when the next row is
  // shown.
  if (m_note == note) {
    m_dirty = false;
    SetShown(TKind::None);
  }
  try {
    m_notes.DeleteNote(note);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  m_updating = true;
  m_model->Fill();
  m_updating = false;
  const int count = m_model->rowCount();
  // Stays at the same row, or at the last one if that row is gone: deleting row 2 of rows 0 to 2
  // gives min(2, 1) = 1. With no rows left, -1 empties the pane.
  SelectComboRow(count == 0 ? -1 : std::min(row, count - 1));
  Changed();
}

void TNotesPane::PreviousNote() {
  const int row = m_combo->currentIndex();
  if (row < 0 || m_model->IsHeading(row)) return;
  for (int before = row - 1; before >= 0; --before) {
    // Headings are passed over: with notes in rows 1 and 3 and a heading in 2, row 3 leads to row
    // 1. Without an earlier note the selection stays.
    if (!m_model->IsHeading(before)) return SelectComboRow(before);
  }
}

void TNotesPane::NextNote() {
  const int row = m_combo->currentIndex();
  // With nothing selected the row is -1, so the search starts at 0 and finds the first note.
  for (int after = row + 1; after < m_model->rowCount(); ++after) {
    if (!m_model->IsHeading(after)) return SelectComboRow(after);
  }
}

void TNotesPane::LoadNote(const QString& path) {
  // The file's text is added to what the memo holds, so with nothing shown a new note is made
  // first to receive it.
  if (m_kind == TKind::None) NewNote();
  try {
    AppendNoteFile(*m_memo->document(), path);
  } catch (const std::exception& error) {
    ShowFileError(error);
  }
}

void TNotesPane::SaveNote(const QString& path) {
  try {
    SaveNoteFile(*m_memo->document(), path);
  } catch (const std::exception& error) {
    ShowFileError(error);
  }
}

void TNotesPane::ShowFileError(const std::exception& error) {
  const auto* fileError = dynamic_cast<const ENoteFileError*>(&error);
  if (fileError == nullptr) return ShowExceptionMessage(error);
  // Stands for each fault other than the two tested below.
  const char* key = "NoteFileCannotRead";
  if (fileError->Fault() == TNoteFileFault::TooLarge) key = "NoteFileTooLarge";
  if (fileError->Fault() == TNoteFileFault::CannotWrite) key = "NoteFileCannotWrite";
  MessageDlg(PaneTexts().Text(QString::fromLatin1(key)) + QLatin1Char('\n') + fileError->Path(),
             TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void TNotesPane::AskLoadNote() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), PaneTexts().Text(QStringLiteral("NoteFilter")));
  if (!path.isEmpty()) LoadNote(path);
}

void TNotesPane::AskSaveNote() {
  const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), PaneTexts().Text(QStringLiteral("NoteFilter")));
  if (!path.isEmpty()) SaveNote(path);
}

// --- The window's events ------------------------------------------------------------

void TNotesPane::DataFileClosing() {
  WriteNotesPane();
  ClearShownObject();
  m_updating = true;
  m_model->Clear();
  m_updating = false;
}

void TNotesPane::DataFileLoaded() {
  FillQuickNotesCombo();
  UpdateActionStates();
}

void TNotesPane::Changed() {
  UpdateActionStates();
  if (OnChanged) OnChanged();
}

// Delete, Previous and Next go by the combo, Save and Attachments by the shown object. Next needs
// only a filled list, since NextNote can start without a selection. Attachments stay off for a
// quick note without text.
void TNotesPane::UpdateActionStates() {
  const int row = m_combo->currentIndex();
  const bool noteSelected = row >= 0 && m_model->NoteAt(row) != nullptr;
  ADeleteNote->setEnabled(noteSelected);
  APrev->setEnabled(noteSelected);
  ANext->setEnabled(m_model->rowCount() > 0);
  AAttachments->setEnabled(m_kind != TKind::None && (m_kind != TKind::Note || !m_note->Content.isEmpty()));
  ASaveNote->setEnabled(m_kind != TKind::None);
}

}  // namespace zelvane
