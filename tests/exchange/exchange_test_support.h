// tests/exchange/exchange_test_support.h
// What the exchange tests share: a host that records what the imports and
// exports ask of the user interface and answers as a test says, a data file
// made through the data module with its datasets open, and the file's items
// and contacts read back as a fresh list sees them. Date-times are written
// with At (vcalendar/vcal_test_support.h).
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_names.h"
#include "exchange/csv/csv_field_links_model.h"
#include "exchange/exchange_host.h"
#include "platform/format_settings.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane::exchangetest {

class RecordingHost : public TExchangeHost {
 public:
  void ShowInformation(const QString& text) override { calls << "info: " + text; }
  bool ConfirmYesNo(const QString& text) override {
    calls << "confirm: " + text;
    return answerYes;
  }
  void ShowBackupDialog(bool automatic, bool lockDatabase) override {
    calls << QStringLiteral("backup %1 %2").arg(automatic).arg(lockDatabase);
  }
  bool EditCsvFieldLinks(TCsvFieldLinksModel& links) override {
    calls << QStringLiteral("links");
    if (editLinks) return editLinks(links);
    links.AutoConnect();
    return true;
  }
  void SetBusyCursor(bool busy) override { calls << QStringLiteral("busy %1").arg(busy); }
  void ShowProgress(const QString& caption, const QString& message, int max, bool canCancel) override {
    calls << QStringLiteral("progress %1 %2 %3 %4").arg(caption, message).arg(max).arg(canCancel);
    steps = 0;
  }
  void StepProgress() override { ++steps; }
  bool ProgressCancelled() override { return cancelAfterSteps >= 0 && steps >= cancelAfterSteps; }
  void CloseProgress() override { calls << QStringLiteral("close progress"); }
  int CategoryFilterID() override { return categoryFilter; }
  int AssigneeFilterID() override { return assigneeFilter; }
  void TasksImported() override { calls << QStringLiteral("tasks imported"); }
  void ScheduledItemsImported() override { calls << QStringLiteral("scheduled imported"); }
  void ContactsImported() override { calls << QStringLiteral("contacts imported"); }

  QStringList calls;
  bool answerYes = false;
  std::function<bool(TCsvFieldLinksModel&)> editLinks;
  int steps = 0;
  int cancelAfterSteps = -1;
  int categoryFilter = 0;
  int assigneeFilter = 0;
};

// Answers the "add this name?" question and counts how often it was asked.
class CountingNameQuestion : public TNameQuestion {
 public:
  bool AskToAdd(const QString& question) override {
    asked << question;
    return answer;
  }
  QStringList asked;
  bool answer = false;
};

// A data file of its own with the shared datasets open, English formats, the
// recording host registered, and the owner list the imports fill.
class ExchangeFileTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    SetExchangeHost(&host);
  }
  void TearDown() override {
    SetExchangeHost(nullptr);
    SetNameQuestion(nullptr);
    appointments.Clear();
    ItemFileTest::TearDown();
  }

  QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }

  void WriteFile(const char* name, const std::string& bytes) const {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  QByteArray ReadFile(const char* name) const {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The file's items as a list loaded afresh from the task query sees them.
  void ReloadFromFile(TAppointmentList& list) {
    dm->RefreshAllDatasets();
    list.LoadFromDataset(*dm->Q_Task);
  }

  platform::ScopedFormatSettings formats{platform::DefaultFormatSettings()};
  RecordingHost host;
  TAppointmentList appointments;
};

}  // namespace zelvane::exchangetest
