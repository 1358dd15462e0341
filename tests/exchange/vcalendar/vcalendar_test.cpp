/*
 * Exercises TvCalendarMy against real files: events added through vEvents() are saved, then
 * brought back by LoadFromFile, which empties the calendar first, or ReadFromFile, which appends.
 * The failure tests check the exception as well as what is left behind, both in the calendar and
 * on disk. Each test gets its own temporary folder from the fixture, while the file faults are
 * state shared by the whole process and are reset after each test.
 */
#include "exchange/vcalendar/vcalendar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/vcalendar/vcal_error.h"
#include "exchange/files/exchange_file.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/exchange/vcalendar/vcal_test_support.h"

namespace zelvane {
namespace {

// ASSERT_TRUE works only in functions returning void, so a failed open is recorded here and the
// caller gets an empty array.
QByteArray FileBytes(const QString& name) {
  QFile file(name);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
  return file.readAll();
}

// A failed ASSERT_TRUE leaves this helper only; the calling test runs on. The file closes on
// return, so the bytes are on disk before the calendar opens it.
void WriteBytes(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(bytes);
}

// What reading gives back for what was written: descriptions come back as one
// entry, their lines joined by CR LF.
TvEventProperties AsRead(TvEventProperties written) {
  // The size check keeps an empty list empty; joining it would produce one empty entry instead.
  if (written.Description.size() > 1)
    written.Description = {written.Description.join(QStringLiteral("\r\n"))};
  return written;
}

class VCalendarTest : public ::testing::Test {
 protected:
  // Runs even when an assertion ended the test early, so an armed fault that was never hit cannot
  // fail a file operation in the next test.
  void TearDown() override { platform::FileFaults::Reset(); }
  QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
  QTemporaryDir m_dir;
};

TEST_F(VCalendarTest, RoundTripsEveryPropertyCategoryStatusAndScript) {
  // The first text fits Windows-1252, dash and euro sign included; the next four need UTF-8, one
  // with a character beyond 16 bits. The last holds an equals sign, the escape character.
  const QString scripts[] = {
      QString::fromUtf8("Café crème, naïve – 5 €"), QString::fromUtf8("Встреча в Москве"),
      QString::fromUtf8("Συνάντηση στην Αθήνα"),    QString::fromUtf8("東京で会議 🗓"),
      QString::fromUtf8("اجتماع في القاهرة"),       QString::fromUtf8("Plain ASCII = fine"),
  };
  TvCalendarMy calendar(nullptr);
  calendar.ProdID = "Morrowtide Software Zelvane";
  std::vector<TvEventProperties> written;
  for (int i = 0; i < 8; ++i) {
    TvEvent& e = calendar.vEvents().Add();
    e.Status = static_cast<TvEventStatus>(i);
    e.Classification = static_cast<TvEventClass>(i % 3);
    e.Transp = static_cast<TvEventTransp>(i % 3);
    // With i from 0 to 7, the pairs i and i + 4 cover the values 0 to 11, and each event carries
    // two categories.
    e.Categories = {static_cast<TvEventCategory>(i), static_cast<TvEventCategory>(i + 4)};
    e.DTStart = At(2024, 1 + i, 10 + i, 8 + i, 15);
    e.DTEnd = At(2024, 1 + i, 10 + i, 9 + i, 15);
    e.Priority = i + 1;
    // Event 3 starts with two spaces, to prove that reading does not trim them. The number at the
    // end keeps the summaries distinct.
    e.Summary = (i == 3 ? QStringLiteral("  ") : QString()) + scripts[i % 6] + QString::number(i);
    e.Location = scripts[(i + 1) % 6];
    e.URL = "https://example.com/event?id=" + QString::number(i);
    e.UID = QStringLiteral("%1@zelvane").arg(i, 32, 10, QLatin1Char('0'));
    e.Duration = 30 * i;
    e.PercentComplete = 10 * i;
    e.Resources = {scripts[(i + 2) % 6], "Projector"};
    // The entries try the edges of folding: leading spaces, a tab, an empty line, and a final
    // equals sign that could pass for a soft line break.
    e.Description = {"  " + scripts[(i + 3) % 6], "\tindented line", "", "last line ="};
    if (i % 2 == 0) e.Recurring = "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE#EXDATES:45300-45301";
    // A rule holding what quoted-printable would read comes back without
    // the encoding that carried it.
    if (i == 1) e.Recurring = "RRULE:FREQ=DAILY;X-ID=0D0A;X-EQ=3D";
    // Timed and whole-day exclusions are kept in separate events, because a mixed list is written
    // in date-time form throughout.
    if (i == 2) e.ExDates = {{At(2024, 3, 13, 10, 15), false}, {At(2024, 3, 27, 10, 15), false}};
    if (i == 4) e.ExDates = {{At(2024, 5, 14), true}};
    if (i == 5) e.RecurrenceID = At(2024, 6, 15, 13, 15);
    // Stores a copy of the properties, so the comparison below does not depend on the calendar
    // that was saved.
    written.push_back(e);
  }
  calendar.SaveToFile(Path("round.vcs"));
  TvCalendarMy read(nullptr);
  read.LoadFromFile(Path("round.vcs"));
  ASSERT_EQ(read.vEvents().Count(), 8);
  for (int i = 0; i < 8; ++i) {
    // The cast limits the comparison to the properties; the collection an event belongs to differs
    // between the two calendars.
    EXPECT_EQ(static_cast<const TvEventProperties&>(read.vEvents().Items(i)),
              AsRead(written[static_cast<std::size_t>(i)]))
        << "event " << i;
  }
  // Every category and status was written.
  const QByteArray bytes = FileBytes(Path("round.vcs"));
  // The round trip would also pass with any wording that writer and reader agree on, so these
  // texts are looked up in the file itself.
  for (const char* text : {"APPOINTMENT", "VACATION", "SICK DAY", "PHONE CALL", "STATUS:NEEDS ACTION",
                           "STATUS:DELEGATED", "CLASS:CONFIDENTIAL", "TRANSP:2"}) {
    EXPECT_TRUE(bytes.contains(text)) << text;
  }
}

TEST_F(VCalendarTest, LoadEmptiesAndReadAppends) {
  TvCalendarMy calendar(nullptr);
  calendar.vEvents().Add().Summary = "one";
  calendar.SaveToFile(Path("one.ics"));
  TvCalendarMy other(nullptr);
  other.vEvents().Add().Summary = "already there";
  other.ReadFromFile(Path("one.ics"));
  ASSERT_EQ(other.vEvents().Count(), 2);
  EXPECT_EQ(other.vEvents().Items(1).Summary, "one");
  other.LoadFromFile(Path("one.ics"));
  EXPECT_EQ(other.vEvents().Count(), 1);
  // Follows the loaded event to its collection and on to the calendar, which must be the one that
  // did the loading.
  EXPECT_EQ(&other.vEvents().Items(0).Collection()->Owner()->vEvents(), &other.vEvents());
}

TEST_F(VCalendarTest, MissingFileRaisesAndLeavesNoEvents) {
  TvCalendarMy calendar(nullptr);
  // Gives the calendar something to lose: the count of 0 at the end shows that loading empties it
  // even when the file cannot be opened.
  calendar.vEvents().Add();
  try {
    calendar.LoadFromFile(Path("missing.ics"));
    FAIL() << "no error";
  } catch (const platform::EOSError& e) {
    EXPECT_EQ(e.ErrorCode(), platform::kErrorFileNotFound);
    EXPECT_NE(std::string(e.what()).find("Cannot open file"), std::string::npos);
  }
  EXPECT_EQ(calendar.vEvents().Count(), 0);
}

TEST_F(VCalendarTest, UnreadableFileAddsNoEvents) {
  // The first event is complete and the second fails on its short date. Had events been added as
  // they were read, "ok" would now stand beside "kept".
  WriteBytes(Path("bad.vcs"), "BEGIN:VEVENT\r\nSUMMARY:ok\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:2024\r\n");
  TvCalendarMy calendar(nullptr);
  calendar.vEvents().Add().Summary = "kept";
  EXPECT_THROW(calendar.ReadFromFile(Path("bad.vcs")), platform::EConvertError);
  ASSERT_EQ(calendar.vEvents().Count(), 1);
  EXPECT_EQ(calendar.vEvents().Items(0).Summary, "kept");
}

TEST_F(VCalendarTest, FileThatCannotBeCreatedIsAnError) {
  TvCalendarMy calendar(nullptr);
  try {
    calendar.SaveToFile(Path("no such folder/out.ics"));
    FAIL() << "no error";
  } catch (const platform::EOSError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos) << e.what();
  }
}

TEST_F(VCalendarTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryBehind) {
  WriteBytes(Path("keep.ics"), "old calendar");
  const std::string target = QFile::encodeName(Path("keep.ics")).toStdString();
  // Faults are set by file name, so this must be the very name that SaveToFile uses for its
  // temporary file.
  const std::string temporary = TemporaryFileNameBeside(target);
  TvCalendarMy calendar(nullptr);
  calendar.vEvents().Add().Summary = "new";
  // Each stage before the rename fails in turn, and after each one the old text must be whole and
  // keep.ics the only file in the folder.
  for (platform::TFileOp op :
       {platform::TFileOp::Write, platform::TFileOp::Flush, platform::TFileOp::Close}) {
    platform::FileFaults::FailNext(temporary, op, platform::kErrorDiskFull);
    try {
      calendar.SaveToFile(Path("keep.ics"));
      FAIL() << "no error";
    } catch (const platform::EOSError& e) {
      EXPECT_EQ(e.ErrorCode(), platform::kErrorDiskFull);
      EXPECT_NE(std::string(e.what()).find("Cannot write file"), std::string::npos);
    }
    EXPECT_EQ(FileBytes(Path("keep.ics")), "old calendar");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"keep.ics"});
  }
}

TEST_F(VCalendarTest, FailedRenameLeavesNoTemporaryBehind) {
  // A file cannot be renamed over a folder, so saving fails at its last step, after the temporary
  // file was written. The listing takes files only, so the folder itself does not count.
  ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ics"));
  TvCalendarMy calendar(nullptr);
  EXPECT_THROW(calendar.SaveToFile(Path("folder.ics")), platform::EOSError);
  EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(VCalendarTest, SaveReplacesTheFileKeepingItsPermissionsAndLinks) {
  WriteBytes(Path("cal.ics"), "old");
  // Access for the owner alone differs from what a newly created file usually gets, so permissions
  // lost in the replacement would show up as ReadOther.
  ASSERT_TRUE(QFile::setPermissions(Path("cal.ics"), QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(QFile::link(Path("cal.ics"), Path("link.ics")));
  TvCalendarMy calendar(nullptr);
  calendar.vEvents().Add().Summary = "new";
  // Saving goes through the link: the link must stay a link, and the new text must arrive in
  // cal.ics. Renaming over the link itself would leave cal.ics with the old text.
  calendar.SaveToFile(Path("link.ics"));
  EXPECT_TRUE(QFileInfo(Path("link.ics")).isSymLink());
  EXPECT_TRUE(FileBytes(Path("cal.ics")).contains("SUMMARY:new"));
  // Only these three bits are compared, since Qt may also report the current user's rights as
  // further flags.
  EXPECT_EQ(QFile::permissions(Path("cal.ics")) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther),
            QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::System).size(), 2);
}

TEST_F(VCalendarTest, VersionAndCopies) {
  TvCalendarMy calendar(nullptr);
  EXPECT_EQ(calendar.Version(), "1.0.0.0");
  // Setting the version has no effect; the fixed text is still returned.
  calendar.SetVersion("2.0");
  EXPECT_EQ(calendar.Version(), "1.0.0.0");
  calendar.vEvents().Add().Summary = "a";
  calendar.vEvents().Items(0).Description = {"x", "y"};
  TvCalendarMy copy(nullptr);
  copy.vEvents().Add().Summary = "replaced";
  // Replaces what the copy held. The new events belong to the copy's own collection, so the later
  // change to the source summary does not reach them.
  copy.SetvEvents(calendar.vEvents());
  ASSERT_EQ(copy.vEvents().Count(), 1);
  EXPECT_EQ(copy.vEvents().Items(0).Description, (QStringList{"x", "y"}));
  EXPECT_EQ(copy.vEvents().Items(0).Collection(), &copy.vEvents());
  calendar.vEvents().Items(0).Summary = "changed";
  EXPECT_EQ(copy.vEvents().Items(0).Summary, "a");
  // With one event, index 1 is just past the end and must raise an error.
  EXPECT_THROW(copy.vEvents().Items(1), EVCalendarError);
  copy.vEvents().Delete(0);
  EXPECT_EQ(copy.vEvents().Count(), 0);
}

TEST_F(VCalendarTest, OwnedByAComponent) {
  platform::TComponent owner(nullptr);
  // Not deleted here, because the calendar is handed to the owner, which counts it as its
  // component.
  auto* calendar = new TvCalendarMy(&owner);
  calendar->vEvents().Add();
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(calendar->Owner(), &owner);
}

}  // namespace
}  // namespace zelvane
