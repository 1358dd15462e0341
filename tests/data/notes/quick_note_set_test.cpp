// Quick notes as the notes pane stores them: rich text made in a document
// with the formatting frame's attributes (bold, italic, underline, text and
// background colours, fonts and sizes), non-Latin text and a note of 100,000
// characters, saved into a real data file and read back; compared with what
// was made, then ordered, searched, deleted and restored as the pane, the
// find window and the deleted-items window do.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <map>
#include <random>

#include "data/deleted/deleted_items.h"
#include "data/dm/data_module.h"
#include "data/find/find_search.h"
#include "data/items/item_text.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/rtf/rich_text.h"
#include "data/rtf/rtf_writer.h"
#include "data/settings/program_settings.h"
#include "data/settings/registry_center.h"
#include "engine/sql/components/query.h"
#include "tests/data/items/item_file_fixture.h"
#include "tests/data/items/item_fixtures.h"

namespace zelvane::itemtest {
namespace {

// One run of text with the attributes the formatting frame sets.
struct TRun {
  QString Text;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  QColor Color{};       // invalid: the default
  QColor Background{};  // invalid: none
  QString Family{};     // empty: the document's
  int Points = 0;     // 0: the document's
};

constexpr double kMillisecond = 1.0 / 86400000;

// The memo's own font (the settings' notes font).
QFont NotesFont() { return QFont(QStringLiteral("DejaVu Sans"), 10); }

QTextCharFormat FormatOf(const TRun& run) {
  QTextCharFormat format;
  format.setFontWeight(run.Bold ? QFont::Bold : QFont::Normal);
  format.setFontItalic(run.Italic);
  format.setFontUnderline(run.Underline);
  if (run.Color.isValid()) format.setForeground(run.Color);
  if (run.Background.isValid()) format.setBackground(run.Background);
  if (!run.Family.isEmpty()) format.setFontFamilies({run.Family});
  if (run.Points != 0) format.setFontPointSize(run.Points);
  return format;
}

// The runs of a document, paragraph by paragraph ("\n" between), as the
// model describes them: neighbouring fragments of equal attributes merged.
std::vector<TRun> RunsOf(const QTextDocument& document) {
  std::vector<TRun> runs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin()) runs.push_back({QStringLiteral("\n")});
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat f = fragment.charFormat();
      TRun run{fragment.text(), f.fontWeight() >= QFont::Bold, f.fontItalic(), f.fontUnderline()};
      if (f.hasProperty(QTextFormat::ForegroundBrush)) run.Color = f.foreground().color();
      if (f.hasProperty(QTextFormat::BackgroundBrush)) run.Background = f.background().color();
      // A run without a font of its own shows the document's.
      run.Family = f.hasProperty(QTextFormat::FontFamilies) ? f.fontFamilies().toStringList().value(0)
                                                            : document.defaultFont().family();
      run.Points = f.hasProperty(QTextFormat::FontPointSize) ? static_cast<int>(f.fontPointSize())
                                                             : document.defaultFont().pointSize();
      runs.push_back(run);
    }
  }
  return runs;
}

std::string Describe(const TRun& r) {
  return QStringLiteral("[%1|b%2 i%3 u%4 c%5 bg%6 f%7 %8pt]")
      .arg(r.Text.left(20))
      .arg(r.Bold)
      .arg(r.Italic)
      .arg(r.Underline)
      .arg(r.Color.isValid() ? r.Color.name() : QStringLiteral("-"))
      .arg(r.Background.isValid() ? r.Background.name() : QStringLiteral("-"))
      .arg(r.Family)
      .arg(r.Points)
      .toStdString();
}

// What a reader of the note sees, run by run; runs that look the same are
// one run.
std::vector<std::string> Seen(const std::vector<TRun>& runs) {
  std::vector<std::string> seen;
  TRun current;
  bool open = false;
  const QFont documentFont = NotesFont();
  auto same = [](const TRun& a, const TRun& b) {
    return a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline && a.Color == b.Color &&
           a.Background == b.Background && a.Family == b.Family && a.Points == b.Points;
  };
  for (TRun run : runs) {
    if (run.Text.isEmpty()) continue;
    if (run.Family.isEmpty()) run.Family = documentFont.family();
    if (run.Points == 0) run.Points = documentFont.pointSize();
    if (open && (run.Text == QStringLiteral("\n") || current.Text == QStringLiteral("\n") || !same(current, run))) {
      seen.push_back(Describe(current) + current.Text.toStdString());
      open = false;
    }
    if (!open) {
      current = run;
      open = true;
    } else {
      current.Text += run.Text;
    }
  }
  if (open) seen.push_back(Describe(current) + current.Text.toStdString());
  return seen;
}

// The note's content as the pane stores it.
QString ContentOf(const std::vector<TRun>& paragraphs) {
  QTextDocument document;
  document.setDefaultFont(NotesFont());
  QTextCursor cursor(&document);
  for (const TRun& run : paragraphs) {
    if (run.Text == QStringLiteral("\n")) {
      cursor.insertBlock();
      continue;
    }
    cursor.insertText(run.Text, FormatOf(run));
  }
  return QString::fromLatin1(WriteRtf(document));
}

std::vector<TRun> Read(const QString& content) {
  QTextDocument document;
  document.setDefaultFont(NotesFont());
  LoadRichText(ToWindows1252(content), document);
  return RunsOf(document);
}

// The notes a user writes: every attribute of the frame, several scripts.
std::vector<std::vector<TRun>> NoteRuns() {
  const QColor red(0xff, 0, 0), blue(0, 0x33, 0x99), yellow(0xff, 0xff, 0);
  std::vector<std::vector<TRun>> notes{
      {{QStringLiteral("Plain shopping list")}},
      {{QStringLiteral("Call ")}, {QStringLiteral("Dr. Müller"), true}, {QStringLiteral(" about the ")},
       {QStringLiteral("results"), false, true}, {QStringLiteral("\n")}, {QStringLiteral("underlined"), false, false, true}},
      {{QStringLiteral("Red text"), false, false, false, red}, {QStringLiteral(" and "), false},
       {QStringLiteral("highlighted"), false, false, false, {}, yellow}},
      {{QStringLiteral("Courier 14"), false, false, false, {}, {}, QStringLiteral("Courier New"), 14},
       {QStringLiteral(" then "), false},
       {QStringLiteral("big blue bold"), true, false, false, blue, {}, QStringLiteral("Arial"), 28}},
      {{QStringLiteral("Встреча с Иваном в 10:00")}, {QStringLiteral("\n")},
       {QStringLiteral("Ελληνικά και 中文 и ещё"), true}, {QStringLiteral("\n")}, {QStringLiteral("עברית")}},
      {{QStringLiteral("Tabs\tand \\ braces {} stay")}, {QStringLiteral("\n")}, {QStringLiteral("\n")},
       {QStringLiteral("after an empty line")}},
  };
  // 100,000 characters, several paragraphs, with formatting now and then.
  std::vector<TRun> big;
  std::mt19937 random(7);
  int length = 0;
  while (length < 100000) {
    const int n = 50 + static_cast<int>(random() % 400);
    QString text;
    for (int i = 0; i < n; ++i) {
      const int kind = static_cast<int>(random() % 20);
      text += kind == 0 ? QChar(u' ') : kind == 1 ? QChar(0x0430 + static_cast<int>(random() % 32))
                                                  : QChar(u'a' + static_cast<int>(random() % 26));
    }
    text = text.left(std::min<int>(text.size(), 100000 - length));
    length += static_cast<int>(text.size());
    TRun run{text, random() % 5 == 0, random() % 7 == 0};
    if (random() % 9 == 0) run.Color = red;
    big.push_back(run);
    if (random() % 4 == 0 && length < 100000) big.push_back({QStringLiteral("\n")});
  }
  notes.push_back(big);
  return notes;
}

class QuickNoteSetTest : public ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    SetSettings(&settings);
  }
  void TearDown() override {
    SetSettings(nullptr);
    ItemFileTest::TearDown();
  }
  TRegistryCenter settings;
};

TEST_F(QuickNoteSetTest, FormattedNotesComeBackUnchangedAfterSavingAndReading) {
  const auto notesRuns = NoteRuns();
  TNoteList notes;
  std::vector<TNote*> made;
  for (std::size_t i = 0; i < notesRuns.size(); ++i) {
    auto* note = new TNote(&notes, ContentOf(notesRuns[i]));
    note->DateTime = At(2024, 2, 28 + static_cast<int>(i % 2), 9 + static_cast<int>(i));
    notes.Add(note);
    note->SaveToDataset(*dm->Q_Note);
    ASSERT_NE(note->ID(), 0);
    made.push_back(note);
  }
  // The stored text reads as what was written, attribute for attribute.
  for (std::size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(Seen(Read(made[i]->Content)), Seen(notesRuns[i])) << "note " << i;
  }

  dm->DB->Close();
  dm->RefreshAllDatasets();
  TNoteList loaded;
  loaded.LoadFromDataset(*dm->Q_Note);
  ASSERT_EQ(loaded.Count(), static_cast<int>(made.size()));
  for (TNote* note : loaded) {
    const TNote* original = notes.FindByID(note->ID());
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(note->Content, original->Content) << "the stored rich text changed";
    EXPECT_NEAR(note->DateTime, original->DateTime, kMillisecond);  // kept to the millisecond
  }
  // Read and written again, the text is the same: opening and leaving a
  // note changes nothing.
  for (TNote* note : loaded) {
    QTextDocument document;
    document.setDefaultFont(NotesFont());
    LoadRichText(ToWindows1252(note->Content), document);
    EXPECT_EQ(QString::fromLatin1(WriteRtf(document)), note->Content) << note->ID();
  }
  const TNote* big = loaded.FindByID(made.back()->ID());
  EXPECT_EQ(NotePlainText(*big).remove(QStringLiteral("\r\n")).size(), 100000);
}

TEST_F(QuickNoteSetTest, OrderSearchDeleteAndRestore) {
  // Thirty notes, saved out of order, some within the same minute.
  TNoteList notes;
  std::mt19937 random(11);
  std::vector<std::pair<double, QString>> model;
  const QStringList words{QStringLiteral("Milk"), QStringLiteral("молоко"), QStringLiteral("Γάλα"),
                          QStringLiteral("牛奶"), QStringLiteral("Crème brûlée")};
  for (int i = 0; i < 30; ++i) {
    const double at = At(2024, 3, 1 + static_cast<int>(random() % 5), 8 + static_cast<int>(random() % 10),
                         static_cast<int>(random() % 2));
    const QString text = words[i % words.size()] + QStringLiteral(" note %1").arg(i);
    std::vector<TRun> runs{{text, i % 2 == 0}};
    // Text Windows-1252 can hold may be stored plain (older notes, imports).
    const bool plainText = i % 3 == 0 && AnsiText(text) == text;
    auto* note = new TNote(&notes, plainText ? text : ContentOf(runs));
    note->DateTime = at;
    notes.Add(note);
    note->SaveToDataset(*dm->Q_Note);
    model.emplace_back(at, text);
  }
  TNoteList loaded;
  loaded.LoadFromDataset(*dm->Q_Note);
  auto plain = [](const TNote* note) { return NotePlainText(*note).remove(QStringLiteral("\r\n")); };

  for (const bool reverse : {false, true}) {
    settings.Values().SetValue(QStringLiteral("SortNotesReverse"), reverse);
    loaded.SortByDate();
    auto expected = model;
    std::stable_sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      return reverse ? a.first > b.first : a.first < b.first;
    });
    for (int i = 0; i < loaded.Count(); ++i) {
      EXPECT_NEAR(loaded[i]->DateTime, expected[static_cast<std::size_t>(i)].first, kMillisecond) << i;
    }
  }

  // Search: a note is found by a word inside its text, case ignored.
  TFindOptions options;
  for (const QString& word : {QStringLiteral("milk"), QStringLiteral("МОЛОКО"), QStringLiteral("γάλα"),
                              QStringLiteral("牛"), QStringLiteral("brûlée"), QStringLiteral("note 2"),
                              QStringLiteral("absent")}) {
    for (const TNote* note : loaded) {
      bool expected = false;
      for (const QString& part : word.split(u' ')) expected |= plain(note).contains(part, Qt::CaseInsensitive);
      EXPECT_EQ(CandidateMatches(FindWords(word, options.Mode), options, NoteTexts(*note)), expected)
          << word.toStdString() << " in " << plain(note).toStdString();
    }
  }
  // The non-Latin notes kept their text whether stored as rich or plain.
  for (const TNote* note : loaded) {
    bool known = false;
    for (const auto& entry : model) known |= entry.second == plain(note);
    EXPECT_TRUE(known) << plain(note).toStdString();
  }

  // Delete a third as the pane does; the deleted-items window lists them by
  // their text; restoring brings them back unchanged.
  std::map<std::int32_t, QString> deleted;
  std::vector<TNote*> toDelete;
  for (int i = 0; i < loaded.Count(); i += 3) toDelete.push_back(loaded[i]);
  for (TNote* note : toDelete) {
    deleted[note->ID()] = note->Content;
    loaded.DeleteNote(note);
  }
  TNoteList after;
  after.LoadFromDataset(*dm->Q_Note);
  EXPECT_EQ(after.Count(), 30 - static_cast<int>(deleted.size()));
  TDeletedIDs restore;
  for (const TDeletedRow& row : LoadDeletedItems()) {
    if (row.Kind != TDeletedKind::Note) continue;
    ASSERT_TRUE(deleted.count(row.ID));
    QTextDocument document;
    LoadRichText(ToWindows1252(deleted[row.ID]), document);
    EXPECT_EQ(row.Text.trimmed(), DocumentToPlainLines(document).trimmed());
    restore.Add(TDeletedKind::Note, row.ID);
  }
  EXPECT_EQ(restore.Notes.size(), deleted.size());
  RestoreItems(restore);
  after.LoadFromDataset(*dm->Q_Note);
  ASSERT_EQ(after.Count(), 30);
  for (const auto& [id, content] : deleted) {
    ASSERT_NE(after.FindByID(id), nullptr);
    EXPECT_EQ(after.FindByID(id)->Content, content);
  }
}

}  // namespace
}  // namespace zelvane::itemtest
