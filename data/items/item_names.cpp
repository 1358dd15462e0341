// Names of categories and assignees and the IDs an item keeps for them.
#include "data/items/item_names.h"

#include <QStringList>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/item_row.h"
#include "data/shared/text_routines.h"
#include "data/texts/data_texts.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

TNameQuestion*& RegisteredQuestion() {
  static TNameQuestion* question = nullptr;
  return question;
}

}  // namespace

void SetNameQuestion(TNameQuestion* question) {
  RegisteredQuestion() = question;
}

TNameQuestion* NameQuestion() {
  return RegisteredQuestion();
}

namespace {

// A live copy of the query (same database, same SQL), so that looking names
// up never moves the shared dataset.
void OpenPrivateCopy(vsx::TVSXQuery& query, vsx::TVSXQuery& copy) {
  copy.SetDatabaseName(query.DatabaseName());
  copy.SetSessionName(query.SessionName());
  copy.SetSQL(query.SQL());
  copy.SetRequestLive(true);
  copy.Open();
}

bool LocateName(vsx::TVSXQuery& query, const QString& field, const QString& name) {
  if (field.isEmpty()) return false;
  return query.Locate(field.toStdString(), platform::VarFromWideString(name.toStdU16String()),
                      platform::loCaseInsensitive);
}

QString WideValue(const vsx::TVSXQuery& query, const QString& field) {
  return QString::fromStdU16String(query.FieldByName(field.toStdString())->GetAsWideString());
}

// A name the column cannot keep whole is refused: cut, it would never be
// found by its full text again, and each later use would add it once more.
void SetWideValue(vsx::TVSXQuery& query, const char* field, const QString& value) {
  SetFieldWideTextWhole(*query.FieldByName(field), value);
}

// Appends a contact (an assignee) or a category named `name`; the private
// copy then stands on its row.
void AddName(vsx::TVSXQuery& query, vsx::TVSXQuery& copy, const QString& fieldName, const QString& name,
             bool contact) {
  copy.Append();
  try {
    if (contact) {
      const TContactName parts = SplitContactName(name);
      // The name is kept whole in DisplayAs, where it is looked up; the
      // initials and name parts are made from it and may be shortened.
      SetFieldWideText(*copy.FieldByName(fieldName.toStdString()), parts.Initials);
      SetFieldWideText(*copy.FieldByName("FirstName"), parts.FirstName);
      SetFieldWideText(*copy.FieldByName("MiddleName"), parts.MiddleName);
      SetFieldWideText(*copy.FieldByName("LastName"), parts.LastName);
      SetWideValue(copy, "DisplayAs", parts.DisplayAs);
      copy.FieldByName("Assignee")->SetAsBoolean(true);
    } else {
      SetWideValue(copy, fieldName.toStdString().c_str(), name);
    }
    copy.Post();
  } catch (...) {
    copy.Cancel();
    throw;
  }
  if (DM != nullptr) DM->ReopenKeepingRecord(copy, fieldName);
  query.Close();
  query.Open();
}

}  // namespace

void NamesToIDs(vsx::TVSXQuery& query, const QString& fieldName, const QString& altFieldName,
                const QString& text, bool askToAdd, TArrayOfInteger& ids) {
  vsx::TVSXQuery copy(nullptr);
  OpenPrivateCopy(query, copy);
  ids.clear();
  const bool contact = copy.FindField("Assignee") != nullptr;
  QStringList names;
  ExtractWideFields(QStringLiteral(";"), QStringLiteral(" "), text, names);
  for (const QString& name : names) {
    bool found = LocateName(copy, fieldName, name) || LocateName(copy, altFieldName, name);
    if (!found && askToAdd && !name.isEmpty() && NameQuestion() != nullptr) {
      // A name its column cannot keep whole is refused before anyone is asked.
      CheckTextFits(name, copy.FieldByName(contact ? "DisplayAs" : fieldName.toStdString())->Size());
      const QString question = DataModuleText(contact ? 10 : 11).replace(QStringLiteral("%s"), name);
      if (NameQuestion()->AskToAdd(question)) {
        AddName(query, copy, fieldName, name, contact);
        found = true;
      }
    }
    if (found) ids.push_back(copy.FieldByName("ID")->GetAsInteger());
  }
}

void IDsToNames(vsx::TVSXQuery& query, const QString& fieldName, QString& text, const TArrayOfInteger& ids,
                const QString& altFieldName) {
  text.clear();
  if (ids.empty()) return;
  vsx::TVSXQuery copy(nullptr);
  OpenPrivateCopy(query, copy);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // An ID that is not found still takes its place between separators.
    if (i > 0) text += QLatin1Char(';');
    if (!copy.Locate("ID", platform::VarFromInteger(ids[i]), 0)) continue;
    QString name = WideValue(copy, fieldName);
    if (name.trimmed().size() <= 1 && !altFieldName.isEmpty()) name = WideValue(copy, altFieldName);
    text += name;
  }
}

QString TAppointment::GetCategoriesText() {
  if (m_categoriesText.isEmpty() && !m_categoryIDs.empty() && DM != nullptr) {
    IDsToNames(*DM->Q_Category, QStringLiteral("Name"), m_categoriesText, m_categoryIDs, QString());
  }
  return m_categoriesText;
}

QString TAppointment::GetAssigneesText() {
  if (m_assigneesText.isEmpty() && !m_assigneeIDs.empty() && DM != nullptr) {
    IDsToNames(*DM->Q_Contact, QStringLiteral("Initials"), m_assigneesText, m_assigneeIDs,
               QStringLiteral("DisplayAs"));
  }
  return m_assigneesText;
}

void TAppointment::SetCategoriesText(const QString& text, bool askToAdd, bool /*fromEditor*/) {
  if (DM == nullptr) return;
  TArrayOfInteger ids;
  NamesToIDs(*DM->Q_Category, QStringLiteral("Name"), QString(), text, askToAdd, ids);
  SetCategoryIDs(ids);
}

void TAppointment::SetAssigneesText(const QString& text, bool askToAdd, bool /*fromEditor*/) {
  if (DM == nullptr) return;
  TArrayOfInteger ids;
  NamesToIDs(*DM->Q_Contact, QStringLiteral("Initials"), QStringLiteral("DisplayAs"), text, askToAdd, ids);
  SetAssigneeIDs(ids);
}

TContactName SplitContactName(const QString& text) {
  TContactName name;
  name.DisplayAs = text;
  QStringList fields;
  ExtractWideFields(QStringLiteral(" "), QStringLiteral(" "), text, fields);
  QStringList words;
  for (const QString& field : fields) {
    if (!field.isEmpty()) words << field;
  }
  if (words.size() == 1) {
    name.FirstName = text;
    name.Initials = text.left(1);
    return name;
  }
  if (words.isEmpty()) return name;
  name.FirstName = words[0];
  if (words.size() == 2) {
    name.LastName = words[1];
  } else if (words.size() == 3) {
    name.MiddleName = words[1];
    name.LastName = words[2];
  } else {
    name.MiddleName = words[1];
    name.LastName = words.mid(2).join(QLatin1Char(' ')).trimmed();
  }
  for (const QString& word : words) name.Initials += word.left(1);
  return name;
}

void SplitContactName(const QString& text, QString& firstName, QString& middleName, QString& lastName,
                      QString& displayAs, QString& initials) {
  const TContactName name = SplitContactName(text);
  firstName = name.FirstName;
  middleName = name.MiddleName;
  lastName = name.LastName;
  displayAs = name.DisplayAs;
  initials = name.Initials;
}

}  // namespace zelvane
