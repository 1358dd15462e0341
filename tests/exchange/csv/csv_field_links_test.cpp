// The field-link dialog's state and the list models the dialog shows.
#include "exchange/csv/csv_field_links.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/texts/localized_texts.h"
#include "data/texts/translation_file.h"
#include "exchange/csv/csv_field_links_model.h"
#include "exchange/csv/csv_import_fields.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// Checks how the columns of a CSV file are paired with the fields of an import mode, first in the
// plain TCsvFieldLinks state and then through the list models built on it. A link is a pair of
// indexes, the internal field first and the external column second. Internal indexes count within
// one mode's own field list, so Field looks them up by target for the mode in use. Links keep the
// order in which they were made, and an internal field can be linked only once.
int Field(TCsvImportMode mode, TCsvItemTarget target) {
  return CsvInternalFieldIndex(mode, target);
}

TEST(CsvImportFieldsTest, ModesListTheirFieldsInOrder) {
  // Collects the captions in field order. That order matters because links store positions in this
  // list, so moving a field changes what an index means.
  auto captions = [](TCsvImportMode mode) {
    QStringList list;
    for (const TCsvInternalField& f : CsvInternalFields(mode)) list << CsvInternalFieldCaption(f);
    return list;
  };
  EXPECT_EQ(captions(TCsvImportMode::Todo),
            (QStringList{"Description", "TaskOrder", "Priority", "Created", "Color", "By day", "Completed",
                         "Completed Date", "Duration", "Reminder On/Off", "Reminder Date", "Reminder Time",
                         "Recurring String", "Categories", "Assignees", "Always Visible", "Status", "Subtask Of",
                         "Notes"}));
  EXPECT_EQ(captions(TCsvImportMode::Scheduled),
            (QStringList{"Description", "Created", "Color", "Begin Date", "Begin Time", "End Date", "End Time",
                         "Completed", "Completed Date", "Reminder On/Off", "Reminder Date", "Reminder Time",
                         "Recurring String", "Categories", "Assignees", "Status", "Notes"}));
  const QStringList contacts = captions(TCsvImportMode::Contacts);
  ASSERT_EQ(contacts.size(), 28);
  EXPECT_EQ(contacts.front(), "UID");
  EXPECT_EQ(contacts[15], "ZIP");
  EXPECT_EQ(contacts.back(), "Notes");
  EXPECT_EQ(CsvImportCaption(TCsvImportMode::Scheduled), "Import Scheduled tasks");
}

TEST(CsvFieldLinksTest, AddRefusesALinkedFieldAndMissingSelections) {
  // Two external names make 0 and 1 the valid column indexes; the 2 tried below is one past the
  // end.
  TCsvFieldLinks links(TCsvImportMode::Todo, {"Title", "Prio"});
  const int description = Field(TCsvImportMode::Todo, TCsvItemTarget::Description);
  EXPECT_FALSE(links.CanAdd(-1, 0));
  EXPECT_FALSE(links.CanAdd(description, -1));
  EXPECT_FALSE(links.CanAdd(description, 2));
  EXPECT_TRUE(links.Add(description, 0));
  EXPECT_TRUE(links.IsLinked(description));
  EXPECT_FALSE(links.CanAdd(description, 1));
  // Add applies the same test as CanAdd by itself, so a caller that skips CanAdd still can't link
  // a field twice.
  EXPECT_FALSE(links.Add(description, 1));
  // One external field may feed several internal ones.
  EXPECT_TRUE(links.Add(Field(TCsvImportMode::Todo, TCsvItemTarget::Notes), 0));
  // Position 1, right after Description, also shows that the refused Add left nothing in the list.
  EXPECT_EQ(links.FindFieldLink(Field(TCsvImportMode::Todo, TCsvItemTarget::Notes)), 1);
  EXPECT_EQ(links.FindFieldLink(Field(TCsvImportMode::Todo, TCsvItemTarget::Priority)), -1);
}

TEST(CsvFieldLinksTest, RemoveSelectsTheRowNowAtTheSamePlace) {
  TCsvFieldLinks links(TCsvImportMode::Todo, {"a", "b", "c"});
  links.Add(0, 0);
  links.Add(1, 1);
  links.Add(2, 2);
  // Remove returns the row to select next. With three links, taking out row 1 moves {2, 2} up into
  // row 1.
  EXPECT_EQ(links.Remove(1), 1);  // the later link moved up
  EXPECT_EQ(links.Links(), (std::vector<TCsvFieldLink>{{0, 0}, {2, 2}}));
  EXPECT_FALSE(links.IsLinked(1));
  // Only row 0 is left after this, so the selection falls back from 1 to 0.
  EXPECT_EQ(links.Remove(1), 0);  // the last one: the new last
  EXPECT_EQ(links.Remove(0), -1);  // none left
  // Removing from an empty list is allowed and again reports that there is nothing to select.
  EXPECT_EQ(links.Remove(0), -1);
}

TEST(CsvFieldLinksTest, AutoConnectLinksEqualNamesIgnoringCaseAndNeverUnlinks) {
  TCsvFieldLinks links(TCsvImportMode::Todo, {"ID", "description", "NOTES", "Notes", "Subtask of"});
  const int notes = Field(TCsvImportMode::Todo, TCsvItemTarget::Notes);
  // Notes is tied to the unrelated "ID" column beforehand. AutoConnect must keep that link,
  // although "NOTES" and "Notes" would both match by name.
  links.Add(notes, 0);
  const std::vector<int> added = links.AutoConnect();
  // These are positions in the link list, not field indexes: the link made by hand is 0, and the
  // two new ones follow it.
  EXPECT_EQ(added, (std::vector<int>{1, 2}));
  EXPECT_EQ(links.Links(), (std::vector<TCsvFieldLink>{
                               {notes, 0},
                               {Field(TCsvImportMode::Todo, TCsvItemTarget::Description), 1},
                               {Field(TCsvImportMode::Todo, TCsvItemTarget::SubtaskOf), 4},
                           }));
  // A second run finds no unlinked field with a matching column, so it adds nothing.
  EXPECT_TRUE(links.AutoConnect().empty());
}

TEST(CsvFieldLinksTest, CaptionsFollowTheLanguage) {
  TTranslationTable german;
  german[QStringLiteral("IDS_12")] = QStringLiteral("Beschreibung");
  // Captions come from the loaded texts, so the table must be in place before AutoConnect compares
  // names.
  ImportCsvTexts().Reload(&german);
  TCsvFieldLinks links(TCsvImportMode::Todo, {"Beschreibung", "Description"});
  links.AutoConnect();
  // The default texts are put back before the assertions, so a failing ASSERT can't leave German
  // captions to later tests.
  ImportCsvTexts().Reload(nullptr);
  // While German was loaded, only "Beschreibung" matched; the column "Description" found no field
  // of that name.
  ASSERT_EQ(links.Links().size(), 1u);
  EXPECT_EQ(links.Links()[0].externalField, 0);
  // The caption is looked up when asked for, so the link made under German now shows the default
  // text.
  EXPECT_EQ(links.InternalCaption(0), "Description");
}

// Records what a list model reports.
struct ModelLog {
  // The connected lambdas capture this log's address and have no context object, so the log must
  // stay in place as long as the model can emit.
  explicit ModelLog(QAbstractItemModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int last) { events << QStringLiteral("+%1-%2").arg(first).arg(last); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int first, int last) { events << QStringLiteral("-%1-%2").arg(first).arg(last); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& from, const QModelIndex&, const QList<int>& roles) {
                       // Keeps the top row and the first role only; value(0) gives 0 instead of
                       // failing when the role list is empty.
                       events << QStringLiteral("changed %1 %2").arg(from.row()).arg(roles.value(0));
                     });
  }
  QStringList events;
};

TEST(CsvFieldLinksModelTest, ListsShowFieldsAndLinksAndReportEachChange) {
  TCsvFieldLinksModel model(TCsvImportMode::Scheduled, {"UID", "Description", "Begin Date"});
  ModelLog internal(model.InternalFields());
  ModelLog links(model.LinkList());
  EXPECT_EQ(model.InternalFields().rowCount(), 17);
  EXPECT_EQ(model.ExternalFields().rowCount(), 3);
  EXPECT_EQ(model.ExternalFields().index(2).data().toString(), "Begin Date");
  EXPECT_FALSE(model.CanAddLink(0, -1));
  EXPECT_TRUE(model.AddLink(0, 1));
  // The field is already linked, so nothing changes and no signal is sent; the event lists below
  // have no entry for this call.
  EXPECT_FALSE(model.AddLink(0, 2));
  EXPECT_EQ(model.InternalFields().index(0).data(TCsvFieldLinksModel::LinkedRole).toBool(), true);
  const QModelIndex row = model.LinkList().index(0);
  EXPECT_EQ(row.data().toString(), "Description = Description");
  EXPECT_EQ(row.data(TCsvFieldLinksModel::InternalCaptionRole).toString(), "Description");
  EXPECT_EQ(row.data(TCsvFieldLinksModel::ExternalNameRole).toString(), "Description");
  // Description is already linked and "UID" has no counterpart among the scheduled fields, so only
  // Begin Date is added.
  model.AutoConnect();
  EXPECT_EQ(model.LinkList().rowCount(), 2);
  EXPECT_EQ(model.LinkList().index(1).data().toString(), "Begin Date = Begin Date");
  EXPECT_EQ(model.RemoveLink(0), 0);
  EXPECT_FALSE(model.InternalFields().index(0).data(TCsvFieldLinksModel::LinkedRole).toBool());
  // Rows are reported as they stood at the time: insertion at 0, insertion at 1, then removal of
  // 0.
  EXPECT_EQ(links.events, (QStringList{"+0-0", "+1-1", "-0-0"}));
  // Each link added or removed also marks its internal field as changed. Begin Date is field 3,
  // after Description, Created and Color.
  EXPECT_EQ(internal.events,
            (QStringList{QStringLiteral("changed 0 %1").arg(TCsvFieldLinksModel::LinkedRole),
                         QStringLiteral("changed 3 %1").arg(TCsvFieldLinksModel::LinkedRole),
                         QStringLiteral("changed 0 %1").arg(TCsvFieldLinksModel::LinkedRole)}));
  // One link is left, so row 5 gives an invalid index, and reading it yields an empty variant.
  EXPECT_FALSE(model.LinkList().index(5).data().isValid());
}

}  // namespace
}  // namespace zelvane
