/*
 * Records each page of a report into its own QPicture, with one painter and one canvas moved from
 * page to page. AppendPage closes the page before it opens the next, so at most one is being
 * recorded.
 */
#include "ui/dialogs/print/preview.h"

#include <QPrinter>
#include <cmath>

namespace zelvane {

TPreview::TPreview() = default;

TPreview::~TPreview() {
  Abort();
}

int TPreview::ScreenDpi() {
  return QPicture().logicalDpiX();
}

QSize TPreview::PageSizeFor(const QPrinter& printer, int screenDpi) {
  // The fallback keeps the divisions below from dividing by zero. For example, 4800 x 6600 dots at
  // 600 dpi become 768 x 1056 pixels at 96 dpi.
  const double printerDpi = printer.logicalDpiX() > 0 ? printer.logicalDpiX() : 96.0;
  return QSize(static_cast<int>(std::lround(screenDpi * printer.width() / printerDpi)),
               static_cast<int>(std::lround(printer.height() / printerDpi * screenDpi)));
}

void TPreview::BeginDoc(const QString& /*documentName*/) {
  Abort();
  AppendPage();
}

void TPreview::NewPage() {
  AppendPage();
}

void TPreview::EndDoc() {
  CloseLastPage();
}

void TPreview::Abort() noexcept {
  // Painting has to end before the picture it draws on is destroyed.
  CloseLastPage();
  m_pages.clear();
  CurrentPage = 0;
}

void TPreview::AppendPage() {
  CloseLastPage();
  m_pages.push_back(std::make_unique<QPicture>());
  QPicture& page = *m_pages.back();
  m_painter.begin(&page);
  ++CurrentPage;
  m_canvas.Bind(&m_painter, &page, page.logicalDpiX(), QRect(QPoint(0, 0), m_pageSize));
}

void TPreview::CloseLastPage() {
  m_canvas.Unbind();
  // With no page open, m_pages may be empty, so back() below must not be reached.
  if (!m_painter.isActive()) return;
  m_painter.end();
  // The whole sheet, not only what was drawn on it.
  m_pages.back()->setBoundingRect(QRect(QPoint(0, 0), m_pageSize));
}

}  // namespace zelvane
