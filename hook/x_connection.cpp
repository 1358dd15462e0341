#include "hook/x_connection.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// Last: Xlib's extension-writer header (XESetWireToError) defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace tarnwick {
namespace {

constexpr std::size_t kMaxKeptErrors = 64;
// Xlib's table of error converters has a slot per error code.
constexpr int kLastErrorCode = 255;

XExtData** ExtensionListOf(Display* display) {
  XEDataObject object;
  object.display = display;
  return XEHeadOfExtensionList(object);
}

// The TXConnection rides on its Display as extension data; the Display must
// not free it.
int KeepPrivateData(XExtData* /*data*/) {
  return 0;
}

}  // namespace

struct TXConnectionHooks {
  // Every error of our connections stops here: returning False keeps it from
  // the process's error handler. Runs on the thread using the connection.
  static Bool KeepError(Display* display, XErrorEvent* event, xError* /*wire*/) {
    for (XExtData* data = *ExtensionListOf(display); data != nullptr; data = data->next) {
      if (data->free_private != &KeepPrivateData) continue;
      auto& errors = reinterpret_cast<TXConnection*>(data->private_data)->m_errors;
      if (errors.size() == kMaxKeptErrors) errors.erase(errors.begin());
      errors.push_back({event->serial, event->error_code, event->request_code});
    }
    return False;
  }

  // Returning tells Xlib not to end the process; the display is then dead and
  // every later call on it returns at once.
  static void MarkLost(Display* /*display*/, void* connection) {
    static_cast<TXConnection*>(connection)->m_lost.store(true);
  }
};

std::unique_ptr<TXConnection> TXConnection::Open(std::string& reason) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    reason = "no X display (DISPLAY is not set)";
    return nullptr;
  }
  Display* display = XOpenDisplay(name);
  if (display == nullptr) {
    reason = std::string("cannot open the X display ") + name;
    return nullptr;
  }
  std::unique_ptr<TXConnection> connection(new TXConnection(display));
  // Xlib frees the entry with the Display, through free().
  auto* data = static_cast<XExtData*>(std::calloc(1, sizeof(XExtData)));
  const XExtCodes* codes = XAddExtension(display);
  if (data == nullptr || codes == nullptr) {
    std::free(data);
    reason = "out of memory";
    return nullptr;
  }
  data->number = codes->extension;
  data->free_private = &KeepPrivateData;
  data->private_data = reinterpret_cast<XPointer>(connection.get());
  XAddToExtensionList(ExtensionListOf(display), data);
  for (int code = 1; code <= kLastErrorCode; ++code) XESetWireToError(display, code, &TXConnectionHooks::KeepError);
  XSetIOErrorExitHandler(display, &TXConnectionHooks::MarkLost, connection.get());
  return connection;
}

TXConnection::TXConnection(Display* display) : m_display(display) {}

TXConnection::~TXConnection() {
  XCloseDisplay(m_display);
}

unsigned long TXConnection::NextSerial() const {
  return NextRequest(m_display);
}

void TXConnection::Sync() {
  XSync(m_display, False);
}

std::vector<TXConnection::TError> TXConnection::ErrorsSince(unsigned long firstSerial) const {
  std::vector<TError> found;
  std::copy_if(m_errors.begin(), m_errors.end(), std::back_inserter(found),
               [firstSerial](const TError& error) { return error.Serial >= firstSerial; });
  return found;
}

}  // namespace tarnwick
