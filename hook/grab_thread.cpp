#include "hook/grab_thread.h"

#include <X11/XKBlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "hook/shortcut_keys.h"

namespace tarnwick {
namespace {

bool AnyGrabbed(const std::vector<TShortcutOutcome>& shortcuts) {
  return std::any_of(shortcuts.begin(), shortcuts.end(), [](const TShortcutOutcome& shortcut) {
    return shortcut.State == TShortcutState::Grabbed;
  });
}

std::string WindowMissing(std::uint32_t window) {
  char text[80];
  std::snprintf(text, sizeof text, "the program's window 0x%X does not exist", static_cast<unsigned>(window));
  return text;
}

void SendReport(Display* display, Window target, Atom type, const THookReport& report) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  const auto values = EncodeHookReport(report);
  std::copy(values.begin(), values.end(), event.xclient.data.l);
  // A window that is gone gives BadWindow, which the connection keeps.
  XSendEvent(display, target, False, NoEventMask, &event);
}

// What one connection sees of the keyboard: which grabbed keys are down, and
// which of their releases to report.
class TKeyWatch {
 public:
  TKeyWatch(TXConnection& connection, const std::vector<std::uint32_t>& codes, bool detectableRepeat)
      : m_connection(connection), m_codes(codes), m_detectableRepeat(detectableRepeat),
        m_grabs(std::make_unique<TKeyGrabs>(connection, codes)) {}

  const std::vector<TShortcutOutcome>& Shortcuts() const { return m_grabs->Outcomes(); }

  // A report for a release of a grabbed key; the keys are grabbed again when
  // the keyboard map changes (`regrabbed` then set).
  std::optional<THookReport> Handle(XEvent& event, bool& regrabbed) {
    switch (event.type) {
      case KeyPress:
        if (auto code = m_grabs->ShortcutOfPress(event.xkey)) Remember(event.xkey.keycode, *code);
        return std::nullopt;
      case KeyRelease:
        return Released(event.xkey);
      case MappingNotify:
        if (event.xmapping.request == MappingPointer) return std::nullopt;
        XRefreshKeyboardMapping(&event.xmapping);
        if (m_grabs->FitsKeyboard()) return std::nullopt;
        m_down.clear();
        m_grabs.reset();
        m_grabs = std::make_unique<TKeyGrabs>(m_connection, m_codes);
        regrabbed = true;
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

 private:
  struct TDown {
    unsigned Key;
    std::uint32_t Code;
  };

  void Remember(unsigned key, std::uint32_t code) {
    std::erase_if(m_down, [key](const TDown& down) { return down.Key == key; });
    m_down.push_back({key, code});
  }

  std::optional<THookReport> Released(const XKeyEvent& release) {
    const auto down = std::find_if(m_down.begin(), m_down.end(),
                                   [&release](const TDown& d) { return d.Key == release.keycode; });
    if (down == m_down.end()) return std::nullopt;
    if (!m_detectableRepeat && IsRepeat(release)) return std::nullopt;
    const std::uint32_t code = down->Code;
    m_down.erase(down);
    return THookReport{.VirtualKey = VirtualKeyOf(code),
                       .KeyData = ReleaseKeyData(release.keycode, (code & kAltBit) != 0),
                       .ShortcutCode = code,
                       .Time = static_cast<std::uint32_t>(release.time)};
  }

  // Without detectable auto-repeat a held key sends release and press pairs
  // with one time stamp; only a release without its press is real.
  bool IsRepeat(const XKeyEvent& release) const {
    Display* display = m_connection.display();
    if (XEventsQueued(display, QueuedAfterReading) == 0) return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == release.keycode && next.xkey.time == release.time;
  }

  TXConnection& m_connection;
  const std::vector<std::uint32_t>& m_codes;
  const bool m_detectableRepeat;
  std::unique_ptr<TKeyGrabs> m_grabs;
  std::vector<TDown> m_down;
};

}  // namespace

TGrabThread::TGrabThread(std::uint32_t targetWindow, std::vector<std::uint32_t> codes)
    : m_targetWindow(targetWindow), m_codes(std::move(codes)), m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

std::unique_ptr<TGrabThread> TGrabThread::Start(std::uint32_t targetWindow, std::vector<std::uint32_t> codes,
                                                TStartOutcome& outcome) {
  std::unique_ptr<TGrabThread> thread(new TGrabThread(targetWindow, std::move(codes)));
  if (thread->m_wakeFd < 0) {
    outcome = {false, "cannot create an event descriptor", {}};
    return nullptr;
  }
  std::promise<TStartOutcome> started;
  std::future<TStartOutcome> answer = started.get_future();
  try {
    thread->m_thread = std::thread(&TGrabThread::Run, thread.get(), std::move(started));
  } catch (const std::system_error&) {
    outcome = {false, "cannot start a thread", {}};
    return nullptr;
  }
  outcome = answer.get();
  if (!outcome.Running) {
    thread->m_thread.join();
    return nullptr;
  }
  return thread;
}

TGrabThread::~TGrabThread() {
  Stop();
  if (m_wakeFd >= 0) close(m_wakeFd);
}

void TGrabThread::Stop() {
  if (!m_thread.joinable()) return;
  m_stopping.store(true);
  Wake();
  m_thread.join();
}

void TGrabThread::Post(const THookReport& report) {
  {
    std::lock_guard lock(m_mutex);
    m_posted.push_back(report);
  }
  Wake();
}

std::vector<TShortcutOutcome> TGrabThread::Shortcuts() const {
  std::lock_guard lock(m_mutex);
  return m_shortcuts;
}

void TGrabThread::Wake() {
  const std::uint64_t one = 1;
  // The counter only saturates after 2^64 - 2 wakes nobody read: then the
  // thread is awake anyway.
  [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
}

void TGrabThread::Run(std::promise<TStartOutcome> started) {
  std::string reason;
  const std::unique_ptr<TXConnection> connection = TXConnection::Open(reason);
  if (!connection) {
    started.set_value({false, reason, {}});
    return;
  }
  Display* display = connection->display();
  XWindowAttributes attributes;
  if (m_targetWindow == 0 || XGetWindowAttributes(display, m_targetWindow, &attributes) == 0) {
    started.set_value({false, WindowMissing(m_targetWindow), {}});
    return;
  }
  Bool detectableRepeat = False;
  XkbSetDetectableAutoRepeat(display, True, &detectableRepeat);
  const Atom reportType = XInternAtom(display, kHookKeyAtomName, False);

  TKeyWatch watch(*connection, m_codes, detectableRepeat == True);
  {
    std::lock_guard lock(m_mutex);
    m_shortcuts = watch.Shortcuts();
  }
  if (!AnyGrabbed(watch.Shortcuts())) {
    started.set_value({false, "none of the shortcuts could be grabbed", watch.Shortcuts()});
    return;
  }
  started.set_value({true, "", watch.Shortcuts()});

  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
  while (!m_stopping.load() && !connection->Lost()) {
    std::vector<THookReport> posted;
    {
      std::lock_guard lock(m_mutex);
      posted.swap(m_posted);
    }
    for (const THookReport& report : posted) SendReport(display, m_targetWindow, reportType, report);
    // XPending sends what is buffered and reads what has come. Only when it
    // finds nothing may the thread wait on the socket: any Xlib call that
    // flushes (XFlush too) can move events from the socket into Xlib's queue,
    // where poll() would never see them.
    while (!connection->Lost() && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      bool regrabbed = false;
      if (auto report = watch.Handle(event, regrabbed)) SendReport(display, m_targetWindow, reportType, *report);
      if (regrabbed) {
        std::lock_guard lock(m_mutex);
        m_shortcuts = watch.Shortcuts();
      }
    }
    if (m_stopping.load() || connection->Lost()) break;
    if (poll(watched, 2, -1) < 0 && errno != EINTR) break;
    if (watched[1].revents & POLLIN) {
      std::uint64_t wakes;
      [[maybe_unused]] const ssize_t read_ = read(m_wakeFd, &wakes, sizeof wakes);
    }
  }
  // `watch` releases the grabs and waits for the server, then the connection closes.
}

}  // namespace tarnwick
