/*
 * Keeps one borderless, topmost message window behind a static holder that the show, hide and
 * query functions share. Showing creates the window if the holder is empty, refreshes its text,
 * and places and paints it unless the main window is hidden. Hiding destroys it and gives input
 * back to the main window, so a single hide ends any number of shows.
 */
#include "ui/dialogs/overlay_info.h"

#include <QFont>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <memory>

#include "ui/controls/application.h"
#include "ui/controls/centring.h"

namespace zelvane {

namespace {

// The diameter of a corner, halved to a radius of 10 where the outline is drawn.
constexpr int kCornerSize = 20;
constexpr int kMargin = 8;

std::unique_ptr<TfrmOverlayInfo>& Overlay() {
  static std::unique_ptr<TfrmOverlayInfo> overlay;
  return overlay;
}

}  // namespace

TfrmOverlayInfo::TfrmOverlayInfo()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("frmOverlayInfo"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor::fromRgb(kBackground));
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("TntLabel1"));
  m_label->setTextFormat(Qt::PlainText);
  m_label->setAlignment(Qt::AlignCenter);
  QFont font(QStringLiteral("Tahoma"), 8);
  font.setStyleHint(QFont::SansSerif);
  m_label->setFont(font);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->addWidget(m_label);
  resize(kDesignedSize);
}

void TfrmOverlayInfo::SetText(const QString& text) {
  QString shown = text;
  // Pairs go first: "a\r\nb" becomes one break, whereas replacing the lone carriage return first
  // would give two.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  m_label->setText(shown);
  // Wider or taller than designed only when the text needs it.
  const QSize needed = m_label->sizeHint() + QSize(2 * kMargin, 2 * kMargin);
  // A label hint of 400 x 20 needs 416 x 36 with the margins and gives a 416 x 50 window.
  setFixedSize(needed.expandedTo(kDesignedSize));
}

void TfrmOverlayInfo::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(rect()), kCornerSize / 2.0, kCornerSize / 2.0);
  // The mask is tied to one size, so it is rebuilt on each resize; an old one would cut off a
  // window that has grown.
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void ShowOverlayInfoForm(const QString& text) {
  std::unique_ptr<TfrmOverlayInfo>& overlay = Overlay();
  QWidget* mainWindow = MainWindow();
  if (!overlay) {
    overlay = std::make_unique<TfrmOverlayInfo>();
    // While it exists the main window takes no input.
    if (mainWindow != nullptr) mainWindow->setEnabled(false);
  }
  overlay->SetText(text);
  // Hidden in the notification area: nothing to show it over.
  if (mainWindow != nullptr && !mainWindow->isVisible()) return;
  CenterOnMainWindow(*overlay);
  overlay->show();
  overlay->raise();
  // Paints now instead of waiting for the event loop, which a caller busy with a long operation
  // may not reach soon.
  overlay->repaint();
}

void HideOverlayInfoForm() {
  std::unique_ptr<TfrmOverlayInfo>& overlay = Overlay();
  if (!overlay) return;
  overlay->close();
  overlay.reset();
  if (QWidget* mainWindow = MainWindow()) mainWindow->setEnabled(true);
}

TfrmOverlayInfo* OverlayInfoForm() { return Overlay().get(); }

}  // namespace zelvane
