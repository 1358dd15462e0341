// tests/data/rtf_describe.h
// A compact text picture of a QTextDocument for rich text tests: one line per
// paragraph, "<paragraph attributes>|" then each run as "[attributes]text".
// Paragraph: align=c|r|j, list=disc|dec|... with start=N for numbered lists
// and "#K" for the K-th list of the document. Image: "[img WxH kind]".
// Run: b i u s sup sub,
// fg=#rrggbb, bg=#rrggbb, a=<link target>, and with the details flag font=Family and pt=N.
#pragma once

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextListFormat>
#include <map>
#include <ostream>

#include "data/rtf_format_state.h"
#include "tests/data/qstring_printer.h"

namespace zelvane::testing {

// Attributes are added in a fixed order, so equal formats give equal text however they were built.
// A run with nothing to report gives "[]".
inline QString DescribeRun(const QTextCharFormat& format, bool details) {
  QStringList attributes;
  // Medium itself does not count as bold; DemiBold and heavier weights do.
  if (format.fontWeight() > QFont::Medium) attributes << "b";
  if (format.fontItalic()) attributes << "i";
  if (format.fontUnderline()) attributes << "u";
  if (format.fontStrikeOut()) attributes << "s";
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) attributes << "sup";
  if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) attributes << "sub";
  // A colour is shown when it was set and its brush paints. Without the test an unset foreground
  // would be reported as black, the colour of a default brush.
  if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
    attributes << "fg=" + format.foreground().color().name();
  }
  if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
    attributes << "bg=" + format.background().color().name();
  }
  if (format.isAnchor()) attributes << "a=" + format.anchorHref();
  if (details) {
    // Only the first family is shown. With no family set the attribute stays in place as an empty
    // "font=", so a lost font shows up as a difference.
    const QStringList families = format.fontFamilies().toStringList();
    attributes << "font=" + (families.isEmpty() ? QString() : families.first());
    attributes << "pt=" + QString::number(format.fontPointSize());
  }
  return "[" + attributes.join(' ') + "]";
}

// Walks the blocks in document order and joins their lines with a newline and no final one. Two
// documents can be compared by comparing these strings, as far as the attributes listed here go.
inline QString Describe(const QTextDocument& document, bool details = false) {
  QStringList lines;
  // Lists are told apart by their object, since two neighbouring lists may have the same style and
  // start.
  std::map<const QTextList*, int> listNumbers;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QStringList attributes;
    // The mask drops vertical flags. Left alignment adds no attribute, so a default paragraph
    // starts with the bar alone.
    const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter) attributes << "align=c";
    if (alignment & Qt::AlignRight) attributes << "align=r";
    if (alignment & Qt::AlignJustify) attributes << "align=j";
    if (const QTextList* list = block.textList(); list != nullptr) {
      static const std::map<int, QString> kStyles = {
          {QTextListFormat::ListDisc, "disc"},        {QTextListFormat::ListDecimal, "dec"},
          {QTextListFormat::ListLowerAlpha, "alpha"}, {QTextListFormat::ListUpperAlpha, "ALPHA"},
          {QTextListFormat::ListLowerRoman, "roman"}, {QTextListFormat::ListUpperRoman, "ROMAN"}};
      // A style outside the table is shown as "?" instead of being left out, so the paragraph
      // still counts as a list item.
      const auto style = kStyles.find(list->format().style());
      attributes << "list=" + (style == kStyles.end() ? QString("?") : style->second);
      // The start is a property of this program's own on the list format; it is printed when it
      // was set, whatever its value.
      const QVariant start = list->format().property(kRtfListStartProperty);
      if (start.isValid()) attributes << "start=" + QString::number(start.toInt());
      // emplace leaves an existing entry alone, so the size plus one takes effect just for a list
      // met for the first time. The second list gets 2, and its later paragraphs find that 2
      // again.
      const int number = listNumbers.emplace(list, static_cast<int>(listNumbers.size()) + 1).first->second;
      attributes << "#" + QString::number(number);
    }
    if (details && block.blockFormat().leftMargin() != 0) {
      attributes << "li=" + QString::number(block.blockFormat().leftMargin());
    }
    QString line = attributes.join(' ') + "|";
    // A paragraph without text has no fragments, so its line ends at the bar.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (!it.fragment().isValid()) continue;
      const QTextCharFormat format = it.fragment().charFormat();
      if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        // Neighbouring images with the same format come as one fragment with one placeholder
        // character for each, so the picture is printed once per character to keep the count
        // right.
        for (qsizetype i = 0; i < it.fragment().length(); ++i) {
          line += QString("[img %1x%2 %3]")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(image.property(kRtfImageKindProperty).toString());
        }
        continue;
      }
      line += DescribeRun(format, details) + it.fragment().text();
    }
    lines << line;
  }
  return lines.join('\n');
}

}  // namespace zelvane::testing
