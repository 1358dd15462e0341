#include "engine/storage/file/page_controller.h"

#include "engine/storage/base/engine_error.h"

namespace vsx {

TVSXPage& TVSXPageController::Checked() const {
  if (!m_page) throw EVSXException(20038, "Invalid page buffer. Buffer is Nil");
  return *m_page;
}

}  // namespace vsx
