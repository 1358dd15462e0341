// dm_lock_peer: an idle organiser instance for the exclusive-access
// benchmark (exclusive_lock_bench.cpp): it opens the data file named on its
// command line with every dataset, polls at the intervals given, and tells
// its starter on stdout "away" when it lets the file go for a request and
// "back" when it has the file again with its datasets reopened. It ends
// when its stdin closes.
//   dm_lock_peer FILE POLL_MS RETRY_MS
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"

namespace {

void Say(const char* word) {
  const std::string line = std::string(word) + "\n";
  if (::write(1, line.data(), line.size()) < 0) ::_exit(2);
}

class TReporter final : public zelvane::TDMPrompts {
 public:
  zelvane::TDMAnswer MessageBox(const QString&, zelvane::TDMBoxType, zelvane::TDMBoxButtons) override {
    return zelvane::TDMAnswer::Ok;
  }
  bool AskForPassword(QString&) override { return false; }
  void ShowOverlayInfo(const QString&) override { Say("away"); }
  void HideOverlayInfo() override { Say("back"); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QCoreApplication app(argc, argv);
  vsx::StartUpComponentLayer();
  {
    zelvane::TDM dm;
    zelvane::DM = &dm;
    TReporter reporter;
    zelvane::SetDMPrompts(&reporter);
    zelvane::TLockTimings timings;
    timings.PollMs = QByteArray(argv[2]).toInt();
    timings.WaitRetryMs = QByteArray(argv[3]).toInt();
    dm.SetLockTimings(timings);
    dm.DB->SetDatabaseFileName(QFile::encodeName(QString::fromLocal8Bit(argv[1])).toStdString());
    dm.DB->Open();
    dm.RefreshAllDatasets();
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
      char byte;
      if (::read(0, &byte, 1) <= 0) app.quit();
    });
    Say("ready");
    app.exec();
    zelvane::SetDMPrompts(nullptr);
    zelvane::DM = nullptr;
  }
  vsx::ShutDownComponentLayer();
  return 0;
}
