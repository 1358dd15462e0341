// Latency of one shortcut report: from a key release leaving an X client
// (XTEST) to the report reaching that client's window, through the hook's own
// connection and thread (the library's share of the way from a key to the
// program's handler). Needs an X server of its own:
//   tests/ui/with_xvfb.sh build/release/bench/hook_bench
#include <benchmark/benchmark.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
// clang-format on

#include <chrono>
#include <memory>
#include <string>

#include "hook/grab_thread.h"
#include "hook/hook_report.h"
#include "hook/shortcut_keys.h"
#include "hook/x_connection.h"

namespace {

using tarnwick::TGrabThread;
using tarnwick::TXConnection;

constexpr std::uint32_t kCtrlShiftT = 'T' | tarnwick::kCtrlBit | tarnwick::kShiftBit;

// Waits (up to a second) for the next report at the window.
bool AwaitReport(Display* display, Atom reportType) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == ClientMessage && event.xclient.message_type == reportType) return true;
    }
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    poll(&readable, 1, 10);
  }
  return false;
}

void BM_KeyReleaseToReport(benchmark::State& state) {
  std::string reason;
  const std::unique_ptr<TXConnection> client = TXConnection::Open(reason);
  int event, error, major = 2, minor = 2;
  if (!client || !XTestQueryExtension(client->display(), &event, &error, &major, &minor)) {
    state.SkipWithError("needs an X display with XTEST: run under tests/ui/with_xvfb.sh");
    return;
  }
  Display* display = client->display();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
  const Atom reportType = XInternAtom(display, tarnwick::kHookKeyAtomName, False);
  XSync(display, False);
  TGrabThread::TStartOutcome outcome;
  const std::unique_ptr<TGrabThread> hook =
      TGrabThread::Start(static_cast<std::uint32_t>(window), {kCtrlShiftT}, outcome);
  if (!hook) {
    state.SkipWithError(("the hook did not start: " + outcome.Reason).c_str());
    return;
  }
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
  const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  const KeyCode t = XKeysymToKeycode(display, XK_t);
  for (auto _ : state) {
    for (const KeyCode key : {control, shift, t}) XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);  // the press is handled: only the release is timed
    const auto start = std::chrono::steady_clock::now();
    XTestFakeKeyEvent(display, t, False, CurrentTime);
    XFlush(display);
    if (!AwaitReport(display, reportType)) {
      state.SkipWithError("no report came");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XTestFakeKeyEvent(display, control, False, CurrentTime);
  }
  XDestroyWindow(display, window);
}
BENCHMARK(BM_KeyReleaseToReport)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
