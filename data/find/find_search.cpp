/*
 * Splits a search text into words and decides whether one candidate contains them.
 * AppointmentTexts, NoteTexts and ContactTexts supply a candidate's texts as functions, and
 * CandidateMatches calls these only as far as the verdict needs, testing each word through
 * WordInText. NoteResultText takes no part in the matching; it only shapes a note for display.
 */
#include "data/find/find_search.h"

#include <optional>

#include "data/items/appointment.h"
#include "data/items/contact.h"
#include "data/items/item_text.h"
#include "data/items/note.h"
#include "data/shared/wide_find.h"

namespace zelvane {

QStringList FindWords(const QString& text, TFindMode mode) {
  if (text.trimmed().isEmpty()) return {};
  // The phrase is returned untrimmed, so blanks at its ends are searched for as well.
  if (mode == TFindMode::ExactPhrase) return {text};
  QStringList words;
  QString word;
  QChar quote;
  const auto finish = [&] {
    if (!word.isEmpty()) words << word;
    word.clear();
  };
  // A quote groups a phrase only where a word begins, and closes it only
  // where the phrase ends (before a blank or at the end): an apostrophe
  // inside a name (O'Brien, don't) is part of the word.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool wordEnds = i + 1 == text.size() || text[i + 1] == QLatin1Char(' ');
    if (!quote.isNull()) {
      // With 'don't go' in single quotes, the inner apostrophe is followed by "t" and joins the
      // word; the last one ends the text and closes the phrase, giving don't go.
      if (c == quote && wordEnds) {
        quote = QChar();
        finish();
      } else {
        word += c;
      }
    } else if ((c == QLatin1Char('"') || c == QLatin1Char('\'')) && word.isEmpty()) {
      quote = c;
    } else if (c == QLatin1Char(' ')) {
      finish();
    } else {
      word += c;
    }
  }
  // Takes the last word, and also a phrase whose quote was never closed: "red car without its end
  // quote is still one word, blank included.
  finish();
  return words;
}

bool WordInText(const QString& text, const QString& word, const TFindOptions& options) {
  if (word.isEmpty() || text.isEmpty()) return false;
  unsigned flags = kFindDown;
  if (options.CaseSensitive) flags |= kFindMatchCase;
  if (options.WholeWords) flags |= kFindWholeWord;
  int start = 0;
  int length = 0;
  return WideFindText(text, word, flags, start, length);
}

bool CandidateMatches(const QStringList& words, const TFindOptions& options, const std::vector<TTextSource>& texts) {
  if (words.isEmpty()) return false;
  // An unset entry means not made yet, so a text that turned out empty is not made again for the
  // next word.
  std::vector<std::optional<QString>> made(texts.size());
  const auto found = [&](const QString& word) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (!made[i]) made[i] = texts[i]();
      if (WordInText(*made[i], word, options)) return true;
    }
    return false;
  };
  const bool all = options.Mode == TFindMode::AllWords;
  for (const QString& word : words) {
    const bool hit = found(word);
    if (all && !hit) return false;
    if (!all && hit) return true;
  }
  // Reaching this point means no word was missing in AllWords mode, or that none was found in the
  // other modes.
  return all;
}

std::vector<TTextSource> AppointmentTexts(TAppointment& item) {
  // The functions hold a reference, so the item must outlive the returned list. The description
  // comes first, so a word found there needs no conversion of the notes.
  return {[&item] { return item.Description; }, [&item] { return NotesPlainText(item.GetNotes()); },
          [&item] { return item.GetAssigneesText(); }, [&item] { return item.GetCategoriesText(); }};
}

QString NoteResultText(const TNote& note) {
  QString text = NotePlainText(note);
  // The pair is replaced before the single characters; otherwise each "\r\n" would leave two
  // blanks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text = text.trimmed();
  if (text.size() > 200) text = text.left(197) + QStringLiteral("...");
  return text;
}

std::vector<TTextSource> NoteTexts(const TNote& note) {
  return {[&note] { return NotePlainText(note); }};
}

std::vector<TTextSource> ContactTexts(const TContact& contact) {
  return {[&contact] {
            return QStringList{contact.FirstName, contact.MiddleName, contact.LastName, contact.Initials,
                               contact.DisplayAs, contact.Email,      contact.PostAddr1, contact.PostAddr2,
                               contact.City,      contact.State, contact.Country,    contact.Company,   contact.JobTitle,
                               contact.User1,     contact.User2,      contact.User3,     contact.User4}
                .join(QLatin1Char('\n'));
          },
          [&contact] { return NotesPlainText(contact.Notes); }};
}

}  // namespace zelvane
