// dm_save_peer: an organiser instance that adds new tasks to a data file, for
// the benchmark of one and two instances saving at once (item_save_bench.cpp).
// It opens the file named on its command line with every dataset, says
// "ready" on stdout, waits for one byte on stdin, saves COUNT new tasks (in
// one save batch when BATCH is 1), says "done" and ends.
//   dm_save_peer FILE COUNT BATCH
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <memory>
#include <optional>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_save_batch.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/session_list.h"

namespace {

void Say(const char* word) {
  const std::string line = std::string(word) + "\n";
  if (::write(1, line.data(), line.size()) < 0) ::_exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QCoreApplication app(argc, argv);
  const int count = QByteArray(argv[2]).toInt();
  const bool inBatch = QByteArray(argv[3]) == "1";
  vsx::StartUpComponentLayer();
  {
    zelvane::TDM dm;
    zelvane::DM = &dm;
    dm.DB->SetDatabaseFileName(QFile::encodeName(QString::fromLocal8Bit(argv[1])).toStdString());
    dm.DB->Open();
    dm.RefreshAllDatasets();
    zelvane::TAppointmentList list;
    Say("ready");
    char byte;
    if (::read(0, &byte, 1) != 1) return 3;
    {
      std::optional<zelvane::TItemSaveBatch> batch;
      if (inBatch) batch.emplace();
      const QString prefix = QString::number(::getpid()) + QLatin1Char(' ');
      for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<zelvane::TAppointment>(&list);
        item->IsATask = true;
        item->Description = prefix + QString::number(i);
        item->SaveToDataset(*dm.Q_Task);
        list.Add(item.release());
      }
    }
    Say("done");
    zelvane::DM = nullptr;
  }
  vsx::ShutDownComponentLayer();
  return 0;
}
