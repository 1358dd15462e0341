// tests/ui/main/x11_windows.h
// The top-level windows of other processes on the test's display server, as
// a person sees them there: found by their title and process, grabbed for
// screenshots, and closed with their close box (the window manager's close
// request, WM_DELETE_WINDOW). For the on-screen tests of the real program;
// the test's own QGuiApplication must run on xcb.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace zelvane::test {

struct TX11Window {
  xcb_window_t Id = 0;
  QString Title;
  qint64 ProcessId = 0;  // _NET_WM_PID, 0 when unknown
};

class TX11Display {
 public:
  TX11Display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    m_connection = x11 != nullptr ? x11->connection() : nullptr;
    if (m_connection == nullptr) return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    m_netWmName = Atom("_NET_WM_NAME");
    m_utf8String = Atom("UTF8_STRING");
    m_netWmPid = Atom("_NET_WM_PID");
    m_wmProtocols = Atom("WM_PROTOCOLS");
    m_wmDeleteWindow = Atom("WM_DELETE_WINDOW");
  }
  bool IsOpen() const { return m_connection != nullptr; }

  // The top-level windows now shown (mapped and viewable).
  std::vector<TX11Window> ShownWindows() const {
    std::vector<TX11Window> shown;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
    if (tree == nullptr) return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
          m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
      const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      if (!viewable) continue;
      TX11Window window;
      window.Id = children[i];
      window.Title = QString::fromUtf8(Property(children[i], m_netWmName, m_utf8String));
      if (window.Title.isEmpty())
        window.Title = QString::fromLatin1(Property(children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
      const QByteArray pid = Property(children[i], m_netWmPid, XCB_ATOM_CARDINAL);
      if (pid.size() == 4) window.ProcessId = *reinterpret_cast<const quint32*>(pid.constData());
      shown.push_back(window);
    }
    std::free(tree);
    return shown;
  }

  // The first shown window of that process with exactly that title, waited
  // for up to limit.
  std::optional<TX11Window> WaitForWindow(qint64 processId, const QString& title,
                                          std::chrono::milliseconds limit) const {
    const QDeadlineTimer deadline(limit);
    do {
      for (const TX11Window& window : ShownWindows()) {
        if (window.ProcessId == processId && window.Title == title) return window;
      }
      QThread::msleep(50);
    } while (!deadline.hasExpired());
    return std::nullopt;
  }

  // Titles of the process's shown windows, for failure messages.
  QStringList TitlesOf(qint64 processId) const {
    QStringList titles;
    for (const TX11Window& window : ShownWindows()) {
      if (window.ProcessId == processId) titles << window.Title;
    }
    return titles;
  }

  // Whether the window asks to be iconic (minimised), as its WM_HINTS say:
  // with no window manager on the test's display the window is still mapped,
  // and this is how its minimised state shows.
  bool AsksToBeIconic(const TX11Window& window) const {
    const QByteArray hints = Property(window.Id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    if (hints.size() < 12) return false;
    const auto* words = reinterpret_cast<const quint32*>(hints.constData());
    constexpr quint32 kStateHint = 2;
    constexpr quint32 kIconicState = 3;
    return (words[0] & kStateHint) != 0 && words[2] == kIconicState;
  }

  // The window's pixels as the display server holds them.
  QImage Grab(const TX11Window& window) const {
    QThread::msleep(200);  // let it paint
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(window.Id);
    EXPECT_FALSE(shot.isNull());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
  }

  // What its close box does: the close request a window manager sends.
  void Close(const TX11Window& window) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window.Id;
    event.type = m_wmProtocols;
    event.data.data32[0] = m_wmDeleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window.Id, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_connection);
  }

 private:
  xcb_atom_t Atom(const char* name) const {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  QByteArray Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr);
    QByteArray value;
    if (reply != nullptr) {
      value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
    }
    std::free(reply);
    return value;
  }

  xcb_connection_t* m_connection = nullptr;
  xcb_window_t m_root = 0;
  xcb_atom_t m_netWmName = 0;
  xcb_atom_t m_utf8String = 0;
  xcb_atom_t m_netWmPid = 0;
  xcb_atom_t m_wmProtocols = 0;
  xcb_atom_t m_wmDeleteWindow = 0;
};

}  // namespace zelvane::test
