/*
 * Copies the records of one dataset into another, field by field, with progress reports and a text
 * log. CopyRecords walks the source and inserts a record into the destination for each one, while
 * TCopier fills and posts it. Both append to the caller's log. With IgnoreErrors a failure makes
 * the result false and the copy goes on; without it the pending insert is cancelled and the
 * exception reaches the caller. A guard tries to put the source back on its starting record.
 */
#include "engine/sql/components/record_copier.h"

#include <algorithm>
#include <exception>

#include "engine/storage/base/engine_error.h"
#include "platform/data_access/field.h"
#include "platform/format.h"
#include "platform/round_half_even.h"

namespace vsx {
namespace {

constexpr int kErrFieldMissing = 10499;
constexpr const char* kLineBreak = "\r\n";

std::string MessageOf(const std::exception& error) { return error.what(); }

// Goes back to the remembered record however the copy ends.
class TReturnToBookmark {
 public:
  explicit TReturnToBookmark(platform::TDataSet& dataSet) : m_dataSet(dataSet), m_bookmark(dataSet.GetBookmark()) {}
  ~TReturnToBookmark() {
    try {
      // The remembered record may have gone in the meantime, so the bookmark is tested before the
      // jump.
      if (!m_bookmark.Empty() && m_dataSet.BookmarkValid(m_bookmark)) m_dataSet.GotoBookmark(m_bookmark);
    } catch (...) {
      // The copy's own outcome is the one to report.
    }
  }
  TReturnToBookmark(const TReturnToBookmark&) = delete;
  TReturnToBookmark& operator=(const TReturnToBookmark&) = delete;

 private:
  platform::TDataSet& m_dataSet;
  platform::TBookmark m_bookmark;
};

void CancelQuietly(platform::TDataSet& dest) {
  try {
    dest.Cancel();
  } catch (...) {
    // The failure that made us cancel is the one to report.
  }
}

class TCopier {
 public:
  TCopier(platform::TDataSet& source, platform::TDataSet& dest, const TVSXRecordCopy& settings, std::string& log)
      : m_source(source), m_dest(dest), m_settings(settings), m_log(log) {}

  // Copies the fields of the current Source record into Dest's new record.
  bool CopyFields(std::int64_t recNo) {
    bool ok = true;
    platform::TFieldDefs& defs = m_source.FieldDefs();
    // Position i may be used only when there is a field for each definition. With 5 definitions
    // and 4 fields, the entries after the gap would be shifted by one, so the name is used
    // instead.
    const bool byPosition = m_source.FieldCount() == defs.Count();
    for (int i = 0; i < defs.Count(); ++i) {
      platform::TField* from = byPosition ? m_source.Fields()[i] : m_source.FindField(defs[i]->Name);
      if (from == nullptr) {
        const std::string message = platform::Format(
            "The field's data type is not supported by this version of the engine: use a newer version or change "
            "the field's data type. Table name: \"%s\", field name: \"%s\"",
            {std::string(m_settings.TableName), defs[i]->Name});
        m_log += message + kLineBreak;
        if (!m_settings.IgnoreErrors) Fail(EVSXException(kErrFieldMissing, message));
        ok = false;
        continue;
      }
      platform::TField* to = DestFieldFor(*from);
      // A source field without a counterpart is skipped without a log entry and does not count as
      // a failure.
      if (to == nullptr) continue;
      try {
        to->Assign(*from);
      } catch (const std::exception& error) {
        m_log += platform::Format(
            "Error copying table \"%s\". Record #%d, field '%s' was copied with Null value due to error: %s\r\n",
            {std::string(m_settings.TableName), recNo, from->FieldName(), MessageOf(error)});
        try {
          to->Clear();
        } catch (...) {
          // The field stays as it is; the record goes on.
        }
        if (!m_settings.IgnoreErrors) FailWithCurrent();
        ok = false;
      }
    }
    return ok;
  }

  bool PostRecord(std::int64_t recNo) {
    try {
      m_dest.Post();
      return true;
    } catch (const std::exception& error) {
      m_log += platform::Format("Error copying table \"%s\". Record #%d was not imported due to error: %s\r\n",
                                {std::string(m_settings.TableName), recNo, MessageOf(error)});
      m_log += kLineBreak;
      // A failed Post can leave the destination in insert state; cancelling drops that record
      // before the next Insert.
      CancelQuietly(m_dest);
      if (!m_settings.IgnoreErrors) throw;
      return false;
    }
  }

 private:
  platform::TField* DestFieldFor(const platform::TField& from) const {
    if (m_settings.DestFieldByNumber) {
      const int index = m_settings.DestFieldByNumber(from);
      // An index outside the destination, such as -1, falls through to the search by name.
      if (index >= 0 && index < m_dest.FieldCount()) return m_dest.Fields()[index];
    }
    return m_dest.FindField(from.FieldName());
  }

  // A failure that ends the copy: Dest never keeps the half-written record.
  [[noreturn]] void Fail(const EVSXException& error) {
    CancelQuietly(m_dest);
    throw error;
  }
  // Call this only inside a catch block: the bare throw passes on the exception being handled
  // there. Errors swallowed by CancelQuietly are finished by then and do not replace it.
  [[noreturn]] void FailWithCurrent() {
    CancelQuietly(m_dest);
    throw;
  }

  platform::TDataSet& m_source;
  platform::TDataSet& m_dest;
  const TVSXRecordCopy& m_settings;
  std::string& m_log;
};

}  // namespace

bool CopyRecords(platform::TDataSet& source, platform::TDataSet& dest, const TVSXRecordCopy& settings,
                 std::string& log, bool& continueWork, std::int64_t* copiedCount) {
  bool result = true;
  std::int64_t copied = 0;
  if (copiedCount != nullptr) *copiedCount = 0;
  source.CheckBrowseMode();
  std::int64_t recNo = 1;
  const std::int32_t span = settings.ProgressMax - settings.ProgressMin;
  // Sets how many records lie between progress reports, from 1 to 30. For a range of 0 to 100,
  // 1000 records give 1000 / 100 + 1 = 11, while 10000 give 101, which is cut to 30. An empty
  // range must avoid the division.
  const std::int64_t step = span == 0 ? 1 : source.RecordCount() / span + 1;
  const std::int64_t every = std::max<std::int64_t>(1, std::min<std::int64_t>(step, 30));
  source.Refresh();
  // The bookmark is taken after Refresh and before First moves the source away.
  TReturnToBookmark back(source);
  source.First();
  TCopier copier(source, dest, settings, log);
  try {
    while (!source.Eof()) {
      dest.Insert();
      if (!copier.CopyFields(recNo)) result = false;
      if (copier.PostRecord(recNo)) {
        ++copied;
        // The caller's count is updated with each record, so it is right even when an exception
        // ends the copy.
        if (copiedCount != nullptr) *copiedCount = copied;
      } else {
        result = false;
      }
      ++recNo;
      source.Next();
      // recNo is already one ahead, so the first record gives 0 and is reported at once. With an
      // interval of 11 the next reports follow records 12 and 23.
      if ((recNo - 2) % every != 0) continue;
      // At least 1, to keep the division below valid. After record 12 of 1000 in a range of 0 to
      // 100, the value is 1.2, reported as 1.
      const int count = std::max(source.RecordCount(), 1);
      const auto percent = static_cast<std::int32_t>(
          settings.ProgressMin +
          platform::RoundHalfEven(static_cast<double>(recNo - 1) * span / static_cast<double>(count)));
      if (settings.ProgressEvent) settings.ProgressEvent(&source, percent, continueWork);
      // A stop request is noticed only at a report, and records already posted stay in the
      // destination.
      if (!continueWork) {
        log += std::string("Terminated by User.") + kLineBreak;
        result = false;
        break;
      }
    }
  } catch (...) {
    log += platform::Format("Error copying table \"%s\": %d records were copied before the error.\r\n",
                            {std::string(settings.TableName), copied});
    throw;
  }
  return result;
}

}  // namespace vsx
