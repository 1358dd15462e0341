// A theme switch with a dialog's worth of themed controls open many times
// over: choosing the theme and repainting every control at once, as the
// user sees it after picking a theme.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QWidget>
#include <memory>

#include "bench/ui/controls/bench_application.h"
#include "ui/controls/theme_registry.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_combo_box.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_panel.h"
#include "ui/controls/themed_progress_bar.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/themed_spin_edit.h"

namespace zelvane {
namespace {

using bench::Application;

// rows × 7 themed controls in one window.
std::unique_ptr<QWidget> ThemedWindow(int rows) {
  auto window = std::make_unique<QWidget>();
  auto* grid = new QGridLayout(window.get());
  for (int row = 0; row < rows; ++row) {
    auto* panel = new TzqTBXPanel;
    panel->SetCaption(QStringLiteral("To-Do"));
    grid->addWidget(panel, row, 0);
    grid->addWidget(new TzqTBXEdit, row, 1);
    auto* memo = new TzqTBXJvRichEdit;
    memo->setFixedHeight(40);
    grid->addWidget(memo, row, 2);
    grid->addWidget(new TzqTBXSpinEdit, row, 3);
    grid->addWidget(new TzqTBXButton(QStringLiteral("Snooze")), row, 4);
    grid->addWidget(new TzqTBXProgressBar, row, 5);
    auto* combo = new TzqTBXComboBox;
    combo->addItem(QStringLiteral("English"));
    grid->addWidget(combo, row, 6);
  }
  window->show();
  QApplication::processEvents();
  return window;
}

void BM_ThemeSwitchRepaintsEveryControl(benchmark::State& state) {
  Application();
  const auto window = ThemedWindow(static_cast<int>(state.range(0)));
  const QStringList themes = TThemeRegistry::Instance().Names();
  int next = 0;
  for (auto _ : state) {
    TThemeRegistry::Instance().SetCurrent(themes[next++ % themes.size()]);
    window->repaint();
  }
  state.counters["controls"] = static_cast<double>(state.range(0) * 7);
  TThemeRegistry::Instance().SetCurrent(kDefaultThemeName);
}
BENCHMARK(BM_ThemeSwitchRepaintsEveryControl)->Arg(5)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
