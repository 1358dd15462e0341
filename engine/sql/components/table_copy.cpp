/*
 * Copies one table from a source session to a destination session: definitions first, then the
 * rows one at a time through a pair of cursors. CopyTableToSession hands the job to a TableCopier,
 * whose Run opens the source, creates the destination table and only then opens it for the rows.
 * Failures meet in Problem, which logs them, marks the copy as not clean and either returns or
 * raises, depending on IgnoreErrors. The result is true only when the rows run to their end with
 * no problem noted.
 */
#include "engine/sql/components/table_copy.h"

#include <algorithm>
#include <exception>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "engine/storage/table/base_session.h"
#include "engine/storage/table/constraint_defs.h"
#include "engine/storage/table/cursor_result.h"
#include "engine/storage/table/field_defs.h"
#include "engine/storage/table/index_defs.h"
#include "engine/storage/table/local_cursor.h"
#include "engine/storage/table/navigation_info.h"
#include "engine/storage/table/record_forms.h"
#include "platform/format.h"
#include "platform/round_half_even.h"

namespace vsx {
namespace {

constexpr int kErrTableExists = 30448;
constexpr int kErrCreateTable = 30450;
constexpr const char* kLineEnd = "\r\n";
constexpr const char* kTerminated = "Terminated by User.";

std::string MessageOf(const std::exception& error) { return error.what(); }

// A cursor with a record buffer of its own, freed with it.
class BufferedCursor {
 public:
  BufferedCursor(TVSXBaseSession& session, const std::string& tableName) {
    cursor.Session = &session;
    cursor.TableName = tableName;
  }
  // Never raises: a table that failed to open has no buffer to free, and the
  // copy's own outcome is what counts, not the release's.
  ~BufferedCursor() {
    try {
      if (m_record) cursor.FreeRecordBuffer(m_record);
    } catch (...) {
    }
    try {
      cursor.CloseTable();
    } catch (...) {
    }
  }
  BufferedCursor(const BufferedCursor&) = delete;
  BufferedCursor& operator=(const BufferedCursor&) = delete;

  // Separate from the constructor, so RepairTable can be set on the cursor first, and a failure in
  // here still runs the destructor, which closes the cursor.
  void Open() {
    TVSXFieldDefs fields;
    TVSXIndexDefs indexes;
    TVSXConstraintDefs constraints;
    cursor.OpenTable(fields, indexes, constraints);
    cursor.InitFieldDefs();
    m_record = cursor.AllocRecordBuffer();
    // Both pointers share the one buffer, so the cursor keeps no separate image of the row before
    // a change.
    cursor.CurrentRecord = m_record;
    cursor.OldRecord = m_record;
  }
  std::byte* Record() const noexcept { return m_record; }

  TVSXLocalCursor cursor;

 private:
  std::byte* m_record = nullptr;
};

// Progress of the rows of one table, reported as the record copier does.
class RowProgress {
 public:
  RowProgress(const TVSXTableCopyJob& job, std::int64_t recordCount) : m_job(job), m_count(recordCount) {
    const std::int64_t span = job.ProgressMax - job.ProgressMin;
    // Rows between two reports, kept from 1 to 30: 1000 rows over a span of 100 give 1000 / 100 +
    // 1 = 11, while 10000 rows give 101, cut to 30. A span of zero would divide by zero and takes
    // 1 instead.
    const std::int64_t step = span == 0 ? 1 : recordCount / span + 1;
    m_every = std::max<std::int64_t>(1, std::min<std::int64_t>(step, 30));
  }
  // After row n (from 1): false when the handler asked to stop.
  bool After(std::int64_t n) {
    // Row 1 reports, then each m_every-th row after it: with 11, rows 1, 12 and 23.
    if (!m_job.Progress || (n != 1 && (n - 1) % m_every != 0)) return true;
    const std::int64_t span = m_job.ProgressMax - m_job.ProgressMin;
    // Row 12 of 1000 over a span of 100 gives 11 * 100 / 1000 = 1.1, reported as ProgressMin + 1.
    const long double share =
        m_count > 0 ? static_cast<long double>(n - 1) * static_cast<long double>(span) / m_count : 0;
    const int percent = m_job.ProgressMin + static_cast<int>(platform::RoundHalfEven(share));
    bool continueWork = true;
    m_job.Progress(m_job.Sender, percent, continueWork);
    return continueWork;
  }

 private:
  const TVSXTableCopyJob& m_job;
  std::int64_t m_count;
  std::int64_t m_every;
};

class TableCopier {
 public:
  TableCopier(const TVSXTableCopyJob& job, std::string& log) : m_job(job), m_log(log) {}

  bool Run(bool& continueWork) {
    BufferedCursor source(*m_job.Source, m_job.TableName);
    source.cursor.RepairTable = m_job.RepairTable;
    source.Open();
    if (!CreateDestTable(source.cursor)) return false;
    BufferedCursor dest(*m_job.Dest, m_job.TableName);
    dest.Open();
    return CopyRows(source, dest, continueWork);
  }

 private:
  std::string Header() const { return "Error copying table \"" + m_job.TableName + "\". "; }

  // Writes the line; raises error (when given) unless errors are ignored.
  void Problem(const std::string& line, const std::exception_ptr& error = nullptr) {
    // Logged and marked before anything is raised, so the line is in the log even when the copy
    // ends here. With IgnoreErrors the call returns, and the caller must find its own way on.
    m_log += line + kLineEnd;
    m_clean = false;
    if (m_job.IgnoreErrors) return;
    if (error) std::rethrow_exception(error);
  }

  bool CreateDestTable(TVSXLocalCursor& source) {
    const std::string where = m_job.Dest->DatabaseFileName + "." + m_job.TableName;
    // An existing table ends the copy even when errors are ignored; nothing here overwrites or
    // adds to it.
    if (m_job.Dest->TableExists(m_job.TableName)) {
      const EVSXException error = EVSXException::CreateFmt(kErrTableExists, "Table '%s' already exists", {where});
      Problem(platform::Format("Table '%s' already exists", {where}), std::make_exception_ptr(error));
      return false;
    }
    TVSXFieldDefs fields;
    fields.Assign(*source.TableFieldDefs);
    TVSXIndexDefs indexes;
    if (m_job.CopyIndexes) {
      for (std::int32_t i = 0; i < source.IndexDefs->GetCount(); ++i) {
        const TVSXIndexDef& index = source.IndexDefs->Get(i);
        if (!index.Temporary()) indexes.AddCreated().Assign(index);
      }
    }
    TVSXConstraintDefs constraints;
    if (source.ConstraintDefs) constraints.Assign(*source.ConstraintDefs);
    try {
      // Lives only inside this block, so the creating cursor is gone before Run opens the new
      // table with another one.
      TVSXLocalCursor dest;
      dest.Session = m_job.Dest;
      dest.TableName = m_job.TableName;
      dest.CreateTable(fields, indexes, constraints);
    } catch (const std::exception& e) {
      const std::string text = platform::Format("Create table '%s' error: '%s'", {where, MessageOf(e)});
      // The raised error carries the create-table code in place of the first error's own, whose
      // message survives inside the text.
      Problem(text, std::make_exception_ptr(EVSXException(kErrCreateTable, text)));
      return false;
    }
    return true;
  }

  // The rows go in as transactions of kRowsPerCommit rows: one commit per
  // row would write the new file's header and free-space map every time.
  // Nobody else uses the new file, and it is flushed once when complete.
  bool CopyRows(BufferedCursor& source, BufferedCursor& dest, bool& continueWork) {
    TVSXBaseSession& session = *m_job.Dest;
    session.StartTransaction();
    try {
      const bool result = CopyRowsInTransactions(source, dest, continueWork);
      // Closes whichever transaction is open at the end, also after the user stopped the copy, so
      // the rows copied until then are kept.
      session.Commit(false);
      return result;
    } catch (...) {
      try {
        // Undoes only the rows since the last commit: a failure at row 2500 leaves the first 1999
        // rows committed.
        session.Rollback();
      } catch (...) {
        // The copy's failure is the one to report; the new file is discarded.
      }
      throw;
    }
  }

  bool CopyRowsInTransactions(BufferedCursor& source, BufferedCursor& dest, bool& continueWork) {
    constexpr std::int64_t kRowsPerCommit = 1000;
    TVSXLocalCursor& from = source.cursor;
    TVSXLocalCursor& to = dest.cursor;
    RowProgress progress(m_job, from.GetRecordCount());
    from.First();
    for (std::int64_t n = 1;; ++n) {
      // Tested before the row is read, so the first transaction holds 999 rows and later full ones
      // 1000. The commit and the new start belong together: CopyRows expects an open transaction
      // whenever this method returns or raises.
      if (n % kRowsPerCommit == 0) {
        m_job.Dest->Commit(false);
        m_job.Dest->StartTransaction();
      }
      try {
        if (from.GetRecord(grmNext) != grrRecordRead) break;
      } catch (const std::exception& e) {
        Problem(Header() + platform::Format("Cannot read record #%d: %s", {n, MessageOf(e)}),
                std::current_exception());
        // With errors ignored, an unreadable record still ends the loop, and the rows after it are
        // not tried; m_clean is already false, so the result is too.
        break;
      }
      CopyRow(from, to, dest.Record(), n);
      // A stop by the user is not a Problem: it raises nothing, whatever IgnoreErrors says.
      if (!progress.After(n)) {
        continueWork = false;
        m_log += std::string(kTerminated) + kLineEnd;
        return false;
      }
    }
    return m_clean;
  }

  void CopyRow(TVSXLocalCursor& from, TVSXLocalCursor& to, std::byte* record, std::int64_t n) {
    to.InitRecord(record, false);
    const std::int32_t fieldCount = from.TableFieldDefs->GetCount();
    for (std::int32_t i = 0; i < fieldCount; ++i) {
      // Caught field by field, so one unreadable value becomes null and the rest of the row can
      // still be copied.
      try {
        if (m_job.RepairTable) CheckBLOBReads(from, i);
        from.CopyFieldValueTo(i, true, i, to);
      } catch (const std::exception& e) {
        const std::string& field = from.TableFieldDefs->GetFieldDef(i).Name();
        to.FreeBLOBStreams(false);
        SetFieldNull(i, record, true);
        // Needed before Problem, which raises in this case and would leave the row pending. With
        // errors ignored the row stays and goes on to Post.
        if (!m_job.IgnoreErrors) to.Cancel(true);
        Problem(Header() + platform::Format("Record #%d, field '%s' was copied with Null value due to error: %s",
                                            {n, field, MessageOf(e)}),
                std::current_exception());
      }
    }
    std::exception_ptr failure;
    std::string reason;
    try {
      to.Post(true);
      // A post can fail by result code as well as by exception; a reason that is not empty marks
      // the failure, hence "refused" when the cursor gives no text.
      if (to.LastResult != kCursorResultOK) reason = to.LastErrorText.empty() ? "refused" : to.LastErrorText;
    } catch (const std::exception& e) {
      failure = std::current_exception();
      reason = MessageOf(e);
    }
    if (reason.empty()) return;
    to.Cancel(true);
    // A refusal by result code has no exception of its own, so one is made for Problem to raise.
    if (!failure) failure = std::make_exception_ptr(EVSXException(to.LastResult, reason));
    Problem(Header() + platform::Format("Record #%d was not imported due to error: %s", {n, reason}) + kLineEnd,
            failure);
  }

  // A repair copies a BLOB's stored bytes as they are; reading the value
  // whole first (decompressed, its blocks checked) keeps a value that can
  // never be read again out of the new file.
  static void CheckBLOBReads(TVSXLocalCursor& from, std::int32_t fieldNo) {
    const TVSXFieldDef& field = from.TableFieldDefs->GetFieldDef(fieldNo);
    if (!IsBLOBBaseType(field.BaseType()) || IsFieldNull(fieldNo, from.CurrentRecord)) return;
    // The value is thrown away; what matters is whether reading raises, which CopyRow catches and
    // turns into a null field.
    std::string value;
    from.ReadBLOBValue(fieldNo, from.CurrentRecord, value);
  }

  const TVSXTableCopyJob& m_job;
  std::string& m_log;
  bool m_clean = true;
};

}  // namespace

bool CopyTableToSession(const TVSXTableCopyJob& job, std::string& log, bool& continueWork) {
  return TableCopier(job, log).Run(continueWork);
}

}  // namespace vsx
