// The common step of compact, repair and change of settings: every table
// of the database copied into a new file (database_maintenance.h).
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_maintenance.h"
#include "engine/sql/components/table_copy.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/local_session.h"
#include "platform/format.h"

namespace vsx {
namespace {

constexpr int kErrCreateDatabase = 30449;
constexpr int kErrCopyTable = 20199;

// Password is only a view, so the caller's string must outlive the copy. The five values go to the
// new file's component alone; the source component keeps its own settings.
struct TVSXNewDatabaseSettings {
  std::string_view Password;
  std::uint8_t CryptoAlgorithm;
  std::int32_t PageSize;
  std::int32_t PagesPerExtent;
  std::int32_t MaxConnections;
};

// Steps 5-12 with the temporary component made; the caller restores the
// component's flags and runs the After handler however this ends.
class NewDatabaseCopy {
 public:
  // Everything is held by reference, including the progress event, so the object must not outlive
  // the CopyToNewDatabase call that builds it.
  NewDatabaseCopy(TVSXDatabase& database, TVSXDatabase& dest, std::string& log, bool repairTables,
                  const TVSXProgressEvent& progress)
      : m_database(database), m_dest(dest), m_log(log), m_repair(repairTables), m_progress(progress) {}

  // The new file is made first, so a failure there returns or throws before the source component
  // has been opened. A false result means creation failed while repairing, the work was aborted,
  // or a copy that was not a repair left lines in the log.
  bool Run(const std::string& fileName, const TVSXNewDatabaseSettings& settings, bool savedSilentMode) {
    if (!CreateDest(fileName, settings)) return false;
    m_database.SetExclusive(true);
    m_database.SetSilentMode(true);
    try {
      m_database.Open();
    } catch (...) {
      m_database.SetSilentMode(savedSilentMode);
      throw;
    }
    // Silent mode covers only the open. It goes back to the caller's value before the first table
    // because the default progress handler does nothing while SilentMode is set.
    m_database.SetSilentMode(savedSilentMode);
    bool continueWork = true;
    try {
      SetRepairMode(true);
      CopyTables(continueWork);
    } catch (...) {
      LeaveSource();
      throw;
    }
    // The source is closed before the abort test, so an aborted run also leaves repair mode and
    // releases the file.
    LeaveSource();
    if (!continueWork) return false;
    if (m_progress) {
      // All tables are copied by now, so a handler that clears Continue at 100 percent no longer
      // changes the result.
      bool ignored = continueWork;
      m_progress(&m_database, 100, ignored);
    }
    m_dest.Close();
    m_dest.TruncateDatabaseFile();
    // An ordinary copy can finish without an exception and still have logged problems; only an
    // empty log counts as success there.
    return m_repair || m_log.empty();
  }

 private:
  bool CreateDest(const std::string& fileName, const TVSXNewDatabaseSettings& settings) {
    m_dest.SetDatabaseFileName(fileName);
    m_dest.SetDatabaseName(MakeUniqueName("TempDatabase"));
    m_dest.SetSessionName(m_database.SessionName());
    m_dest.SetPassword(settings.Password);
    m_dest.CryptoAlgorithm = settings.CryptoAlgorithm;
    m_dest.PageSize = settings.PageSize;
    m_dest.PagesPerExtent = settings.PagesPerExtent;
    m_dest.SetMaxConnections(settings.MaxConnections);
    try {
      m_dest.CreateDatabase();
      m_dest.Open();
    } catch (const std::exception& e) {
      const std::string text = platform::Format("Create database error: '%s'", {std::string(e.what())});
      m_log += text;
      // When repairing, the text stays in the log and false ends the run; otherwise the same text
      // is both logged and thrown.
      if (!m_repair) throw EVSXException(kErrCreateDatabase, text);
      return false;
    }
    return true;
  }

  void CopyTables(bool& continueWork) {
    std::vector<std::string> names;
    m_database.GetTableNames(names);
    const auto count = static_cast<std::int32_t>(names.size());
    for (std::int32_t i = 0; i < count; ++i) {
      const std::string& name = names[static_cast<std::size_t>(i)];
      try {
        TVSXTableCopyJob job;
        job.Source = m_database.LocalSession();
        job.Dest = m_dest.LocalSession();
        job.TableName = name;
        job.RepairTable = m_repair;
        job.IgnoreErrors = m_repair;
        job.CopyIndexes = true;
        job.Progress = m_progress;
        job.Sender = &m_database;
        // The ranges of neighbouring tables meet, so the bar never jumps back between them: with 3
        // tables they are 0 to 33, 33 to 66 and 66 to 100. With no tables the loop body, and so
        // the division by count, is never reached.
        job.ProgressMin = i * 100 / count;
        job.ProgressMax = (i + 1) * 100 / count;
        CopyTableToSession(job, m_log, continueWork);
      } catch (const std::exception& e) {
        const std::string text =
            platform::Format("Problem occured while copying table '%s': '%s'", {name, std::string(e.what())});
        m_log += text;
        // When repairing, the loop goes on to the next table, so one unreadable table does not
        // cost the others.
        if (!m_repair) throw EVSXException(kErrCopyTable, text);
      }
      if (!continueWork) return;
    }
  }

  void SetRepairMode(bool value) {
    // Without an engine session there is no mode to set, and the call does nothing.
    if (TVSXLocalSession* session = m_database.LocalSession()) session->SetRepairMode(value);
  }

  // Step 9: repair mode off and the component closed, whatever happened.
  void LeaveSource() {
    // An exception from switching repair mode off is held back until Close has run; otherwise the
    // component would stay open.
    std::exception_ptr failure;
    try {
      SetRepairMode(false);
    } catch (...) {
      failure = std::current_exception();
    }
    m_database.Close();
    if (failure) std::rethrow_exception(failure);
  }

  TVSXDatabase& m_database;
  TVSXDatabase& m_dest;
  std::string& m_log;
  bool m_repair;
  const TVSXProgressEvent& m_progress;
};

}  // namespace

// Opens and closes the file once, for what the open reads into the component. The flags are set
// directly in the fields and the repair event is taken away, so the open runs exclusively,
// silently and without that handler. Nothing may escape, as the function is noexcept.
void TVSXDatabase::ReadSettingsFromFile() noexcept {
  const bool savedExclusive = m_exclusive;
  const bool savedSilentMode = m_silentMode;
  const bool savedNoPrompts = m_noPrompts;
  TVSXOnNeedRepairEvent savedNeedRepair = std::move(OnNeedRepair);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  OnNeedRepair = nullptr;
  m_exclusive = true;
  m_silentMode = true;
  m_noPrompts = true;
  try {
    Open();
    Close();
  } catch (...) {
    // The rebuild's own open reports what is wrong with the file.
    try {
      Close();
    } catch (...) {
    }
  }
  m_exclusive = savedExclusive;
  m_silentMode = savedSilentMode;
  m_noPrompts = savedNoPrompts;
  OnNeedRepair = std::move(savedNeedRepair);
}

bool TVSXDatabase::CopyToNewDatabase(const std::string& fileName, std::string& log, bool repairTables,
                                     std::string_view password, std::uint8_t cryptoAlgorithm, std::int32_t pageSize,
                                     std::int32_t pagesPerExtent, std::int32_t maxConnections,
                                     const platform::TNotifyEvent& beforeEvent,
                                     const TVSXProgressEvent& progressEvent,
                                     const platform::TNotifyEvent& afterEvent) {
  CheckDatabaseNameSet();
  BindSession(true);
  // These checks come before the Before handler, so a refused call runs neither handler and leaves
  // the log as it was.
  CheckInactive();
  if (beforeEvent) beforeEvent(this);
  log.clear();
  const bool savedExclusive = m_exclusive;
  const bool savedSilentMode = m_silentMode;
  bool result = false;
  std::exception_ptr failure;
  try {
    // The temporary component lives inside the try block, so it is destroyed before the flags are
    // restored and the After handler runs, also when the copy throws.
    auto dest = std::make_unique<TVSXDatabase>(nullptr);
    NewDatabaseCopy copy(*this, *dest, log, repairTables, progressEvent);
    result = copy.Run(fileName,
                      TVSXNewDatabaseSettings{password, cryptoAlgorithm, pageSize, pagesPerExtent, maxConnections},
                      savedSilentMode);
  } catch (...) {
    failure = std::current_exception();
  }
  m_exclusive = savedExclusive;
  m_silentMode = savedSilentMode;
  if (afterEvent) {
    try {
      afterEvent(this);
    } catch (...) {
      // The copy's own exception takes precedence; one from the After handler is reported only
      // when the copy did not throw.
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace vsx
