// The contact editor's transaction on a real data file: attachments added
// to a new contact, deleted links, tasks edited from the editor, and the
// activities it lists.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/attachments/attachment_store.h"
#include "data/contacts/contact_activities.h"
#include "data/contacts/contact_edit_session.h"
#include "data/dm/data_module_host.h"
#include "data/items/contact.h"
#include "data/items/main_item_lists.h"
#include "data/items/program_item_lists.h"
#include "data/shared/clock.h"
#include "engine/sql/components/database.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

// The main window's part: a refreshed task query reloads its list.
class ReloadingHost : public TDMHost {
 public:
  explicit ReloadingHost(TMainItemLists& lists) : m_lists(lists) {}
  void ReloadItemList(vsx::TVSXQuery& tasks) override { m_lists.ReloadItemList(tasks); }

 private:
  TMainItemLists& m_lists;
};

class ContactEditSessionTest : public ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    lists.LoadFromDataModule(*dm);
    SetProgramItemLists(&lists);
    SetDMHost(&host);
  }
  void TearDown() override {
    SetDMHost(nullptr);
    SetProgramItemLists(nullptr);
    lists.Appointments.Clear();
    ItemFileTest::TearDown();
  }
  TAppointment& Task(const QString& description, bool isTask, const TArrayOfInteger& assignees, double begin = 0) {
    auto* task = new TAppointment(&lists.Appointments);
    task->IsATask = isTask;
    task->Description = description;
    task->BeginDate = begin;
    task->SetAssigneeIDs(assignees);
    task->SaveToDataset(*dm->Q_Task);
    lists.Appointments.Add(task);
    return *task;
  }
  std::int32_t SavedContact(const QString& name) {
    TContact contact;
    contact.DisplayAs = name;
    contact.SaveToDataset(*dm->Q_Contact);
    return contact.ID;
  }
  QString File(const QString& name) {
    const QString path = QDir(files.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    return path;
  }

  TMainItemLists lists;
  ReloadingHost host{lists};
  QTemporaryDir files;
};

TEST_F(ContactEditSessionTest, AttachmentsOfANewContactTakeItsIDOnOkAndGoOnCancel) {
  {
    TContact contact;
    contact.DisplayAs = "Ann";
    TContactEditSession session(*dm);
    dm->OpenAttachments(2, contact.ID);
    TAttachmentStore store(*dm->Q_Attachment);
    store.AddLinkedFile(File("a.txt"));
    store.AddEmbeddedFile(File("b.txt"), false);
    EXPECT_EQ(Count("TAttachment", "ID_Item = 0"), 2);
    session.ApplyOk(contact);
    ASSERT_NE(contact.ID, 0);
    EXPECT_EQ(Count("TAttachment", "ItemType = 2 AND ID_Item = " + std::to_string(contact.ID)), 2);
  }
  EXPECT_FALSE(dm->DB->InTransaction());
  EXPECT_EQ(Count("TAttachment", "ID_Item = 0"), 0);
  {
    TContact contact;
    contact.DisplayAs = "Bob";
    TContactEditSession session(*dm);
    dm->OpenAttachments(2, 0);
    TAttachmentStore(*dm->Q_Attachment).AddLinkedFile(File("c.txt"));
    session.Cancel();
  }
  EXPECT_EQ(Count("TAttachment"), 2);
  EXPECT_EQ(Count("TContact", "DisplayAs = 'Bob'"), 0);
}

TEST_F(ContactEditSessionTest, ADeletedLinkComesBackOnCancelAndLeavesMemoryOnOk) {
  const std::int32_t ann = SavedContact("Ann");
  TAppointment& first = Task("first", true, {ann});
  TAppointment& second = Task("second", true, {ann});
  dm->Q_TaskContact->Refresh();
  {
    TContactEditSession session(*dm);
    EXPECT_TRUE(session.DeleteLink(ann, first.ID()));
    EXPECT_FALSE(session.DeleteLink(ann, 999999));
    EXPECT_EQ(Count("TTaskContact"), 1);
    session.Cancel();
  }
  EXPECT_EQ(Count("TTaskContact"), 2);
  EXPECT_EQ(first.AssigneeIDs(), TArrayOfInteger{ann});

  TContact contact;
  dm->Q_Contact->Locate("ID", platform::VarFromInteger(ann), 0);
  contact.LoadFromDataset(*dm->Q_Contact, false);
  {
    TContactEditSession session(*dm);
    EXPECT_TRUE(session.DeleteLink(ann, first.ID()));
    session.ApplyOk(contact);
  }
  EXPECT_TRUE(first.AssigneeIDs().empty());
  EXPECT_EQ(second.AssigneeIDs(), TArrayOfInteger{ann});
  // The item saved later writes no link back.
  first.SaveToDataset(*dm->Q_Task);
  EXPECT_EQ(Count("TTaskContact", "ID_Task = " + std::to_string(first.ID())), 0);

  {
    TContactEditSession session(*dm);
    EXPECT_EQ(session.DeleteAllLinks(ann), 1);
    session.ApplyOk(contact);
  }
  EXPECT_TRUE(second.AssigneeIDs().empty());
}

TEST_F(ContactEditSessionTest, TasksEditedFromACancelledEditorAreReadAgainFromTheFile) {
  const std::int32_t ann = SavedContact("Ann");
  const std::int32_t id = Task("as stored", true, {ann}).ID();
  {
    TContactEditSession session(*dm);
    // What the item dialog does, joined to this transaction.
    TAppointment* task = lists.Appointments.FindByID(id);
    task->Description = "edited inside";
    task->SaveToDataset(*dm->Q_Task);
    session.NoteTaskEdited(id);
    session.Cancel();
  }
  ASSERT_NE(lists.Appointments.FindByID(id), nullptr);
  EXPECT_EQ(lists.Appointments.FindByID(id)->Description, "as stored");
  EXPECT_EQ(Column("SELECT Description FROM TTask WHERE ID = " + std::to_string(id), "Description")[0],
            "as stored");
}

TEST_F(ContactEditSessionTest, ActivitiesAreGroupedByKindAndOrderedByDate) {
  TScopedClock clock(At(2024, 3, 10, 12));
  const std::int32_t ann = SavedContact("Ann");
  const std::int32_t later = Task("later task", true, {ann}, Day(2024, 3, 20)).ID();
  const std::int32_t undated = Task("undated task", true, {ann}).ID();
  const std::int32_t today = Task("today task", true, {ann}, Day(2024, 3, 10)).ID();
  const std::int32_t meeting = Task("meeting", false, {ann}, Day(2024, 3, 11)).ID();
  Task("other's", true, {});
  TContactActivitiesModel model("DB");
  model.Refresh(ann);
  EXPECT_EQ(model.LinkCount(), 4);
  ASSERT_EQ(model.rowCount(), 6);
  // "Scheduled tasks" sorts before "To-do tasks".
  EXPECT_TRUE(model.index(0, 0).data(TContactActivitiesModel::HeadingRole).toBool());
  EXPECT_EQ(model.index(0, 0).data().toString(), "Scheduled tasks");
  EXPECT_EQ(model.TaskIDAt(1), meeting);
  EXPECT_EQ(model.index(2, 0).data().toString(), "To-do tasks");
  EXPECT_EQ(model.TaskIDAt(3), today);
  EXPECT_EQ(model.TaskIDAt(4), later);
  EXPECT_EQ(model.TaskIDAt(5), undated);
  EXPECT_EQ(model.index(3, 1).data().toString(), "Today");
  EXPECT_EQ(model.index(1, 1).data().toString(), "Tomorrow");
  EXPECT_TRUE(model.index(5, 1).data().toString().isEmpty());
  EXPECT_EQ(model.TaskIDAt(0), -1);
  EXPECT_EQ(model.RowOfTask(later), 4);
}

}  // namespace
}  // namespace zelvane::itemtest
