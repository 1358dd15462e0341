// data/contacts/contact_names.h
// The rules of the contact editor's name fields, without a window.
//
// ComposeDisplayAs: the "Display as" choices made from the names and the
// text the field shows. F is the first name, a blank and the middle name,
// trimmed; L the last name. F only gives [F]; L only [L]; both give
// ["L, F", "F L"]; neither gives none. The field keeps the choice at index 0
// when the current text is empty or holds a comma, else at index 1 (lowered
// to the last choice there is); no choice leaves it empty.
// A custom text, one the user typed or a stored one that none of the
// choices composed before (`previousChoices`; at opening, none) nor now
// equals, is kept as it is and listed first: opening a contact never
// replaces a display text of its own, and typing a name leaves it alone.
//
// ComposeInitials: the first character of each non-empty name among first,
// middle and last, in that order, the letters a to z made capitals.
//
// CountryNames: the 249 names of the country list, in the list's order;
// MatchCountry gives the list's spelling of a text found in it without
// regard to case, or the text unchanged.
// Threads: pure functions.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvane {

struct TDisplayAsChoices {
  QStringList Choices;
  QString Text;  // what the field shows
};

TDisplayAsChoices ComposeDisplayAs(const QString& firstName, const QString& middleName, const QString& lastName,
                                   const QString& currentText, const QStringList& previousChoices = {});

QString ComposeInitials(const QString& firstName, const QString& middleName, const QString& lastName);

const QStringList& CountryNames();
QString MatchCountry(const QString& text);

}  // namespace zelvane
