// data/items/item_names.h
// Names of categories and assignees typed as text ("Home;Garden",
// "ALS;Bob Ray") and the IDs an item keeps for them.
//
// NamesToIDs: each ";"-separated name is looked up without regard to case in
// FieldName of the query's rows, then in AltFieldName; a name found in
// neither may be added after a question (contacts: IDS_10, categories:
// IDS_11). The question goes to the registered TNameQuestion; with none, and
// when the name is empty, the answer is No. Names keep their order and
// duplicates give duplicate IDs.
// IDsToNames: the names of the IDs joined by ";", an ID that is not found
// leaving an empty place; a name of at most one character (after trimming)
// gives way to AltFieldName's value.
// SplitContactName: a typed name into first, middle and last name, display
// name and initials (one to four and more words).
// Both lookups read a private copy of the query (same SQL, same database), so
// the shared datasets do not move. SQL is never built from a name.
// Threads: user-interface thread only.
#pragma once

#include <QString>

#include "data/shared/int_array.h"

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

// Asked whether a name that is not found should be added; `question` is the
// whole localised text. The user interface registers one.
class TNameQuestion {
 public:
  virtual ~TNameQuestion() = default;
  virtual bool AskToAdd(const QString& question) = 0;
};
void SetNameQuestion(TNameQuestion* question);
TNameQuestion* NameQuestion();

void NamesToIDs(vsx::TVSXQuery& query, const QString& fieldName, const QString& altFieldName,
                const QString& text, bool askToAdd, TArrayOfInteger& ids);
void IDsToNames(vsx::TVSXQuery& query, const QString& fieldName, QString& text, const TArrayOfInteger& ids,
                const QString& altFieldName);

struct TContactName {
  QString FirstName;
  QString MiddleName;
  QString LastName;
  QString DisplayAs;
  QString Initials;
};
void SplitContactName(const QString& text, QString& firstName, QString& middleName, QString& lastName,
                      QString& displayAs, QString& initials);
TContactName SplitContactName(const QString& text);

}  // namespace zelvane
