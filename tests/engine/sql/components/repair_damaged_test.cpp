// Repairing damaged files: pages flipped, zeroed, swapped or cut off. A
// repair never ends the process, reports true only with an empty log, and
// leaves a file whose every row and BLOB value reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/engine/sql/components/maintenance_fixture.h"

namespace vsx::componenttest {
namespace {

// The damage is laid on 4096-byte steps of the file, and page 0 is left alone by the flip, zero
// and swap cases.
constexpr std::int64_t kPage = 4096;

enum class Damage { Flip, Zero, Swap, Truncate };

struct DamageCase {
  Damage kind;
  unsigned seed;
};

class RepairDamagedTest : public MaintenanceTest, public testing::WithParamInterface<DamageCase> {
 protected:
  // The sample plus a table whose BLOB values are compressed, so a damaged
  // value fails in the decompressor rather than in the page checks.
  void CreateCompressedSample() {
    CreateSample();
    auto db = Opened();
    db->StartTransaction();
    TVSXFieldDefs fields;
    Field(fields, "ID", atInteger);
    Field(fields, "BODY", atBlob);
    // Compression is set on the field definitions before the table is created from them; index 1
    // is BODY, the second field added.
    fields.GetFieldDef(1).SetBLOBCompressionAlgorithm(1);
    fields.GetFieldDef(1).SetBLOBCompressionMode(5);
    TVSXIndexDefs indexes;
    Index(indexes, "PK_DOCS", "ID", "ASC", "CASE", true, true);
    Create(*db, "DOCS", fields, indexes);
    {
      Cursor docs(*db, "DOCS");
      docs.Open();
      for (int i = 0; i < 30; ++i) {
        docs.c.InitRecord(docs.record, true);
        docs.Value(0, btInteger, [&](TVSXVariant& v) { v.SetAsInteger(i); });
        std::string body;
        // Bodies grow by 97 bytes a row, from 400 for row 0 to 3213 for row 29. The letters run
        // through 'a' to 'w' in steps of seven, so row 0 begins "ahovf".
        for (int k = 0; k < 400 + i * 97; ++k) body += static_cast<char>('a' + (k * 7 + i) % 23);
        docs.Blob(1, body);
        docs.c.Post(true);
        ASSERT_EQ(docs.c.LastResult, kCursorResultOK);
      }
    }
    db->Commit(true);
    db->Close();
  }

  static void DamageFile(const std::string& name, const DamageCase& c) {
    // The generator is seeded from the case alone, so the same seed over the same file damages the
    // same places again.
    std::mt19937 rng(c.seed);
    const std::int64_t size = SizeOf(name);
    const std::int64_t pages = size / kPage;
    // More than three pages keep the modulus below above zero, and leave at least two whole pages
    // in front of the shortest cut.
    ASSERT_GT(pages, 3);
    // With 10 pages this gives 1 to 9. A partial page at the end is not counted, as the division
    // rounds down.
    const auto pageAfterHeader = [&] { return 1 + static_cast<std::int64_t>(rng() % (pages - 1)); };
    std::fstream bytes(name, std::ios::in | std::ios::out | std::ios::binary);
    switch (c.kind) {
      case Damage::Flip:
        for (int i = 0; i < 24; ++i) {
          const std::int64_t at = pageAfterHeader() * kPage + static_cast<std::int64_t>(rng() % kPage);
          bytes.seekg(at);
          const int old = bytes.get();
          // Reading moved the file position one byte on, so it is set back before the changed byte
          // is written. A file stream also needs a seek between a read and a write.
          bytes.seekp(at);
          bytes.put(static_cast<char>(old ^ (1 << (rng() % 8))));
        }
        break;
      case Damage::Zero: {
        const std::string zeros(kPage, '\0');
        // The draws are independent, so the same page may come up twice and fewer than three pages
        // are zeroed.
        for (int i = 0; i < 3; ++i) {
          bytes.seekp(pageAfterHeader() * kPage);
          bytes.write(zeros.data(), kPage);
        }
        break;
      }
      case Damage::Swap: {
        const std::int64_t a = pageAfterHeader(), b = pageAfterHeader();
        std::string pa(kPage, '\0'), pb(kPage, '\0');
        bytes.seekg(a * kPage);
        // Both pages are read before either is written; otherwise the second copy would already
        // hold the first one's bytes.
        bytes.read(pa.data(), kPage);
        bytes.seekg(b * kPage);
        bytes.read(pb.data(), kPage);
        bytes.seekp(a * kPage);
        bytes.write(pb.data(), kPage);
        bytes.seekp(b * kPage);
        bytes.write(pa.data(), kPage);
        break;
      }
      case Damage::Truncate:
        bytes.close();
        // For a file of 40960 bytes the new length is 20480 to 40959: at least one byte goes, and
        // the last page may be left partial.
        std::filesystem::resize_file(name, size / 2 + static_cast<std::int64_t>(rng() % (size / 2)));
        break;
    }
  }
};

TEST_P(RepairDamagedTest, NeverEndsTheProcessAndTrueOnlyWithACleanLog) {
  CreateCompressedSample();
  DamageFile(file, GetParam());
  auto db = Database(file);
  db->SetSilentMode(true);
  std::string log;
  bool repaired = false;
  ASSERT_NO_THROW(repaired = db->RepairDatabase(log));
  // The result and the log must agree both ways: true with an empty log, false with a reason in
  // it.
  if (repaired) {
    EXPECT_EQ(log, "");
  }
  if (!repaired) {
    EXPECT_NE(log, "");
  }
  // Whatever could be read is now in a file where every row reads.
  if (log.find("Create database error") != std::string::npos) return;
  DatabaseSnapshot after;
  EXPECT_NO_THROW(after = SnapshotOfFile()) << log;
}

std::vector<DamageCase> Cases() {
  std::vector<DamageCase> cases;
  // Six seeds by four kinds make 24 cases.
  for (unsigned seed = 1; seed <= 6; ++seed)
    for (Damage kind : {Damage::Flip, Damage::Zero, Damage::Swap, Damage::Truncate}) cases.push_back({kind, seed});
  return cases;
}

std::string CaseName(const testing::TestParamInfo<DamageCase>& info) {
  // The order must follow the Damage enum, whose value is the index here: Swap is 2, so seed 3
  // gives "SwapSeed3". The test library wants these names unique and free of spaces and
  // punctuation.
  static const char* const names[] = {"Flip", "Zero", "Swap", "Truncate"};
  return std::string(names[static_cast<int>(info.param.kind)]) + "Seed" + std::to_string(info.param.seed);
}

INSTANTIATE_TEST_SUITE_P(Damages, RepairDamagedTest, testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace vsx::componenttest
