// Round trips through CSV files: each kind exported from a data file the
// program made, imported into a new data file, and exported again, gives the
// same file but for what the import cannot take over (new UIDs of items).
#include <gtest/gtest.h>

#include "data/items/contact.h"
#include "data/shared/clock.h"
#include "exchange/csv/csv_export.h"
#include "exchange/csv/csv_fields.h"
#include "exchange/csv/csv_import.h"
#include "platform/date_time.h"
#include "data/items/item_text.h"
#include "tests/data/contacts/contact_set_model.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

class CsvRoundTripTest : public exchangetest::ExchangeFileTest {
 protected:
  void SetUp() override {
    ExchangeFileTest::SetUp();
    question.answer = true;
    SetNameQuestion(&question);
  }

  TAppointment& Add(bool task, const QString& description) {
    auto* item = new TAppointment(&appointments);
    item->SetIsATask(task);
    item->SetDescription(description);
    item->DateCreated = At(2024, 1, 15);
    appointments.Add(item);
    return *item;
  }

  // Tasks, scheduled items and contacts of many kinds in the first file.
  void Fill() {
    Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
    Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
    dm->RefreshAllDatasets();
    TContact ann;
    ann.UID = "c1";
    ann.FirstName = "Ann";
    ann.LastName = "Lee";
    ann.Initials = "AL";
    ann.DisplayAs = "Lee, Ann";
    ann.Email = "ann@example.org";
    ann.Birthdate = At(1980, 3, 4);
    ann.Assignee = true;
    ann.RemindOnBirthday = true;
    ann.City = QString::fromUtf8("Zürich");
    ann.Notes = {"likes \"tea\"", QString::fromUtf8("and €")};
    ann.SaveToDataset(*dm->Q_Contact);
    TContact bo;
    bo.UID = "c2";
    bo.FirstName = "Bo";
    bo.Initials = "B";  // an import gives a contact without initials its first letters
    bo.DisplayAs = ", Bo";
    bo.Company = "O'Brien & Co";
    bo.SaveToDataset(*dm->Q_Contact);

    TAppointment& subtask = Add(true, "Step one, first");
    TAppointment& long_task = Add(true, "Twenty-five hours");
    long_task.Duration = 1500;
    long_task.BeginDate = At(2024, 3, 8);
    TAppointment& project = Add(true, QString::fromUtf8("Projekt \"Ü\" – Αθήνα"));
    project.Notes = {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 First {\\b bold}\\par Second line\\par}"};
    project.SetCategoriesText("Home;Work", false, false);
    project.SetAssigneesText("AL", false, false);
    project.Priority = 1;
    project.TaskOrder = 3.5;
    project.Color = 255;
    project.AlwaysVisible = true;
    TAppointment& done = Add(true, "Done");
    done.SetCompleted(100);
    done.DateCompleted = At(2024, 2, 2);
    done.RemindInfo = {true, 0, At(2024, 2, 1, 8, 30)};
    TAppointment& weekly = Add(true, "Weekly");
    weekly.BeginDate = At(2024, 3, 4);
    weekly.SetRecurringString("RRULE:FREQ=WEEKLY;BYDAY=MO");
    weekly.SetStatusText("Deferred");

    TAppointment& meeting = Add(false, "Meeting");
    meeting.BeginDate = At(2024, 3, 5);
    meeting.Time = 10.0 / 24;
    meeting.Duration = 90;
    meeting.RemindInfo = {true, 15, 0};
    meeting.Notes = {QString::fromUtf8("Agenda: €, ü"), "second line"};
    TAppointment& late = Add(false, "Overnight");
    late.BeginDate = At(2024, 3, 6);
    late.Time = 22.0 / 24;
    late.Duration = 3 * 1440;
    TAppointment& series = Add(false, "Standup");
    series.BeginDate = At(2024, 3, 4);
    series.Time = 9.0 / 24;
    series.Duration = 15;
    series.SetRecurringString("RRULE:FREQ=DAILY;COUNT=5");
    series.SetCompleted(40);

    for (TAppointment* item : appointments) {
      item->UpdateNextAlarm(false, false);
      item->SaveToDataset(*dm->Q_Task);
    }
    subtask.SetID_Parent(project.ID());
    subtask.SaveToDataset(*dm->Q_Task);
  }

  // The first file's exports; then the second file, new and empty.
  void MoveToNewFile() {
    appointments.Clear();
    dm->CreateDataFile(FileName("second.zlv"));
    dm->RefreshAllDatasets();
  }

  void Import(TCsvImportMode mode, const QStringList& lines) {
    TCsvImport import(mode);
    import.SetText(lines.join(QLatin1String("\r\n")));
    TCsvFieldLinks links(mode, import.ExternalFieldNames());
    links.AutoConnect();
    import.Run(links.Links(), appointments);
  }

  // The lines with one column left out.
  static QStringList Without(const QStringList& lines, int column) {
    QStringList result;
    TCsvRecordReader reader(lines, 0);
    while (!reader.AtEnd()) {
      QStringList fields = SplitCsvFields(reader.Next());
      fields.removeAt(column);
      result << CsvRecord(fields);
    }
    return result;
  }

  exchangetest::CountingNameQuestion question;
  TScopedClock clock{At(2024, 3, 1, 12)};
};

TEST_F(CsvRoundTripTest, EveryKindComesBackTheSame) {
  Fill();
  const QStringList todo = CsvExportLines(TCsvExportKind::Todo, appointments);
  const QStringList scheduled = CsvExportLines(TCsvExportKind::Scheduled, appointments);
  const QStringList contacts = CsvExportLines(TCsvExportKind::Contacts, appointments);
  ASSERT_EQ(todo.size(), 1 + 5);
  ASSERT_EQ(scheduled.size(), 1 + 3);
  // The project's notes span two lines of the file.
  EXPECT_TRUE(todo[3].endsWith("\"First bold\r\nSecond line\""));
  MoveToNewFile();
  Import(TCsvImportMode::Contacts, contacts);
  Import(TCsvImportMode::Todo, todo);
  Import(TCsvImportMode::Scheduled, scheduled);
  EXPECT_EQ(CsvExportLines(TCsvExportKind::Contacts, appointments), contacts);
  EXPECT_EQ(Without(CsvExportLines(TCsvExportKind::Todo, appointments), 1), Without(todo, 1));
  EXPECT_EQ(Without(CsvExportLines(TCsvExportKind::Scheduled, appointments), 0), Without(scheduled, 0));
  // The categories were added once each, after the question; the assignee
  // was found among the imported contacts.
  EXPECT_EQ(Count("TCategory"), 2);
  EXPECT_EQ(question.asked.size(), 2);
  EXPECT_EQ(Count("TContact"), 2);
}

// A few hundred contacts with the edges users meet (empty names, only a
// company, accented and non-Latin names, fields at their columns' sizes,
// line-broken addresses, 29 February, duplicates) come back field by field
// in a new file; notes as their plain text; what the import fills in for a
// contact without initials or display name is the Part's rule.
TEST_F(CsvRoundTripTest, AGeneratedSetOfContactsComesBackFieldByField) {
  dm->RefreshAllDatasets();
  std::vector<TContact> generated = contactmodel::GenerateContacts(9001, 260);
  QHash<QString, const TContact*> byUID;
  for (const TContact& c : generated) {
    TContact saved = c;
    saved.SaveToDataset(*dm->Q_Contact);
    byUID.insert(c.UID, &c);
  }
  const QStringList contacts = CsvExportLines(TCsvExportKind::Contacts, appointments);
  MoveToNewFile();
  Import(TCsvImportMode::Contacts, contacts);

  TContactList loaded;
  dm->Q_Contact->Close();
  dm->Q_Contact->Open();
  loaded.LoadFromDataset(*dm->Q_Contact);
  ASSERT_EQ(loaded.Count(), static_cast<int>(generated.size()));
  for (int i = 0; i < loaded.Count(); ++i) {
    const TContact& c = *loaded[i];
    const TContact* m = byUID.value(c.UID);
    ASSERT_NE(m, nullptr) << c.UID.toStdString();
    QString initials = m->Initials;
    if (initials.isEmpty()) initials = m->FirstName.left(1) + m->MiddleName.left(1) + m->LastName.left(1);
    const QString displayAs = m->DisplayAs.isEmpty() ? m->LastName + QStringLiteral(", ") + m->FirstName : m->DisplayAs;
    const QStringList actual{c.FirstName, c.MiddleName, c.LastName, c.Initials, c.DisplayAs, c.Email, c.Web,
                             c.PhoneHome, c.PhoneWork, c.PhoneMobile, c.Fax, c.PostAddr1, c.PostAddr2, c.City,
                             c.Zip, c.State, c.Country, c.Company, c.JobTitle, c.User1, c.User2, c.User3, c.User4,
                             QString::number(c.Birthdate), QString::number(c.Assignee),
                             QString::number(c.RemindOnBirthday), NotesPlainText(c.Notes)};
    const QStringList expected{m->FirstName, m->MiddleName, m->LastName, initials, displayAs, m->Email, m->Web,
                               m->PhoneHome, m->PhoneWork, m->PhoneMobile, m->Fax, m->PostAddr1, m->PostAddr2, m->City,
                               m->Zip, m->State, m->Country, m->Company, m->JobTitle, m->User1, m->User2, m->User3,
                               m->User4, QString::number(m->Birthdate), QString::number(m->Assignee),
                               QString::number(m->RemindOnBirthday), NotesPlainText(m->Notes)};
    EXPECT_EQ(actual, expected) << "row " << i;
  }
}

TEST_F(CsvRoundTripTest, TheTwentyFiveHourTaskKeepsItsMinutesInTheFile) {
  Fill();
  const QStringList todo = CsvExportLines(TCsvExportKind::Todo, appointments);
  MoveToNewFile();
  Import(TCsvImportMode::Todo, todo);
  TAppointmentList fresh;
  ReloadFromFile(fresh);
  const auto found = std::find_if(fresh.begin(), fresh.end(),
                                  [](const TAppointment* item) { return item->Description == "Twenty-five hours"; });
  ASSERT_NE(found, fresh.end());
  EXPECT_EQ((*found)->Duration, 1500);
  EXPECT_EQ((*found)->BeginDate, At(2024, 3, 8));
}

}  // namespace
}  // namespace zelvane
