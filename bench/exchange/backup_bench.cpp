// The backup archive of a large data file: MB/s of WriteBackupArchive (zip,
// sync, read back, rename) beside the `zip` command on the same file, which
// is the yardstick; the time the archive takes is the time the data file
// stays closed to other instances. The file holds pages of mixed text and
// numbers, compressible like a real data file. 200 MB by default;
// ZELVANE_BACKUP_BENCH_MB sets another size (5120 for the 5 GB case).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "exchange/backup/backup_archive.h"

namespace zelvane {
namespace {

qint64 BenchMegabytes() {
  const char* value = std::getenv("ZELVANE_BACKUP_BENCH_MB");
  return value != nullptr ? std::max<qint64>(1, std::atoll(value)) : 200;
}

struct TBackupFixture {
  QTemporaryDir dir;
  QString dataFile;
  qint64 bytes = 0;
  TBackupFixture() {
    dataFile = dir.filePath(QStringLiteral("Default.zlv"));
    QFile file(dataFile);
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray page;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 4096 / 16; ++i) {
      seed = seed * 1103515245u + 12345u;
      page += QByteArray::number(seed % 100000).leftJustified(8, ' ') + "Task 000";
    }
    const qint64 pages = BenchMegabytes() * 1024 * 1024 / page.size();
    for (qint64 p = 0; p < pages; ++p) {
      page[static_cast<int>(p % page.size())] = static_cast<char>('a' + p % 26);
      file.write(page);
    }
    bytes = file.size();
  }
};

TBackupFixture& Fixture() {
  static TBackupFixture fixture;
  return fixture;
}

void BM_WriteBackupArchive(benchmark::State& state) {
  TBackupFixture& f = Fixture();
  const QString folder = f.dir.filePath(QStringLiteral("backups"));
  QDir().mkpath(folder);
  int second = 0;
  for (auto _ : state) {
    const QString archive = WriteBackupArchive(f.dataFile, folder, [&second] {
      return QDateTime(QDate(2030, 1, 1), QTime(0, 0)).addSecs(second++);
    });
    state.PauseTiming();
    QFile::remove(archive);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_WriteBackupArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_ZipCommandYardstick(benchmark::State& state) {
  TBackupFixture& f = Fixture();
  const QString archive = f.dir.filePath(QStringLiteral("yardstick.zip"));
  for (auto _ : state) {
    QProcess zip;
    zip.setWorkingDirectory(f.dir.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("Default.zlv")});
    if (!zip.waitForFinished(-1) || zip.exitCode() != 0) {
      state.SkipWithError("the zip command is missing or failed");
      break;
    }
    state.PauseTiming();
    QFile::remove(archive);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_ZipCommandYardstick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
}  // namespace zelvane
