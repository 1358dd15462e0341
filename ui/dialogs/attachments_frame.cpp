/*
 * Lists one item's attachments in a grid and runs the commands on them. The grid shows a snapshot
 * held by TAttachmentRowsModel, while writes go through TAttachmentStore, which has a current row
 * of its own. A write to an existing row therefore locates it by ID first, runs inside Guarded,
 * and is followed by a Refresh if it can change the rows. Embedded files are opened as copies kept
 * in m_opened until they are finished or discarded, at the latest by the destructor. The store is
 * made only if DM and its Q_Attachment exist at construction; without it the list stays empty and
 * writes return false.
 */
#include "ui/dialogs/attachments_frame.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/attachments/attachment_names.h"
#include "data/attachments/attachment_store.h"
#include "data/attachments/opened_attachments.h"
#include "data/dm/data_module.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/file_opener.h"
#include "ui/controls/named_controls.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

// The grid's rows: a copy of the query's rows, read again after each write.
class TAttachmentRowsModel final : public QAbstractTableModel {
 public:
  // The order also fixes the header texts, since headerData asks for text number section + 1.
  // ColumnCount must stay last to give the number of columns.
  enum TColumn { FilenameColumn, SizeColumn, EmbeddedColumn, ColumnCount };
  // Set by the frame and called by setData with the new name. While it is empty, edits are
  // refused.
  std::function<bool(int row, const QString& name)> Rename;

  using QAbstractTableModel::QAbstractTableModel;

  void SetRows(std::vector<TAttachmentRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // The disk is checked once per snapshot, not at each repaint. A linked file deleted later
    // therefore counts as missing only after the next SetRows. Embedded rows are not looked up at
    // all, as their name need not exist on disk.
    m_missing.assign(m_rows.size(), false);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
      m_missing[i] = !m_rows[i].Embedded && !QFileInfo::exists(m_rows[i].Filename);
    endResetModel();
  }
  // A bad row throws std::out_of_range, and -1 does too, as it turns into a huge index. Callers
  // check CurrentRowIndex for -1 before they come here.
  const TAttachmentRow& Row(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
  bool Missing(int row) const { return m_missing.at(static_cast<std::size_t>(row)); }

  int rowCount(const QModelIndex& parent = {}) const override {
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const TAttachmentRow& row = Row(index.row());
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        if (index.column() == FilenameColumn) return row.Filename;
        // A linked row passes 0 whatever its Size field holds, as only embedded content has a size
        // here.
        if (index.column() == SizeColumn)
          return AttachmentSizeText(row.Embedded ? row.Size : 0, QLocale().decimalPoint().at(0));
        return {};
      case Qt::CheckStateRole:
        // The box only displays the state: flags does not add ItemIsUserCheckable, so a click
        // cannot toggle it. Changing the state takes one of the two convert commands.
        if (index.column() == EmbeddedColumn) return row.Embedded ? Qt::Checked : Qt::Unchecked;
        return {};
      case Qt::TextAlignmentRole:
        if (index.column() != FilenameColumn) return int(Qt::AlignCenter);
        return {};
      case Qt::ForegroundRole:
        if (index.column() == FilenameColumn && Missing(index.row()))
          return QPalette().brush(QPalette::Disabled, QPalette::Text);
        return {};
      default:
        return {};
    }
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == FilenameColumn && Row(index.row()).Embedded)
      flags |= Qt::ItemIsEditable;
    return flags;
  }

  // Leaves m_rows alone and only passes the name on. The grid shows the new name once the frame
  // has refreshed from the store.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    return Rename && Rename(index.row(), value.toString());
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const TLocalizedTexts& texts = TfrmAttachmentsFrame::Texts();
    return texts.Text(section + 1);  // IDS_1 .. IDS_3
  }

 private:
  std::vector<TAttachmentRow> m_rows;
  std::vector<bool> m_missing;
};

namespace {

// A linked file that a desktop would run rather than show.
bool LinkedFileRuns(const QString& path) {
  QFile file(path);
  QByteArray head;
  if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) head = file.read(64);
  return LooksExecutable(QFileInfo(path).fileName(), head);
}

QString FaultText(const EAttachmentError& error) {
  const TLocalizedTexts& texts = TfrmAttachmentsFrame::Texts();
  // Also the text for a fault value that has no case below.
  const char* key = "Fault.Read";
  switch (error.Fault()) {
    case TAttachmentFault::PathTooLong:
      key = "Fault.PathTooLong";
      break;
    case TAttachmentFault::Missing:
      key = "Fault.Missing";
      break;
    case TAttachmentFault::NotAFile:
      key = "Fault.NotAFile";
      break;
    case TAttachmentFault::TooLarge:
      key = "Fault.TooLarge";
      break;
    case TAttachmentFault::ReadFailed:
      key = "Fault.Read";
      break;
    case TAttachmentFault::WriteFailed:
      key = "Fault.Write";
      break;
  }
  return texts.Text(QString::fromLatin1(key)) + QLatin1Char('\n') + error.Path();
}

// Turns the two attachment exceptions into translated texts with the path or name on a second
// line; other exceptions go to the general message. The casts are made on pointers, so a mismatch
// gives null instead of throwing.
void ShowAttachmentError(const std::exception& error) {
  if (const auto* fault = dynamic_cast<const EAttachmentError*>(&error)) {
    MessageDlg(FaultText(*fault), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  } else if (const auto* refused = dynamic_cast<const EAttachmentRefused*>(&error)) {
    MessageDlg(TfrmAttachmentsFrame::Texts().Text(QStringLiteral("Refused")) + QLatin1Char('\n') + refused->Name(),
               TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  } else {
    ShowExceptionMessage(error);
  }
}

}  // namespace

// One table, built on the first call and shared by the frames, the grid's header and
// FinishAttachmentCopies. Entries named IDS_n are fetched by number, as in Text(22), the others by
// their key.
TLocalizedTexts& TfrmAttachmentsFrame::Texts() {
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmAttachmentsFrame"),
      {
          {"IDS_0", "Select folder"},
          {"IDS_1", "File name"},
          {"IDS_2", "Size"},
          {"IDS_3", "Embedded"},
          {"IDS_22", "Are you sure you want to remove selected attachment?"},
          {"IDS_27", "File is changed. Do you want to load it back to database?"},
          {"IDS_28", "Attachment doesn't exists anymore! Do you want to add it as new?"},
          {"IDS_34", "Attachments"},
          {"AAddLinked.Caption", "&Add Linked"},
          {"AAddLinked.Hint", "Add linked attachment"},
          {"AAddEmbedded.Caption", "Add &Embedded"},
          {"AAddFolder.Caption", "Add &Folder"},
          {"ASave.Caption", "&Save"},
          {"ADelete.Caption", "&Delete"},
          {"AConvertToEmbedded.Caption", "Convert to E&mbedded"},
          {"AConvertToLinked.Caption", "Convert to L&inked"},
          {"AOpen.Caption", "&Open"},
          {"AOpen.Hint", "Open with default application"},
          {"AClose.Caption", "&Close"},
          {"AClose.Hint", "Close attachment editor"},
          {"Filter", "All files (*)"},
          {"Fault.PathTooLong", "The path is longer than an attachment's name may be (255 characters):"},
          {"Fault.Missing", "The file does not exist:"},
          {"Fault.NotAFile", "Only regular files can be embedded:"},
          {"Fault.TooLarge", "The file is too large for the data file:"},
          {"Fault.Read", "The file cannot be read:"},
          {"Fault.Write", "The file cannot be written:"},
          {"Refused", "A program is never opened from an attachment. Save it to run it yourself:"},
      });
  return texts;
}

TfrmAttachmentsFrame::TfrmAttachmentsFrame(QWidget* parent)
    : QWidget(parent),
      m_opened(std::make_unique<TOpenedAttachments>()),
      m_model(new TAttachmentRowsModel(this)),
      m_toolbar(new QToolBar(this)),
      m_grid(new QTableView(this)),
      m_popup(new QMenu(this)) {
  setObjectName(QStringLiteral("frmAttachmentsFrame"));
  setAcceptDrops(true);
  if (DM != nullptr && DM->Q_Attachment != nullptr) m_store = std::make_unique<TAttachmentStore>(*DM->Q_Attachment);
  m_toolbar->setObjectName(QStringLiteral("SpTBXToolbar1"));
  m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  m_grid->setObjectName(QStringLiteral("Grid"));
  m_grid->setModel(m_model);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // DoubleClicked is left out because a double click on the name opens the attachment. Editing
  // starts with the edit key or a click on a row already selected.
  m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  m_grid->verticalHeader()->hide();
  // Rows follow the font but never get lower than 18 pixels: a font height of 20 gives 24, one of
  // 12 gives 18.
  m_grid->verticalHeader()->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
  m_grid->horizontalHeader()->setSectionResizeMode(TAttachmentRowsModel::FilenameColumn, QHeaderView::Stretch);
  m_grid->horizontalHeader()->setMinimumSectionSize(50);

  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  m_model->Rename = [this](int row, const QString& name) {
    const std::int32_t id = m_model->Row(row).ID;
    const bool done = Guarded([&] {
      if (m_store->LocateID(id)) m_store->Rename(name);
    });
    // Queued because the view is still committing its editor when the model calls Rename, and a
    // model reset at that point would take the edited row away beneath it.
    QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
    return done;
  };

  AAddLinked = MakeNamedAction(*this, "AAddLinked");
  AAddEmbedded = MakeNamedAction(*this, "AAddEmbedded");
  AAddFolder = MakeNamedAction(*this, "AAddFolder");
  ASave = MakeNamedAction(*this, "ASave");
  ADelete = MakeNamedAction(*this, "ADelete");
  AConvertToEmbedded = MakeNamedAction(*this, "AConvertToEmbedded");
  AConvertToLinked = MakeNamedAction(*this, "AConvertToLinked");
  AOpen = MakeNamedAction(*this, "AOpen");
  AClose = MakeNamedAction(*this, "AClose");
  // The command and its separator start hidden, and ShowCloseButton reveals both. They must be
  // shown together, or the tool bar ends in a stray separator.
  AClose->setVisible(false);

  m_toolbar->addActions({AAddLinked, ADelete});
  m_toolbar->addSeparator();
  m_toolbar->addActions({AOpen, ASave});
  m_closeSeparator = m_toolbar->addSeparator();
  m_closeSeparator->setVisible(false);
  m_toolbar->addAction(AClose);
  m_popup->setObjectName(QStringLiteral("SpTBXPopupMenu1"));
  m_popup->addActions({AAddLinked, AAddEmbedded, AAddFolder, ADelete});
  m_popup->addSeparator();
  m_popup->addActions({AOpen, ASave});
  m_popup->addSeparator();
  m_popup->addActions({AConvertToEmbedded, AConvertToLinked});
  // This only marks the entry as the default in the menu; the double click in the grid is
  // connected separately below.
  m_popup->setDefaultAction(AOpen);

  const QString filter = Texts().Text(QStringLiteral("Filter"));
  connect(AAddLinked, &QAction::triggered, this, [this, filter] {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!path.isEmpty()) AddLinkedFile(path);
  });
  connect(AAddEmbedded, &QAction::triggered, this, [this, filter] {
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!path.isEmpty()) AddEmbeddedFile(path);
  });
  connect(AAddFolder, &QAction::triggered, this, [this] {
    const QString path = QFileDialog::getExistingDirectory(this, Texts().Text(0));
    // A folder goes in as a linked row through the same call as a file; there is no embedded form
    // of it.
    if (!path.isEmpty() && QFileInfo(path).isDir()) AddLinkedFile(path);
  });
  connect(ASave, &QAction::triggered, this, [this, filter] {
    const int row = CurrentRowIndex();
    if (row < 0 || !m_model->Row(row).Embedded) return;
    const QString path = QFileDialog::getSaveFileName(this, QString(), SafeFileName(m_model->Row(row).Filename), filter);
    if (!path.isEmpty()) SaveCurrentTo(path);
  });
  connect(AConvertToLinked, &QAction::triggered, this, [this, filter] {
    const int row = CurrentRowIndex();
    if (row < 0 || !m_model->Row(row).Embedded) return;
    const QString path = QFileDialog::getSaveFileName(this, QString(), SafeFileName(m_model->Row(row).Filename), filter);
    if (!path.isEmpty()) ConvertCurrentToLinked(path);
  });
  connect(AConvertToEmbedded, &QAction::triggered, this, [this] { ConvertCurrentToEmbedded(); });
  connect(ADelete, &QAction::triggered, this, [this] { DeleteCurrent(); });
  connect(AOpen, &QAction::triggered, this, [this] { OpenCurrent(); });
  connect(AClose, &QAction::triggered, this, [this] { window()->close(); });
  connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.column() == TAttachmentRowsModel::FilenameColumn) OpenCurrent();
  });
  // A scroll area reports this position in its viewport's coordinates, so the viewport must do the
  // mapping. Mapping from the grid would be off by the height of the header.
  connect(m_grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { m_popup->exec(m_grid->viewport()->mapToGlobal(pos)); });
  // Must follow setModel, which gives the view a new selection model. Setting another model later
  // would drop this connection.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateActionStates(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_toolbar);
  layout->addWidget(m_grid, 1);

  // The actions must exist before this, since UpdateStrings sets their texts. CaptionChanged is
  // still empty during construction, so a host gets its first caption from the next Refresh or
  // language change.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
  UpdateActionStates();
}

// The members and child widgets are still alive while this body runs, so the questions and the
// Refresh behind them work. That Refresh can also call CaptionChanged, so whatever a host captured
// there must still exist when the frame is destroyed.
TfrmAttachmentsFrame::~TfrmAttachmentsFrame() {
  // A host that neither finished nor discarded its copies: keep the edits.
  if (m_opened->Count() > 0) FinishOpenedCopies();
}

void TfrmAttachmentsFrame::UpdateStrings() {
  SetActionTexts(*this, Texts());
  // The model fetches header texts afresh on each request, but the view has to be told that they
  // changed.
  emit m_model->headerDataChanged(Qt::Horizontal, 0, TAttachmentRowsModel::ColumnCount - 1);
  // Size and Embedded keep their designed widths, or their headers' when wider.
  QHeaderView& header = *m_grid->horizontalHeader();
  header.resizeSection(TAttachmentRowsModel::SizeColumn,
                       std::max(80, header.sectionSizeHint(TAttachmentRowsModel::SizeColumn)));
  header.resizeSection(TAttachmentRowsModel::EmbeddedColumn,
                       std::max(64, header.sectionSizeHint(TAttachmentRowsModel::EmbeddedColumn)));
  if (CaptionChanged) CaptionChanged(CaptionText());
}

int TfrmAttachmentsFrame::RowCount() const { return m_model->rowCount(); }

// Three rows give "Attachments (3)", an empty list plain "Attachments".
QString TfrmAttachmentsFrame::CaptionText() const {
  const QString caption = Texts().Text(34);
  return RowCount() > 0 ? caption + QStringLiteral(" (") + QString::number(RowCount()) + QLatin1Char(')') : caption;
}

void TfrmAttachmentsFrame::ShowCloseButton() {
  m_standalone = true;
  AClose->setVisible(true);
  m_closeSeparator->setVisible(true);
}

// Takes a new snapshot and restores the selection by ID, because row numbers shift when rows come
// or go; 0 stands for no ID. With 7 selected and the query standing on a new row 12, row 12 is
// selected. If the query has no current row, 7 is selected again wherever it now is. The old ID
// must be read before SetRows, as the model reset clears the grid's current index.
void TfrmAttachmentsFrame::Refresh() {
  const int row = CurrentRowIndex();
  const std::int32_t id = row >= 0 ? m_model->Row(row).ID : 0;
  std::int32_t current = 0;
  std::vector<TAttachmentRow> rows;
  if (m_store && m_store->IsOpen()) {
    rows = m_store->Rows();
    if (m_store->HasCurrentRow()) current = m_store->CurrentRow().ID;
  }
  m_model->SetRows(std::move(rows));
  // The query's own row after an add, else the row selected before.
  const std::int32_t select = current != 0 ? current : id;
  for (int i = 0; i < m_model->rowCount(); ++i) {
    if (m_model->Row(i).ID == select) SelectRow(i);
  }
  // Reached without a selection when the ID is gone, for example after a delete. An empty list
  // keeps -1.
  if (CurrentRowIndex() < 0 && m_model->rowCount() > 0) SelectRow(0);
  // Needed even though currentRowChanged is connected: a model reset clears the current index
  // without that signal, and an empty list selects nothing afterwards.
  UpdateActionStates();
  if (CaptionChanged) CaptionChanged(CaptionText());
}

// Moves the grid and the store's query to the same row. A click in the grid moves only the grid,
// which is why the commands locate their row again before writing.
bool TfrmAttachmentsFrame::SelectRow(int row) {
  if (row < 0 || row >= m_model->rowCount()) return false;
  m_grid->selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (m_store) m_store->LocateID(m_model->Row(row).ID);
  return true;
}

int TfrmAttachmentsFrame::CurrentRowIndex() const {
  const QModelIndex index = m_grid->currentIndex();
  return index.isValid() ? index.row() : -1;
}

void TfrmAttachmentsFrame::UpdateActionStates() {
  const bool open = m_store && m_store->IsOpen();
  // A closed store counts as having no row, which turns off the commands that act on one. The
  // tests below check hasRow before they call Row, so -1 never reaches it.
  const int row = open ? CurrentRowIndex() : -1;
  const bool hasRow = row >= 0;
  const bool embedded = hasRow && m_model->Row(row).Embedded;
  const bool linkedExists = hasRow && !embedded && !m_model->Missing(row);
  AOpen->setEnabled(embedded || linkedExists);
  AAddLinked->setEnabled(open);
  AAddEmbedded->setEnabled(open);
  AAddFolder->setEnabled(open);
  ASave->setEnabled(embedded);
  ADelete->setEnabled(hasRow);
  // A linked folder can be opened but not embedded, hence the further isFile test. Unlike Missing,
  // it looks at the disk now.
  AConvertToEmbedded->setEnabled(linkedExists && QFileInfo(m_model->Row(row).Filename).isFile());
  AConvertToLinked->setEnabled(embedded);
}

// The one place where a write's exception becomes a message box. The callback runs only with an
// open store, so it may use m_store unchecked; otherwise the answer is false without a message.
// True means that nothing was thrown, which includes a callback that found no row with its ID and
// wrote nothing.
bool TfrmAttachmentsFrame::Guarded(const std::function<void()>& write) {
  if (!m_store || !m_store->IsOpen()) return false;
  try {
    write();
    return true;
  } catch (const std::exception& error) {
    ShowAttachmentError(error);
    return false;
  }
}

bool TfrmAttachmentsFrame::AddLinkedFile(const QString& path) {
  const bool done = Guarded([&] { m_store->AddLinkedFile(path); });
  // Runs after a failure as well, so that the grid shows what the store holds now.
  Refresh();
  return done;
}

bool TfrmAttachmentsFrame::AddEmbeddedFile(const QString& path) {
  const bool done = Guarded([&] { m_store->AddEmbeddedFile(path, false); });
  Refresh();
  return done;
}

// Stops at the first failure, so a bad drop brings up one message box and not one per path. Files
// added before it stay in the list.
void TfrmAttachmentsFrame::AddDroppedFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    if (!AddLinkedFile(path)) break;
  }
}

bool TfrmAttachmentsFrame::OpenCurrent() {
  const int row = CurrentRowIndex();
  if (row < 0 || !m_store) return false;
  // A copy, not a reference, so the values stay valid if a Refresh replaces the snapshot while a
  // message box or the opener is running.
  const TAttachmentRow attachment = m_model->Row(row);
  if (!attachment.Embedded) {
    if (m_model->Missing(row)) return false;
    if (LinkedFileRuns(attachment.Filename)) {
      ShowAttachmentError(EAttachmentRefused(attachment.Filename));
      return false;
    }
    // The opener's own answer is returned and a failure brings up no message here, unlike the
    // embedded case below.
    return ProgramFileOpener()(attachment.Filename);
  }
  try {
    // The row's and the item's identity go along with the name, since the copy outlives this call
    // and is matched with the database only when it is finished.
    m_opened->Open(*m_store, {attachment.ID, m_store->ItemType(), m_store->ItemID(), attachment.Filename},
                   ProgramFileOpener());
    return true;
  } catch (const std::exception& error) {
    ShowAttachmentError(error);
    return false;
  }
}

// The only row command through Guarded without a Refresh: it writes a file on disk and leaves the
// rows as they were.
bool TfrmAttachmentsFrame::SaveCurrentTo(const QString& target) {
  const int row = CurrentRowIndex();
  if (row < 0) return false;
  return Guarded([&] {
    if (m_store->LocateID(m_model->Row(row).ID)) m_store->SaveContentToFile(target);
  });
}

bool TfrmAttachmentsFrame::ConvertCurrentToEmbedded() {
  const int row = CurrentRowIndex();
  if (row < 0) return false;
  const bool done = Guarded([&] {
    if (m_store->LocateID(m_model->Row(row).ID)) m_store->ConvertToEmbedded();
  });
  Refresh();
  return done;
}

bool TfrmAttachmentsFrame::ConvertCurrentToLinked(const QString& target) {
  const int row = CurrentRowIndex();
  if (row < 0) return false;
  const bool done = Guarded([&] {
    if (m_store->LocateID(m_model->Row(row).ID)) m_store->ConvertToLinked(target);
  });
  Refresh();
  return done;
}

void TfrmAttachmentsFrame::DeleteCurrent() {
  const int row = CurrentRowIndex();
  if (row < 0) return;
  // Asked before Guarded is entered. An answer other than Yes, closing the box included, keeps the
  // row.
  if (MessageDlg(Texts().Text(22), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
    return;
  Guarded([&] {
    if (m_store->LocateID(m_model->Row(row).ID)) m_store->DeleteCurrent();
  });
  Refresh();
}

void TfrmAttachmentsFrame::FinishOpenedCopies() {
  FinishAttachmentCopies(*m_opened);
  // Finishing can write to rows or add new ones, so the snapshot has to be read again.
  Refresh();
}

void TfrmAttachmentsFrame::DiscardOpenedCopies() { m_opened->Discard(); }

void TfrmAttachmentsFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Without this acceptance Qt would deliver no drop event. Web links pass here too and are sorted
  // out in dropEvent.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmAttachmentsFrame::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Two files dropped together with a web link add two rows. If no local file is among the URLs,
    // the list stays empty and nothing is added.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  AddDroppedFiles(paths);
}

// Needs no frame: it makes its own store over Q_Attachment, so copies can be finished after their
// frame's list has moved on. Without a data module there is nowhere to write changes back, and the
// copies are discarded with no question asked.
void FinishAttachmentCopies(TOpenedAttachments& opened) {
  if (opened.Count() == 0) return;
  if (DM == nullptr || DM->Q_Attachment == nullptr) {
    opened.Discard();
    return;
  }
  TAttachmentStore store(*DM->Q_Attachment);
  const TLocalizedTexts& texts = TfrmAttachmentsFrame::Texts();
  // Finish decides when a question is due and asks it through these two callbacks, so the message
  // boxes stay on this side. Only Yes counts as consent.
  TFinishQuestions ask;
  ask.StoreChanged = [&](const QString& name) {
    return MessageDlg(texts.Text(27) + QLatin1Char('\n') + name, TMsgDlgType::mtConfirmation,
                      TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
  };
  ask.AddAsNew = [&](const QString& name) {
    return MessageDlg(texts.Text(28) + QLatin1Char('\n') + name, TMsgDlgType::mtError,
                      TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) == mrYes;
  };
  // Errors are shown here and not passed on, because the frame's destructor also comes this way,
  // and an exception leaving a destructor would end the program.
  try {
    opened.Finish(store, ask);
  } catch (const std::exception& error) {
    ShowAttachmentError(error);
  }
}

}  // namespace zelvane
