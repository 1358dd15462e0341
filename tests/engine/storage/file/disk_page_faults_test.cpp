// Every file call of a change made to fail in turn: once (the file layer's
// retry may absorb it) or from then on (a disk or share that stopped
// answering that call). Afterwards the file must open, as the old content,
// the new, or flagged as needing repair; never unreadable. When it is not
// flagged its maps must be consistent and hand out no page that is in use.
// The changes: a commit that gives pages back and shrinks the file at its end
// (its re-read of block A included), a commit that adds pages (and tops the
// reserve up), a run of pages taken for the reserve, and closing after a
// discard (the reserve given back, with its shrink).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/disk_page_manager.h"
#include "tests/platform/child_process.h"
#include "platform/file_faults.h"
#include "platform/win_error.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/engine/storage/file/disk_page_outcome.h"

namespace vsx {
namespace {

using namespace disk_file_support;
using platform::FileFaults;
using testing_support::TempDir;

void NoSleep(int) {}

using disk_page_outcome::TOutcome;
using disk_page_outcome::Versions;

struct Scenario {
  const char* name;
  bool changesContent;  // the change, when it works, gives the new content
  // Sets up the change on pm (open on a copy of the base file) and says what
  // the file holds before and after it.
  std::function<void(TVSXDiskPageManager& pm, const std::vector<std::int32_t>& base, Versions& v)> prepare;
  std::function<void(TVSXDiskPageManager& pm)> change;
};

class DiskPageFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileFaults::Reset();
    m_systemPages = disk_page_outcome::MakeBaseFile(m_base, m_basePages);
  }
  void TearDown() override { FileFaults::Reset(); }

  // Runs the scenario on a fresh copy; failAt < 0 runs it without a fault and
  // gives the number of file calls the change made.
  int Run(const Scenario& s, int failAt, bool persistent, Versions& v) {
    std::filesystem::copy_file(m_base, m_name, std::filesystem::copy_options::overwrite_existing);
    int calls = 0;
    {
      TVSXDiskPageManager pm;
      pm.SetSleepProc(NoSleep);
      pm.SetFlushOnCommit(true);
      Open(pm, m_name);
      v = disk_page_outcome::BaseVersions(m_basePages);
      s.prepare(pm, m_basePages, v);
      const int start = FileFaults::Calls(m_name);
      if (failAt >= 0) FileFaults::FailCallAt(m_name, failAt, platform::kErrorWriteFault, persistent);
      try {
        s.change(pm);
      } catch (const EVSXException&) {
        // What the file holds now is the point of the test.
      }
      calls = FileFaults::Calls(m_name) - start;
      FileFaults::Reset();
      // A handle that lost its locks (or the file) can give nothing back:
      // its reserve stays marked used until a repair.
      m_canGiveBack = pm.DatabaseFile().Opened() && !pm.DatabaseFile().LocksLost();
      try {
        pm.DiscardChanges(0);
        pm.DiscardChanges(1);
        pm.Close();
      } catch (const EVSXException&) {
      }
    }
    return calls;
  }

  TOutcome Check(const Versions& v, const std::string& where) {
    return disk_page_outcome::CheckOutcome(m_name, v, m_systemPages, m_systemPages, m_canGiveBack, where);
  }

  void Sweep(const Scenario& s) {
    Versions v;
    const int calls = Run(s, -1, false, v);
    ASSERT_GT(calls, 0) << s.name;
    EXPECT_EQ(Check(v, std::string(s.name) + " without a fault"),
              s.changesContent ? TOutcome::New : TOutcome::Old);
    int outcomes[3] = {0, 0, 0};
    for (int at = 0; at < calls; ++at) {
      for (const bool persistent : {false, true}) {
        const std::string where = std::string(s.name) + ", call " + std::to_string(at) +
                                  (persistent ? " failing from then on" : " failing once");
        Run(s, at, persistent, v);
        ++outcomes[static_cast<int>(Check(v, where))];
        if (HasFatalFailure()) return;
      }
    }
    std::cout << s.name << ": " << calls << " calls; outcomes old " << outcomes[0] << ", new " << outcomes[1]
              << ", flagged " << outcomes[2] << "\n";
  }

  TempDir m_dir;
  std::string m_base = m_dir.File("base.vsx");
  std::string m_name = m_dir.File("faults.vsx");
  std::vector<std::int32_t> m_basePages;
  std::int32_t m_systemPages = 0;  // used, not live and no map page in the base file
  bool m_canGiveBack = true;       // the last run's handle could still write after its fault
};

TEST_F(DiskPageFaultsTest, AShrinkingCommit) {
  Sweep({"a shrinking commit", true, disk_page_outcome::PrepareShrinkingCommit,
         [](TVSXDiskPageManager& pm) {
           const std::int32_t count = pm.HeaderPageCount();
           pm.ApplyChanges(0);
           // The commit did cut the file at its end.
           EXPECT_LT(pm.HeaderPageCount(), count);
         }});
}

TEST_F(DiskPageFaultsTest, ACommitThatAddsPages) {
  Sweep({"a commit", true,
         [](TVSXDiskPageManager& pm, const std::vector<std::int32_t>& base, Versions& v) {
           Rewrite(pm, 0, base[3], 2);
           v.after[base[3]] = 2;
           for (std::int32_t p : AddUncommitted(pm, 12, 2)) v.after[p] = 2;
         },
         [](TVSXDiskPageManager& pm) { pm.ApplyChanges(0); }});
}

TEST_F(DiskPageFaultsTest, ARunForTheReserve) {
  Sweep({"a run for the reserve", false,
         [](TVSXDiskPageManager& pm, const std::vector<std::int32_t>&, Versions&) {
           // Empty the reserve into session 1, which is never committed.
           pm.ReleasePage(pm.AddPage(1, 10));
           while (!pm.Reserve().Empty()) pm.ReleasePage(pm.AddPage(1, 10));
         },
         [](TVSXDiskPageManager& pm) { pm.ReleasePage(pm.AddPage(1, 10)); }});
}

TEST_F(DiskPageFaultsTest, ClosingAfterADiscard) {
  Sweep({"closing after a discard", false,
         [](TVSXDiskPageManager& pm, const std::vector<std::int32_t>&, Versions&) {
           AddUncommitted(pm, 40, 3);
           pm.DiscardChanges(0);
         },
         [](TVSXDiskPageManager& pm) { pm.Close(); }});
}

}  // namespace
}  // namespace vsx
