// ui/dialogs/print/contacts_report.h
// TContactsReport: the Contacts tab's report: each contact's details as
// label and value lines under the contact's display name, in the order of
// the contact query (by display name).
//
// Contacts: all undeleted contacts, or with "&Selected" those of the
// selected cards, in card order, found by UID (a card whose contact has
// gone is skipped). They are read through a private copy of the data
// module's contact query, so the main window's current contact stays.
// Lines (ContactLines): a line is printed when its value is not empty, but
// "Assignee: " always (yes or no), "Birthday: " when the date is not 0,
// "Mailing address: " when either address line is not empty (the second
// line follows without a label), the four user fields under the captions of
// the settings "UserField1" to "UserField4" followed by ":", and the notes
// as plain text, wrapped, when they have visible text.
// Title "Contacts"; document "Zelvane - Contacts".
// Threads: user-interface thread only.
#pragma once

#include <QStringList>
#include <vector>

#include "data/items/contact.h"
#include "ui/dialogs/print/print_sources.h"
#include "ui/dialogs/print/report_choices.h"
#include "ui/dialogs/print/report_frame.h"

namespace zelvane {

struct TContactLine {
  QString Label;  // bold; empty for the second address line
  QString Value;
  bool Wrap = false;
};

// userFieldCaptions: the four user-field captions.
std::vector<TContactLine> ContactLines(const TContact& contact, const QStringList& userFieldCaptions);
QStringList UserFieldCaptions();

class TContactsReport : public TReportOf<TContactChoices> {
 public:
  using TReportOf::TReportOf;

  QString Title() override;
  QString DocumentName() override;
  bool Collect() override;
  void WriteRows(TReportPage& page) override;

 private:
  TContactList m_contacts;
};

}  // namespace zelvane
