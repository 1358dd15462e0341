/*
 * Keeps a copy of the contact query's rows as cards, so that views can read them without moving
 * the query. TLink passes dataset events on to MarkStale or Scrolled, which decide between a mere
 * move of the current row and a change that outdates the cards. An outdated model announces itself
 * once through OnStale and then ignores events until Reload copies the rows again. Rows are
 * matched to the query by UID through m_rowOfUID, not by position.
 */
#include "data/contacts/contact_card_model.h"

#include <array>

#include "data/items/item_row.h"
#include "platform/data_access/data_link.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/data_source.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"

namespace zelvane {

namespace {

// The card's columns, in TCard::Fields order, and which are wide text.
constexpr std::array<const char*, 8> kColumns = {"DisplayAs", "FirstName", "LastName", "Company",
                                                 "PhoneHome", "City",      "Email",    "Web"};
// Runs parallel to kColumns, and FieldIndexOfRole uses the same positions: PhoneHome is entry 4,
// kWide[4] is false and PhoneRole returns 4. A new or moved column must be changed in all three
// places.
constexpr std::array<bool, 8> kWide = {true, true, true, true, false, true, false, false};

// IDRole and UIDRole fall to -1, as they are not among a card's text fields.
int FieldIndexOfRole(int role) {
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return 0;
    case TContactCardModel::FirstNameRole:
      return 1;
    case TContactCardModel::LastNameRole:
      return 2;
    case TContactCardModel::CompanyRole:
      return 3;
    case TContactCardModel::PhoneRole:
      return 4;
    case TContactCardModel::CityRole:
      return 5;
    case TContactCardModel::EmailRole:
      return 6;
    case TContactCardModel::WebRole:
      return 7;
    default:
      return -1;
  }
}

}  // namespace

// Hears the query's events; which of them matter is the model's concern.
class TContactCardModel::TLink : public platform::TDataLink {
 public:
  explicit TLink(TContactCardModel& model) : m_model(model) {}

 protected:
  // Opening or closing the dataset replaces the whole set of rows, so no comparison is tried.
  void ActiveChanged() override { m_model.MarkStale(); }
  void DataSetChanged() override { m_model.Scrolled(); }
  void DataSetScrolled(int) override { m_model.Scrolled(); }
  void RecordChanged(platform::TField* field) override {
    // A field being edited: the card changes when the row is posted.
    if (field == nullptr) m_model.Scrolled();
  }

 private:
  TContactCardModel& m_model;
};

TContactCardModel::TContactCardModel(QObject* parent)
    : QAbstractListModel(parent), m_link(std::make_unique<TLink>(*this)) {}

// Detaches while the members that the link's handlers use still exist.
TContactCardModel::~TContactCardModel() { m_link->SetDataSource(nullptr); }

void TContactCardModel::SetDataSource(platform::TDataSource* source) {
  m_link->SetDataSource(source);
  // If the switch has already raised an event that marked the model stale, this second call does
  // nothing.
  MarkStale();
}

platform::TDataSource* TContactCardModel::DataSource() const { return m_link->DataSource(); }

// The flag is set before the callback, so an OnStale that calls Reload at once leaves it cleared.
void TContactCardModel::MarkStale() {
  if (m_loading || m_stale) return;
  m_stale = true;
  if (OnStale) OnStale();
}

void TContactCardModel::Scrolled() {
  if (m_loading || m_stale) return;
  platform::TDataSet* dataSet = m_link->DataSet();
  // During an edit or insert the row is unfinished; it is compared when an event arrives back in
  // browse state.
  if (dataSet == nullptr || !dataSet->Active() || dataSet->State() != platform::dsBrowse) return;
  // A move shows the same rows; a post, delete or refresh may not.
  if (dataSet->RecordCount() != rowCount()) return MarkStale();
  if (dataSet->IsEmpty()) return;
  const int row = RowOfUID(FieldText(*dataSet->FieldByName("UID")));
  // The count can match although the rows differ, for instance after one contact was deleted and
  // another added; an unknown UID reveals that.
  if (row < 0) return MarkStale();
  const TCard& card = m_cards[static_cast<std::size_t>(row)];
  if (card.ID != dataSet->FieldByName("ID")->GetAsInteger()) return MarkStale();
  // Only the current row is compared. If its City was edited among 120 cards, count, UID and ID
  // still match, but field 5 differs and the model becomes stale. Each column must be read with
  // the same function as in Reload, or unchanged text could seem different.
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    const platform::TField& field = *dataSet->FieldByName(kColumns[i]);
    if ((kWide[i] ? FieldWideText(field) : FieldText(field)) != card.Fields[i]) return MarkStale();
  }
  if (OnCurrentChanged) OnCurrentChanged(row);
}

void TContactCardModel::Reload() {
  beginResetModel();
  m_cards.clear();
  m_rowOfUID.clear();
  m_stale = false;
  // The walk below raises scroll events of its own; this flag makes MarkStale and Scrolled ignore
  // them.
  m_loading = true;
  // Resets the flag on a normal return and on a throw alike. It does so after endResetModel, so
  // dataset events set off by slots of the reset are ignored too.
  struct TLoadingEnds {
    bool& loading;
    ~TLoadingEnds() { loading = false; }
  } loadingEnds{m_loading};
  try {
    platform::TDataSet* dataSet = m_link->DataSet();
    // A dataset that is closed, being edited or empty leaves the model without cards.
    if (dataSet != nullptr && dataSet->Active() && dataSet->State() == platform::dsBrowse && !dataSet->IsEmpty()) {
      // Walking the rows must not replace the main window's current contact.
      TDataSetEventAside scroll(dataSet->AfterScroll);
      const QString current = FieldText(*dataSet->FieldByName("UID"));
      // The fields are looked up by name once, not again for every row.
      std::array<platform::TField*, 8> fields{};
      for (std::size_t i = 0; i < kColumns.size(); ++i) fields[i] = dataSet->FieldByName(kColumns[i]);
      platform::TField* id = dataSet->FieldByName("ID");
      platform::TField* uid = dataSet->FieldByName("UID");
      const int count = dataSet->RecordCount();
      // The count is just a hint for the reservation; a negative one would turn into a huge size
      // in the cast.
      if (count > 0) m_cards.reserve(static_cast<std::size_t>(count));
      ForEachRow(*dataSet, [&] {
        TCard card;
        card.ID = id->GetAsInteger();
        card.UID = FieldText(*uid);
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
          card.Fields[i] = kWide[i] ? FieldWideText(*fields[i]) : FieldText(*fields[i]);
        }
        // The size before the push is the new card's row, so the first card gets 0. Should a UID
        // occur twice, the later row replaces the earlier one in the map.
        m_rowOfUID.insert(card.UID, static_cast<int>(m_cards.size()));
        m_cards.push_back(std::move(card));
      });
      // Returns to the contact that was current before the walk. The AfterScroll guard is still
      // alive here, so it covers this move too.
      dataSet->Locate("UID", platform::VarFromString(current.toStdString()), 0);
    }
  } catch (...) {
    // Cards and map are emptied together, since a map entry without its card would send Scrolled
    // past the end of m_cards.
    m_cards.clear();
    m_rowOfUID.clear();
    endResetModel();
    throw;
  }
  endResetModel();
}

// Gives -1 also when the current contact has been added since the last Reload and has no card yet.
int TContactCardModel::CurrentRow() const {
  platform::TDataSet* dataSet = m_link->DataSet();
  if (dataSet == nullptr || !dataSet->Active() || dataSet->IsEmpty()) return -1;
  return RowOfUID(FieldText(*dataSet->FieldByName("UID")));
}

int TContactCardModel::RowOfUID(const QString& uid) const { return m_rowOfUID.value(uid, -1); }

// Locates by UID, because the query's order may have changed since the cards were read; false also
// when the contact is no longer there.
bool TContactCardModel::MoveQueryTo(int row) {
  platform::TDataSet* dataSet = m_link->DataSet();
  if (dataSet == nullptr || !dataSet->Active() || row < 0 || row >= rowCount()) return false;
  return dataSet->Locate("UID", platform::VarFromString(UID(row).toStdString()), 0);
}

int TContactCardModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_cards.size());
}

QVariant TContactCardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TCard& card = m_cards[static_cast<std::size_t>(index.row())];
  // ID and UID are answered before the field lookup, which would turn them away with -1.
  if (role == IDRole) return card.ID;
  if (role == UIDRole) return card.UID;
  const int field = FieldIndexOfRole(role);
  if (field < 0) return {};
  return card.Fields[field];
}

QHash<int, QByteArray> TContactCardModel::roleNames() const {
  return {{Qt::DisplayRole, "DisplayAs"}, {IDRole, "ID"},         {UIDRole, "UID"},
          {FirstNameRole, "FirstName"},   {LastNameRole, "LastName"}, {CompanyRole, "Company"},
          {PhoneRole, "PhoneHome"},       {CityRole, "City"},      {EmailRole, "Email"},
          {WebRole, "Web"}};
}

// Unlike data(), this gives an empty string for IDRole and UIDRole; ID() and UID() serve those.
QString TContactCardModel::Text(int row, int role) const {
  if (row < 0 || row >= rowCount()) return {};
  const int field = FieldIndexOfRole(role);
  return field < 0 ? QString() : m_cards[static_cast<std::size_t>(row)].Fields[field];
}

// A row out of range gives 0, not the -1 used for rows.
std::int32_t TContactCardModel::ID(int row) const {
  return row < 0 || row >= rowCount() ? 0 : m_cards[static_cast<std::size_t>(row)].ID;
}

QString TContactCardModel::UID(int row) const {
  return row < 0 || row >= rowCount() ? QString() : m_cards[static_cast<std::size_t>(row)].UID;
}

}  // namespace zelvane
