// bench/ui/controls/bench_application.h
// The one QApplication of ui_bench, on Qt's offscreen platform: made by the
// first benchmark that needs it, whichever runs first, and kept for the run.
#pragma once

#include <QApplication>
#include <memory>

namespace zelvane::bench {

inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "ui_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> application = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *application;
}

}  // namespace zelvane::bench
