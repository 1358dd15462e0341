// tests/engine/sql/components/maintenance_fixture.h
// A database file with several tables, indexes, constraints and BLOBs (some
// larger than a page, some NULL), made through the engine cursor of a
// component, and a snapshot of everything a rebuild must keep: each table's
// field and index definitions, its rows (non-BLOB fields as their stored
// bytes, BLOBs as their content, NULLs marked) and the row order of every
// index.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/sql/values/variant.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/local_blob_stream.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/local_session.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/record_forms.h"
#include "platform/file_system.h"
#include "tests/engine/sql/components/database_fixture.h"

namespace vsx::componenttest {

// The defaulted comparison covers all four members. Rows are sorted, so a table whose rows are
// merely stored in another order still compares equal, while indexOrder keeps the sequence each
// index delivers.
struct TableSnapshot {
  std::vector<std::string> fields;
  std::vector<std::string> indexes;
  std::vector<std::vector<std::string>> rows;  // sorted
  std::map<std::string, std::vector<std::string>> indexOrder;  // first field's value per row
  friend bool operator==(const TableSnapshot&, const TableSnapshot&) = default;
};
using DatabaseSnapshot = std::map<std::string, TableSnapshot>;

// A wait form that writes down what it is asked to do; Abort counts as
// pressed once abortAfter entries are written (never when negative).
struct RecordingWaitForm : TVSXWaitForm {
  // The log belongs to the caller and must outlive the form. It is appended to and never cleared
  // here, so entries already in it count towards abortAfter.
  RecordingWaitForm(std::vector<std::string>& log, int abortAfter) : m_log(log), m_abortAfter(abortAfter) {}
  void SetProgress(int percent) override { m_log.push_back("progress " + std::to_string(percent)); }
  // The comparison is strict: with abortAfter 0 the answer turns true after the first entry, with
  // 2 after the third. The cast keeps it a signed comparison.
  bool Aborted() const override { return m_abortAfter >= 0 && static_cast<int>(m_log.size()) > m_abortAfter; }
  void ShowNow() override { m_log.push_back("show"); }
  void FinishWait() override { m_log.push_back("finish"); }
  std::vector<std::string>& m_log;
  int m_abortAfter;
};

// CreateSample writes the file and SnapshotOfFile opens it again and reads it back, so a test can
// take one snapshot before an operation and one after it and compare them with ==.
class MaintenanceTest : public ComponentLayerTest {
 protected:
  static constexpr int kContacts = 120;

  void SetUp() override {
    ComponentLayerTest::SetUp();
    file = dir.File("organiser.zdb");
  }

  // A cursor on table of the connected db with a record buffer of its own.
  struct Cursor {
    Cursor(TVSXDatabase& db, const std::string& table) {
      c.Session = db.LocalSession();
      c.TableName = table;
    }
    // The destructor body runs before the members are destroyed, so c is still there to free the
    // buffer.
    ~Cursor() { c.FreeRecordBuffer(record); }
    // Has to be called before any row is read or written, since the constructor only names the
    // session and table. The current and the old record share one buffer, so each fetch or new row
    // overwrites the one before.
    void Open() {
      TVSXFieldDefs f;
      TVSXIndexDefs i;
      TVSXConstraintDefs k;
      c.OpenTable(f, i, k);
      c.InitFieldDefs();
      record = c.AllocRecordBuffer();
      c.CurrentRecord = record;
      c.OldRecord = record;
    }
    // field is the zero-based position in the table's definition, so 1 is NAME in CONTACTS. type
    // must suit the setter that set calls on the variant.
    template <class Set>
    void Value(std::int32_t field, std::uint8_t type, Set set) {
      TVSXVariant v(type);
      set(v);
      c.SetFieldValue(v, field, true);
    }
    // Belongs between InitRecord and Post, like Value. The stream is ended through CloseBLOB and
    // is not deleted here.
    void Blob(std::int32_t field, const std::string& bytes) {
      TVSXStream* stream = c.OpenBLOB(true, false, field, TVSXLocalBLOBStream::kModeWrite, false);
      stream->Write(bytes.data(), static_cast<std::int32_t>(bytes.size()));
      c.CloseBLOB(field);
    }
    TVSXLocalCursor c;
    std::byte* record = nullptr;
  };

  static void Field(TVSXFieldDefs& fields, const char* name, std::uint8_t type, std::int32_t size = 0) {
    TVSXFieldDef& field = fields.AddCreated();
    field.SetName(name);
    field.SetDataType(type, size);
  }
  // Builds an index on a single column; the three one-element arrays are parallel lists, with
  // entry 0 of each describing that column.
  static void Index(TVSXIndexDefs& indexes, const char* name, const std::string& field, const char* direction,
                    const char* caseOption, bool primary, bool unique) {
    TVSXIndexDef& index = indexes.AddCreated();
    index.SetName(name);
    const std::string names[] = {field}, directions[] = {direction}, cases[] = {caseOption};
    index.SetColumnsFromLists(names, directions, cases);
    index.SetPrimary(primary);
    index.SetUnique(unique);
  }
  // The constraints are derived from the finished index definitions, so the primary and unique
  // flags must be set before this call. The cursor serves only to create the table; rows are added
  // through another one.
  static void Create(TVSXDatabase& db, const std::string& table, TVSXFieldDefs& fields, TVSXIndexDefs& indexes) {
    TVSXConstraintDefs constraints;
    for (std::int32_t i = 0; i < indexes.GetCount(); ++i)
      CreateConstraintFromIndexDef(indexes.Get(i), constraints);
    TVSXLocalCursor maker;
    maker.Session = db.LocalSession();
    maker.TableName = table;
    maker.CreateTable(fields, indexes, constraints);
  }

  // CONTACTS (autoinc key, names, memo, picture), TASKS (wide titles,
  // flags, amounts, a unique descending index) and an empty table.
  static void FillSample(TVSXDatabase& db) {
    {
      // The inner blocks end the cursor on one table before the next table is created.
      TVSXFieldDefs fields;
      Field(fields, "ID", atAutoincInteger);
      Field(fields, "NAME", atString, 40);
      Field(fields, "NOTE", atMemo);
      Field(fields, "PHOTO", atBlob);
      TVSXIndexDefs indexes;
      Index(indexes, "PK_CONTACTS", "ID", "ASC", "CASE", true, true);
      Index(indexes, "BYNAME", "NAME", "ASC", "NO_CASE", false, false);
      Create(db, "CONTACTS", fields, indexes);
      Cursor contacts(db, "CONTACTS");
      contacts.Open();
      for (int i = 0; i < kContacts; ++i) {
        // One buffer serves all the rows, so it is initialised anew each time; a row that skips
        // NOTE or PHOTO must not inherit them from the row before.
        contacts.c.InitRecord(contacts.record, true);
        // Since 37 and 101 have no common factor, rows 0 to 100 get different names and row 101
        // starts again with "Name 0". The 19 repeated names give BYNAME duplicates to order.
        contacts.Value(1, btString, [&](TVSXVariant& v) { v.SetAsString("Name " + std::to_string((i * 37) % 101)); });
        // Every third row has no note. The others grow with i, from 7 filler characters in row 1
        // to 833 in row 119.
        if (i % 3 != 0) contacts.Blob(2, "note " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7), 'n'));
        // Twelve rows get a picture, from 9000 bytes in row 0 to 76430 in row 110, each filled
        // with the byte value i.
        if (i % 10 == 0) contacts.Blob(3, std::string(static_cast<std::size_t>(9000 + i * 613), static_cast<char>(i)));
        contacts.c.Post(true);
        // ASSERT_EQ leaves the function with a plain return on failure, which is why FillSample
        // must return void.
        ASSERT_EQ(contacts.c.LastResult, kCursorResultOK);
      }
    }
    {
      TVSXFieldDefs fields;
      Field(fields, "ID", atInteger);
      Field(fields, "TITLE", atWideString, 50);
      Field(fields, "DONE", atLogical);
      Field(fields, "AMOUNT", atFloat);
      TVSXIndexDefs indexes;
      // The index must be case-sensitive: the titles end in the characters from 'A' to 'h', so
      // rows 0 and 32 differ only as 'A' and 'a' and would collide in a unique index that ignores
      // case.
      Index(indexes, "BYTITLE", "TITLE", "DESC", "CASE", false, true);
      Create(db, "TASKS", fields, indexes);
      Cursor tasks(db, "TASKS");
      tasks.Open();
      for (int i = 0; i < 40; ++i) {
        tasks.c.InitRecord(tasks.record, true);
        // IDs fall from 1000 to 961 while the titles rise, so the descending title index starts
        // with ID 961, the last row added.
        tasks.Value(0, btInteger, [&](TVSXVariant& v) { v.SetAsInteger(1000 - i); });
        tasks.Value(1, btWideString, [&](TVSXVariant& v) {
          v.SetAsWideString(u"T\u00e2che " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
        });
        // Gives the flag three states: unset when i is divisible by 4, true for the other even
        // rows such as 2, and false for odd ones.
        if (i % 4 != 0) tasks.Value(2, btLogical, [&](TVSXVariant& v) { v.SetAsBoolean(i % 2 == 0); });
        tasks.Value(3, btFloat, [&](TVSXVariant& v) { v.SetAsDouble(i * 1.25); });
        tasks.c.Post(true);
        ASSERT_EQ(tasks.c.LastResult, kCursorResultOK);
      }
    }
    TVSXFieldDefs fields;
    Field(fields, "ID", atInteger);
    TVSXIndexDefs indexes;
    // Having neither rows nor indexes, this table appears in a snapshot with its field definitions
    // only.
    Create(db, "EMPTY", fields, indexes);
  }

  // A new file at file with the sample tables.
  void CreateSample(const std::string& password = "", std::uint8_t cipher = 0) {
    ComponentLayerTest::Create(file, password, cipher);
    auto db = Opened(password);
    db->StartTransaction();
    FillSample(*db);
    db->Commit(true);
    db->Close();
  }

  // The password is set before Open, which needs it to read an encrypted file. The caller owns the
  // returned database.
  std::unique_ptr<TVSXDatabase> Opened(const std::string& password = "") {
    auto db = Database(file, "reader");
    db->SetSilentMode(true);
    db->SetPassword(password);
    db->Open();
    return db;
  }

  static std::string Hex(const std::byte* bytes, std::int32_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::int32_t i = 0; i < size; ++i) {
      const auto b = std::to_integer<unsigned>(bytes[i]);
      text += digits[b >> 4];
      text += digits[b & 15];
    }
    return text;
  }

  // Describes the row now in the cursor's buffer, so a successful GetRecord has to come first.
  static std::vector<std::string> Row(Cursor& t) {
    std::vector<std::string> row;
    // Fields are compared as raw bytes, so leftovers behind the end of a short string would make
    // equal values look different.
    t.c.ZeroStringTails(t.record);
    for (std::int32_t i = 0; i < t.c.TableFieldDefs->GetCount(); ++i) {
      const TVSXFieldDef& field = t.c.TableFieldDefs->GetFieldDef(i);
      // Tested before the content is read, so leftover bytes of a NULL field never count. An empty
      // BLOB stays distinct from NULL, as "blob:" against "<null>".
      if (IsFieldNull(i, t.record)) {
        row.push_back("<null>");
      } else if (IsBLOBBaseType(field.BaseType())) {
        std::string value;
        t.c.ReadBLOBValue(i, t.record, value);
        row.push_back("blob:" + value);
      } else {
        row.push_back(Hex(t.record + field.MemoryOffset(), field.MemoryDataSize()));
      }
    }
    return row;
  }

  static DatabaseSnapshot Snapshot(TVSXDatabase& db) {
    DatabaseSnapshot snapshot;
    std::vector<std::string> names;
    db.LocalSession()->GetTableNames(names);
    for (const std::string& name : names) {
      TableSnapshot& table = snapshot[name];
      Cursor t(db, name);
      t.Open();
      for (std::int32_t i = 0; i < t.c.TableFieldDefs->GetCount(); ++i) {
        const TVSXFieldDef& f = t.c.TableFieldDefs->GetFieldDef(i);
        table.fields.push_back(f.Name() + ":" + std::to_string(f.AdvancedType()) + ":" + std::to_string(f.Size()));
      }
      std::vector<std::string> indexNames;
      for (std::int32_t i = 0; i < t.c.IndexDefs->GetCount(); ++i) {
        const TVSXIndexDef& x = t.c.IndexDefs->Get(i);
        // The sample's indexes read "PK_CONTACTS primary unique ID", "BYNAME NAME nocase" and
        // "BYTITLE unique TITLE desc".
        std::string text = x.Name() + (x.Primary() ? " primary" : "") + (x.Unique() ? " unique" : "");
        for (std::int32_t k = 0; k < x.GetColumnCount(); ++k) {
          const TVSXIndexColumn& col = x.GetColumn(k);
          text += " " + col.FieldName + (col.Descending ? " desc" : "") + (col.CaseInsensitive ? " nocase" : "");
        }
        table.indexes.push_back(text);
        indexNames.push_back(x.Name());
      }
      t.c.First();
      while (t.c.GetRecord(grmNext) == grrRecordRead) table.rows.push_back(Row(t));
      std::sort(table.rows.begin(), table.rows.end());
      // Each index is walked from its first row. Only the first field is noted, which is the ID in
      // the sample tables, so rows with equal names must also keep their order among themselves
      // for two snapshots to match.
      for (const std::string& index : indexNames) {
        t.c.SetIndexName(index);
        t.c.First();
        std::vector<std::string>& order = table.indexOrder[index];
        while (t.c.GetRecord(grmNext) == grrRecordRead) order.push_back(Row(t).at(0));
      }
    }
    return snapshot;
  }

  DatabaseSnapshot SnapshotOfFile(const std::string& password = "") {
    auto db = Opened(password);
    DatabaseSnapshot snapshot = Snapshot(*db);
    db->Close();
    return snapshot;
  }

  static std::int64_t SizeOf(const std::string& name) {
    // Stays -1 if FileSize does not set a size, which no real file size can equal.
    std::int64_t size = -1;
    platform::FileSize(name, size);
    return size;
  }

  std::string file;
};

}  // namespace vsx::componenttest
