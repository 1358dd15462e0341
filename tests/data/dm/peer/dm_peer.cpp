// dm_peer: one organiser instance without a window, for the tests of several
// processes on one data file. It runs the data module and the main window's
// item lists in an event loop (so the lock poll and the waiting run from
// their timers as in the program) and is driven line by line over stdin.
//
// Every command line is answered by one line, "ok ..." or "err <message>";
// between them the peer writes event lines:
//   box <Error|Warning|Information> <Ok|YesNo|AbortRetry> <text>   a message box:
//       the peer then reads "answer <ok|yes|no|abort|retry>" from stdin, unless
//       "autoanswer" set one (the box line is written either way);
//   password                  the password prompt: then "answer <text>" or "cancel"
//   overlay <text> / overlay-hidden
//   reloaded <n>              the item list was reloaded (n items)
//   refreshed                 the main window's refresh ran
//   repair                    the main window's repair ran
//   step <n>                  the upgrade reached a step
//   progress <what> <n>       a restructure of table <what>, or the rewrite of the
//                             file's pages ("pages"), made progress
//   paused                    at the step or progress armed ("pausestep",
//                             "pauseprogress"): the peer reads a line before going on
//                             (a test kills it instead)
// "\r" and "\n" inside texts are written as "|".
// Commands: see Run() below.
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/items/item_save_batch.h"
#include "data/items/main_item_lists.h"
#include "data/shared/clock.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "engine/sql/components/table.h"
#include "platform/data_access/field.h"
#include "platform/exception.h"

namespace zelvane::peer {
namespace {

void Out(const QString& line) {
  QByteArray bytes = line.toUtf8();
  bytes.replace('\r', '|').replace('\n', '|');
  bytes.append('\n');
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(1, data, static_cast<std::size_t>(left));
    if (written <= 0) return;
    data += written;
    left -= written;
  }
}

// Lines from stdin: the event loop's notifier fills the buffer; a box or a
// pause reads the next line blocking.
class TInput {
 public:
  bool TakeLine(QString& line) {
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0) return false;
    line = QString::fromUtf8(m_buffer.left(end));
    m_buffer.remove(0, end + 1);
    return true;
  }
  // false at the end of input.
  bool ReadMore() {
    char chunk[4096];
    const ssize_t got = ::read(0, chunk, sizeof chunk);
    if (got <= 0) return false;
    m_buffer.append(chunk, got);
    return true;
  }
  QString BlockingLine() {
    QString line;
    while (!TakeLine(line)) {
      if (!ReadMore()) {
        // The test went away: nothing will answer.
        ::_exit(3);
      }
    }
    return line;
  }

 private:
  QByteArray m_buffer;
};

class TPeer final : public TDMHost, public TDMPrompts {
 public:
  TPeer(TDM& dm, TInput& input) : m_dm(dm), m_input(input) {
    m_dm.UpgradeStepHook = [this](int step) {
      Out(QStringLiteral("step %1").arg(step));
      if (step == m_pauseAtStep) {
        Out(QStringLiteral("paused"));
        m_input.BlockingLine();
      }
    };
    m_dm.T_Temp->OnRestructureProgress = [this](platform::TObject*, int percent, bool&) {
      // While it copies, the old table goes by the engine's temporary name
      // "OLD_<table>_{guid}".
      QString table = QString::fromStdString(m_dm.T_Temp->TableName());
      if (table.startsWith(QLatin1String("OLD_"))) table = table.mid(4).section(QLatin1String("_{"), 0, 0);
      Progress(table, percent);
    };
    m_dm.T_System->OnRestructureProgress = [this](platform::TObject*, int percent, bool&) {
      Progress(QStringLiteral("TSystem"), percent);
    };
  }

  // --- TDMHost
  void ReloadItemList(vsx::TVSXQuery& tasks) override {
    m_items.ReloadItemList(tasks);
    Out(QStringLiteral("reloaded %1").arg(m_items.Appointments.Count()));
  }
  void ARefresh() override {
    m_dm.RefreshAllDatasets();
    Out(QStringLiteral("refreshed"));
  }
  void ARepair() override { Out(QStringLiteral("repair")); }
  // The progress of rewriting the file's settings (its pages).
  void SetProgressPosition(int percent) override { Progress(QStringLiteral("pages"), percent); }

  // --- TDMPrompts
  TDMAnswer MessageBox(const QString& text, TDMBoxType type, TDMBoxButtons buttons) override {
    static const char* const kTypes[] = {"Error", "Warning", "Information"};
    static const char* const kButtons[] = {"Ok", "YesNo", "AbortRetry"};
    Out(QStringLiteral("box %1 %2 %3")
            .arg(QLatin1String(kTypes[static_cast<int>(type)]), QLatin1String(kButtons[static_cast<int>(buttons)]),
                 text));
    QString answer = m_autoAnswer;
    if (answer.isEmpty()) {
      const QString line = m_input.BlockingLine();
      answer = line.section(QLatin1Char(' '), 1);
    }
    if (answer == QLatin1String("yes")) return TDMAnswer::Yes;
    if (answer == QLatin1String("no")) return TDMAnswer::No;
    if (answer == QLatin1String("abort")) return TDMAnswer::Abort;
    if (answer == QLatin1String("retry")) return TDMAnswer::Retry;
    return TDMAnswer::Ok;
  }
  bool AskForPassword(QString& password) override {
    Out(QStringLiteral("password"));
    const QString line = m_input.BlockingLine();
    if (!line.startsWith(QLatin1String("answer "))) return false;
    password = line.mid(7);
    return true;
  }
  void ShowOverlayInfo(const QString& text) override { Out(QStringLiteral("overlay ") + text); }
  void HideOverlayInfo() override { Out(QStringLiteral("overlay-hidden")); }

  // One command; its answer line.
  QString Run(const QString& line);

 private:
  void Progress(const QString& label, int percent) {
    Out(QStringLiteral("progress %1 %2").arg(label).arg(percent));
    if (label == m_pauseAtProgress && percent > 0) {
      m_pauseAtProgress.clear();
      Out(QStringLiteral("paused"));
      m_input.BlockingLine();
    }
  }
  void OpenFile(const QString& file, bool upgrade) {
    m_dm.DB->Close();
    m_dm.DB->SetDatabaseFileName(QFile::encodeName(file).toStdString());
    if (upgrade) m_dm.UpgradeDataFile();
    else m_dm.DB->Open();
    m_dm.RefreshAllDatasets();
    m_items.LoadFromDataModule(m_dm);
  }
  void EnsureTasksOpen() {
    if (!m_dm.Q_Task->Active()) m_dm.RefreshAllDatasets();
  }
  QString State() const {
    const char* state = m_dm.HoldsExclusiveLock()    ? "holding"
                        : m_dm.WaitingWhileLocked() ? "waiting"
                                                     : "normal";
    QStringList open;
    for (const auto& [name, dataSet] : std::initializer_list<std::pair<const char*, platform::TDataSet*>>{
             {"Q_Task", m_dm.Q_Task},
             {"Q_App", m_dm.Q_App},
             {"Q_Contact", m_dm.Q_Contact},
             {"Q_Category", m_dm.Q_Category},
             {"Q_Note", m_dm.Q_Note},
             {"Q_TaskContact", m_dm.Q_TaskContact},
             {"Q_TaskCategory", m_dm.Q_TaskCategory},
             {"Q_LinkedNumber", m_dm.Q_LinkedNumber},
             {"T_System", m_dm.T_System}})
      if (dataSet->Active()) open << QLatin1String(name);
    return QStringLiteral("state=%1 connected=%2 exclusive=%3 timer=%4 open=%5")
        .arg(QLatin1String(state))
        .arg(m_dm.DB->Connected() ? 1 : 0)
        .arg(m_dm.DB->Exclusive() ? 1 : 0)
        .arg(m_dm.LockTimer->isActive() ? 1 : 0)
        .arg(open.join(QLatin1Char(',')));
  }
  TAppointment* AddTask(const QString& description) {
    EnsureTasksOpen();
    auto* item = new TAppointment(&m_items.Appointments);
    item->SetIsATask(true);
    item->Description = description;
    try {
      item->SaveToDataset(*m_dm.Q_Task);
    } catch (...) {
      delete item;
      throw;
    }
    m_items.Appointments.Add(item);
    return item;
  }
  bool LocateCategory(const QString& name) {
    return m_dm.Q_Category->Locate("Name", platform::VarFromWideString(name.toStdU16String()), 0);
  }

  TDM& m_dm;
  TInput& m_input;
  TMainItemLists m_items;
  QString m_autoAnswer;
  int m_pauseAtStep = 0;
  QString m_pauseAtProgress;  // a table's name, or "pages"
};

QString TPeer::Run(const QString& line) {
  const QString command = line.section(QLatin1Char(' '), 0, 0);
  const QString rest = line.section(QLatin1Char(' '), 1);
  const QStringList args = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  auto arg = [&](int i) { return i < args.size() ? args[i] : QString(); };
  auto tail = [&](int from) { return rest.section(QLatin1Char(' '), from); };

  if (command == QLatin1String("echo")) return rest;
  if (command == QLatin1String("timings")) {
    TLockTimings timings;
    timings.PollMs = arg(0).toInt();
    timings.WaitRetryMs = arg(1).toInt();
    timings.CountPauseMs = arg(2).toInt();
    timings.RequesterWaitSeconds = arg(3).toInt();
    timings.ClearMarginSeconds = arg(4).toInt();
    m_dm.SetLockTimings(timings);
    return {};
  }
  if (command == QLatin1String("autoanswer")) {
    m_autoAnswer = rest;
    return {};
  }
  if (command == QLatin1String("pausestep")) {
    m_pauseAtStep = arg(0).toInt();
    return {};
  }
  if (command == QLatin1String("pauseprogress")) {
    m_pauseAtProgress = rest;
    return {};
  }
  if (command == QLatin1String("create")) {
    m_dm.CreateDataFile(rest);
    m_dm.RefreshAllDatasets();
    m_items.LoadFromDataModule(m_dm);
    return {};
  }
  if (command == QLatin1String("open") || command == QLatin1String("upgrade")) {
    OpenFile(rest, command == QLatin1String("upgrade"));
    return QString::number(m_items.Appointments.Count());
  }
  if (command == QLatin1String("request")) {
    return m_dm.RequestExclusiveLock(tail(1), arg(0).toInt()) ? QStringLiteral("1") : QStringLiteral("0");
  }
  if (command == QLatin1String("release")) {
    m_dm.ReleaseExclusiveLock(arg(0) == QLatin1String("1"));
    return {};
  }
  if (command == QLatin1String("state")) return State();
  if (command == QLatin1String("addtask")) return QString::number(AddTask(rest)->ID());
  if (command == QLatin1String("addtasks")) {
    // One batch, as an import or a plug-in saves its items.
    TItemSaveBatch batch;
    const int count = arg(0).toInt();
    for (int i = 0; i < count; ++i) AddTask(arg(1) + QString::number(i));
    return {};
  }
  if (command == QLatin1String("saveall")) {
    // Every item of the list, its description given `rest` at the end, in
    // one batch.
    TItemSaveBatch batch;
    for (TAppointment* item : m_items.Appointments) {
      item->Description += rest;
      item->SaveToDataset(*m_dm.Q_Task);
    }
    return {};
  }
  if (command == QLatin1String("queryrows")) {
    // The rows the task query shows as it stands, not refreshed.
    int rows = 0;
    for (m_dm.Q_Task->First(); !m_dm.Q_Task->Eof(); m_dm.Q_Task->Next()) ++rows;
    return QString::number(rows);
  }
  if (command == QLatin1String("count")) return QString::number(m_items.Appointments.Count());
  if (command == QLatin1String("rows")) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    query.SetSQLText("SELECT COUNT(*) AS N FROM TTask WHERE NOT Deleted");
    query.Open();
    return QString::fromStdString(query.FieldByName("N")->GetAsString());
  }
  if (command == QLatin1String("names")) {
    QStringList names;
    for (TAppointment* item : m_items.Appointments) names << item->Description;
    names.sort();
    return names.join(QLatin1Char('|'));
  }
  if (command == QLatin1String("tasks")) {
    // Every task as this instance reads it, in list order: ID, parent's ID
    // and description, fields split by 0x1F, tasks by 0x1E (one line).
    QStringList tasks;
    for (TAppointment* item : m_items.Appointments) {
      if (!item->IsATask) continue;
      tasks << QString::number(item->ID()) + QChar(0x1F) + QString::number(item->ID_Parent()) + QChar(0x1F) +
                   item->Description;
    }
    return tasks.join(QChar(0x1E));
  }
  if (command == QLatin1String("description")) {
    TAppointment* item = m_items.Appointments.FindByID(arg(0).toInt());
    return item != nullptr ? item->Description : QStringLiteral("(none)");
  }
  if (command == QLatin1String("edittask")) {
    EnsureTasksOpen();
    if (!m_dm.Q_Task->Locate("ID", platform::VarFromInteger(arg(0).toInt()), 0)) return QStringLiteral("missing");
    m_dm.Q_Task->Edit();
    return {};
  }
  if (command == QLatin1String("goto")) {
    EnsureTasksOpen();
    return m_dm.Q_Task->Locate("ID", platform::VarFromInteger(arg(0).toInt()), 0) ? QString() : QStringLiteral("missing");
  }
  if (command == QLatin1String("editcurrent")) {
    // The row as this instance read it, whatever happened to it since.
    m_dm.Q_Task->Edit();
    return {};
  }
  if (command == QLatin1String("post")) {
    m_dm.Q_Task->FieldByName("Description")->SetAsWideString(rest.toStdU16String());
    m_dm.Q_Task->Post();
    return {};
  }
  if (command == QLatin1String("cancel")) {
    m_dm.Q_Task->Cancel();
    return {};
  }
  if (command == QLatin1String("save")) {
    TAppointment* item = m_items.Appointments.FindByID(arg(0).toInt());
    if (item == nullptr) return QStringLiteral("missing");
    item->Description = tail(1);
    item->SaveToDataset(*m_dm.Q_Task);
    // Same object, still in the list: nothing freed it under the save.
    return QString::number(m_items.Appointments.IndexOf(item) >= 0 ? item->ID() : -1);
  }
  if (command == QLatin1String("addcat")) {
    m_dm.Q_Category->Append();
    m_dm.Q_Category->FieldByName("Name")->SetAsWideString(rest.toStdU16String());
    m_dm.Q_Category->Post();
    return {};
  }
  if (command == QLatin1String("delcat")) {
    if (!LocateCategory(rest)) return QStringLiteral("missing");
    m_dm.Q_Category->Delete();
    return {};
  }
  if (command == QLatin1String("gotocat")) return LocateCategory(rest) ? QString() : QStringLiteral("missing");
  if (command == QLatin1String("delcurrentcat")) {
    m_dm.Q_Category->Delete();
    return {};
  }
  if (command == QLatin1String("categories")) {
    QStringList names;
    for (m_dm.Q_Category->First(); !m_dm.Q_Category->Eof(); m_dm.Q_Category->Next())
      names << QString::fromStdU16String(m_dm.Q_Category->FieldByName("Name")->GetAsWideString());
    return names.join(QLatin1Char('|'));
  }
  if (command == QLatin1String("writerequest")) {
    // A request as a requester that died long ago left it.
    m_dm.T_System->Close();
    m_dm.T_System->Open();
    m_dm.T_System->Edit();
    m_dm.T_System->FieldByName("LockRequest")->SetAsWideString(tail(1).toStdU16String());
    m_dm.T_System->FieldByName("LockTime")->SetAsDateTime(ClockNow() - arg(0).toDouble() / 86400);
    m_dm.T_System->Post();
    return {};
  }
  if (command == QLatin1String("lockrow")) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    query.SetSQLText("SELECT LockRequest, LockTime FROM TSystem");
    query.Open();
    return QString::fromStdU16String(query.FieldByName("LockRequest")->GetAsWideString()) + QLatin1Char('|') +
           QString::number(query.FieldByName("LockTime")->GetAsDateTime() == 0 ? 0 : 1);
  }
  if (command == QLatin1String("sql")) {
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    query.SetSQLText(rest.toStdString());
    query.ExecSQL();
    return {};
  }
  if (command == QLatin1String("pending")) return m_dm.RefreshPending() ? QStringLiteral("1") : QStringLiteral("0");
  if (command == QLatin1String("refresh")) {
    ARefresh();
    return {};
  }
  return QStringLiteral("unknown command");
}

}  // namespace
}  // namespace zelvane::peer

int main(int argc, char** argv) {
  using namespace zelvane;
  using namespace zelvane::peer;
  QCoreApplication app(argc, argv);
  int result = 0;
  vsx::StartUpComponentLayer();
  {
    TDM dm;
    DM = &dm;
    TInput input;
    TPeer peer(dm, input);
    SetDMHost(&peer);
    SetDMPrompts(&peer);
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    bool quitting = false;
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
      if (!input.ReadMore()) {
        app.exit(4);
        return;
      }
      // Commands run one at a time: one that waits (a request) runs the
      // event loop inside, and must not start the next.
      notifier.setEnabled(false);
      QString line;
      while (!quitting && input.TakeLine(line)) {
        if (line == QLatin1String("quit")) {
          quitting = true;
          Out(QStringLiteral("ok"));
          app.quit();
          break;
        }
        try {
          const QString answer = peer.Run(line);
          Out(answer.isEmpty() ? QStringLiteral("ok") : QStringLiteral("ok ") + answer);
        } catch (const platform::EAbort&) {
          Out(QStringLiteral("err aborted"));
        } catch (const std::exception& error) {
          Out(QStringLiteral("err ") + QString::fromUtf8(error.what()));
        }
      }
      if (!quitting) notifier.setEnabled(true);
    });
    Out(QStringLiteral("ready"));
    result = app.exec();
    SetDMPrompts(nullptr);
    SetDMHost(nullptr);
    DM = nullptr;
  }
  vsx::ShutDownComponentLayer();
  return result;
}
