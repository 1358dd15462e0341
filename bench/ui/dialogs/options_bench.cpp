// Opening the options dialog as the Options command does: the form built
// (ten pages, the day and time lists), every control loaded from the
// settings, and the dialog shown with its first page painted; then closed.
// Reported: milliseconds per open (Qt's offscreen platform).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/ui/controls/bench_application.h"
#include "ui/dialogs/options_dialog.h"

namespace zelvane {
namespace {

void OptionsOpen(benchmark::State& state) {
  bench::Application();
  for (auto _ : state) {
    TfrmOptions form;
    form.StartPage = 0;
    form.LoadAll();
    form.show();
    QApplication::processEvents();
    form.repaint();
    form.close();
  }
  state.SetLabel("ms per open");
}
BENCHMARK(OptionsOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvane
