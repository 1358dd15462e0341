// The properties dialog: OK, and the entry routine EditAppointment.
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

#include "data/dm/data_module_host.h"
#include "data/editing/item_edit_session.h"
#include "data/items/appointment.h"
#include "data/items/item_text.h"
#include "data/rtf/rtf_writer.h"
#include "data/shared/clock.h"
#include "data/texts/localized_texts.h"
#include "platform/date_time_text.h"
#include "ui/controls/application.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/app_properties_p.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

bool TfrmAppProperties::AskToMoveReminder() {
  TAppointment& source = SourceItem();
  TAppointment& item = *m_editItem;
  const TReminderState before{source.IsATask, source.RemindInfo.Remind, source.BeginDate, source.RemindInfo.RemindTime};
  const TReminderState edited{item.IsATask, item.RemindInfo.Remind, item.BeginDate, item.RemindInfo.RemindTime};
  const std::optional<double> proposed = MovedReminderMoment(before, edited);
  if (!proposed) return false;
  const QString moment = QString::fromStdString(platform::FormatDateTime("ddddd tt", *proposed));
  TMessageWin box;
  box.Form().setObjectName(QStringLiteral("MoveReminderQuestion"));
  const bool yes = box.Execute(Texts().Text(14) + moment + QLatin1Char('?'), ApplicationTitle(), 0,
                               TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo, TMsgDlgType::mtConfirmation) == mrYes;
  item.SetRemindInfo(AnswerMovedReminder(item.RemindInfo, *proposed, yes, ClockNow()));
  return true;
}

void TfrmAppProperties::WriteNotes() {
  // Only notes that were edited are written again: an untouched note keeps
  // its bytes exactly.
  if (m_notesReadOnly || !m_memo1->document()->isModified()) return;
  m_editItem->Notes = NotesFromBytes(WriteRtf(*m_memo1->document()));
}

void TfrmAppProperties::accept() {
  // The control being left takes its text first (names, an end being typed).
  m_button1->setFocus();
  if (RefuseEndBeforeBegin()) return;
  AskToMoveReminder();
  WriteNotes();
  // Edits made to opened attachment copies go into the file with the item.
  m_attachmentsFrame->FinishOpenedCopies();
  TAppointment* made = nullptr;
  try {
    made = m_session.ApplyOk(*m_editItem, {m_scheduleRequested, m_scheduleMoment});
  } catch (const std::exception& error) {
    // Nothing is saved: the dialog stays open for another try or Cancel.
    appproperties::ShowError(Texts().Text(16), error);
    return;
  }
  if (TDMHost* host = DMHost(); host != nullptr) {
    if (made != nullptr) host->RequerySchedule();
    host->UpdateActionStates();
  }
  QDialog::accept();
}

void TfrmAppProperties::reject() {
  m_attachmentsFrame->DiscardOpenedCopies();
  QDialog::reject();
}

bool EditAppointment(TAppointment& item, bool isAggregatedParent) {
  struct TUnitState {
    ~TUnitState() {
      frmAppProperties = nullptr;
      PropertiesLoading = false;
    }
  } unitState;
  PropertiesLoading = true;
  TItemEditSession session(item);
  bool saved = false;
  {
    TfrmAppProperties form(session, isAggregatedParent);
    frmAppProperties = &form;
    // In front once its modal run has shown it.
    QTimer::singleShot(0, &form, [&form] {
      form.raise();
      form.activateWindow();
    });
    saved = form.exec() == QDialog::Accepted;
    frmAppProperties = nullptr;
    TAppointment::ResetCompletedCache(&item);
  }
  if (!saved) session.Cancel();
  return saved;
}

}  // namespace zelvane
