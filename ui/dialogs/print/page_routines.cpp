#include "ui/dialogs/print/page_routines.h"

#include <utility>

#include "data/settings/ini_file.h"
#include "data/shared/folders.h"
#include "platform/round_half_even.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_target.h"
#include "ui/dialogs/print/print_texts.h"

namespace zelvane {
namespace {

const QString kX = QStringLiteral("X");

int RoundToInt(double value) {
  return static_cast<int>(platform::RoundHalfEven(value));
}

}  // namespace

int MmToDevice(int dpi, double mm) {
  return RoundToInt(dpi * mm / 25.4);
}

int ClipRight(const TPrintCanvas& canvas) {
  const QRect clip = canvas.ClipRect();
  return clip.x() + clip.width();
}

int ClipBottom(const TPrintCanvas& canvas) {
  const QRect clip = canvas.ClipRect();
  return clip.y() + clip.height();
}

int PrintPageHeader(TPrintTarget& target, const QString& title, const TPageHeaderHook& hook) {
  TPrintCanvas& canvas = target.Canvas();
  const int dpi = canvas.Dpi();
  const int m = MmToDevice(dpi, 20);
  canvas.SetFont({10, true, false});
  const int th = canvas.TextHeight(kX);
  canvas.DrawText(m + MmToDevice(dpi, 2), m, title);
  canvas.SetPenWidth(MmToDevice(dpi, 0.5));
  const int l = m + th + 3;
  const int r = ClipRight(canvas) - m;
  // The rule under the title, a tick hanging from its left end and a stroke
  // up to the margin at its right end.
  canvas.Polyline({{m, l + MmToDevice(dpi, 2)}, {m, l}, {r, l}, {r, m}});
  int y = m + 2 * (th + 3) + MmToDevice(dpi, 0.2);
  if (hook) hook(target, y);
  return y;
}

int PrintPageFooter(TPrintTarget& target, const QString& footerText) {
  TPrintCanvas& canvas = target.Canvas();
  const int dpi = canvas.Dpi();
  const int m = MmToDevice(dpi, 20);
  const int mm2 = MmToDevice(dpi, 2);
  canvas.SetFont({8, false, false});
  const int th = canvas.TextHeight(kX);
  const int b = ClipBottom(canvas);
  const int r = ClipRight(canvas);
  canvas.DrawText(m + mm2, b - m - th, footerText);
  const QString number = QString::number(target.PageNumber());
  canvas.DrawText(r - m - mm2 - canvas.TextWidth(number), b - m - th, number);
  canvas.SetPenWidth(MmToDevice(dpi, 0.5));
  const int rule = b - m - th - 3;
  canvas.Polyline({{m, b - m}, {m, rule}, {r - m, rule}, {r - m, rule - mm2}});
  return m + 2 * (th + 3) + MmToDevice(dpi, 0.2);
}

QString GetFooterText() {
  TIniFile settings;
  QString text;
  if (settings.LoadFromFile(GetSettingsFileName())) {
    text = settings.ReadString(QStringLiteral("\\Unsorted"), QStringLiteral("FooterText"), QString());
  }
  return text.isEmpty() ? PrintTexts().Text(QStringLiteral("strFooterNotice")) : text;
}

void PrintBitmap(TPrintCanvas& canvas, const QRect& rect, const QImage& bitmap) {
  // Drawn as it is: a PDF keeps one copy of a picture drawn many times only
  // while it stays the same image (a converted copy would be a new one).
  canvas.StretchImage(rect, bitmap);
}

TReportPage::TReportPage(TPrintTarget& target, QString title, TPageHeaderHook hook)
    : m_target(target), m_title(std::move(title)), m_hook(std::move(hook)), m_footerText(GetFooterText()) {}

TPrintCanvas& TReportPage::Canvas() {
  return m_target.Canvas();
}

int TReportPage::Dpi() {
  return Canvas().Dpi();
}

int TReportPage::Right() {
  return ClipRight(Canvas()) - Margin();
}

int TReportPage::LineStep() {
  return RoundToInt(1.5 * Canvas().TextHeight(kX));
}

void TReportPage::Start() {
  Y = PrintPageHeader(m_target, m_title, m_hook);
  BottomLimit = ClipBottom(Canvas()) - PrintPageFooter(m_target, m_footerText);
}

void TReportPage::NewPage() {
  m_target.NewPage();
  Y = PrintPageHeader(m_target, m_title, m_hook);
  PrintPageFooter(m_target, m_footerText);
}

void PrintWrappedText(TReportPage& page, const QString& text, int left, int right, bool wrap) {
  if (text.isEmpty()) return;
  const TPrintFont saved = page.Canvas().Font();
  // One break per CR LF, lone CR or lone LF.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  lines.replace(u'\n', u'\r');
  int x = left;
  QString word;
  const qsizetype last = lines.size() - 1;
  for (qsizetype i = 0; i <= last; ++i) {
    const QChar c = lines.at(i);
    const bool blank = c == u' ';
    const bool lineBreak = c == u'\r';
    if (!blank && !lineBreak && i != last) {
      word += c;
      continue;
    }
    if (!blank && !lineBreak) word += c;
    TPrintCanvas& canvas = page.Canvas();
    if (wrap && x > left && x + canvas.TextWidth(word) > right) {
      page.Y += page.LineStep();
      x = left;
    }
    if (page.Y + canvas.TextHeight(word) > page.BottomLimit) page.NewPage();
    // The header and footer of a new page change the font.
    page.Canvas().SetFont(saved);
    TPrintCanvas& current = page.Canvas();
    // The word's trailing blank moves the next word on but is not drawn, so
    // a struck-out word's line ends with the word.
    if (x < right && !word.isEmpty()) {
      current.DrawText(x, page.Y, word, QRect(x, page.Y, right - x, current.TextHeight(kX)));
    }
    if (lineBreak) {
      page.Y += page.LineStep();
      x = left;
    } else {
      x += current.TextWidth(word + u' ');
    }
    word.clear();
  }
}

}  // namespace zelvane
