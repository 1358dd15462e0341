/*
 * Opens the attachment rows of one item and shows them in a modal window built around a frame.
 * ShowAttachments first points the data module at the item, then refreshes the frame, runs the
 * window and finishes the copies it opened. The row count goes back to the item only after that,
 * so the order of these steps matters.
 */
#include "ui/dialogs/attachments_window.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/query.h"
#include "ui/controls/centring.h"
#include "ui/controls/help_topic.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

constexpr int kHelpContext = 1290;

TLocalizedTexts& Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmAttachments"), {{"Caption", "Attachments"}});
  return texts;
}

}  // namespace

TfrmAttachments::TfrmAttachments(QWidget* parent) : QDialog(parent), m_frame(new TfrmAttachmentsFrame(this)) {
  setObjectName(QStringLiteral("frmAttachments"));
  setWindowTitle(Texts().Text(QStringLiteral("Caption")));
  m_frame->setObjectName(QStringLiteral("frmAttachmentsFrame1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_frame);
  m_frame->ShowCloseButton();
  resize(460, 260);
}

void TfrmAttachments::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

void ShowAttachments(int itemType, std::int32_t itemID, TAppointment* item) {
  if (DM == nullptr || DM->Q_Attachment == nullptr) return;
  TfrmAttachments window;
  try {
    // A failure here returns before exec, so the window is never displayed and the item stays
    // untouched.
    DM->OpenAttachments(itemType, itemID);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
    return;
  }
  window.frmAttachmentsFrame1().Refresh();
  CenterOnMainWindow(window);
  window.exec();
  window.frmAttachmentsFrame1().FinishOpenedCopies();
  // A null item or another itemType skips the count. A failed save is only reported, as the window
  // has already closed.
  if (item != nullptr && itemType == 1) {
    try {
      item->NrAttachments = window.frmAttachmentsFrame1().RowCount();
      item->SaveToDataset(*DM->Q_Task);
    } catch (const std::exception& error) {
      ShowExceptionMessage(error);
    }
  }
}

}  // namespace zelvane
