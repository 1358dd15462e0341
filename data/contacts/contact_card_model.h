// data/contacts/contact_card_model.h
// TContactCardModel: the contact cards as a Qt list model over the data
// module's contact query Q_Contact (every undeleted contact, by DisplayAs),
// one row per row of the query, in its order.
//
// The query is read through a data link on its data source (DSQ_Contact):
//  * opening, closing, refreshing, posting or deleting rows makes the cards
//    stale: OnStale runs once, and the host calls Reload() when it suits it
//    (never from inside the query's own event);
//  * moving in the query (a card click, GoToContact, the editor) only moves
//    the current card: OnCurrentChanged(row).
// Reload() reads the card fields of every row with the query's controls
// disabled and its after-scroll handler put aside, so that walking the rows
// never replaces the main window's current contact, and puts the query back
// on the row it stood on.
//
// Roles: Qt::DisplayRole the card's caption (DisplayAs); the field roles
// below (texts); IDRole the row's ID (int); UIDRole its UID, which tells the
// contact of a card.
// Threads: user-interface thread only.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TDataSource;
}

namespace zelvane {

class TContactCardModel : public QAbstractListModel {
 public:
  enum TRole {
    IDRole = Qt::UserRole + 1,
    UIDRole,
    FirstNameRole,
    LastNameRole,
    CompanyRole,
    PhoneRole,
    CityRole,
    EmailRole,
    WebRole,
  };

  explicit TContactCardModel(QObject* parent = nullptr);
  ~TContactCardModel() override;

  // The data source the cards follow (DSQ_Contact), or null to follow none;
  // the cards go stale.
  void SetDataSource(platform::TDataSource* source);
  platform::TDataSource* DataSource() const;

  std::function<void()> OnStale;
  std::function<void(int row)> OnCurrentChanged;

  bool Stale() const { return m_stale; }
  void Reload();
  // The row of the query's current record, -1 when none.
  int CurrentRow() const;
  int RowOfUID(const QString& uid) const;
  // Moves the query to the card's row (its after-scroll handler runs, as a
  // card click does); false when the row is gone.
  bool MoveQueryTo(int row);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString Text(int row, int role) const;
  std::int32_t ID(int row) const;
  QString UID(int row) const;

 private:
  class TLink;
  struct TCard {
    std::int32_t ID = 0;
    QString UID;
    QString Fields[8];  // DisplayAs, FirstName, LastName, Company, PhoneHome, City, Email, Web
  };
  void MarkStale();
  void Scrolled();

  std::unique_ptr<TLink> m_link;
  std::vector<TCard> m_cards;
  QHash<QString, int> m_rowOfUID;
  bool m_stale = true;
  bool m_loading = false;
};

}  // namespace zelvane
