// data/contacts/contact_activities.h
// TContactActivitiesModel: the contact editor's "Activities": the tasks and
// scheduled items a contact is assigned to, grouped by kind, as a Qt list
// model with two columns (Description, Date).
//
// Refresh(contactID) runs the query of the contact's links
// ("SELECT TTaskContact.*, TTask.Description, TTask.IsATask FROM
// TTaskContact INNER JOIN TTask ON ID_Task = TTask.ID WHERE
// TTaskContact.ID_Contact = :ContactID AND NOT Deleted") and lays the rows
// out as the grouped grid shows them: one heading row per kind ("To-do
// tasks", "Scheduled tasks"; groups in the order of their captions), then
// that kind's items by date, earliest first, those without a date last.
// An item's date is found through the program's items (ProgramAppointments):
// a recurring item's next occurrence from now, any other its begin date,
// written as the day's caption with relative names ("Today", ...); an item
// missing there makes the data module refresh its datasets once and the
// lookup is tried again; still missing, or without a date, the text is
// empty.
// Roles: Qt::DisplayRole the cell's text; TaskIDRole the item's ID (-1 on a
// heading); HeadingRole true on a heading.
// Threads: user-interface thread only.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vsx {
class TVSXQuery;
}

namespace zelvane {

class TContactActivitiesModel : public QAbstractTableModel {
 public:
  enum TRole { TaskIDRole = Qt::UserRole + 1, HeadingRole };
  enum TColumn { DescriptionColumn = 0, DateColumn = 1 };

  // The texts the grid shows; the editor's own table holds them.
  struct TCaptions {
    QString Todo = QStringLiteral("To-do tasks");
    QString Scheduled = QStringLiteral("Scheduled tasks");
    QString Description = QStringLiteral("Description");
    QString Date = QStringLiteral("Date");
  };

  explicit TContactActivitiesModel(const std::string& databaseName, QObject* parent = nullptr);
  ~TContactActivitiesModel() override;

  void SetCaptions(const TCaptions& captions) { m_captions = captions; }

  void Refresh(std::int32_t contactID);
  void Close();
  // The number of link rows (headings not counted).
  int LinkCount() const { return m_linkCount; }
  std::int32_t TaskIDAt(int row) const;
  int RowOfTask(std::int32_t taskID) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  struct TLine {
    std::int32_t TaskID = -1;  // -1: a heading
    QString Description;
    QString DateText;
    double Date = 0;
  };

  TCaptions m_captions;
  std::unique_ptr<vsx::TVSXQuery> m_query;
  std::vector<TLine> m_lines;
  int m_linkCount = 0;
};

}  // namespace zelvane
