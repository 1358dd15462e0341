/*
 * Shows the recorded pages of a TPreview in a modal window, one at a time, and ends with mrOk to
 * ask the caller to print. The caller fills Preview() before it runs the form; the first show
 * event then goes to page 1. Changes of page, view mode or window size go through ShowPage, which
 * reads CurrentPage and the checked view action, sizes the page view and hands it the recorded
 * drawing. The view keeps only a pointer to that drawing and replays it, scaled, when it paints.
 */
#include "ui/dialogs/print/print_preview_form.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ui/controls/help_topic.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/print/print_texts.h"

namespace zelvane {
namespace {

// The form's colour, and the room around the page.
const QColor kGround(0xA0, 0xA0, 0xA4);
constexpr int kBorder = 20;

enum class TGlyph { Previous, Next, Actual, Full, Print, Close };

// The tool bar's pictures, drawn at twice their size for sharp high-dpi screens.
QIcon GlyphIcon(TGlyph glyph) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The coordinates below run over 16 by 16 units on the 32-pixel picture.
  p.scale(2, 2);
  p.setPen(QPen(QColor(40, 40, 40), 1.2));
  switch (glyph) {
    case TGlyph::Previous:
    case TGlyph::Next: {
      const bool next = glyph == TGlyph::Next;
      QPolygonF arrow;
      arrow << QPointF(next ? 5 : 11, 3) << QPointF(next ? 12 : 4, 8) << QPointF(next ? 5 : 11, 13);
      p.setBrush(QColor(30, 90, 170));
      p.drawPolygon(arrow);
      break;
    }
    case TGlyph::Actual:
    case TGlyph::Full:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(3.5, 1.5, 9, 13));
      if (glyph == TGlyph::Actual) {
        p.setFont(QFont(QStringLiteral("Sans"), 4));
        p.drawText(QRectF(3.5, 1.5, 9, 13), Qt::AlignCenter, QStringLiteral("1:1"));
      } else {
        for (int y = 4; y <= 12; y += 2) p.drawLine(QPointF(5.5, y + 0.5), QPointF(10.5, y + 0.5));
      }
      break;
    case TGlyph::Print:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 1.5, 7, 5));
      p.setBrush(QColor(120, 120, 120));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(4.5, 10.5, 7, 4));
      break;
    case TGlyph::Close:
      p.setPen(QPen(QColor(170, 30, 30), 2.2));
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
      break;
  }
  p.end();
  // After the drawing, as a ratio set earlier would scale the painter a second time; 32 pixels at
  // ratio 2 then show as 16.
  pixmap.setDevicePixelRatio(2);
  return QIcon(pixmap);
}

}  // namespace

TPreviewPageView::TPreviewPageView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PaintBox1"));
  // paintEvent fills the whole exposed area itself, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Keeps the pointer, not a copy: the drawing must live until the next SetPage or the end of the
// view.
void TPreviewPageView::SetPage(const QPicture* page, const QSize& pageSize, const QSize& shownSize) {
  m_page = page;
  m_pageSize = pageSize;
  m_shownSize = shownSize;
  update();
}

QRect TPreviewPageView::PageRect() const {
  return QRect((width() - m_shownSize.width()) / 2, kBorder, m_shownSize.width(), m_shownSize.height());
}

void TPreviewPageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), kGround);
  if (m_page == nullptr || m_pageSize.isEmpty()) return;
  const QRect page = PageRect();
  // The order matters: the shadow, 5 pixels down and right, then the frame one pixel larger all
  // round, then the white page over both.
  painter.fillRect(page.translated(5, 5), Qt::black);
  painter.fillRect(page.adjusted(-1, -1, 1, 1), Qt::black);
  painter.fillRect(page, Qt::white);
  // Set while the painter still works in widget pixels, before the shift and the scaling; it keeps
  // a drawing from running over the frame.
  painter.setClipRect(page & event->rect());
  painter.translate(page.topLeft());
  // A page recorded 800 wide and shown 400 wide gets the factor 0.5; at actual size both factors
  // are 1.
  painter.scale(static_cast<double>(page.width()) / m_pageSize.width(),
                static_cast<double>(page.height()) / m_pageSize.height());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPicture(0, 0, *m_page);
}

TfrmPrintPreview::TfrmPrintPreview(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmPrintPreview"));
  setPalette([this] {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kGround);
    return palette;
  }());

  m_toolbar = new QToolBar(this);
  m_toolbar->setObjectName(QStringLiteral("SpTBXToolbar1"));
  m_toolbar->setMovable(false);
  m_toolbar->setFloatable(false);
  m_toolbar->setAutoFillBackground(true);
  // Without a palette of its own the tool bar would inherit the form's grey.
  m_toolbar->setPalette(QDialog::style()->standardPalette());

  m_prevPage = MakeAction("APrevPage", GlyphIcon(TGlyph::Previous), QKeySequence(Qt::Key_PageUp));
  m_nextPage = MakeAction("ANextPage", GlyphIcon(TGlyph::Next), QKeySequence(Qt::Key_PageDown));
  m_toolbar->addSeparator();
  m_actual = MakeAction("AActual", GlyphIcon(TGlyph::Actual), {});
  m_full = MakeAction("AFull", GlyphIcon(TGlyph::Full), {});
  m_toolbar->addSeparator();
  m_print = MakeAction("APrint", GlyphIcon(TGlyph::Print), {});
  m_close = MakeAction("AClose", GlyphIcon(TGlyph::Close), QKeySequence(Qt::Key_Escape));
  for (QAction* action : {m_print, m_close}) {
    if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(action))) {
      button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
  }
  // The group is exclusive, so ShowPage need only ask whether m_actual is checked.
  auto* viewGroup = new QActionGroup(this);
  for (QAction* action : {m_actual, m_full}) {
    action->setCheckable(true);
    viewGroup->addAction(action);
  }
  m_actual->setChecked(true);

  m_scrollBox = new QScrollArea(this);
  m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
  m_scrollBox->setFrameShape(QFrame::NoFrame);
  // The scroll area must leave the view's size alone, as ShowPage sets it with setFixedSize.
  m_scrollBox->setWidgetResizable(false);
  m_scrollBox->setBackgroundRole(QPalette::Window);
  m_scrollBox->horizontalScrollBar()->setSingleStep(61);
  m_scrollBox->verticalScrollBar()->setSingleStep(33);
  m_paintBox = new TPreviewPageView(m_scrollBox);
  m_scrollBox->setWidget(m_paintBox);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_toolbar);
  column->addWidget(m_scrollBox, 1);

  connect(m_prevPage, &QAction::triggered, this, [this] { GoToPage(m_preview.CurrentPage - 1); });
  connect(m_nextPage, &QAction::triggered, this, [this] { GoToPage(m_preview.CurrentPage + 1); });
  connect(m_actual, &QAction::triggered, this, [this] { ShowPage(); });
  connect(m_full, &QAction::triggered, this, [this] { ShowPage(); });
  connect(m_print, &QAction::triggered, this, [this] { done(mrOk); });
  connect(m_close, &QAction::triggered, this, [this] { done(mrCancel); });

  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
  resize(800, 600);
  setWindowState(Qt::WindowMaximized);
}

TfrmPrintPreview::~TfrmPrintPreview() = default;

// The name is also the key to the texts: UpdateStrings looks up the object name with .Caption or
// .Hint, so renaming an action loses its texts. Needs m_toolbar already made.
QAction* TfrmPrintPreview::MakeAction(const char* name, const QIcon& icon, const QKeySequence& shortcut) {
  auto* action = new QAction(icon, QString(), this);
  action->setObjectName(QLatin1String(name));
  if (!shortcut.isEmpty()) {
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
  }
  m_toolbar->addAction(action);
  if (QWidget* button = m_toolbar->widgetForAction(action)) button->setObjectName(QLatin1String(name) + QStringLiteral("Button"));
  return action;
}

void TfrmPrintPreview::UpdateStrings() {
  const TLocalizedTexts& texts = PrintPreviewTexts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  // An action with only one of the two texts uses it for both: AFull takes AFull.Hint as text and
  // tool tip, APrevPage its caption.
  auto set = [&texts](QAction* action, bool caption, bool hint) {
    const QString name = action->objectName();
    const QString text = caption ? texts.Text(name + QStringLiteral(".Caption")) : QString();
    const QString tip = hint ? texts.Text(name + QStringLiteral(".Hint")) : text;
    action->setText(caption ? text : tip);
    action->setIconText(caption ? text : tip);
    action->setToolTip(tip);
  };
  set(m_prevPage, true, false);
  set(m_nextPage, true, false);
  set(m_print, true, true);
  set(m_close, true, true);
  set(m_full, false, true);
  set(m_actual, false, true);
}

void TfrmPrintPreview::reject() {
  done(mrCancel);
}

void TfrmPrintPreview::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event again when a minimised window comes back; only the first may reset the
  // page to 1.
  if (m_shown) return;
  m_shown = true;
  m_preview.CurrentPage = 1;
  ShowPage();
}

void TfrmPrintPreview::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_shown) ShowPage();
}

void TfrmPrintPreview::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

// Pages count from 1; a number outside the range changes nothing, which with no pages means any
// number.
void TfrmPrintPreview::GoToPage(int page) {
  if (page < 1 || page > m_preview.PageCount()) return;
  m_preview.CurrentPage = page;
  ShowPage();
}

void TfrmPrintPreview::ShowPage() {
  const QSize pageSize = m_preview.PageSize();
  const QPicture* page = nullptr;
  // With no pages the pointer stays null and the view paints only the ground.
  if (m_preview.CurrentPage >= 1 && m_preview.CurrentPage <= m_preview.PageCount()) {
    page = &m_preview.Page(m_preview.CurrentPage);
  }
  QSize shown = pageSize;
  const QSize viewport = m_scrollBox->viewport()->size();
  if (!m_actual->isChecked() && pageSize.height() > 0) {
    // A viewport 640 high leaves 640 - 40 = 600, so an 800 by 1200 page is shown 400 by 600. A
    // very low window still gives a height of 1.
    const int h = std::max(viewport.height() - 2 * kBorder, 1);
    shown = QSize(static_cast<int>(std::lround(static_cast<double>(h) * pageSize.width() / pageSize.height())), h);
  }
  // At least as wide as the viewport, so that PageRect can centre a narrow page; in full page the
  // height normally comes to the viewport's own, so there is nothing to scroll downwards.
  m_paintBox->setFixedSize(std::max(shown.width() + 2 * kBorder, viewport.width()), shown.height() + 2 * kBorder);
  m_paintBox->SetPage(page, pageSize, shown);
  UpdatePageActions();
}

void TfrmPrintPreview::UpdatePageActions() {
  m_prevPage->setEnabled(m_preview.CurrentPage > 1);
  m_nextPage->setEnabled(m_preview.CurrentPage < m_preview.PageCount());
}

}  // namespace zelvane
