#include "data/contacts/contact_edit_session.h"

#include "data/dm/data_module.h"
#include "data/items/contact.h"
#include "data/items/item_row.h"
#include "data/items/program_item_lists.h"
#include "data/lists/item_links.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

TContactEditSession::TContactEditSession(TDM& dm) : m_dm(dm) {
  m_dm.Q_Contact->DisableControls();
  try {
    m_dm.DB->StartTransaction();
  } catch (...) {
    m_dm.Q_Contact->EnableControls();
    throw;
  }
}

TContactEditSession::~TContactEditSession() {
  if (!m_finished) Cancel();
  End();
}

void TContactEditSession::ApplyOk(TContact& contact) {
  if (m_finished) return;
  contact.SaveToDataset(*m_dm.Q_Contact);
  // Attachment rows added while the contact was new take its ID.
  vsx::TVSXQuery& attachments = *m_dm.Q_Attachment;
  if (attachments.Active()) {
    std::vector<std::int32_t> fresh;
    ForEachRow(attachments, [&] {
      if (attachments.FieldByName("ID_Item")->GetAsInteger() == 0) {
        fresh.push_back(attachments.FieldByName("ID")->GetAsInteger());
      }
    });
    for (std::int32_t id : fresh) {
      if (!attachments.Locate("ID", platform::VarFromInteger(id), 0)) continue;
      attachments.Edit();
      try {
        attachments.FieldByName("ID_Item")->SetAsInteger(contact.ID);
        attachments.Post();
      } catch (...) {
        attachments.Cancel();
        throw;
      }
    }
  }
  if (m_linksChanged && m_dm.Q_TaskContact->Active()) m_dm.Q_TaskContact->Refresh();
  m_dm.DB->Commit(true);
  m_finished = true;
  TAppointmentList* items = ProgramAppointments();
  for (const auto& [contactID, taskID] : m_deletedLinks) {
    DropLinkFromItems(TLinkKind::Contact, contactID, items, taskID);
  }
}

void TContactEditSession::Cancel() noexcept {
  if (m_finished) return;
  m_finished = true;
  try {
    if (m_dm.DB->InTransaction()) m_dm.DB->Rollback();
  } catch (...) {
    // Nothing to report to; End() reopens what it can.
  }
  if (m_editedTasks.empty()) return;
  try {
    // The tasks edited here changed in memory too: read them again, with
    // everything that hangs on them, from the data file.
    if (m_dm.Q_Task->Active()) m_dm.Q_Task->Refresh();
    if (m_dm.Q_App->Active()) m_dm.Q_App->Refresh();
  } catch (...) {
    // The refresh reports its own errors through the data module's handlers.
  }
}

bool TContactEditSession::DeleteLink(std::int32_t contactID, std::int32_t taskID) {
  vsx::TVSXQuery& links = *m_dm.Q_TaskContact;
  if (!links.Active()) links.Open();
  std::vector<platform::TPlatformVariant> key{platform::VarFromInteger(contactID), platform::VarFromInteger(taskID)};
  if (!links.Locate("ID_Contact;ID_Task", platform::VarArrayOf(key), 0)) return false;
  links.Delete();
  m_linksChanged = true;
  m_deletedLinks.emplace_back(contactID, taskID);
  return true;
}

int TContactEditSession::DeleteAllLinks(std::int32_t contactID) {
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName(m_dm.DB->DatabaseName());
  query.SetSQLText("DELETE FROM TTaskContact\nWHERE ID_Contact = " + std::to_string(contactID));
  query.ExecSQL();
  m_linksChanged = true;
  m_deletedLinks.emplace_back(contactID, 0);
  return query.RowsAffected();
}

void TContactEditSession::End() noexcept {
  if (m_ended) return;
  m_ended = true;
  try {
    if (m_dm.DB->InTransaction()) m_dm.DB->Rollback();
  } catch (...) {
  }
  try {
    TDataSetEventAside scroll(m_dm.Q_Contact->AfterScroll);
    m_dm.ReopenKeepingRecord(*m_dm.Q_Contact, QStringLiteral("UID"));
  } catch (...) {
    // The contact query reports its own errors; the controls come back below.
  }
  try {
    m_dm.Q_Contact->EnableControls();
    m_dm.Q_ContactAfterScroll();
  } catch (...) {
  }
}

}  // namespace zelvane
