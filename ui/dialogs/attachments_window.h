// ui/dialogs/attachments_window.h
// TfrmAttachments and ShowAttachments: the stand-alone attachments window of
// one item (itemType 1 task or scheduled item, 2 contact, 3 quick note),
// holding only the attachments frame (attachments_frame.h) with its Close
// button, modal, centred on the main window. Its writes are posted at once.
// When it closes, the copies it opened are finished (IDS_27 for changed
// ones) and, for a task or scheduled item passed as `item`, the item's
// NrAttachments becomes its number of rows and the item is saved.
// Texts: the table "siLangLinked_frmAttachments" ("Caption").
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <cstdint>

namespace zelvane {

class TAppointment;
class TfrmAttachmentsFrame;

class TfrmAttachments : public QDialog {
 public:
  explicit TfrmAttachments(QWidget* parent = nullptr);
  TfrmAttachmentsFrame& frmAttachmentsFrame1() { return *m_frame; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TfrmAttachmentsFrame* m_frame;
};

void ShowAttachments(int itemType, std::int32_t itemID, TAppointment* item = nullptr);

}  // namespace zelvane
