// ui/dialogs/print/page_routines.h
// What every report shares: millimetres to device units, the page header and
// footer, the word-wrapping text printer that also starts new pages, and
// pictures. All distances are millimetres converted with the canvas's
// horizontal resolution, vertical ones included; font sizes are points.
//
// TReportPage: the state of a report being written: its target and title,
// the header hook, the current y and the bottom limit above the footer.
//  * Start() draws the first page's header and footer: Y := the header's
//    result, BottomLimit := the page's bottom - the footer's height.
//  * NewPage() starts the next page on the target with its header and
//    footer; Y := the header's result. BottomLimit stays.
// PrintWrappedText prints a text word by word from (left, Y) up to right:
//  * a blank, a line break or the text's end ends a word; a word carries its
//    trailing blank and is never broken: one wider than the column is
//    clipped at right;
//  * with wrap, a word that would cross right starts the next line, 1.5 ×
//    height("X") lower (not the first word of a line: it has nowhere to go);
//  * a line break is CR LF, a lone CR or a lone LF;
//  * a word that would cross BottomLimit starts a new page and is printed
//    below its header, in the font the canvas had on entry;
//  * Y is left at the top of the last line printed (an empty text leaves it).
// Threads: user-interface thread only.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

namespace zelvane {

class TPrintCanvas;
class TPrintTarget;

// dpi × mm / 25.4, rounded to the nearest integer, halves to even.
int MmToDevice(int dpi, double mm);

// The right and bottom edges of a canvas's paintable area (exclusive).
int ClipRight(const TPrintCanvas& canvas);
int ClipBottom(const TPrintCanvas& canvas);

// Runs under every page header of a report that sets it; may draw and move y.
using TPageHeaderHook = std::function<void(TPrintTarget& target, int& y)>;

// Draws the header (title, rule) and returns the y where content starts.
int PrintPageHeader(TPrintTarget& target, const QString& title, const TPageHeaderHook& hook = {});
// Draws the footer (footer text, page number, rule) and returns its height
// measured from the page's bottom.
int PrintPageFooter(TPrintTarget& target, const QString& footerText);
// "FooterText" of section "\Unsorted" in the settings file, read directly;
// when missing, empty or unreadable, a one-line notice naming the program.
QString GetFooterText();

// Stretches a picture into a rectangle of the canvas.
void PrintBitmap(TPrintCanvas& canvas, const QRect& rect, const QImage& bitmap);

class TReportPage {
 public:
  TReportPage(TPrintTarget& target, QString title, TPageHeaderHook hook = {});

  void Start();
  void NewPage();

  TPrintTarget& Target() { return m_target; }
  TPrintCanvas& Canvas();
  const QString& Title() const { return m_title; }
  int Dpi();
  int Mm(double mm) { return MmToDevice(Dpi(), mm); }
  // The 20 mm margin, and the right edge of content (clip right - margin).
  int Margin() { return Mm(20); }
  int Right();
  // round(1.5 × height("X")) in the canvas's font.
  int LineStep();

  int Y = 0;
  int BottomLimit = 0;

 private:
  TPrintTarget& m_target;
  QString m_title;
  TPageHeaderHook m_hook;
  QString m_footerText;
};

void PrintWrappedText(TReportPage& page, const QString& text, int left, int right, bool wrap);

}  // namespace zelvane
