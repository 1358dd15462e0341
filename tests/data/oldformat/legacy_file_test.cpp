// The reader of pre-database data files and backups, on fixtures a small
// writer makes from the documented layout (legacy_file_writer.h): every
// version with and without the key, the conversions of older versions, the
// rebuilt parents, links and notes, and files that are cut, scrambled with
// the wrong key or claim more than they hold.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "data/items/appointment_list.h"
#include "data/items/note_list.h"
#include "data/oldformat/legacy_file.h"
#include "data/oldformat/legacy_file_stream.h"
#include "data/oldformat/legacy_readers.h"
#include "data/shared/clock.h"
#include "tests/data/oldformat/legacy_file_writer.h"
#include "tests/data/qstring_printer.h"

namespace zelvane::legacytest {
namespace {

// Turns item and note records into the bytes of an old file, loads them and compares the resulting
// lists or the error text. Most tests go through Load, which opens a stream over the bytes, sets
// the key and fills a TLoaded; a refused file comes back as this message. Tests of the trailer,
// the file check and files on disk use TMyFileStream directly.
const std::string kInvalid = "Database file format invalid";

struct TLoaded {
  TAppointmentList Items;
  TNoteList Notes;
  TLegacyNames Names;
};

// Loads a data file (or a backup); the error's text, empty on success.
std::string Load(const QByteArray& bytes, TLoaded& loaded, const QByteArray& key = {}, bool backup = false) {
  // Stands outside the try block, so an error found while opening the stream, such as a bad
  // trailer, is thrown to the test and not returned as text.
  auto stream = TMyFileStream::FromBytes(bytes);
  // The key must be in place before the loader reads, since a keyed file is refused under any
  // other key.
  stream->Key = key;
  try {
    if (backup) LoadLegacyBackup(*stream, loaded.Items, loaded.Notes, &loaded.Names);
    else LoadLegacyDataFile(*stream, loaded.Items, loaded.Notes, &loaded.Names);
  } catch (const ELegacyFormatError& error) {
    // Only the format error becomes text; another exception type would reach the test framework
    // and fail the test.
    return error.what();
  }
  return {};
}

// A task with a subtask, a scheduled item linked to the task both ways,
// and two notes.
std::vector<TLegacyItem> Family() {
  // Parent and Link are zero-based positions in the returned vector: task 0, subtask 1, scheduled
  // item 2. Reordering the records or putting one in front breaks these references and the indexes
  // the tests use.
  TLegacyItem task;
  task.Description = "Garden \xe9t\xe9";  // Windows-1252 accents
  task.Link = 2;
  task.Notes = {"{\\rtf1 line one", "line two}"};
  TLegacyItem subtask;
  subtask.Parent = 0;
  subtask.Description = "Seeds";
  subtask.Priority = 1;
  subtask.RecurType = 1;
  subtask.Recurring = true;
  TLegacyItem scheduled;
  scheduled.IsATask = false;
  scheduled.Link = 0;
  scheduled.Description = "Garden (scheduled)";
  // Equal to the task's notes on purpose, so that the loader has a duplicate to drop.
  scheduled.Notes = {"{\\rtf1 line one", "line two}"};
  return {task, subtask, scheduled};
}

// The first note keeps the record's defaults and the second has its own values, so a reader that
// repeats or swaps notes is noticed.
std::vector<TLegacyNote> TwoNotes() {
  TLegacyNote second;
  second.DateTime = 45021.25;
  second.Content = "{\\rtf1 second}";
  return {TLegacyNote{}, second};
}

struct TVersionCase {
  double Version;
  bool Keyed;
};

class LegacyVersionTest : public ::testing::TestWithParam<TVersionCase> {};

TEST_P(LegacyVersionTest, EveryFieldOfTheVersionReadsBack) {
  const auto [version, keyed] = GetParam();
  // The key contains the byte 0xE9, so scrambling is also tried with a value above 0x7F.
  const QByteArray key = keyed ? QByteArray("s\xe9same") : QByteArray();
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyDataFile(version, Family(), TwoNotes(), key), loaded, key), "");
  ASSERT_EQ(loaded.Items.Count(), 3);
  const TAppointment& task = *loaded.Items[0];
  const TAppointment& subtask = *loaded.Items[1];
  const TAppointment& scheduled = *loaded.Items[2];
  // A default record supplies the expected value of fields that Family leaves alone, so those
  // checks follow a change of the defaults.
  const TLegacyItem written;
  EXPECT_EQ(task.Description, QStringLiteral("Garden \u00e9t\u00e9"));
  EXPECT_TRUE(task.IsATask);
  EXPECT_FALSE(scheduled.IsATask);
  EXPECT_EQ(task.ID(), 0) << "rows only when saved";
  EXPECT_EQ(task.DateCreated, version >= 1.2 ? written.DateCreated : 0.0);
  EXPECT_EQ(task.DateCompleted, version >= 1.5 ? written.DateCompleted : 0.0);
  EXPECT_EQ(task.Color, version >= 1.2 ? written.Color : 0xFFFFFF);
  EXPECT_EQ(task.Priority, 3);
  EXPECT_EQ(subtask.Priority, version <= 1.1 ? 4 : 1) << "1 meant medium before 1.2";
  EXPECT_EQ(task.Completed, 40);
  EXPECT_EQ(task.BeginDate, 45010.0);
  // A stored 1 reads as 2 from a 1.0 file and stays 1 from 1.1 on.
  EXPECT_EQ(subtask.RecurringInfo.RecurType, version <= 1.0 ? 2 : 1);
  if (version >= 1.1) {
    EXPECT_EQ(task.RecurringInfo.Every, 2);
    // Days 1 and 7 are set and day 2 is not, so a reader that sets all of them or none fails.
    EXPECT_EQ(subtask.RecurringInfo.Days[1], true);
    EXPECT_EQ(subtask.RecurringInfo.Days[2], false);
    EXPECT_EQ(subtask.RecurringInfo.Days[7], true);
  } else {
    EXPECT_EQ(task.RecurringInfo.Every, 1);
  }
  EXPECT_EQ(task.RecurringInfo.EndDate, 45100.0);
  EXPECT_EQ(task.Time, 0.375);
  EXPECT_EQ(task.Duration, 90);
  EXPECT_TRUE(task.RemindInfo.Remind);
  EXPECT_EQ(task.RemindInfo.RemindMinBefore, 30);
  // The comparison is strict because a 1.2 file does not yet give this time, although it already
  // gives DateCreated and Color.
  EXPECT_EQ(task.RemindInfo.RemindTime, version > 1.2 ? written.RemindTime : 0.0);
  EXPECT_EQ(task.NextAlarm, written.NextAlarm);
  EXPECT_EQ(loaded.Items[1]->GetParent(), loaded.Items[0]);
  EXPECT_EQ(loaded.Items[2]->GetLinked(), loaded.Items[0]);
  EXPECT_EQ(loaded.Items[0]->GetLinked(), loaded.Items[2]);
  // The scheduled item's notes equal its task's: the task keeps its own.
  EXPECT_EQ(task.Notes, (QStringList{QStringLiteral("{\\rtf1 line one"), QStringLiteral("line two}")}));
  EXPECT_TRUE(scheduled.Notes.isEmpty());
  ASSERT_EQ(loaded.Notes.Count(), 2);
  EXPECT_EQ(loaded.Notes[1]->DateTime, 45021.25);
  EXPECT_EQ(loaded.Notes[1]->Content, QStringLiteral("{\\rtf1 second}"));
  // These two globals describe the file loaded last, so they have to be checked before another
  // load runs.
  EXPECT_EQ(LegacyFileVersion, version);
  EXPECT_EQ(LegacyFileBefore2, version < 2.0);
}

INSTANTIATE_TEST_SUITE_P(Versions, LegacyVersionTest,
                         ::testing::Values(TVersionCase{1.0, false}, TVersionCase{1.0, true}, TVersionCase{1.1, false},
                                           TVersionCase{1.1, true}, TVersionCase{1.2, false}, TVersionCase{1.2, true},
                                           TVersionCase{1.5, false}, TVersionCase{1.5, true}, TVersionCase{2.0, false},
                                           TVersionCase{2.0, true}),
                         [](const auto& info) {
                           // Test names may not contain a dot, so version 1.5 with a key becomes
                           // "V15Keyed". Rounding keeps a product that falls just below a whole
                           // number from losing one.
                           return "V" + std::to_string(static_cast<int>(std::lround(info.param.Version * 10))) +
                                  (info.param.Keyed ? "Keyed" : "Plain");
                         });

TEST(LegacyFileTest, Version1RecordsConvertPriorityAndRecurrenceAndLackTheLaterFields) {
  TLegacyItem item;
  item.Priority = 2;
  item.RecurType = 1;
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyDataFile(1.0, {item}, {}), loaded), "");
  // 2 reads as 8, just as 1 reads as 4 in the version test; adding a fixed 3 would wrongly give 5.
  EXPECT_EQ(loaded.Items[0]->Priority, 8);
  EXPECT_EQ(loaded.Items[0]->RecurringInfo.RecurType, 2);
  EXPECT_EQ(loaded.Items[0]->DateCreated, 0.0);
  EXPECT_EQ(loaded.Items[0]->Color, 0xFFFFFF);
  // A 1.0 record brings no days, so the item keeps those of a default TRecurringInfo.
  EXPECT_EQ(loaded.Items[0]->RecurringInfo.Days, TRecurringInfo{}.Days);
}

TEST(LegacyFileTest, AProjectNamedByManyRecordsIsCollectedOnce) {
  std::vector<TLegacyItem> items(4);
  for (TLegacyItem& item : items) item.Project = "Home";
  items[1].Assignee = "Ann";
  items[2].Assignee = "Bob";
  items[3].Assignee = "Ann";
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyDataFile(2.0, items, {}), loaded), "");
  EXPECT_EQ(loaded.Names.Projects, QStringList{QStringLiteral("Home")});
  EXPECT_EQ(loaded.Names.Assignees, (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
  // The name stays on the item as well as in the collected list.
  EXPECT_EQ(loaded.Items[0]->LegacyProject, QStringLiteral("Home"));
}

TEST(LegacyFileTest, AFileWithoutTheSignatureIsReadAsItIsWhateverKeyIsSet) {
  TLoaded loaded;
  EXPECT_EQ(Load(LegacyDataFile(2.0, Family(), TwoNotes()), loaded, "any key"), "");
  EXPECT_EQ(loaded.Items.Count(), 3);
  // Load keeps its stream to itself, so a second one is opened to look at HasKey.
  auto stream = TMyFileStream::FromBytes(LegacyDataFile(2.0, Family(), TwoNotes()));
  EXPECT_FALSE(stream->HasKey);
}

TEST(LegacyFileTest, TheTrailerGivesTheStoredKeyAndAWrongKeyIsRefused) {
  const QByteArray bytes = LegacyDataFile(1.5, Family(), TwoNotes(), "right");
  auto stream = TMyFileStream::FromBytes(bytes);
  EXPECT_TRUE(stream->HasKey);
  EXPECT_EQ(stream->StoredKey, QByteArray("right"));
  TLoaded loaded;
  // The stored key does not stand in for the caller's: loading still depends on the key that was
  // passed.
  EXPECT_EQ(Load(bytes, loaded, "wrong"), kInvalid);
  EXPECT_EQ(Load(bytes, loaded, ""), kInvalid);
  // Scrambling a key is its own inverse: applied twice it gives back the same bytes, including
  // 0x01 and 0xFF.
  EXPECT_EQ(UnscrambleKey(UnscrambleKey("k\x01\xff")), QByteArray("k\x01\xff"));
}

TEST(LegacyFileTest, LinksKeptOnlyWhereBothSidesLinkAndScheduledNotesMoveToTheTask) {
  std::vector<TLegacyItem> items(4);
  items[0].Link = 1;  // task <-> scheduled item, notes differ
  items[0].Notes = {"task notes"};
  items[1].IsATask = false;
  items[1].Link = 0;
  items[1].Notes = {"first", "second"};
  items[2].Link = 3;  // links to an item without a link of its own
  items[3].IsATask = false;
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyDataFile(2.0, items, {}), loaded), "");
  EXPECT_EQ(loaded.Items[0]->GetLinked(), loaded.Items[1]);
  EXPECT_EQ(loaded.Items[1]->GetLinked(), loaded.Items[0]);
  EXPECT_EQ(loaded.Items[2]->GetLinked(), nullptr);
  // When the notes differ, the scheduled item's lines follow the task's own after a line of 40
  // dashes, and the scheduled item ends up with none.
  EXPECT_EQ(loaded.Items[0]->Notes, (QStringList{QStringLiteral("task notes"), QString(40, QLatin1Char('-')),
                                                 QStringLiteral("first"), QStringLiteral("second")}));
  EXPECT_TRUE(loaded.Items[1]->Notes.isEmpty());
}

TEST(LegacyFileTest, ParentsThatLoopAreBrokenAndPositionsOutsideTheFileIgnored) {
  std::vector<TLegacyItem> items(5);
  items[0].Parent = 1;
  items[1].Parent = 0;  // a loop of two
  items[2].Parent = 2;  // its own parent
  items[3].Parent = 99;
  items[3].Link = 77;
  items[4].Parent = 0;
  items[4].Link = 4;  // linked to itself
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyDataFile(2.0, items, {}), loaded), "");
  EXPECT_EQ(loaded.Items[0]->GetParent(), loaded.Items[1]);
  // Item 0 gets item 1 as its parent first; giving item 1 the parent 0 would then close the loop,
  // so that second reference is the one dropped.
  EXPECT_EQ(loaded.Items[1]->GetParent(), nullptr) << "the loop is broken where it closes";
  EXPECT_EQ(loaded.Items[2]->GetParent(), nullptr);
  EXPECT_EQ(loaded.Items[3]->GetParent(), nullptr);
  EXPECT_EQ(loaded.Items[3]->GetLinked(), nullptr);
  EXPECT_EQ(loaded.Items[4]->GetParent(), loaded.Items[0]);
  EXPECT_EQ(loaded.Items[4]->GetLinked(), nullptr);
  // The path names the two ancestors, item 1 and then item 0. The walk upwards from item 4 ends
  // only because item 1 lost its parent.
  EXPECT_EQ(loaded.Items[4]->GetParentPath(), QStringLiteral("\\Task\\Task"));
}

TEST(LegacyFileTest, AReminderTooFarAheadIsSwitchedOff) {
  const TScopedClock clock(45000.5);
  std::vector<TLegacyItem> items(2);
  // With the clock at 45000.5 this reminder lies 10000.5 days ahead and the next one 9998.5, one
  // on each side of the limit. The file is version 1.5 because 1.2 and older do not give a
  // reminder time.
  items[0].RemindTime = 45000 + 10001;
  items[1].RemindTime = 45000 + 9999;
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyDataFile(1.5, items, {}), loaded), "");
  EXPECT_FALSE(loaded.Items[0]->RemindInfo.Remind);
  // The minutes go back to 15 and do not keep the 30 of a default record, so the whole reminder is
  // reset, not just its switch.
  EXPECT_EQ(loaded.Items[0]->RemindInfo.RemindMinBefore, 15);
  EXPECT_EQ(loaded.Items[0]->RemindInfo.RemindTime, 0.0);
  EXPECT_TRUE(loaded.Items[1]->RemindInfo.Remind);
}

TEST(LegacyFileTest, HeadersOfOtherProductsOrLaterVersionsAreRefused) {
  TLoaded loaded;
  TLegacyFileWriter other;
  other.Header("Zelvan", 1.0);
  other.Integer(0);
  EXPECT_EQ(Load(other.Finish(), loaded), kInvalid);
  EXPECT_EQ(Load(LegacyDataFile(2.01, {}, {}), loaded), kInvalid);
  EXPECT_EQ(Load(LegacyDataFile(2.0005, {}, {}), loaded), "") << "within 0.001 of the highest version";
  TLegacyFileWriter notes15;
  // The notes part has a header and version of its own. The tasks here are valid, so the refusal
  // comes from the notes version 1.6.
  notes15.Tasks(2.0, {});
  notes15.Notes(1.6, {});
  EXPECT_EQ(Load(notes15.Finish(), loaded), kInvalid);
}

TEST(LegacyFileTest, ABackupHoldsTasksAndNotesAfterItsOwnHeader) {
  TLoaded loaded;
  ASSERT_EQ(Load(LegacyBackupFile(2.0, Family(), TwoNotes(), "key"), loaded, "key", true), "");
  EXPECT_EQ(loaded.Items.Count(), 3);
  EXPECT_EQ(loaded.Notes.Count(), 2);
  TLoaded asBackup;
  // A data file lacks the backup's own header in front, so the backup loader must refuse it
  // although its tasks and notes are valid.
  EXPECT_EQ(Load(LegacyDataFile(2.0, Family(), TwoNotes()), asBackup, {}, true), kInvalid);
}

TEST(LegacyFileTest, OldDataFilesAreToldFromOtherFilesAndTheStreamGoesBack) {
  auto legacy = TMyFileStream::FromBytes(LegacyDataFile(1.2, Family(), {}));
  EXPECT_TRUE(IsLegacyDataFile(*legacy));
  // The check must leave the stream at the start, so that a loader can read the header again.
  EXPECT_EQ(legacy->Position(), 0);
  auto other = TMyFileStream::FromBytes(QByteArray("Vorsalix database, not an old file of the organiser"));
  EXPECT_FALSE(IsLegacyDataFile(*other));
  // Two bytes are too few for a header; the answer must be false, not an exception, and the
  // position is restored here too.
  auto tiny = TMyFileStream::FromBytes(QByteArray("Ze"));
  EXPECT_FALSE(IsLegacyDataFile(*tiny));
  EXPECT_EQ(tiny->Position(), 0);
}

TEST(LegacyFileTest, AFileOnDiskIsReadThroughTheSameStream) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("old.zlv"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(LegacyDataFile(2.0, Family(), TwoNotes(), "key"));
  // Closing writes out what is buffered before the stream opens the same path.
  file.close();
  TMyFileStream stream(path, TMyFileStream::fmOpenRead | TMyFileStream::fmShareDenyWrite);
  ASSERT_TRUE(stream.SetKeyText(QStringLiteral("key")));
  // The refused text must leave the earlier key in place, because the load below still needs it.
  EXPECT_FALSE(stream.SetKeyText(QStringLiteral("\u043a\u043b\u044e\u0447"))) << "not a key the file could have";
  TLoaded loaded;
  // Called without the Load helper, so a format error would fail the test by itself; the null
  // argument shows that collecting names is optional.
  LoadLegacyDataFile(stream, loaded.Items, loaded.Notes, nullptr);
  EXPECT_EQ(loaded.Items.Count(), 3);
  EXPECT_THROW(TMyFileStream(dir.filePath(QStringLiteral("missing.zlv")), TMyFileStream::fmOpenRead),
               ELegacyFormatError);
}

// Every prefix of a file, keyed and plain: a clear refusal, never a value
// read from outside the bytes (ASan watches).
TEST(LegacyFileTest, AFileCutAtEveryOffsetIsRefused) {
  for (const QByteArray& key : {QByteArray(), QByteArray("cut")}) {
    const QByteArray whole = LegacyBackupFile(2.0, Family(), TwoNotes(), key);
    // Starts with an empty file and stops one byte short of the whole, which would be valid. Each
    // cut of the keyed file also loses the end of its trailer, so the stream no longer finds the
    // key there.
    for (qsizetype size = 0; size < whole.size(); ++size) {
      TLoaded loaded;
      EXPECT_EQ(Load(whole.left(size), loaded, key, true), kInvalid) << "size " << size << " of " << whole.size();
    }
  }
}

// Writes the lowest byte first: 1000 is 0x3E8 and gives E8 03 00 00. The unsigned cast lets
// negative values be split the same way, so -5 gives FB FF FF FF.
QByteArray Integer(std::int32_t value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
  return bytes;
}

// Counts and lengths no 100-byte file can hold are refused before anything
// is made for them.
TEST(LegacyFileTest, HugeCountsAndLengthsAreRefusedBeforeAllocating) {
  // Fills up with zeros to exactly 100 bytes, so data does follow the count and the refusal is not
  // just for a file that ends there. The input must not be longer than that.
  auto padded = [](QByteArray bytes) {
    bytes.append(QByteArray(100 - bytes.size(), '\0'));
    return bytes;
  };
  TLegacyFileWriter header;
  header.Header("Zelvane", 2.0);
  const QByteArray start = header.Finish();
  TLoaded loaded;
  // Even 2 is too many for the bytes that are left, so a count has to be weighed against the size
  // of the file and not only against a fixed maximum.
  for (std::int32_t count : {INT32_MIN, INT32_MAX, 2, -1})
    EXPECT_EQ(Load(padded(start + Integer(count)), loaded), kInvalid) << count;

  TLegacyFileWriter longDescription;
  longDescription.Header("Zelvane", 1.0);
  longDescription.Integer(1);
  TLegacyItem item;
  item.Description = "x";
  longDescription.Item(1.0, item);
  QByteArray bytes = longDescription.Finish();
  // The length is the four bytes before the text. The search takes the first "x", so no earlier
  // byte of the file may have that value.
  const qsizetype lengthAt = bytes.indexOf("x") - 4;
  bytes.replace(lengthAt, 4, Integer(INT32_MAX));
  EXPECT_EQ(Load(bytes, loaded), kInvalid);
  // Overwrites the same four bytes, so the file keeps its size and only the length changes, now to
  // a negative one.
  bytes.replace(lengthAt, 4, Integer(-5));
  EXPECT_EQ(Load(bytes, loaded), kInvalid);

  // A trailer whose length lies outside the file.
  QByteArray trailer = padded({}) + Integer(1 << 30) + QByteArray("\x44\x55\x66", 3);
  // The trailer is read while the stream is being made, so the error comes before there is
  // anything to load from.
  EXPECT_THROW(TMyFileStream::FromBytes(trailer), ELegacyFormatError);
  // The key's length stands both before and after it; for the two bytes "ab" these say 2 and 3,
  // and the disagreement alone must be refused.
  QByteArray disagreeing = Integer(2) + QByteArray("ab") + Integer(3) + QByteArray("\x44\x55\x66", 3);
  EXPECT_THROW(TMyFileStream::FromBytes(disagreeing), ELegacyFormatError);
}

TEST(LegacyFileTest, NotesCountedBeyondTheFileAreRefused) {
  TLegacyFileWriter writer;
  writer.Tasks(2.0, {});
  writer.Header("Zelvane", 1.5);
  // Claims 1000 notes where one follows. The empty task part before it is valid, so the refusal
  // comes from the notes.
  writer.Integer(1000);
  writer.Real(45000);
  writer.String("only one");
  TLoaded loaded;
  EXPECT_EQ(Load(writer.Finish(), loaded), kInvalid);
}

}  // namespace
}  // namespace zelvane::legacytest
