/*
 * Builds a flat two-column table of one contact's tasks, in which group headings are ordinary
 * lines with TaskID -1. Refresh first reads all link rows from the query, then looks up each
 * task's date among the program's items, and finally sorts the groups into m_lines. The other
 * methods read m_lines, so what a view shows stays as it was until the next Refresh or Close.
 */
#include "data/contacts/contact_activities.h"

#include <algorithm>
#include <map>

#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/program_item_lists.h"
#include "data/shared/clock.h"
#include "data/shared/date_captions.h"
#include "data/shared/date_serial.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/data_access/params.h"

namespace zelvane {

namespace {

// The date an activity shows: the next occurrence of a recurring item, the
// begin date of any other; 0 for none.
double ActivityDate(const TAppointment& item) {
  // A recurring item's begin date may lie far in the past, so its next occurrence is used instead.
  return item.RecurringString().isEmpty() ? item.GetBeginDate() : item.NextOccurrenceFromNow();
}

}  // namespace

TContactActivitiesModel::TContactActivitiesModel(const std::string& databaseName, QObject* parent)
    : QAbstractTableModel(parent), m_query(std::make_unique<vsx::TVSXQuery>(nullptr)) {
  m_query->SetDatabaseName(databaseName);
  // The inner join leaves out links whose task row no longer exists.
  m_query->SetSQLText(
      "SELECT TTaskContact.*, TTask.Description, TTask.IsATask FROM TTaskContact\n"
      "INNER JOIN TTask ON ID_Task = TTask.ID\n"
      "WHERE TTaskContact.ID_Contact = :ContactID AND NOT Deleted");
}

TContactActivitiesModel::~TContactActivitiesModel() = default;

void TContactActivitiesModel::Close() {
  beginResetModel();
  m_query->Close();
  m_lines.clear();
  m_linkCount = 0;
  endResetModel();
}

void TContactActivitiesModel::Refresh(std::int32_t contactID) {
  beginResetModel();
  // Emptied before the query runs, so a failing query leaves an empty model with a count of 0, not
  // the previous contact's lines.
  m_lines.clear();
  m_linkCount = 0;
  struct TRead {
    std::int32_t TaskID;
    QString Description;
    bool IsATask;
  };
  // The rows are copied out first, so the lookups below, which may refresh the data module's
  // datasets, begin after the query has been walked.
  std::vector<TRead> rows;
  try {
    // The query is closed first so that Open runs it anew with the new contact's ID.
    m_query->Close();
    m_query->ParamByName("ContactID")->SetAsInteger(contactID);
    m_query->Open();
    platform::TField* id = m_query->FieldByName("ID_Task");
    platform::TField* description = m_query->FieldByName("Description");
    platform::TField* isATask = m_query->FieldByName("IsATask");
    for (; !m_query->Eof(); m_query->Next()) {
      rows.push_back({id->GetAsInteger(), FieldWideText(*description), isATask->GetAsBoolean()});
    }
  } catch (...) {
    // The reset must be ended before the exception passes on, or attached views would stay in the
    // middle of it.
    endResetModel();
    throw;
  }

  TAppointmentList* items = ProgramAppointments();
  bool refreshed = false;
  // The flag is shared by all rows of this call: three missing tasks still cause one refresh, not
  // three. Without an item list every lookup gives null and the lines stay undated.
  auto find = [&](std::int32_t taskID) -> TAppointment* {
    if (items == nullptr) return nullptr;
    TAppointment* item = items->FindByID(taskID);
    if (item == nullptr && !refreshed && DM != nullptr) {
      // A task the program does not hold yet: read the data file once more.
      refreshed = true;
      DM->RefreshAllDatasets();
      item = items->FindByID(taskID);
    }
    return item;
  };
  // Groups in the order of their captions, as a grid grouped on the kind
  // column sorts them.
  std::map<QString, std::vector<TLine>> groups;
  for (const TRead& row : rows) {
    TLine line;
    line.TaskID = row.TaskID;
    line.Description = row.Description;
    // The pointer is used for this row alone and just the date is copied, so a refresh during a
    // later lookup cannot leave a line with a stale item.
    if (const TAppointment* item = find(row.TaskID)) {
      line.Date = ActivityDate(*item);
      // The whole part of the serial is the day, the fraction the time: 45000.5 has day 45000,
      // whereas 0.75 is cut to 0 and counts as no date.
      if (static_cast<long long>(line.Date) != 0) {
        line.DateText = FormatDateCaption(SerialToDateTime(line.Date).date(), true, false,
                                          SerialToDateTime(ClockToday()).date());
      } else {
        // Clears a leftover fraction, because the sort below recognises undated lines by exactly
        // 0.
        line.Date = 0;
      }
    }
    // A group arises with its first line, so a kind without links gets no heading. Equal captions
    // would merge both kinds into one group.
    groups[row.IsATask ? m_captions.Todo : m_captions.Scheduled].push_back(std::move(line));
  }
  for (auto& [caption, lines] : groups) {
    // Dates 45010.5, 0 and 45003 come out as 45003, 45010.5, 0. Lines with equal dates keep the
    // query's order.
    std::stable_sort(lines.begin(), lines.end(), [](const TLine& a, const TLine& b) {
      if ((a.Date == 0) != (b.Date == 0)) return b.Date == 0;
      return a.Date < b.Date;
    });
    TLine heading;
    heading.Description = caption;
    m_lines.push_back(heading);
    for (TLine& line : lines) m_lines.push_back(std::move(line));
    // Moving the elements out does not change the vector's size, so the count is still right here.
    m_linkCount += static_cast<int>(lines.size());
  }
  endResetModel();
}

// A heading and a row out of range both give -1.
std::int32_t TContactActivitiesModel::TaskIDAt(int row) const {
  return row < 0 || row >= rowCount() ? -1 : m_lines[static_cast<std::size_t>(row)].TaskID;
}

int TContactActivitiesModel::RowOfTask(std::int32_t taskID) const {
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    // The test for a negative ID keeps -1 from matching a heading.
    if (m_lines[i].TaskID == taskID && taskID >= 0) return static_cast<int>(i);
  }
  return -1;
}

int TContactActivitiesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int TContactActivitiesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant TContactActivitiesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TLine& line = m_lines[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == DescriptionColumn) return line.Description;
      return line.DateText;
    case TaskIDRole:
      return line.TaskID;
    case HeadingRole:
      return line.TaskID < 0;
    default:
      return {};
  }
}

QVariant TContactActivitiesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // Column titles are read from m_captions at each call, while group headings keep the captions of
  // the last Refresh.
  return section == DescriptionColumn ? m_captions.Description : m_captions.Date;
}

}  // namespace zelvane
