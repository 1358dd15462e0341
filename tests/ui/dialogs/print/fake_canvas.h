// tests/ui/dialogs/print/fake_canvas.h
// A print target and canvas of fixed metrics that record what the reports
// draw, so report layout is checked without fonts or a printer:
//  * 96 dots per inch, an A4 page of 794 × 1123 dots unless set otherwise;
//  * a character is `Size` dots wide (one more in bold), a line 2 × `Size`
//    dots high, whatever the text (8 points: 8 wide, 16 high);
//  * every text, line, ellipse and picture is kept with its page number and
//    the font or pen width of that moment.
#pragma once

#include <QString>
#include <algorithm>
#include <vector>

#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_target.h"

namespace zelvane::test {

struct TDrawn {
  enum class TKind { Text, Line, Ellipse, Image };
  TKind Kind = TKind::Text;
  int Page = 0;
  int X = 0;
  int Y = 0;
  QString Text;
  TPrintFont Font;
  QRect Clip;  // texts with a clip; an ellipse's or picture's rectangle
  std::vector<QPoint> Points;
  int PenWidth = 0;
};

class TFakeCanvas : public TPrintCanvas {
 public:
  explicit TFakeCanvas(const int* page) : m_page(page) {}

  int Dpi() const override { return DpiValue; }
  QRect ClipRect() const override { return Clip; }
  TPrintFont Font() const override { return m_font; }
  void SetFont(const TPrintFont& font) override { m_font = font; }
  int TextWidth(const QString& text) override { return static_cast<int>(text.size()) * CharWidth(m_font); }
  int TextHeight(const QString&) override { return LineHeight(m_font); }
  void DrawText(int x, int y, const QString& text) override { Record(x, y, text, QRect()); }
  void DrawText(int x, int y, const QString& text, const QRect& clip) override { Record(x, y, text, clip); }
  void SetPenWidth(int width) override { m_pen = width; }
  void Polyline(std::initializer_list<QPoint> points) override {
    TDrawn d;
    d.Kind = TDrawn::TKind::Line;
    d.Page = *m_page;
    d.Points = points;
    d.PenWidth = m_pen;
    Drawn.push_back(d);
  }
  void Ellipse(const QRect& bounds) override { Shape(TDrawn::TKind::Ellipse, bounds); }
  void StretchImage(const QRect& target, const QImage&) override { Shape(TDrawn::TKind::Image, target); }

  static int CharWidth(const TPrintFont& font) { return font.Size + (font.Bold ? 1 : 0); }
  static int LineHeight(const TPrintFont& font) { return 2 * font.Size; }

  int DpiValue = 96;
  QRect Clip{0, 0, 794, 1123};
  std::vector<TDrawn> Drawn;

 private:
  void Record(int x, int y, const QString& text, const QRect& clip) {
    TDrawn d;
    d.Page = *m_page;
    d.X = x;
    d.Y = y;
    d.Text = text;
    d.Font = m_font;
    d.Clip = clip;
    Drawn.push_back(d);
  }
  void Shape(TDrawn::TKind kind, const QRect& bounds) {
    TDrawn d;
    d.Kind = kind;
    d.Page = *m_page;
    d.X = bounds.x();
    d.Y = bounds.y();
    d.Clip = bounds;
    d.PenWidth = m_pen;
    Drawn.push_back(d);
  }

  const int* m_page;
  TPrintFont m_font;
  int m_pen = 1;
};

class TFakeTarget : public TPrintTarget {
 public:
  bool IsPreview() const override { return Preview; }
  void BeginDoc(const QString& documentName) override {
    DocumentName = documentName;
    m_page = 1;
    Began = true;
  }
  void NewPage() override { ++m_page; }
  void EndDoc() override { Ended = true; }
  void Abort() noexcept override {
    Aborted = true;
    CanvasValue.Drawn.clear();
  }
  TPrintCanvas& Canvas() override { return CanvasValue; }
  int PageNumber() const override { return m_page; }
  int Pages() const { return m_page; }

  // Texts drawn, in order, word by word.
  std::vector<TDrawn> Texts() const {
    std::vector<TDrawn> texts;
    for (const TDrawn& d : CanvasValue.Drawn) {
      if (d.Kind == TDrawn::TKind::Text) texts.push_back(d);
    }
    return texts;
  }
  // The first text drawn that equals `text` after trimming, or null.
  const TDrawn* Find(const QString& text) const {
    for (const TDrawn& d : CanvasValue.Drawn) {
      if (d.Kind == TDrawn::TKind::Text && d.Text.trimmed() == text) return &d;
    }
    return nullptr;
  }

  bool Preview = false;
  bool Began = false;
  bool Ended = false;
  bool Aborted = false;
  QString DocumentName;

 private:
  int m_page = 0;

 public:
  TFakeCanvas CanvasValue{&m_page};
};

}  // namespace zelvane::test
