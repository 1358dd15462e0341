// The main window's frame over a data file of 100 000 tasks (made through
// the data module, opened by the real window as the program opens it), on
// Qt's offscreen platform, with the toolbar customiser open beside it:
//   ArrangePanes          one view change (Alt+0..Alt+4 in turn: all panes,
//                         then each alone), laid out and painted
//   ThemeChange           a theme chosen: every themed control and the
//                         window repainted
//   LanguageSwitch        a language chosen: every text table reloaded and
//                         every open window's texts set again, painted
//   UpdateStatusBar       the status bar's counts over the 100 000 tasks
// Reported: milliseconds per change. The file is built once per run in a
// scratch folder that the window counts as the program's own.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "bench/ui/controls/bench_application.h"
#include "data/dm/data_module.h"
#include "data/dm/data_module_host.h"
#include "data/shared/folders.h"
#include "data/texts/language_manager.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/engine_startup.h"
#include "engine/sql/components/query.h"
#include "engine/sql/components/session_list.h"
#include "platform/data_access/field.h"
#include "platform/date_time.h"
#include "ui/controls/theme_registry.h"
#include "ui/main/main_window.h"
#include "ui/main/toolbar_customizer.h"
#include "ui/main/toolbars.h"

namespace zelvane {
namespace {

constexpr int kTasks = 100'000;
const QString kOtherLanguage = QStringLiteral("Bench");
// Nothing modal in front of the window: no first-start question, tips,
// backup countdown, update check or splash.
constexpr char kQuietSettings[] =
    "[\\Unsorted]\nFirstStart=0\nBackupOnStartup=0\n[\\Tips]\nShowTipOfTheDay=0\n"
    "[\\General]\nAutoCheck=0\nShowSplashScreen=0\n";

class World {
 public:
  static World& Get() {
    static World* world = new World();
    return *world;
  }

  TfrmZLVMain& Window() { return *m_window; }
  QString Folder() const { return m_dir.path(); }

  // The globals the window reads point at this world while a benchmark runs
  // (the item-dialog benchmark has a data module of its own).
  class TUse {
   public:
    explicit TUse(World& world) : m_dm(DM), m_window(frmZLVMain) {
      DM = world.m_dm.get();
      frmZLVMain = world.m_window.get();
    }
    ~TUse() {
      DM = m_dm;
      frmZLVMain = m_window;
    }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

   private:
    TDM* m_dm;
    TfrmZLVMain* m_window;
  };

 private:
  World() {
    bench::Application();
    SetExeFolderOverride(m_dir.path());
    vsx::EngineStartup();
    vsx::StartUpComponentLayer();
    TDM* before = DM;
    m_dm = std::make_unique<TDM>();
    DM = m_dm.get();
    QFile settings(QDir(m_dir.path()).filePath(QStringLiteral("Zelvane.ini")));
    if (settings.open(QIODevice::WriteOnly)) settings.write(kQuietSettings);
    settings.close();
    const QString file = QDir(m_dir.path()).filePath(QStringLiteral("bench.zlv"));
    m_dm->CreateDataFile(file);
    Fill();
    m_dm->DB->Close();
    m_window = std::make_unique<TfrmZLVMain>();
    frmZLVMain = m_window.get();
    if (!m_window->FormCreate({file, false, {}})) std::abort();
    m_window->resize(1300, 760);
    m_window->show();
    m_window->Toolbars().ShowCustomizer();
    QApplication::processEvents();
    // A second language: the English texts of every table under another name.
    QFile language(QDir(m_dir.path()).filePath(kOtherLanguage + QStringLiteral(".sil")));
    if (language.open(QIODevice::WriteOnly)) language.write(TLanguageManager::Instance().EnglishTemplate());
    language.close();
    frmZLVMain = nullptr;
    DM = before;
    std::atexit([] {
      World& w = Get();
      TUse use(w);
      w.m_window.reset();
      frmZLVMain = nullptr;
      SetDMHost(nullptr);
      DM = nullptr;
      w.m_dm.reset();
    });
  }

  void Fill() {
    const double base = platform::EncodeDate(2026, 1, 1);
    m_dm->DB->StartTransaction();
    vsx::TVSXQuery query(nullptr);
    query.SetDatabaseName("db");
    query.SetRequestLive(true);
    query.SetSQLText("SELECT * FROM TTask");
    query.Open();
    for (int i = 1; i <= kTasks; ++i) {
      query.Append();
      query.FieldByName("UID")->SetAsString(std::string("u").append(std::to_string(i)));
      query.FieldByName("IsATask")->SetAsBoolean(true);
      query.FieldByName("TaskOrder")->SetAsFloat(i * 100.0);
      query.FieldByName("BeginDate")->SetAsDateTime(base + i % 400);
      query.FieldByName("ID_Parent")->SetAsInteger(i > 100 ? (i - 1) / 50 : 0);
      query.FieldByName("Completed")->SetAsInteger(i % 3 == 0 ? 100 : 0);
      query.FieldByName("Priority")->SetAsInteger(4);
      const std::string text = std::string("task ").append(std::to_string(i));
      query.FieldByName("Description")->SetAsWideString(std::u16string(text.begin(), text.end()));
      query.Post();
    }
    query.Close();
    m_dm->DB->Commit(true);
  }

  QTemporaryDir m_dir;
  std::unique_ptr<TDM> m_dm;
  std::unique_ptr<TfrmZLVMain> m_window;
};

void ArrangePanes(benchmark::State& state) {
  World& world = World::Get();
  World::TUse use(world);
  TfrmZLVMain& window = world.Window();
  int pane = 0;
  for (auto _ : state) {
    pane = (pane + 1) % 5;
    window.ArrangePanes(pane, false);
    window.repaint();
  }
  window.ArrangePanes(0, false);
}
BENCHMARK(ArrangePanes)->Unit(benchmark::kMillisecond);

void ThemeChange(benchmark::State& state) {
  World& world = World::Get();
  World::TUse use(world);
  TfrmZLVMain& window = world.Window();
  const QStringList themes = TThemeRegistry::Instance().Names();
  int next = 0;
  for (auto _ : state) {
    TThemeRegistry::Instance().SetCurrent(themes[++next % themes.size()]);
    window.repaint();
    if (TfrmCustomizerForm* customizer = window.Toolbars().Customizer()) customizer->repaint();
  }
  TThemeRegistry::Instance().SetCurrent(kDefaultThemeName);
}
BENCHMARK(ThemeChange)->Unit(benchmark::kMillisecond);

void LanguageSwitch(benchmark::State& state) {
  World& world = World::Get();
  World::TUse use(world);
  TfrmZLVMain& window = world.Window();
  bool other = false;
  for (auto _ : state) {
    other = !other;
    TLanguageManager::Instance().SetLanguage(other ? kOtherLanguage : kEnglishLanguage, world.Folder());
    window.repaint();
  }
  TLanguageManager::Instance().SetLanguage(kEnglishLanguage, world.Folder());
}
BENCHMARK(LanguageSwitch)->Unit(benchmark::kMillisecond);

void UpdateStatusBar(benchmark::State& state) {
  World& world = World::Get();
  World::TUse use(world);
  TfrmZLVMain& window = world.Window();
  for (auto _ : state) window.UpdateStatusBar();
  state.counters["tasks"] = kTasks;
}
BENCHMARK(UpdateStatusBar)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
