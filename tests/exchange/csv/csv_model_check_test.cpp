// The CSV exports and the import checked against an independent model of
// the format (rfc4180_model.h) and against the data file's own rows, read
// with SQL rather than through the item model: every exported file parses
// as RFC 4180 text in UTF-16 with its mark and CR LF breaks, and each field
// holds what the row holds; files as spreadsheet programs write them (either
// separator, every code page the import names, LF or CR LF, quoted only
// where needed) come in field by field.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "data/items/item_text.h"
#include "data/rtf/rich_text.h"
#include "data/shared/clock.h"
#include "data/shared/control_lists.h"
#include "data/shared/display_switches.h"
#include "engine/sql/components/query.h"
#include "exchange/csv/csv_export.h"
#include "exchange/csv/csv_import.h"
#include "exchange/notes/notes_text.h"
#include "platform/data_access/field.h"
#include "tests/exchange/csv/rfc4180_model.h"
#include "tests/exchange/exchange_test_support.h"

namespace zelvane {
namespace {

using csvmodel::TRecords;

// The English short date (M/d/yyyy) of a date-time number's day, worked out
// from the calendar, not from the program's formatter.
QString DateText(double serial) {
  const QDate day = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::trunc(serial)));
  return QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
}

// The English long time (h:mm:ss AM) of a date-time number's time of day.
QString TimeText(double serial) {
  const auto seconds = static_cast<int>(std::llround(std::fabs(serial - std::trunc(serial)) * 86400) % 86400);
  const int hour = seconds / 3600;
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  return QStringLiteral("%1:%2:%3 %4")
      .arg(hour12)
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
      .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString Bool(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// Line breaks (CR LF, CR or LF) as one form, for texts that went through a
// record's lines.
QString Lf(QString text) {
  return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// One row of a query, each column by name.
using TRow = std::map<std::string, const platform::TField*>;

class CsvModelCheckTest : public exchangetest::ExchangeFileTest {
 protected:
  void SetUp() override {
    ExchangeFileTest::SetUp();
    question.answer = true;
    SetNameQuestion(&question);
  }
  void TearDown() override {
    AggregateParentPropOn = m_aggregate;
    ExchangeFileTest::TearDown();
  }

  // Each row of a SELECT, handed to `check` with its columns by name.
  void ForRows(const std::string& sql, const std::function<void(const TRow&)>& check) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("DB");
    query.SetSQLText(sql);
    query.Open();
    for (; !query.Eof(); query.Next()) {
      TRow row;
      for (platform::TField* field : query.Fields()) row[field->FieldName()] = field;
      check(row);
    }
  }
  static QString Wide(const TRow& row, const char* column) {
    return QString::fromStdU16String(row.at(column)->GetAsWideString());
  }
  static QString Ansi(const TRow& row, const char* column) {
    return csvmodel::FromCp1252(row.at(column)->GetAsString());
  }
  static double Serial(const TRow& row, const char* column) {
    return row.at(column)->IsNull() ? 0 : row.at(column)->GetAsDateTime();
  }
  // The plain text of a notes column: lines of plain text, or RTF.
  static QString NotesText(const TRow& row, const char* column) {
    const std::string bytes = row.at(column)->GetAsString();
    QString text = csvmodel::FromCp1252(bytes);
    if (text.startsWith(QLatin1String("{\\rtf"))) text = RtfToPlainText(QByteArray::fromStdString(bytes));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return Lf(text);
  }
  std::vector<QString> Names(const std::string& sql) {
    std::vector<QString> names;
    ForRows(sql, [&](const TRow& row) { names.push_back(Wide(row, "Name")); });
    return names;
  }

  // An export written through the command's routine, read back by the model:
  // UTF-16 with its mark, RFC 4180, every field quoted, CR LF breaks only,
  // one after the last record too.
  TRecords Exported(TCsvExportKind kind) {
    const QString path = Path("export.csv");
    ExportCsvFile(kind, path, appointments);
    const std::optional<QString> text = csvmodel::FromUtf16LeWithMark(ReadFile("export.csv"));
    EXPECT_TRUE(text.has_value()) << "not UTF-16 little-endian with its mark";
    if (!text) return {};
    const csvmodel::TParsed parsed = csvmodel::Parse(*text);
    EXPECT_TRUE(parsed.everyFieldQuoted);
    EXPECT_TRUE(parsed.onlyCrLfBreaks);
    EXPECT_TRUE(parsed.endsWithBreak);
    for (const auto& record : parsed.records) EXPECT_EQ(record.size(), parsed.records.front().size());
    return parsed.records;
  }

  TAppointment& Add(bool task, const QString& description) {
    auto* item = new TAppointment(&appointments);
    item->SetIsATask(task);
    item->SetDescription(description);
    item->DateCreated = At(2024, 1, 15, 14, 20);
    appointments.Add(item);
    return *item;
  }
  void SaveAll() {
    for (TAppointment* item : appointments) {
      item->UpdateNextAlarm(false, false);
      item->SaveToDataset(*dm->Q_Task);
    }
  }

  // Imports a file as the command does, every column linked by name.
  bool ImportFile(TCsvImportMode mode, const char* name, const std::string& bytes) {
    WriteFile(name, bytes);
    return ImportCSVFile(mode, Path(name), appointments);
  }

  exchangetest::CountingNameQuestion question;
  TScopedClock clock{At(2024, 3, 1, 12)};
  bool m_aggregate = AggregateParentPropOn;
};

// ---------------------------------------------------------------- exports

TEST_F(CsvModelCheckTest, ExportedTasksHoldTheDataFilesValuesFieldByField) {
  AggregateParentPropOn = false;  // each row shows its own values
  Exec("INSERT INTO TCategory (Name) VALUES ('Home')");
  Exec("INSERT INTO TCategory (Name) VALUES ('Work')");
  dm->RefreshAllDatasets();
  TAppointment& child = Add(true, QStringLiteral("Step, \"one\""));
  child.Notes = NotesLinesFromText(QString::fromUtf8("first line\r\nΑθήνα, \"quoted\"\r\n\r\nafter an empty line"));
  child.Duration = 90;
  child.BeginDate = At(2024, 3, 8);
  child.RemindInfo = {true, 0, At(2024, 3, 7, 16, 45)};
  TAppointment& parent = Add(true, QString::fromUtf8("Projekt Ü – 東京"));
  parent.Priority = 1;
  parent.TaskOrder = 3.25;
  parent.Color = 255;
  parent.AlwaysVisible = true;
  parent.SetCategoriesText(QStringLiteral("Home;Work"), false, false);
  parent.Duration = 0;
  TAppointment& done = Add(true, QStringLiteral("Done"));
  done.SetCompleted(100);
  done.DateCompleted = At(2024, 2, 2, 9, 30);
  done.Duration = 23 * 60 + 59;
  done.SetStatusText(StatusNames[4]);
  Add(false, QStringLiteral("A meeting between the tasks")).BeginDate = At(2024, 3, 2);
  SaveAll();
  child.SetID_Parent(parent.ID());
  child.SaveToDataset(*dm->Q_Task);

  const std::int32_t childId = child.ID();
  appointments.Clear();  // loaded from the file, as the window has them
  ReloadFromFile(appointments);
  const TRecords records = Exported(TCsvExportKind::Todo);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], (std::vector<QString>{"ID", "UID", "Description", "TaskOrder", "Priority", "Created", "Color",
                                             "By day", "Completed", "Completed Date", "Duration", "Reminder On/Off",
                                             "Reminder Date", "Reminder Time", "Recurring String", "Categories",
                                             "Assignees", "Always Visible", "Status", "Subtask Of", "Notes"}));
  // The tasks' numbers in the file, by row ID, in the order of the list.
  std::map<int, int> numbers;
  for (const TAppointment* item : appointments)
    if (item->IsATask) numbers.emplace(item->ID(), static_cast<int>(numbers.size()) + 1);
  int checked = 0;
  ForRows("SELECT * FROM TTask WHERE IsATask = TRUE", [&](const TRow& row) {
    const int id = row.at("ID")->GetAsInteger();
    const std::vector<QString>& r = records.at(static_cast<std::size_t>(numbers.at(id)));
    SCOPED_TRACE(Wide(row, "Description").toStdString());
    EXPECT_EQ(r[0], QString::number(numbers.at(id)));
    EXPECT_EQ(r[1], Ansi(row, "UID"));
    EXPECT_EQ(r[2], Wide(row, "Description"));
    EXPECT_EQ(r[3], QString::asprintf("%.3f", row.at("TaskOrder")->GetAsFloat()));
    EXPECT_EQ(r[4], QString::number(row.at("Priority")->GetAsInteger()));
    EXPECT_EQ(r[5], DateText(Serial(row, "DateCreated")));
    EXPECT_EQ(r[6], QString::number(row.at("Color")->GetAsInteger()));
    EXPECT_EQ(r[7], DateText(Serial(row, "BeginDate")));
    EXPECT_EQ(r[8], QString::number(row.at("Completed")->GetAsInteger()) + "%");
    EXPECT_EQ(r[9], DateText(Serial(row, "DateCompleted")));
    EXPECT_EQ(r[10], TimeText(row.at("Duration")->GetAsInteger() / 1440.0));
    EXPECT_EQ(r[11], Bool(row.at("Remind")->GetAsBoolean()));
    EXPECT_EQ(r[12], DateText(Serial(row, "RemindTime")));
    EXPECT_EQ(r[13], TimeText(Serial(row, "RemindTime")));
    EXPECT_EQ(r[14], Ansi(row, "RecurringString"));
    std::vector<QString> categories = Names(
        "SELECT Name FROM TCategory WHERE ID IN (SELECT ID_Category FROM TTaskCategory WHERE ID_Task = " +
        std::to_string(id) + ")");
    const QStringList written = r[15].isEmpty() ? QStringList() : r[15].split(QLatin1Char(';'));
    EXPECT_EQ(std::set<QString>(written.begin(), written.end()), std::set<QString>(categories.begin(), categories.end()));
    EXPECT_EQ(r[16], QString());
    EXPECT_EQ(r[17], Bool(row.at("AlwaysVisible")->GetAsBoolean()));
    EXPECT_EQ(r[18], StatusNames.at(static_cast<std::size_t>(row.at("Status")->GetAsInteger())));
    const int parentId = row.at("ID_Parent")->GetAsInteger();
    EXPECT_EQ(r[19], parentId == 0 ? QString() : QString::number(numbers.at(parentId)));
    EXPECT_EQ(Lf(r[20]), NotesText(row, "Notes"));
    ++checked;
  });
  EXPECT_EQ(checked, 3);
  // The child's notes, line by line, with the empty line kept.
  EXPECT_EQ(records[static_cast<std::size_t>(numbers.at(childId))][20],
            QString::fromUtf8("first line\r\nΑθήνα, \"quoted\"\r\n\r\nafter an empty line"));
}

TEST_F(CsvModelCheckTest, ExportedScheduledItemsEndWhereTheirRowsSay) {
  TAppointment& overnight = Add(false, QStringLiteral("Overnight, with \"quotes\""));
  overnight.BeginDate = At(2024, 3, 6);
  overnight.Time = (22 * 60 + 30) / 1440.0;
  overnight.Duration = 150;
  overnight.RemindInfo = {true, 45, 0};
  TAppointment& days = Add(false, QStringLiteral("Three days"));
  days.BeginDate = At(2024, 3, 29);
  days.Time = 9.0 / 24;
  days.Duration = 3 * 1440 + 7;
  SaveAll();
  const TRecords records = Exported(TCsvExportKind::Scheduled);
  ASSERT_EQ(records.size(), 3u);
  int checked = 0;
  ForRows("SELECT * FROM TTask WHERE IsATask = FALSE ORDER BY ID", [&](const TRow& row) {
    const std::vector<QString>& r = records.at(static_cast<std::size_t>(++checked));
    SCOPED_TRACE(Wide(row, "Description").toStdString());
    const double start = Serial(row, "BeginDate") + Serial(row, "Time");
    const double end = start + row.at("Duration")->GetAsInteger() / 1440.0;
    EXPECT_EQ(r[0], Ansi(row, "UID"));
    EXPECT_EQ(r[1], Wide(row, "Description"));
    EXPECT_EQ(r[4], DateText(Serial(row, "BeginDate")));
    EXPECT_EQ(r[5], TimeText(Serial(row, "Time")));
    EXPECT_EQ(r[6], DateText(end + 1e-9));
    EXPECT_EQ(r[7], TimeText(end));
    EXPECT_EQ(r[10], Bool(row.at("Remind")->GetAsBoolean()));
    EXPECT_EQ(r[11], DateText(Serial(row, "NextAlarm")));
    EXPECT_EQ(r[12], TimeText(Serial(row, "NextAlarm")));
  });
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(records[1][6], QStringLiteral("3/7/2024"));
  EXPECT_EQ(records[1][7], QStringLiteral("1:00:00 AM"));
  EXPECT_EQ(records[1][12], QStringLiteral("9:45:00 PM"));
  EXPECT_EQ(records[2][6], QStringLiteral("4/1/2024"));
  EXPECT_EQ(records[2][7], QStringLiteral("9:07:00 AM"));
}

TEST_F(CsvModelCheckTest, ExportedContactsHoldTheDataFilesColumnsFieldByField) {
  Exec("INSERT INTO TContact (UID, FirstName, LastName, Initials, DisplayAs, Email, PhoneHome, City, Birthdate, "
       "RemindOnBirthday, Assignee, Deleted, Company, Notes) VALUES ('c-1', 'Ann', 'O''Brien', 'AO', "
       "'O''Brien, Ann', 'ann@example.org', '+1 (555) 0100', 'Zurich', '03/04/1980', TRUE, FALSE, FALSE, "
       "'Lee, \"Sons\" & Co', '')");
  Exec("INSERT INTO TContact (UID, FirstName, Deleted, Assignee) VALUES ('c-2', 'Bo', FALSE, TRUE)");
  vsx::TVSXQuery update(nullptr);
  update.SetDatabaseName("DB");
  update.SetSQLText("UPDATE TContact SET LastName = :Name, Country = :Country WHERE UID = 'c-2'");
  update.ParamByName("Name")->SetAsWideString(u"Παπαδόπουλος");
  update.ParamByName("Country")->SetAsWideString(u"日本");
  update.ExecSQL();
  vsx::TVSXQuery notes(nullptr);
  notes.SetDatabaseName("DB");
  notes.SetSQLText("UPDATE TContact SET Notes = :Notes WHERE UID = 'c-1'");
  notes.ParamByName("Notes")->SetAsString("line one\r\nline, two\r\n");
  notes.ExecSQL();
  dm->RefreshAllDatasets();
  const TRecords records = Exported(TCsvExportKind::Contacts);
  ASSERT_EQ(records.size(), 3u);
  ASSERT_EQ(records[0].size(), 28u);
  const std::vector<std::pair<const char*, char>> columns = {
      {"UID", 'a'},        {"FirstName", 'w'},   {"MiddleName", 'w'}, {"LastName", 'w'},   {"Initials", 'w'},
      {"DisplayAs", 'w'},  {"Email", 'a'},       {"Web", 'a'},        {"PhoneHome", 'a'},  {"PhoneWork", 'a'},
      {"PhoneMobile", 'a'}, {"Fax", 'a'},        {"PostAddr1", 'w'},  {"PostAddr2", 'w'},  {"City", 'w'},
      {"Zip", 'a'},        {"State", 'w'},       {"Country", 'w'},    {"Birthdate", 'd'},  {"RemindOnBirthday", 'b'},
      {"Company", 'w'},    {"JobTitle", 'w'},    {"Assignee", 'b'},   {"User1", 'w'},      {"User2", 'w'},
      {"User3", 'w'},      {"User4", 'w'},       {"Notes", 'n'}};
  std::map<QString, const std::vector<QString>*> byUid;
  for (std::size_t i = 1; i < records.size(); ++i) byUid[records[i][0]] = &records[i];
  int checked = 0;
  ForRows("SELECT * FROM TContact", [&](const TRow& row) {
    const std::vector<QString>& r = *byUid.at(Ansi(row, "UID"));
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const auto [column, kind] = columns[c];
      SCOPED_TRACE(column);
      switch (kind) {
        case 'a': EXPECT_EQ(r[c], Ansi(row, column)); break;
        case 'w': EXPECT_EQ(r[c], Wide(row, column)); break;
        case 'd': EXPECT_EQ(r[c], DateText(Serial(row, column))); break;
        case 'b': EXPECT_EQ(r[c], Bool(!row.at(column)->IsNull() && row.at(column)->GetAsBoolean())); break;
        default: EXPECT_EQ(Lf(r[c]), NotesText(row, column)); break;
      }
    }
    ++checked;
  });
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(byUid.at("c-1")->at(20), QStringLiteral("Lee, \"Sons\" & Co"));
  EXPECT_EQ(byUid.at("c-1")->at(27), QStringLiteral("line one\r\nline, two"));
  EXPECT_EQ(byUid.at("c-2")->at(3), QString::fromUtf8("Παπαδόπουλος"));
}

// Scheduled items whose export holds a midnight (an end, a reminder) or the
// next reminder of a series come back from it as they were: the length, the
// minutes before, the next reminder.
TEST_F(CsvModelCheckTest, ScheduledItemsComeBackFromTheirExportAtMidnightAndInASeries) {
  TAppointment& late = Add(false, QStringLiteral("Ends at midnight"));
  late.BeginDate = At(2024, 3, 6);
  late.Time = 23.0 / 24;
  late.Duration = 60;
  TAppointment& early = Add(false, QStringLiteral("Reminded at midnight"));
  early.BeginDate = At(2024, 3, 6);
  early.Time = 15.0 / 1440;
  early.Duration = 45;
  early.RemindInfo = {true, 15, 0};
  TAppointment& weekly = Add(false, QStringLiteral("Weekly since January"));
  weekly.BeginDate = At(2024, 1, 1);
  weekly.Time = 10.0 / 24;
  weekly.Duration = 30;
  weekly.RemindInfo = {true, 15, 0};
  weekly.SetRecurringString(QStringLiteral("RRULE:FREQ=WEEKLY;BYDAY=MO"));
  SaveAll();
  ASSERT_EQ(weekly.NextAlarm, At(2024, 3, 4, 9, 45));
  const QByteArray exported = [&] {
    ExportCsvFile(TCsvExportKind::Scheduled, Path("scheduled.csv"), appointments);
    return ReadFile("scheduled.csv");
  }();
  appointments.Clear();
  dm->CreateDataFile(FileName("second.zlv"));
  dm->RefreshAllDatasets();
  ASSERT_TRUE(ImportFile(TCsvImportMode::Scheduled, "scheduled.csv", exported.toStdString()));
  std::map<QString, std::tuple<int, int, double>> stored;
  ForRows("SELECT * FROM TTask", [&](const TRow& row) {
    stored[Wide(row, "Description")] = {row.at("Duration")->GetAsInteger(), row.at("RemindMinBefore")->GetAsInteger(),
                                        Serial(row, "NextAlarm")};
  });
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(std::get<0>(stored["Ends at midnight"]), 60);
  EXPECT_EQ(std::get<1>(stored["Reminded at midnight"]), 15);
  EXPECT_EQ(std::get<2>(stored["Reminded at midnight"]), At(2024, 3, 6));
  EXPECT_EQ(std::get<0>(stored["Weekly since January"]), 30);
  EXPECT_EQ(std::get<1>(stored["Weekly since January"]), 15);
  EXPECT_EQ(std::get<2>(stored["Weekly since January"]), At(2024, 3, 4, 9, 45));
}

// ---------------------------------------------------------------- imports

// What a spreadsheet program writes: the separator, the code page, the line
// breaks (inside fields as between records), whether every field is quoted,
// whether the last record ends with a break.
struct TSpreadsheetFile {
  const char* name;
  QChar separator;
  enum { Utf8, Utf8Mark, Utf16Le, Utf16Be, Windows1252 } encoding;
  const char* lineEnd;
  bool quoteAll;
  bool lastBreak;
};

class CsvSpreadsheetFileTest : public CsvModelCheckTest, public ::testing::WithParamInterface<TSpreadsheetFile> {};

// Records whose fields hold the separators, quotes, line breaks, empty
// fields and the characters the code page has; the last holds a long note.
TRecords SpreadsheetTasks(bool windows1252, const QString& lineEnd) {
  const QString other = windows1252 ? QString::fromUtf8("Grüße € „Zitat“ – œ") : QString::fromUtf8("Αθήνα – 東京 – 🙂");
  QString longNote;
  for (int i = 0; i < 4000; ++i) longNote += QStringLiteral("word%1, \"w\"; ").arg(i) + (i % 50 == 49 ? lineEnd : QString());
  return {
      {"Description", "Priority", "By day", "Completed", "Categories", "Always Visible", "Notes"},
      {"Plain", "High", "3/5/2024", "50%", "Home", "TRUE", ""},
      {"Comma, semicolon; tab\there", "2", "", "", "", "", "a \"quoted\" word"},
      {"\"Quoted at both ends\"", "Low", "12/31/2024", "1", "Home;Work", "FALSE",
       "first" + lineEnd + lineEnd + "third, after an empty line"},
      {other, "", "3/7/2024", "", "", "1", other + lineEnd + other},
      {"", "", "", "", "", "", ""},
      {"Long note", "8", "", "", "", "", longNote},
  };
}

TEST_P(CsvSpreadsheetFileTest, ImportsFieldByField) {
  const TSpreadsheetFile& file = GetParam();
  const bool cp1252 = file.encoding == TSpreadsheetFile::Windows1252;
  const QString lineEnd = QString::fromLatin1(file.lineEnd);
  const TRecords records = SpreadsheetTasks(cp1252, lineEnd);
  const QString text = csvmodel::Write(records, file.separator, lineEnd, file.quoteAll, file.lastBreak);
  std::string bytes;
  switch (file.encoding) {
    case TSpreadsheetFile::Utf8: bytes = csvmodel::Utf8(text, false); break;
    case TSpreadsheetFile::Utf8Mark: bytes = csvmodel::Utf8(text, true); break;
    case TSpreadsheetFile::Utf16Le: bytes = csvmodel::Utf16WithMark(text, false); break;
    case TSpreadsheetFile::Utf16Be: bytes = csvmodel::Utf16WithMark(text, true); break;
    case TSpreadsheetFile::Windows1252: bytes = csvmodel::ToCp1252(text).value(); break;
  }
  // The model reads its own file back as written.
  ASSERT_EQ(csvmodel::Parse(text, file.separator).records, records);

  ASSERT_TRUE(ImportFile(TCsvImportMode::Todo, "tasks.csv", bytes));
  std::vector<TRow> rows;
  std::vector<std::map<std::string, QString>> stored;
  ForRows("SELECT * FROM TTask ORDER BY ID", [&](const TRow& row) {
    const int id = row.at("ID")->GetAsInteger();
    std::vector<QString> categories = Names(
        "SELECT Name FROM TCategory WHERE ID IN (SELECT ID_Category FROM TTaskCategory WHERE ID_Task = " +
        std::to_string(id) + ") ORDER BY Name");
    QStringList joined(categories.begin(), categories.end());
    stored.push_back({{"Description", Wide(row, "Description")},
                      {"Priority", QString::number(row.at("Priority")->GetAsInteger())},
                      {"By day", Serial(row, "BeginDate") == 0 ? QString() : DateText(Serial(row, "BeginDate"))},
                      {"Completed", QString::number(row.at("Completed")->GetAsInteger())},
                      {"Categories", joined.join(QLatin1Char(';'))},
                      {"Always Visible", Bool(row.at("AlwaysVisible")->GetAsBoolean())},
                      {"Notes", NotesText(row, "Notes")}});
  });
  // Every record but the blank line became a task, in the file's order.
  ASSERT_EQ(stored.size(), 6u);
  const std::vector<std::map<std::string, QString>> expected = {
      {{"Priority", "0"}, {"By day", "3/5/2024"}, {"Completed", "50"}, {"Categories", "Home"}, {"Always Visible", "True"}},
      {{"Priority", "2"}, {"By day", ""}, {"Completed", "0"}, {"Categories", ""}, {"Always Visible", "False"}},
      {{"Priority", "8"}, {"By day", "12/31/2024"}, {"Completed", "100"}, {"Categories", "Home;Work"},
       {"Always Visible", "False"}},
      {{"Priority", "4"}, {"By day", "3/7/2024"}, {"Completed", "0"}, {"Categories", ""}, {"Always Visible", "True"}},
      {{"Priority", "4"}, {"By day", ""}, {"Completed", "0"}, {"Categories", ""}, {"Always Visible", "False"}},
      {{"Priority", "8"}, {"By day", ""}, {"Completed", "0"}, {"Categories", ""}, {"Always Visible", "False"}},
  };
  const std::vector<std::size_t> fromRecord = {1, 2, 3, 4, 5, 6};
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(fromRecord[i]));
    const std::vector<QString>& record = records[fromRecord[i]];
    EXPECT_EQ(stored[i]["Description"], record[0]);
    // Notes keep their line breaks but for one at the very end.
    QString notes = Lf(record[6]);
    if (notes.endsWith(QLatin1Char('\n'))) notes.chop(1);
    EXPECT_EQ(stored[i]["Notes"], notes);
    for (const auto& [column, value] : expected[i]) EXPECT_EQ(stored[i][column], value) << column;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvSpreadsheetFileTest,
    ::testing::Values(
        TSpreadsheetFile{"Utf8CommaCrLf", QLatin1Char(','), TSpreadsheetFile::Utf8, "\r\n", false, true},
        TSpreadsheetFile{"Utf8MarkCommaLfNoLastBreak", QLatin1Char(','), TSpreadsheetFile::Utf8Mark, "\n", false, false},
        TSpreadsheetFile{"Utf8MarkSemicolonCrLfAllQuoted", QLatin1Char(';'), TSpreadsheetFile::Utf8Mark, "\r\n", true, true},
        TSpreadsheetFile{"Utf16LeTabCrLf", QLatin1Char('\t'), TSpreadsheetFile::Utf16Le, "\r\n", false, true},
        TSpreadsheetFile{"Utf16BeCommaLf", QLatin1Char(','), TSpreadsheetFile::Utf16Be, "\n", true, false},
        TSpreadsheetFile{"Windows1252SemicolonCrLf", QLatin1Char(';'), TSpreadsheetFile::Windows1252, "\r\n", false, true},
        TSpreadsheetFile{"Windows1252CommaCr", QLatin1Char(','), TSpreadsheetFile::Windows1252, "\r", false, false}),
    [](const ::testing::TestParamInfo<TSpreadsheetFile>& info) { return std::string(info.param.name); });

// Files at the edges: nothing, a mark only, a header only, one record
// without a break after it.
TEST_F(CsvModelCheckTest, EmptyFilesHeaderOnlyAndALastLineWithoutABreak) {
  struct TCase {
    const char* name;
    std::string bytes;
    bool dialog;  // the link dialog was shown (and the run confirmed)
    int tasks;
  };
  const std::vector<TCase> cases = {
      {"empty", "", false, 0},
      {"mark only", "\xEF\xBB\xBF", false, 0},
      {"UTF-16 mark only", "\xFF\xFE", false, 0},
      {"header only, no break", "Description,Notes", true, 0},
      {"header only", "Description,Notes\r\n", true, 0},
      {"one record, no break", "Description,Notes\r\nLast,\"no break\"", true, 1},
      {"one record, quoted line break at the very end", "Description,Notes\nLast,\"two\nlines\"", true, 1},
  };
  int total = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.calls.clear();
    EXPECT_EQ(ImportFile(TCsvImportMode::Todo, "edge.csv", c.bytes), c.dialog);
    EXPECT_EQ(host.calls.contains(QStringLiteral("links")), c.dialog);
    total += c.tasks;
    EXPECT_EQ(Count("TTask"), total);
  }
  std::vector<QString> notes;
  ForRows("SELECT * FROM TTask ORDER BY ID", [&](const TRow& row) { notes.push_back(NotesText(row, "Notes")); });
  EXPECT_EQ(notes, (std::vector<QString>{"no break", "two\nlines"}));
}

// Very long fields: notes of any length come in whole; a text longer than
// its column (a description, a company) is cut to fit, and the user is told
// on which lines.
TEST_F(CsvModelCheckTest, VeryLongFieldsComeInWholeOrCutToTheirColumnWithTheUserTold) {
  QString note;
  for (int i = 0; i < 20000; ++i) note += QStringLiteral("%1, \"x\"; ").arg(i) + (i % 100 == 99 ? "\n" : "");
  const QString description = QString(300, QLatin1Char('d'));
  const TRecords tasks = {{"Description", "Notes"}, {"Short", note}, {description, "n"}};
  ASSERT_TRUE(ImportFile(TCsvImportMode::Todo, "long.csv",
                         csvmodel::Utf8(csvmodel::Write(tasks, QLatin1Char(','), "\r\n", false, true), false)));
  std::vector<std::pair<QString, QString>> stored;
  ForRows("SELECT * FROM TTask ORDER BY ID",
          [&](const TRow& row) { stored.emplace_back(Wide(row, "Description"), NotesText(row, "Notes")); });
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].second, note.left(note.size() - 1));  // no line after the last break
  EXPECT_EQ(stored[1].first, description.left(100));
  // The long note's record takes 201 lines from line 2 on.
  EXPECT_TRUE(host.calls.last().contains(QStringLiteral("1 value(s)")) && host.calls.last().contains("line 203 (Description)"))
      << host.calls.last().toStdString();

  const TRecords contacts = {{"First Name", "Company", "Email"},
                             {"Ann", QString(80, QLatin1Char('c')), QString(60, QLatin1Char('e'))},
                             {"Bo", "Fits", "bo@example.org"}};
  ASSERT_TRUE(ImportFile(TCsvImportMode::Contacts, "long-contacts.csv",
                         csvmodel::Utf8(csvmodel::Write(contacts, QLatin1Char(','), "\n", false, false), true)));
  EXPECT_TRUE(host.calls.last().contains(QStringLiteral("2 value(s)")) &&
              host.calls.last().contains("line 2 (Email), line 2 (Company)"))
      << host.calls.last().toStdString();
  EXPECT_EQ(Count("TContact"), 2);
}

// Category and assignee names longer than the columns that keep them (a
// category's name, an assignee's display name) are cut to fit, and the user
// is told where (before: cut silently, and importing the same file again
// asked to add each such name again and made it twice). Contact texts an
// 8-bit column cannot keep (a Cyrillic e-mail address) are named to the
// user too, instead of turning into "?" unseen.
TEST_F(CsvModelCheckTest, NamesLongerThanTheirColumnsAreCutWithTheUserToldAndFoundAgain) {
  const QString category = QString(60, QLatin1Char('k'));
  const QString assignee = QStringLiteral("Maximilian ") + QString(95, QLatin1Char('x'));
  const TRecords tasks = {{"Description", "Categories", "Assignees"},
                          {"a", category + QStringLiteral(";Short"), assignee},
                          {"b", "Short", "Bo Li"}};
  const std::string bytes = csvmodel::Utf8(csvmodel::Write(tasks, QLatin1Char(','), "\r\n", false, true), false);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    host.calls.clear();
    ASSERT_TRUE(ImportFile(TCsvImportMode::Todo, "names.csv", bytes));
    ASSERT_FALSE(host.calls.isEmpty());
    EXPECT_TRUE(host.calls.last().contains(QStringLiteral("2 value(s) longer")) &&
                host.calls.last().contains(QStringLiteral("line 2 (Categories), line 2 (Assignees)")))
        << host.calls.last().toStdString();
  }
  // Asked once per new name, in the first run only.
  EXPECT_EQ(question.asked.size(), 4) << question.asked.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Names("SELECT Name FROM TCategory ORDER BY Name"),
            (std::vector<QString>{category.left(50), QStringLiteral("Short")}));
  std::vector<QString> shown;
  ForRows("SELECT * FROM TContact ORDER BY ID", [&](const TRow& row) { shown.push_back(Wide(row, "DisplayAs")); });
  EXPECT_EQ(shown, (std::vector<QString>{assignee.left(100), QStringLiteral("Bo Li")}));
  // Both runs' first tasks name the same category and assignee.
  int firstTasks = 0;
  ForRows("SELECT * FROM TTask WHERE Description = 'a'", [&](const TRow& row) {
    const std::string id = std::to_string(row.at("ID")->GetAsInteger());
    EXPECT_EQ(Names("SELECT Name FROM TCategory WHERE ID IN (SELECT ID_Category FROM TTaskCategory WHERE ID_Task = " +
                    id + ") ORDER BY Name"),
              (std::vector<QString>{category.left(50), QStringLiteral("Short")}));
    ++firstTasks;
  });
  EXPECT_EQ(firstTasks, 2);

  const TRecords contacts = {{"First Name", "Email", "Phone Home"},
                             {QString::fromUtf8("Иван"), QString::fromUtf8("иван@пример.рф"), "+7 495 123"},
                             {"Ann", "ann@example.org", QString::fromUtf8("+30 210 123 εσωτ. 4")}};
  ASSERT_TRUE(ImportFile(TCsvImportMode::Contacts, "narrow.csv",
                         csvmodel::Utf8(csvmodel::Write(contacts, QLatin1Char(','), "\n", false, false), true)));
  EXPECT_TRUE(host.calls.last().contains(QStringLiteral("2 value(s) held characters")) &&
              host.calls.last().contains(QStringLiteral("line 2 (Email), line 3 (Phone Home)")))
      << host.calls.last().toStdString();
}

// Windows-1252 without a mark: every byte from 0x80 up is a character, the
// five the code page leaves undefined too, none lost or merged.
TEST_F(CsvModelCheckTest, AWindows1252FileKeepsEveryByteAsItsCharacter) {
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += static_cast<char>(b);
  const std::string bytes = "Description;Notes\r\n\"" + high.substr(0, 64) + "\";\"" + high.substr(64) + "\"\r\n";
  ASSERT_TRUE(ImportFile(TCsvImportMode::Todo, "ansi.csv", bytes));
  int rows = 0;
  ForRows("SELECT * FROM TTask", [&](const TRow& row) {
    EXPECT_EQ(Wide(row, "Description"), csvmodel::FromCp1252(high.substr(0, 64)));
    EXPECT_EQ(NotesText(row, "Notes"), csvmodel::FromCp1252(high.substr(64)));
    ++rows;
  });
  EXPECT_EQ(rows, 1);
}

// Contacts written by a spreadsheet: a name with an apostrophe, an address
// over two lines, a company holding the separator and quotes, non-Latin
// names; each lands in its column.
TEST_F(CsvModelCheckTest, SpreadsheetContactsLandColumnByColumn) {
  const TRecords records = {
      {"First Name", "Last Name", "Company", "Postal Addr1", "Email", "Birthdate", "Notes"},
      {"Ann", "O'Brien", "Lee, \"Sons\" & Co", "1 Main St\nFlat 2", "ann@example.org", "3/4/1980", "likes \"tea\""},
      {QString::fromUtf8("Σοφία"), QString::fromUtf8("Παπαδοπούλου"), "", "", "", "", QString::fromUtf8("東京")},
  };
  ASSERT_TRUE(ImportFile(TCsvImportMode::Contacts, "contacts.csv",
                         csvmodel::Utf8(csvmodel::Write(records, QLatin1Char(','), "\n", false, true), true)));
  std::vector<std::vector<QString>> stored;
  ForRows("SELECT * FROM TContact ORDER BY ID", [&](const TRow& row) {
    stored.push_back({Wide(row, "FirstName"), Wide(row, "LastName"), Wide(row, "Company"), Lf(Wide(row, "PostAddr1")),
                      Ansi(row, "Email"), Serial(row, "Birthdate") == 0 ? QString() : DateText(Serial(row, "Birthdate")),
                      NotesText(row, "Notes")});
  });
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0], records[1]);
  EXPECT_EQ(stored[1], records[2]);
}

}  // namespace
}  // namespace zelvane
