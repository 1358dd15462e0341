// tests/data/contacts/contact_set_model.h
// A generated set of contacts with the edges users meet, and an independent
// model of what the organiser does with them: the order of the cards (by
// display name, as a desktop address book sorts), which contacts a search
// finds, and the lines the contact report prints. Written from the rules a
// user reads, not from the code under test.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "data/items/contact.h"
#include "platform/date_time.h"

namespace zelvane::contactmodel {

// The class-library day number of a date.
inline double DayNumber(const QDate& date) { return static_cast<double>(QDate(1899, 12, 30).daysTo(date)); }

// ---- generation ----------------------------------------------------------

inline const QStringList& FirstNames() {
  static const QStringList names{
      QStringLiteral("Ann"),     QStringLiteral("ann"),    QStringLiteral("Émile"),  QStringLiteral("Emile"),
      QStringLiteral("Zoë"),     QStringLiteral("Zoe"),    QStringLiteral("Ölmez"),  QStringLiteral("Åsa"),
      QStringLiteral("Иван"),    QStringLiteral("Ёлка"),   QStringLiteral("Σοφία"),  QStringLiteral("王伟"),
      QStringLiteral("Chloé"),   QStringLiteral("chloe"),  QStringLiteral("Renée"),  QStringLiteral("Zdeněk"),
      QStringLiteral("José"),    QStringLiteral("Jose"),   QStringLiteral("Nuño"),   QStringLiteral("Mary-Ann"),
      QString(),                 QString(),                QStringLiteral("Søren"),  QStringLiteral("Þóra"),
  };
  return names;
}
inline const QStringList& LastNames() {
  static const QStringList names{
      QStringLiteral("Lee"),      QStringLiteral("lee"),      QStringLiteral("Müller"),  QStringLiteral("Muller"),
      QStringLiteral("Mueller"),  QStringLiteral("O'Brien"),  QStringLiteral("Ångström"), QStringLiteral("Zola"),
      QStringLiteral("Петров"),   QStringLiteral("Иванова"),  QStringLiteral("Παπαδόπουλος"), QStringLiteral("李"),
      QStringLiteral("de la Cruz"), QStringLiteral("van Dijk"), QStringLiteral("Čapek"),  QStringLiteral("Capek"),
      QStringLiteral("Škoda"),    QStringLiteral("Abbott"),   QStringLiteral("abbot"),   QString(),
      QString(),                  QStringLiteral("Ñandú"),    QStringLiteral("Éclair"),  QStringLiteral("eclair"),
  };
  return names;
}
inline const QStringList& Companies() {
  static const QStringList names{QStringLiteral("Acme Ltd"), QStringLiteral("Žluťoučký kůň s.r.o."),
                                 QStringLiteral("Вектор"), QStringLiteral("北京公司"), QString(), QString()};
  return names;
}

// A text of exactly `length` characters made of `seed`.
inline QString Long(const QString& seed, int length) {
  QString text;
  while (text.size() < length) text += seed;
  return text.left(length);
}

// Roughly 300 contacts: empty names, only a company, accented and non-Latin
// names, fields filled to their columns' sizes, two-line and line-broken
// addresses, 29 February birthdays, exact duplicates and names that differ
// only in case or accents.
inline std::vector<TContact> GenerateContacts(unsigned seed, int count) {
  std::mt19937 random(seed);
  auto pick = [&](const QStringList& list) { return list[static_cast<int>(random() % list.size())]; };
  auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  std::vector<TContact> contacts;
  for (int i = 0; i < count; ++i) {
    TContact c;
    c.FirstName = pick(FirstNames());
    c.LastName = pick(LastNames());
    if (chance(15)) c.MiddleName = chance(50) ? QStringLiteral("Maria") : QStringLiteral("Đức");
    c.Company = pick(Companies());
    // The display name as the editor composes it (last name first), or as
    // users type their own; a company alone stands for a contact without
    // names.
    const QString first = (c.FirstName + u' ' + c.MiddleName).trimmed();
    if (!c.LastName.isEmpty() && !first.isEmpty()) {
      c.DisplayAs = chance(70) ? c.LastName + QStringLiteral(", ") + first : first + u' ' + c.LastName;
    } else if (!c.LastName.isEmpty() || !first.isEmpty()) {
      c.DisplayAs = c.LastName.isEmpty() ? first : c.LastName;
    } else {
      c.DisplayAs = c.Company;
    }
    if (!c.FirstName.isEmpty() || !c.LastName.isEmpty()) c.Initials = (c.FirstName.left(1) + c.LastName.left(1)).toUpper();
    c.Assignee = chance(20);
    if (chance(60)) c.Email = QStringLiteral("person%1@example.com").arg(i);
    if (chance(30)) c.Web = QStringLiteral("www.example.org/~p%1").arg(i);
    if (chance(50)) c.PhoneHome = QStringLiteral("+44 20 7946 %1").arg(i, 4, 10, QChar(u'0'));
    if (chance(30)) c.PhoneWork = QStringLiteral("(555) 01%1").arg(i % 100, 2, 10, QChar(u'0'));
    if (chance(30)) c.PhoneMobile = QStringLiteral("07700 9%1").arg(i, 5, 10, QChar(u'0'));
    if (chance(10)) c.Fax = QStringLiteral("fax %1").arg(i);
    switch (random() % 4) {
      case 0: break;
      case 1: c.PostAddr1 = QStringLiteral("%1 Rue de l'Église").arg(i); break;
      case 2:
        c.PostAddr1 = QStringLiteral("Flat %1").arg(i);
        c.PostAddr2 = QStringLiteral("ул. Ленина, д. 5");
        break;
      default: c.PostAddr1 = QStringLiteral("Unit %1\r\nHarbour Road").arg(i); break;  // pasted on two lines
    }
    if (chance(50)) c.City = chance(50) ? QStringLiteral("Zürich") : QStringLiteral("Łódź");
    if (chance(40)) c.Zip = QStringLiteral("%1").arg(10000 + i);
    if (chance(30)) c.State = QStringLiteral("Île-de-France");
    if (chance(50)) c.Country = chance(50) ? QStringLiteral("Côte D'Ivoire") : QStringLiteral("Germany");
    if (chance(20)) c.JobTitle = QStringLiteral("Ingénieur");
    if (chance(10)) c.User1 = QStringLiteral("chess");
    if (chance(10)) c.User4 = QStringLiteral("日本語");
    switch (random() % 5) {
      case 0: c.Birthdate = DayNumber(QDate(2000, 2, 29)); break;
      case 1: c.Birthdate = DayNumber(QDate(1961 + static_cast<int>(random() % 40), 1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28))); break;
      case 2: c.Birthdate = DayNumber(QDate(1904, 2, 29)); break;
      default: break;
    }
    c.RemindOnBirthday = c.Birthdate != 0 && chance(50);
    if (chance(30)) c.Notes = QStringList{QStringLiteral("{\\rtf1\\ansi\\deff0 Met at the fair, likes \\b tea\\b0 .\\par"),
                                          QStringLiteral("Second line \\u1044?\\u1072? number %1\\par}").arg(i)};
    // Every field filled to its column's size.
    if (i % 37 == 5) {
      c.FirstName = Long(QStringLiteral("Élise"), 50);
      c.LastName = Long(QStringLiteral("Łukasiewicz-"), 50);
      c.MiddleName = Long(QStringLiteral("Ж"), 50);
      c.DisplayAs = Long(c.LastName + QStringLiteral(", ") + c.FirstName, 100);
      c.Initials = QStringLiteral("ÉŁЖ");
      c.Email = Long(QStringLiteral("x"), 38) + QStringLiteral("@example.com");
      c.PostAddr1 = Long(QStringLiteral("Straße "), 50);
      c.PostAddr2 = Long(QStringLiteral("Корпус "), 50);
      c.City = Long(QStringLiteral("Llanfair"), 50);
      c.State = Long(QStringLiteral("Ω"), 30);
      c.Country = Long(QStringLiteral("Ü"), 50);
      c.Company = Long(QStringLiteral("公司"), 50);
      c.JobTitle = Long(QStringLiteral("Head of "), 50);
      c.User2 = Long(QStringLiteral("u"), 50);
    }
    contacts.push_back(c);
    // An exact duplicate now and then, as an import twice makes.
    if (i % 41 == 7) {
      TContact copy = c;
      copy.UID = TContact().UID;
      contacts.push_back(copy);
    }
  }
  return contacts;
}

// The notes the generator writes, as a reader sees them: two lines, the
// second ending in the contact's number. Empty without notes.
inline QStringList NotesModelLines(const TContact& c) {
  if (c.Notes.isEmpty()) return {};
  const QString second = c.Notes.value(1);
  const qsizetype at = second.lastIndexOf(QStringLiteral("number ")) + 7;
  return {QStringLiteral("Met at the fair, likes tea."),
          QStringLiteral("Second line Да number ") + second.mid(at, second.indexOf(u'\\', at) - at)};
}

// ---- the order of the cards ------------------------------------------------
// As an address book sorts names: letters by their base letter whatever the
// case or accents (é beside e, Ö beside O), then accents (none first), then
// case (lower first); blanks and punctuation before digits before letters;
// a name that begins another sorts first; an empty name first of all.

struct TSortKey {
  std::vector<std::pair<int, int>> Bases;  // (kind, code)
  std::vector<QString> Accents;
  std::vector<int> Cases;
  auto Tie() const { return std::tie(Bases, Accents, Cases); }
};

// Letters with a stroke have no decomposition but are read as their base
// letter with a mark (Đức beside Duc, Łódź beside Lodz, Søren beside Soren).
inline QString Decomposed(QChar c) {
  static const QString stroked = QStringLiteral("ĐđŁłØøĦħ");
  static const QString bases = QStringLiteral("DdLlOoHh");
  const qsizetype at = stroked.indexOf(c);
  if (at >= 0) return bases.at(at) + QStringLiteral("\u0338");
  return QString(c).normalized(QString::NormalizationForm_D);
}

inline TSortKey SortKey(const QString& text) {
  TSortKey key;
  for (const QChar c : text) {
    const QString decomposed = Decomposed(c);
    const QChar base = decomposed.at(0);
    int kind = 1;
    if (base.isDigit()) kind = 2;
    if (base.isLetter()) kind = 3;
    if (c.unicode() < 0x20) kind = 0;
    key.Bases.emplace_back(kind, kind == 3 ? base.toLower().unicode() : base.unicode());
    key.Accents.push_back(decomposed.mid(1));
    key.Cases.push_back(base.isUpper() ? 1 : 0);
  }
  return key;
}

inline bool SortsBefore(const QString& a, const QString& b) { return SortKey(a).Tie() < SortKey(b).Tie(); }

// ---- search ---------------------------------------------------------------
// A contact is found by a word (case ignored) that lies inside one of its
// names, initials, display name, e-mail, address lines, city, state,
// country, company, job title or user fields, or in the text of its notes;
// phones, fax, ZIP and web page are not searched. An apostrophe inside a
// word is part of it.

inline QStringList SearchedFields(const TContact& c) {
  return {c.FirstName, c.MiddleName, c.LastName, c.Initials, c.DisplayAs, c.Email, c.PostAddr1, c.PostAddr2,
          c.City,      c.State,      c.Country,  c.Company,  c.JobTitle,  c.User1, c.User2,     c.User3,
          c.User4};
}

// "Any word": the words are the text's parts between blanks.
inline bool ModelFinds(const TContact& c, const QString& text, const QString& notesText) {
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    for (const QString& field : SearchedFields(c)) {
      if (field.contains(word, Qt::CaseInsensitive)) return true;
    }
    if (notesText.contains(word, Qt::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace zelvane::contactmodel
