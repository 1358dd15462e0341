/*
 * Reads contact rows through a query of its own and prints each contact as a block of label and
 * value lines under a heading. Collect fills m_contacts and tells whether there is anything to
 * print; WriteRows walks that list, so it needs Collect to have run. ContactLines decides which
 * lines a contact gets and knows nothing of pages, while WriteRows places them by moving page.Y
 * down.
 */
#include "ui/dialogs/print/contacts_report.h"

#include <QHash>

#include "data/dm/data_module.h"
#include "data/items/item_text.h"
#include "data/settings/program_settings.h"
#include "data/shared/date_captions.h"
#include "engine/sql/components/query.h"
#include "ui/dialogs/print/print_canvas.h"
#include "ui/dialogs/print/print_texts.h"
#include "ui/dialogs/print/task_selection.h"

namespace zelvane {

QStringList UserFieldCaptions() {
  QStringList captions;
  for (int i = 1; i <= 4; ++i) captions << Settings().Values().GetString(QStringLiteral("UserField%1").arg(i));
  return captions;
}

std::vector<TContactLine> ContactLines(const TContact& contact, const QStringList& userFieldCaptions) {
  std::vector<TContactLine> lines;
  // Drops empty values, so plain text fields need no test of their own; fields with another rule
  // push their line directly.
  auto add = [&lines](int ids, const QString& value) {
    if (!value.isEmpty()) lines.push_back({PrintText(ids), value, false});
  };
  add(51, contact.FirstName);
  add(55, contact.MiddleName);
  add(59, contact.LastName);
  add(63, contact.Initials);
  lines.push_back({PrintText(67), YesNoText(contact.Assignee), false});
  add(71, contact.Email);
  add(75, contact.Web);
  if (contact.Birthdate != 0) lines.push_back({PrintText(79), ShortDateText(contact.Birthdate), false});
  add(83, contact.PhoneHome);
  add(87, contact.PhoneWork);
  add(91, contact.PhoneMobile);
  add(95, contact.Fax);
  // With only PostAddr2 filled, say "Flat 3", this pushes the label with an empty value and the
  // next test pushes "Flat 3" without a label, so the label still stands above the text.
  if (!contact.PostAddr1.isEmpty() || !contact.PostAddr2.isEmpty()) {
    lines.push_back({PrintText(99), contact.PostAddr1, false});
  }
  if (!contact.PostAddr2.isEmpty()) lines.push_back({QString(), contact.PostAddr2, false});
  add(105, contact.City);
  add(109, contact.Zip);
  add(113, contact.State);
  add(117, contact.Country);
  add(121, contact.Company);
  add(125, contact.JobTitle);
  const QString user[4] = {contact.User1, contact.User2, contact.User3, contact.User4};
  for (int i = 0; i < 4; ++i) {
    // value(i) gives an empty string when the list has fewer than four captions, so the label
    // becomes ":" instead of the code reading past the end.
    if (!user[i].isEmpty()) lines.push_back({userFieldCaptions.value(i) + u':', user[i], false});
  }
  const QString notes = NotesPlainText(contact.Notes);
  // Trimming serves the test only; the notes keep their own spacing in print.
  if (!notes.trimmed().isEmpty()) lines.push_back({PrintText(141), notes, true});
  return lines;
}

QString TContactsReport::Title() {
  return PrintText(49);
}

QString TContactsReport::DocumentName() {
  return PrintText(48);
}

bool TContactsReport::Collect() {
  // Keeps a repeated Collect from adding to the contacts of the one before.
  m_contacts.Clear();
  if (DM == nullptr || DM->Q_Contact == nullptr) return false;
  // The same rows as the shared query, without moving it.
  vsx::TVSXQuery query(nullptr);
  query.SetDatabaseName(DM->Q_Contact->DatabaseName());
  query.SetSessionName(DM->Q_Contact->SessionName());
  query.SetSQL(DM->Q_Contact->SQL());
  query.Open();
  if (!m_choices.Selected) {
    m_contacts.LoadFromDataset(query);
    return m_contacts.Count() > 0;
  }
  TContactList all;
  all.LoadFromDataset(query);
  QHash<QString, TContact*> byUID;
  // The first row with a UID, as a search of the query would find it.
  for (int i = 0; i < all.Count(); ++i) {
    // A plain insert would replace the earlier entry and let the last duplicate win.
    if (!byUID.contains(all[i]->UID)) byUID.insert(all[i]->UID, all[i]);
  }
  for (const QString& uid : m_sources.SelectedContactUIDs) {
    const TContact* found = byUID.value(uid);
    if (found == nullptr) continue;
    // The list all ends with this function and byUID only points into it, so the report needs its
    // own copy.
    auto contact = std::make_unique<TContact>(*found);
    m_contacts.Add(std::move(contact));
  }
  return m_contacts.Count() > 0;
}

void TContactsReport::WriteRows(TReportPage& page) {
  const int m = page.Margin();
  const int r = page.Right();
  const int f = m_choices.FontSize;
  const QStringList captions = UserFieldCaptions();
  for (int i = 0; i < m_contacts.Count(); ++i) {
    const TContact& contact = *m_contacts[i];
    page.Y += page.Mm(10);
    TPrintCanvas& canvas = page.Canvas();
    canvas.SetPenWidth(page.Mm(0.1));
    canvas.Polyline({{m, page.Y - page.Mm(0.2)}, {r, page.Y - page.Mm(0.2)}});
    canvas.SetFont({f + 2, true, false});
    PrintWrappedText(page, contact.DisplayAs, m, r, false);
    // The height is taken before the font changes, so the step fits the heading, which is 2 points
    // larger than the lines below.
    page.Y += page.Mm(5) + page.Canvas().TextHeight(QStringLiteral("X"));
    // The value column: measured in the bold label font.
    page.Canvas().SetFont({f, true, false});
    const int v = m + page.Canvas().TextWidth(QStringLiteral("XXXXXXXXXXXXXX"));
    for (const TContactLine& line : ContactLines(contact, captions)) {
      if (!line.Label.isEmpty()) {
        page.Canvas().SetFont({f, true, false});
        // Label before value: if the label starts a new page, page.Y has already moved and the
        // value lands beside it.
        PrintWrappedText(page, line.Label, m, r, false);
      }
      page.Canvas().SetFont({f, false, false});
      PrintWrappedText(page, line.Value, v, r, line.Wrap);
      // Printing leaves Y at the top of the last line, so one text height is still needed to clear
      // it.
      page.Y += page.Mm(0.2) + page.Canvas().TextHeight(QStringLiteral("X"));
    }
  }
}

}  // namespace zelvane
