// ui/dialogs/attachments_frame.h
// TfrmAttachmentsFrame: the list of one item's attachments with every
// command on them, a widget to place in any dialog (the contact editor's
// "Attachments" tab, the item dialog's) or in the stand-alone window that
// ShowAttachments opens.
//
// Use: the host opens the data module's Q_Attachment for its item
// (TDM::OpenAttachments(itemType, itemID); itemID 0 for an item not yet
// saved, whose dialog gives the rows the ID on OK), then calls Refresh().
// The frame's writes are posted at once through TAttachmentStore
// (data/attachments/attachment_store.h); inside a dialog that holds the
// data file's transaction they belong to it.
//
// The grid (Grid, a QTableView): File name, Size ("1.5 KB"), Embedded. A
// linked file or folder that no longer exists is drawn grey and cannot be
// opened. Only an embedded row's name can be edited in place (renaming the
// stored file); a double click opens the row. Files dropped from the
// desktop are added as linked rows, one per file.
// Commands (QActions named as the program's): AAddLinked, AAddEmbedded,
// AAddFolder, ADelete (asks IDS_22), AOpen, ASave, AConvertToEmbedded,
// AConvertToLinked (asks where to save first; a cancelled dialog changes
// nothing), AClose (the stand-alone window's, hidden elsewhere).
// Opening: a linked file through the desktop; an embedded one as a private
// copy (data/attachments/opened_attachments.h) that the frame keeps; a
// program is never opened. FinishOpenedCopies asks IDS_27 (IDS_28 when the
// row is gone) for each changed copy and removes them: the host calls it
// when it closes with its changes kept (OK, or the stand-alone window);
// DiscardOpenedCopies on Cancel. The program's end finishes the copies of
// frames still open (FinishAttachmentCopies).
// Errors (a path longer than the name column, a folder or device to embed,
// a file too large, a read or write fault) are shown in a message box
// naming the file; nothing is stored cut or half.
// CaptionChanged hears "Attachments (n)" (IDS_34), for a host's tab.
// Texts: the table "siLangLinked_frmAttachmentsFrame".
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "data/texts/language_manager.h"

class QAction;
class QMenu;
class QTableView;
class QToolBar;

namespace zelvane {

class TAttachmentStore;
class TAttachmentRowsModel;
class TLocalizedTexts;
class TOpenedAttachments;

class TfrmAttachmentsFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmAttachmentsFrame(QWidget* parent = nullptr);
  ~TfrmAttachmentsFrame() override;

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  // Reads the rows of Q_Attachment again, then the action states and the
  // caption.
  void Refresh();
  void UpdateActionStates();
  int RowCount() const;
  QString CaptionText() const;
  void ShowCloseButton();
  bool Standalone() const { return m_standalone; }

  // --- Commands without their file dialogs (tests, drops); false when an
  // error was shown.
  bool AddLinkedFile(const QString& path);
  bool AddEmbeddedFile(const QString& path);
  void AddDroppedFiles(const QStringList& paths);
  bool OpenCurrent();
  bool SaveCurrentTo(const QString& target);
  bool ConvertCurrentToEmbedded();
  bool ConvertCurrentToLinked(const QString& target);
  void DeleteCurrent();  // asks first
  bool SelectRow(int row);

  void FinishOpenedCopies();
  void DiscardOpenedCopies();
  TOpenedAttachments& OpenedCopies() { return *m_opened; }

  QTableView& Grid() { return *m_grid; }
  QToolBar& SpTBXToolbar1() { return *m_toolbar; }
  QAction* AAddLinked = nullptr;
  QAction* AAddEmbedded = nullptr;
  QAction* AAddFolder = nullptr;
  QAction* ASave = nullptr;
  QAction* ADelete = nullptr;
  QAction* AConvertToEmbedded = nullptr;
  QAction* AConvertToLinked = nullptr;
  QAction* AOpen = nullptr;
  QAction* AClose = nullptr;

  std::function<void(const QString& caption)> CaptionChanged;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  int CurrentRowIndex() const;
  // Runs a write, reporting its error; false on one.
  bool Guarded(const std::function<void()>& write);

  std::unique_ptr<TAttachmentStore> m_store;
  std::unique_ptr<TOpenedAttachments> m_opened;
  TAttachmentRowsModel* m_model;
  QToolBar* m_toolbar;
  QTableView* m_grid;
  QMenu* m_popup;
  QAction* m_closeSeparator = nullptr;
  bool m_standalone = false;
  TLanguageObserverLink m_languageLink;
};

// Asks about the changed copies of `opened` and removes them (IDS_27,
// IDS_28), over Q_Attachment's database; errors are shown.
void FinishAttachmentCopies(TOpenedAttachments& opened);

}  // namespace zelvane
