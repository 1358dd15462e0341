// A machine lost at every moment of a flushed change. The change's writes,
// resizes and flushes of the data file and of its journal are recorded (the
// file layer's recorder, platform/file_faults.h); for every point between two
// of them the two files are built as the disk could hold them then: all of
// each file up to its last flush, and of what came after it nothing,
// everything, each call alone, all but each call, random parts, or
// everything with the last call torn in half. Each such pair is opened
// afresh, as the next process would after the machine came back: the file
// must open without needing repair, hold the old or the new content (the
// new one once the change returned), keep consistent maps, mark no page used
// that nothing uses and hand out no page in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/base/byte_codec.h"
#include "engine/storage/base/crc32.h"
#include "engine/storage/file/disk_page_manager.h"
#include "engine/storage/file/rollback_journal.h"
#include "platform/file_faults.h"
#include "tests/engine/storage/file/disk_file_support.h"
#include "tests/engine/storage/file/disk_page_outcome.h"
#include "tests/platform/child_process.h"

namespace vsx {
namespace {

using namespace disk_file_support;
using disk_page_outcome::TOutcome;
using disk_page_outcome::Versions;
using platform::FileFaults;
using platform::TFileOp;
using platform::TRecordedCall;
using testing_support::TempDir;

// A file's bytes as the disk holds them; absent: no file of that name.
struct TImage {
  bool present = false;
  std::vector<std::byte> bytes;
};

TImage ReadImage(const std::string& name) {
  TImage image;
  image.present = std::filesystem::exists(name);
  if (image.present) image.bytes = FileBytes(name);
  return image;
}

void WriteImage(const std::string& name, const TImage& image) {
  std::filesystem::remove(name);
  if (!image.present) return;
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
}

// One call of the change on one of the two files (0 data, 1 journal).
struct TCall {
  int file;
  TRecordedCall call;
};

// torn: only the first half of a write lands.
void Apply(TImage& image, const TRecordedCall& call, bool torn = false) {
  image.present = true;
  if (call.op == TFileOp::SetSize) {
    image.bytes.resize(static_cast<std::size_t>(call.position));
  } else if (call.op == TFileOp::Write) {
    const std::size_t length = torn ? call.bytes.size() / 2 : call.bytes.size();
    const auto at = static_cast<std::size_t>(call.position);
    if (image.bytes.size() < at + length) image.bytes.resize(at + length);
    std::copy_n(call.bytes.begin(), length, image.bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

class DiskPagePowerCutTest : public ::testing::Test {
 protected:
  struct Scenario {
    const char* name;
    std::function<void(TVSXDiskPageManager& pm, const std::vector<std::int32_t>& base, Versions& v)> prepare;
  };

  void SetUp() override {
    FileFaults::Reset();
    m_systemPages = disk_page_outcome::MakeBaseFile(m_base, m_basePages);
  }
  void TearDown() override { FileFaults::Reset(); }

  // Runs the flushed commit of the scenario on a copy of the base, recording
  // its calls; the images are the files as the commit found them.
  std::vector<TCall> Record(const Scenario& s, Versions& v, TImage (&images)[2]) {
    std::filesystem::copy_file(m_base, m_name, std::filesystem::copy_options::overwrite_existing);
    const std::string names[2] = {m_name, TVSXRollbackJournal::NameFor(m_name)};
    std::vector<TCall> calls;
    TVSXDiskPageManager pm;
    pm.SetFlushOnCommit(true);
    Open(pm, m_name);
    v = disk_page_outcome::BaseVersions(m_basePages);
    s.prepare(pm, m_basePages, v);
    // The process is gone with its reserve, which stays marked used until a
    // repair; before the commit that holds the pages handed out to it.
    m_unusedOld = m_systemPages + pm.Reserve().Size() + pm.Reserve().OutstandingCount();
    for (int f = 0; f < 2; ++f) {
      images[f] = ReadImage(names[f]);
      FileFaults::Record(names[f]);
    }
    pm.ApplyChanges(0);
    m_unusedNew = m_systemPages + pm.Reserve().Size() + pm.Reserve().OutstandingCount();
    for (int f = 0; f < 2; ++f)
      for (const TRecordedCall& c : FileFaults::Recorded(names[f])) calls.push_back({f, c});
    std::sort(calls.begin(), calls.end(),
              [](const TCall& a, const TCall& b) { return a.call.sequence < b.call.sequence; });
    FileFaults::Reset();
    pm.Close();
    return calls;
  }

  // The files after the first cut calls, where of each file's calls after
  // its last flush those that lands() picks reach the disk (the last of
  // them torn when tearLast is set).
  void Build(const std::vector<TCall>& calls, std::size_t cut, const TImage (&start)[2],
             const std::function<bool(std::size_t)>& lands, bool tearLast) {
    TImage images[2] = {start[0], start[1]};
    std::size_t lastFlush[2] = {0, 0};  // one past the file's last flush
    for (std::size_t i = 0; i < cut; ++i)
      if (calls[i].call.op == TFileOp::Flush) lastFlush[calls[i].file] = i + 1;
    std::size_t lastLanding = cut;
    for (std::size_t i = 0; i < cut; ++i)
      if (i >= lastFlush[calls[i].file] && lands(i)) lastLanding = i;
    for (std::size_t i = 0; i < cut; ++i) {
      const bool flushed = i < lastFlush[calls[i].file];
      if (flushed || lands(i)) Apply(images[calls[i].file], calls[i].call, tearLast && i == lastLanding);
    }
    WriteImage(m_cut, images[0]);
    WriteImage(TVSXRollbackJournal::NameFor(m_cut), images[1]);
  }

  void Sweep(const Scenario& s) {
    Versions v;
    TImage start[2];
    const std::vector<TCall> calls = Record(s, v, start);
    ASSERT_FALSE(calls.empty());
    int outcomes[3] = {0, 0, 0};
    int cases = 0;
    std::mt19937 rng(20261217);
    for (std::size_t cut = 0; cut <= calls.size(); ++cut) {
      // The calls after their file's last flush: what may or may not land.
      std::size_t lastFlush[2] = {0, 0};
      for (std::size_t i = 0; i < cut; ++i)
        if (calls[i].call.op == TFileOp::Flush) lastFlush[calls[i].file] = i + 1;
      std::vector<std::size_t> open;
      for (std::size_t i = 0; i < cut; ++i)
        if (i >= lastFlush[calls[i].file] && calls[i].call.op != TFileOp::Flush) open.push_back(i);
      std::vector<std::function<bool(std::size_t)>> ways = {[](std::size_t) { return false; },
                                                            [](std::size_t) { return true; }};
      for (const std::size_t only : open) {
        ways.push_back([only](std::size_t i) { return i == only; });
        ways.push_back([only](std::size_t i) { return i != only; });
      }
      for (int r = 0; r < 4 && open.size() > 1; ++r) {
        std::vector<bool> picked(cut);
        for (std::size_t i = 0; i < cut; ++i) picked[i] = rng() % 2 == 0;
        ways.push_back([picked](std::size_t i) { return picked[i]; });
      }
      for (std::size_t w = 0; w < ways.size(); ++w) {
        for (const bool tear : {false, true}) {
          if (tear && w == 0) continue;
          const std::string where = std::string(s.name) + ", lost after call " + std::to_string(cut) + " of " +
                                    std::to_string(calls.size()) + ", way " + std::to_string(w) +
                                    (tear ? " torn" : "");
          Build(calls, cut, start, ways[w], tear);
          const TOutcome outcome =
              disk_page_outcome::CheckOutcome(m_cut, v, m_unusedOld, m_unusedNew, /*checkUsed=*/true, where);
          EXPECT_NE(outcome, TOutcome::Flagged) << where << ": a lost machine left the file needing repair";
          if (cut == calls.size()) {
            EXPECT_EQ(outcome, TOutcome::New) << where << ": a returned commit was lost";
          }
          ++outcomes[static_cast<int>(outcome)];
          ++cases;
          if (HasFailure()) return;
        }
      }
    }
    std::cout << s.name << ": " << calls.size() << " calls, " << cases << " disks; old " << outcomes[0] << ", new "
              << outcomes[1] << ", flagged " << outcomes[2] << "\n";
  }

  TempDir m_dir;
  std::string m_base = m_dir.File("base.vsx");
  std::string m_name = m_dir.File("commit.vsx");
  std::string m_cut = m_dir.File("cut.vsx");
  std::vector<std::int32_t> m_basePages;
  std::int32_t m_systemPages = 0;
  std::int32_t m_unusedOld = 0;  // see Record
  std::int32_t m_unusedNew = 0;
};

TEST_F(DiskPagePowerCutTest, ACommitThatChangesAddsAndRemovesPages) {
  Sweep({"a commit", [](TVSXDiskPageManager& pm, const std::vector<std::int32_t>& base, Versions& v) {
           for (int i = 0; i < 4; ++i) {
             Rewrite(pm, 0, base[i], 2);
             v.after[base[i]] = 2;
           }
           pm.RemovePage(0, base[6]);
           v.after.erase(base[6]);
           for (std::int32_t p : AddUncommitted(pm, 12, 2)) v.after[p] = 2;
         }});
}

TEST_F(DiskPagePowerCutTest, ACommitThatShrinksTheFile) {
  Sweep({"a shrinking commit", disk_page_outcome::PrepareShrinkingCommit});
}

// After the machine came back the file is another process's to open: a
// child opens the pair a lost machine left in the middle of a commit (its
// pages half written, block A at state 2) and finds the old content; a
// reader before it, which cannot roll the change back, finds the file
// needing repair.
TEST_F(DiskPagePowerCutTest, AnotherProcessOpensWhatALostMachineLeft) {
  Versions v;
  TImage start[2];
  const std::vector<TCall> calls =
      Record({"a commit", [](TVSXDiskPageManager& pm, const std::vector<std::int32_t>& base, Versions& v) {
                for (int i = 0; i < 4; ++i) {
                  Rewrite(pm, 0, base[i], 2);
                  v.after[base[i]] = 2;
                }
              }},
             v, start);
  // Up to the last data write before the first data flush: every write of
  // the journal and of the data file, but only every other page write.
  std::size_t cut = 0;
  while (cut < calls.size() && !(calls[cut].file == 0 && calls[cut].call.op == TFileOp::Flush)) ++cut;
  std::size_t dataWrites = 0;
  Build(calls, cut, start,
        [&](std::size_t i) { return calls[i].file == 1 || calls[i].call.position == 0 || ++dataWrites % 2 == 0; },
        false);
  ASSERT_EQ(StoredState(m_cut), 1);
  // Block A as it was: state 1 never reached the disk.
  std::vector<std::byte> bytes = FileBytes(m_cut);
  bytes[42] = std::byte{2};
  WriteImage(m_cut, {true, bytes});
  {
    // A reader cannot roll it back: it finds the file needing repair.
    TVSXDiskPageManager reader;
    TVSXPassword password;
    bool multiUser = false, needsRepair = false, readOnly = true;
    reader.OpenFile(m_cut, password, multiUser, false, needsRepair, readOnly);
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(needsRepair);
    reader.Close();
  }
  const std::string name = m_cut;
  const std::vector<std::int32_t> pages = m_basePages;
  testing_support::ChildProcess child([&](testing_support::ChildChannel&) {
    TVSXDiskPageManager pm;
    const Opened o = Open(pm, name, /*multiUser=*/true);
    int wrong = o.needsRepair ? 100 : 0;
    for (std::int32_t p : pages)
      if (ValueAt(pm, 0, p) != 1) ++wrong;
    pm.Close();
    return wrong;
  });
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(StoredState(m_cut), 2);
}

// Files written before the journal decided alone: a journal of the first
// form ("VSXJRNL1") is applied while block A reads state 1, and only then (a
// writer of that form flushed state 1 before any page, so state 2 with
// such a journal is a finished change).
TEST_F(DiskPagePowerCutTest, AJournalOfTheFirstFormAppliesOnlyAtStateOne) {
  std::filesystem::copy_file(m_base, m_name, std::filesystem::copy_options::overwrite_existing);
  const std::string journal = TVSXRollbackJournal::NameFor(m_name);
  {
    TVSXDiskPageManager pm;
    Open(pm, m_name);
    for (std::int32_t p : m_basePages) Rewrite(pm, 0, p, 2);
    pm.ApplyChanges(0);
    // A journal of the change, left as a killed writer leaves it.
    FileFaults::FailNext(m_name, TFileOp::Flush, 5, 4);
    for (std::int32_t p : m_basePages) Rewrite(pm, 0, p, 3);
    pm.SetFlushOnCommit(true);
    EXPECT_THROW(pm.ApplyChanges(0), EVSXException);
    FileFaults::Reset();
    ASSERT_EQ(StoredState(m_name), 1);
    std::filesystem::copy_file(m_name, m_cut, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(journal, TVSXRollbackJournal::NameFor(m_cut),
                               std::filesystem::copy_options::overwrite_existing);
    pm.DiscardChanges(0);
    pm.Close();
  }
  // The journal rewritten in the first form: magic and header CRC.
  std::vector<std::byte> j = FileBytes(TVSXRollbackJournal::NameFor(m_cut));
  ASSERT_GT(j.size(), 136u);
  j[7] = std::byte{'1'};
  std::uint32_t crc = CalcCRC32(0, j.data(), 40);
  crc = CalcCRC32(crc, j.data() + 44, 76);
  codec::StoreU32LE(j.data() + 40, crc);
  // The pages as a torn change of that form could leave them.
  std::vector<std::byte> torn = FileBytes(m_cut);
  for (std::int32_t p : m_basePages) {
    const std::size_t at = 380 + 1024 * static_cast<std::size_t>(p) + 40;
    std::fill(torn.begin() + static_cast<std::ptrdiff_t>(at), torn.begin() + static_cast<std::ptrdiff_t>(at + 984),
              std::byte{3});
  }
  WriteImage(m_cut, {true, torn});
  WriteImage(TVSXRollbackJournal::NameFor(m_cut), {true, j});
  {
    TVSXDiskPageManager pm;
    EXPECT_FALSE(Open(pm, m_cut).needsRepair);
    for (std::int32_t p : m_basePages) EXPECT_EQ(ValueAt(pm, 0, p), 2) << "page " << p;
    pm.Close();
  }
  // The same pair with block A at state 2: a finished change of that form,
  // left alone.
  torn[42] = std::byte{2};
  WriteImage(m_cut, {true, torn});
  WriteImage(TVSXRollbackJournal::NameFor(m_cut), {true, j});
  {
    TVSXDiskPageManager pm;
    EXPECT_FALSE(Open(pm, m_cut).needsRepair);
    for (std::int32_t p : m_basePages) EXPECT_EQ(ValueAt(pm, 0, p), 3) << "page " << p;
    pm.Close();
  }
}

}  // namespace
}  // namespace vsx
