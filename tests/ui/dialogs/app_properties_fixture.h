// tests/ui/dialogs/app_properties_fixture.h
// A data file made through the data module with its datasets open and the
// items loaded into an owner list, as the main window holds them, for the
// tests of the item properties dialog: tasks, a parent with subtasks and
// scheduled items made and saved as the program makes them, and the rows of
// the file to compare.
#pragma once

#include <QString>
#include <cmath>
#include <memory>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/settings/program_settings.h"
#include "platform/date_time.h"
#include "tests/data/editing/file_rows.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane::test {

inline double At(int y, int m, int d, int hour = 0, int minute = 0) {
  return platform::EncodeDate(y, m, d) + (hour * 60 + minute) / 1440.0;
}

class AppPropertiesFixture : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    // Each test starts with the dialog's bounds unsaved.
    for (const char* edge : {"Left", "Top", "Width", "Height"}) {
      Settings().Values().SetValue(QStringLiteral("TaskDialog") + QLatin1String(edge), 0);
    }
    Exec("INSERT INTO TCategory (Name) VALUES ('Garden')");
    Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
    Exec("INSERT INTO TContact (FirstName, LastName, DisplayAs, Initials, Assignee) VALUES "
         "('Ann', 'Lee', 'Ann Lee', 'AL', True)");
    dm->RefreshAllDatasets();
  }
  void TearDown() override {
    list.Clear();
    ItemFileTest::TearDown();
  }

  TAppointment* SavedTask(const QString& description, TAppointment* parent = nullptr) {
    auto* item = new TAppointment(&list);
    item->IsATask = true;
    item->Description = description;
    item->BeginDate = At(2024, 3, 5);
    item->SetDuration(60);
    if (parent != nullptr) item->SetParent(parent);
    item->SaveToDataset(*dm->Q_Task);
    list.Add(item);
    return item;
  }
  TAppointment* SavedScheduled(const QString& description, double start, std::int64_t minutes, bool wholeDay) {
    auto* item = new TAppointment(&list);
    item->Description = description;
    item->BeginDate = std::trunc(start);
    item->Time = start - item->BeginDate;
    item->WholeDay = wholeDay;
    item->SetDuration(minutes);
    item->SaveToDataset(*dm->Q_App);
    list.Add(item);
    return item;
  }
  // A task as the "new task" command makes it: not yet in the list.
  std::unique_ptr<TAppointment> NewTask() {
    auto item = std::make_unique<TAppointment>(&list);
    item->IsATask = true;
    return item;
  }

  TAppointmentList list;
};

}  // namespace zelvane::test
