// The quick-note report over notes saved in a real data file (rich and
// plain, several scripts, a long one that wraps, several on one day), in
// the list's order both ways: the page's lines against a model written from
// what a reader sees: a heading per day (weekday, a comma and the date),
// then each note's time and its text.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QRegularExpression>
#include <QLocale>
#include <cmath>
#include <algorithm>
#include <random>

#include "data/items/item_text.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/rtf/rtf_writer.h"
#include "data/settings/program_settings.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/dialogs/print/print_file_fixture.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/dialogs/print/notes_report.h"

namespace zelvane {
namespace {

QString Rich(const QString& text, bool bold) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextCharFormat format;
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  cursor.insertText(text, format);
  return QString::fromLatin1(WriteRtf(document));
}

QString Words(const QString& text) { return text.simplified(); }

class QuickNoteSetReportTest : public test::PrintDataTest {};

TEST_F(QuickNoteSetReportTest, NotesPrintUnderTheirDaysWithTimeAndTextInListOrder) {
  test::TScopedFormats formats;
  const QStringList texts{QStringLiteral("Milk and bread"), QStringLiteral("Позвонить маме"),
                          QStringLiteral("Γάλα"), QStringLiteral("Crème brûlée for Saturday"),
                          QStringLiteral("Übung")};
  std::mt19937 random(5);
  TNoteList made;
  std::vector<std::pair<double, QString>> model;
  for (int i = 0; i < 25; ++i) {
    const int day = 4 + static_cast<int>(random() % 4);
    const double at = itemtest::At(2024, 3, day, 7 + static_cast<int>(random() % 12), 5 * static_cast<int>(random() % 12));
    QString text = texts[i % texts.size()] + QStringLiteral(" %1").arg(i);
    if (i == 7) {
      for (int w = 0; w < 60; ++w) text += QStringLiteral(" word%1").arg(w);  // wraps over lines
    }
    auto* note = new TNote(&made, i % 2 == 0 ? Rich(text, i % 4 == 0) : text);
    made.Add(note);
    if (i % 2 != 0 && AnsiText(text) != text) note->Content = Rich(text, false);
    note->DateTime = at;
    note->SaveToDataset(*dm->Q_Note);
    model.emplace_back(at, text);
  }
  for (const bool reverse : {false, true}) {
    Settings().Values().SetValue(QStringLiteral("SortNotesReverse"), reverse);
    Load();
    TQuickNotesReport report(sources, {});
    test::TFakeTarget target;
    test::WriteToFake(report, target);

    // The page's lines (words at one height joined), the body only.
    QStringList lines;
    int page = -1;
    int y = -1;
    for (const test::TDrawn& d : target.Texts()) {
      if (d.Font.Size != 10 || d.Text.trimmed().isEmpty()) continue;
      if (d.Page != page || d.Y != y) {
        lines << QString();
        page = d.Page;
        y = d.Y;
      }
      lines.last() = (lines.last() + u' ' + d.Text.trimmed()).trimmed();
    }
    lines.removeAll(QStringLiteral("Quick Notes"));  // each page's title
    // A line that starts with neither a weekday nor a time continues the
    // note above it.
    static const QRegularExpression time(QStringLiteral("^\\d\\d:\\d\\d "));
    static const QRegularExpression heading(QStringLiteral("^[A-Z][a-z]+day, \\d\\d/\\d\\d/\\d{4}$"));
    QStringList entries;
    for (const QString& line : lines) {
      if (entries.isEmpty() || time.match(line).hasMatch() || heading.match(line).hasMatch()) {
        entries << line;
      } else {
        entries.last() += u' ' + line;
      }
    }

    auto expected = model;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const auto& a, const auto& b) { return reverse ? a.first > b.first : a.first < b.first; });
    QStringList modelEntries;
    QDate previous;
    for (const auto& [at, text] : expected) {
      const QDateTime when = QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(static_cast<qint64>(std::llround(at * 86400000.0)));
      if (when.date() != previous) {
        modelEntries << QLocale(QLocale::English).toString(when.date(), QStringLiteral("dddd, dd/MM/yyyy"));
        previous = when.date();
      }
      modelEntries << when.time().toString(QStringLiteral("HH:mm")) + u' ' + Words(text);
    }
    EXPECT_EQ(entries.join(u'\n').toStdString(), modelEntries.join(u'\n').toStdString()) << "reverse " << reverse;
  }
}

}  // namespace
}  // namespace zelvane
