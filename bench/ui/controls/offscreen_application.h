// bench/ui/controls/offscreen_application.h
// The one QApplication of ui_bench's widget benchmarks, on Qt's offscreen
// platform (no display needed), made on first use.
#pragma once

#include <QApplication>

namespace zelvane::bench_ui {

inline void EnsureApplication() {
  static int argc = 3;
  static char name[] = "ui_bench";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {name, platformOption, platform, nullptr};
  static QApplication application(argc, argv);
}

}  // namespace zelvane::bench_ui
