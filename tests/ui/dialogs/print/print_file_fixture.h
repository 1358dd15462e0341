// tests/ui/dialogs/print/print_file_fixture.h
// PrintDataTest: a data file made through the data module (tests/data/dm/
// data_module_fixture.h) that a test fills with tasks, scheduled items,
// contacts and quick notes saved through the item model, then loads back
// into the main window's lists as the program loads them (Load), with the
// print dialog's sources over them. Reports go to PDF files kept in
// ZELVANE_PDF_DIR (beside the screenshots) and are read back with pdftotext.
//
// PrintFileTest: that file with one fixed set of data. The data (dates in March 2024, formats dd/MM/yyyy and HH:mm):
//   tasks (tree order)  Plan holiday [Home; AL] due 05/03, notes "Book flights"
//                         Book hotel due 03/03 (done, created 01/03, completed 04/03)
//                         Pack bags due 05/03
//                           Buy adapter due 05/03
//                       Write report [Work; BR] due 08/03
//   scheduled           Hotel call 04/03 09:00 30 min, Flight search 05/03 10:00
//                       45 min, Packing 06/03 20:00 60 min (all of Plan holiday);
//                       Report draft 05/03 14:00 90 min (of Write report);
//                       Late show 05/03 23:00 120 min [Home; AL]; Conference
//                       06/03 whole day; Standup daily from 04/03 08:30 15 min
//   contacts            Ann Lee (AL, assignee), Bob Ray (BR, assignee),
//                       Cleo Diaz (e-mail, phone, two address lines)
//   quick notes         05/03 08:00, 12:00, 18:00 and 06/03 09:15
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>

#include "data/items/appointment.h"
#include "data/items/contact.h"
#include "data/items/main_item_lists.h"
#include "data/items/note.h"
#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/items/item_fixtures.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/dialogs/print/print_sources.h"

#ifndef ZELVANE_PDF_DIR
#define ZELVANE_PDF_DIR "screenshots"
#endif

namespace zelvane::test {

class PrintDataTest : public dmtest::DataModuleTest {
 protected:
  void SetUp() override {
    DataModuleTest::SetUp();
    dm->RefreshAllDatasets();
  }

  // The main window's lists read from the file, and the sources over them.
  void Load() {
    dm->RefreshAllDatasets();
    lists.LoadFromDataModule(*dm);
    lists.QuickNotes.SortByDate();
    sources.Appointments = &lists.Appointments;
    sources.QuickNotes = &lists.QuickNotes;
    sources.TaskTree = TaskTreeInListOrder(lists.Appointments);
  }

  TAppointment* Find(const QString& description) {
    for (TAppointment* item : lists.Appointments) {
      if (item->Description == description) return item;
    }
    return nullptr;
  }
  TAppointment* Find(const char* description) { return Find(QString::fromUtf8(description)); }

  // Where a report's PDF is kept; any earlier one is removed.
  static QString PdfPath(const char* name) {
    QDir().mkpath(QStringLiteral(ZELVANE_PDF_DIR));
    const QString path = QDir(QStringLiteral(ZELVANE_PDF_DIR)).filePath(QString::fromUtf8(name) + QStringLiteral(".pdf"));
    QFile::remove(path);
    return path;
  }

  // The text of a PDF as pdftotext lays it out; empty when it cannot run.
  static QString PdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
      ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << " (package poppler-utils)";
      return {};
    }
    // Ligatures ("fl" set as one glyph) come back as their letters.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
  }

  // The line of `text` holding `words`, or empty.
  static QString LineWith(const QString& text, const QString& words) {
    for (const QString& line : text.split(u'\n')) {
      if (line.contains(words)) return line;
    }
    return {};
  }
  static qsizetype Indent(const QString& line, const QString& words) { return line.indexOf(words); }

  // Items, contacts and notes saved through the item model, as the program
  // saves them. A task's parent and a scheduled item's task must be saved
  // first (they need their IDs).
  TContact& AddContact(const QString& first, const QString& last, const QString& initials, bool assignee) {
    m_contacts.push_back(std::make_unique<TContact>());
    TContact& contact = *m_contacts.back();
    contact.FirstName = first;
    contact.LastName = last;
    contact.Initials = initials;
    contact.DisplayAs = contact.FirstName + u' ' + contact.LastName;
    contact.Assignee = assignee;
    contact.SaveToDataset(*dm->Q_Contact);
    return contact;
  }
  TAppointment* Task(TAppointmentList& list, const QString& description, TAppointment* parent) {
    auto* task = new TAppointment(&list);
    task->IsATask = true;
    task->Description = description;
    list.Add(task);
    if (parent != nullptr) task->SetParent(parent);
    return task;
  }
  TAppointment* Scheduled(TAppointmentList& list, const QString& description, double start, std::int64_t minutes,
                          TAppointment* task) {
    auto* item = new TAppointment(&list);
    item->IsATask = false;
    item->Description = description;
    item->BeginDate = std::trunc(start);
    item->Time = start - std::trunc(start);
    item->SetDuration(minutes);
    list.Add(item);
    if (task != nullptr) item->SetID_Linked(task->ID());
    return item;
  }
  void Save(TAppointment* item, bool task) { item->SaveToDataset(task ? *dm->Q_Task : *dm->Q_App); }
  void AddNote(double dateTime, const QString& content) {
    TNote note(nullptr, content);
    note.DateTime = dateTime;
    note.SaveToDataset(*dm->Q_Note);
  }

  TScopedFormats formats;
  TMainItemLists lists;
  TPrintSources sources;

 private:
  std::vector<std::unique_ptr<TContact>> m_contacts;
};

class PrintFileTest : public PrintDataTest {
 protected:
  void SetUp() override {
    PrintDataTest::SetUp();
    Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
    Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
    AddContact("Ann", "Lee", "AL", true);
    AddContact("Bob", "Ray", "BR", true);
    TContact& cleo = AddContact("Cleo", "Diaz", "CD", false);
    cleo.Email = QStringLiteral("cleo@example.org");
    cleo.PhoneWork = QStringLiteral("555 0100");
    cleo.PostAddr1 = QStringLiteral("1 Main Street");
    cleo.PostAddr2 = QStringLiteral("Flat 2");
    cleo.SaveToDataset(*dm->Q_Contact);
    dm->RefreshAllDatasets();

    TAppointmentList made;
    TAppointment* plan = Task(made, "Plan holiday", nullptr);
    plan->BeginDate = itemtest::Day(2024, 3, 5);
    plan->Notes = QStringList{QStringLiteral("{\\rtf1\\ansi Book flights\\par}")};
    plan->SetCategoriesText(QStringLiteral("Home"), false, false);
    plan->SetAssigneesText(QStringLiteral("AL"), false, false);
    Save(plan, true);
    TAppointment* hotel = Task(made, "Book hotel", plan);
    hotel->BeginDate = itemtest::Day(2024, 3, 3);
    hotel->DateCreated = itemtest::Day(2024, 3, 1);
    hotel->Completed = 100;
    hotel->DateCompleted = itemtest::Day(2024, 3, 4);
    Save(hotel, true);
    TAppointment* bags = Task(made, "Pack bags", plan);
    bags->BeginDate = itemtest::Day(2024, 3, 5);
    Save(bags, true);
    TAppointment* adapter = Task(made, "Buy adapter", bags);
    adapter->BeginDate = itemtest::Day(2024, 3, 5);
    Save(adapter, true);
    TAppointment* report = Task(made, "Write report", nullptr);
    report->BeginDate = itemtest::Day(2024, 3, 8);
    report->SetCategoriesText(QStringLiteral("Work"), false, false);
    report->SetAssigneesText(QStringLiteral("BR"), false, false);
    Save(report, true);

    Save(Scheduled(made, "Hotel call", itemtest::At(2024, 3, 4, 9), 30, plan), false);
    Save(Scheduled(made, "Flight search", itemtest::At(2024, 3, 5, 10), 45, plan), false);
    Save(Scheduled(made, "Packing", itemtest::At(2024, 3, 6, 20), 60, plan), false);
    Save(Scheduled(made, "Report draft", itemtest::At(2024, 3, 5, 14), 90, report), false);
    TAppointment* show = Scheduled(made, "Late show", itemtest::At(2024, 3, 5, 23), 120, nullptr);
    show->SetCategoriesText(QStringLiteral("Home"), false, false);
    show->SetAssigneesText(QStringLiteral("AL"), false, false);
    Save(show, false);
    TAppointment* conference = Scheduled(made, "Conference", itemtest::Day(2024, 3, 6), 1440, nullptr);
    conference->WholeDay = true;
    Save(conference, false);
    TAppointment* standup = Scheduled(made, "Standup", itemtest::At(2024, 3, 4, 8, 30), 15, nullptr);
    standup->SetRecurringString(QStringLiteral("RRULE:FREQ=DAILY"));
    Save(standup, false);

    AddNote(itemtest::At(2024, 3, 5, 8), "Buy milk");
    AddNote(itemtest::At(2024, 3, 5, 12), "{\\rtf1\\ansi Call {\\b the} bank\\par}");
    AddNote(itemtest::At(2024, 3, 5, 18), "Water plants");
    AddNote(itemtest::At(2024, 3, 6, 9, 15), "Pay rent");

    Load();
  }
};

}  // namespace zelvane::test
