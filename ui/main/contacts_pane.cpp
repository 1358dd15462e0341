/*
 * Draws the contact cards and keeps them in step with the contact query. The query's row is the
 * current contact; the selection is a separate set of cards, carried over a reload by UID. A click
 * passes through CardClicked, which runs BeforeQueryMoves and then has the model move the query,
 * while OnCurrentChanged leads back to ShowQueryRow. When the model reports itself stale, Reload
 * is posted to the event loop. Editing works on the query's row; deleting, mailing and opening web
 * pages work on the selection. DataFileLoaded binds the model to the query and DataFileClosing
 * unbinds it.
 */
#include "ui/main/contacts_pane.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

#include "data/contacts/contact_card_model.h"
#include "data/contacts/contact_links.h"
#include "data/dm/data_module.h"
#include "data/items/contact.h"
#include "data/settings/program_settings.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "data/items/item_row.h"
#include "platform/data_access/field.h"
#include "platform/platform_variant.h"
#include "ui/controls/named_controls.h"
#include "ui/dialogs/link_opening.h"
#include "ui/dialogs/message_win.h"
#include "ui/main/pane_texts.h"

namespace zelvane {

namespace {

constexpr int kMinColumnWidth = 100;
// Pixels inside a card's right edge where a press starts a resize and the pointer changes shape.
constexpr int kResizeGrip = 4;
constexpr int kPadding = 4;

// One line of a card: Label is both the text key and the start of the drawn line, Role fetches the
// value from the model. Mail matters only where Link is set, and picks a mail address over a web
// address.
struct TCardField {
  const char* Label;
  int Role;
  bool Link;
  bool Mail;
};

// The order here is the order of the lines on a card, for painting and for finding links alike.
constexpr std::array<TCardField, 7> kCardFields{{
    {"FirstName", TContactCardModel::FirstNameRole, false, false},
    {"LastName", TContactCardModel::LastNameRole, false, false},
    {"Company", TContactCardModel::CompanyRole, false, false},
    {"Phone", TContactCardModel::PhoneRole, false, false},
    {"City", TContactCardModel::CityRole, false, false},
    {"Email", TContactCardModel::EmailRole, true, true},
    {"Web", TContactCardModel::WebRole, true, false},
}};

// The fields a card shows: those that are not empty, in order.
std::vector<const TCardField*> ShownFields(const QModelIndex& index) {
  std::vector<const TCardField*> shown;
  for (const TCardField& field : kCardFields) {
    // The pointers go into the constant table, so they stay valid after the call.
    if (!index.data(field.Role).toString().isEmpty()) shown.push_back(&field);
  }
  return shown;
}

int LineHeight(const QFontMetrics& metrics) { return metrics.height() + 2; }

// Measures all seven labels, not just those a card shows, so values start at the same x on every
// card. The space after the colon is measured but not drawn; it makes the gap before the value.
int LabelWidth(const QFontMetrics& metrics) {
  int width = 0;
  for (const TCardField& field : kCardFields) {
    width = std::max(width, metrics.horizontalAdvance(PaneTexts().Text(QString::fromLatin1(field.Label)) +
                                                      QStringLiteral(": ")));
  }
  return width;
}

// Sizes and paints one card. LinkAt in the list repeats this layout to find what lies under the
// pointer, so a change to the paddings or line positions here has to be made there too.
class TCardDelegate final : public QStyledItemDelegate {
 public:
  // The list becomes the delegate's parent and so deletes it; setItemDelegate takes no ownership.
  explicit TCardDelegate(TContactCardList& list) : QStyledItemDelegate(&list), m_list(list) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int line = LineHeight(option.fontMetrics);
    // One line for the caption plus one for each filled field. With a line of 18 pixels and three
    // fields the height is 4 * 18 + 2 * 4 + 2 = 82.
    const int lines = 1 + static_cast<int>(ShownFields(index).size());
    return {m_list.ColumnWidth(), lines * line + 2 * kPadding + 2};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    // drawRect with a one-pixel pen reaches one pixel past the rectangle on the right and bottom,
    // so the card is made smaller by one to keep its frame inside the item.
    const QRect card = option.rect.adjusted(0, 0, -1, -1);
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(card, palette.base());
    const QFontMetrics metrics = option.fontMetrics;
    const int line = LineHeight(metrics);
    QRect caption(card.left() + 1, card.top() + 1, card.width() - 1, line + kPadding);
    painter->fillRect(caption, selected ? palette.highlight() : palette.button());
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(selected ? palette.highlightedText().color() : palette.buttonText().color());
    // Shortened with the bold font's metrics, because the normal ones would underrate the width of
    // the caption.
    painter->drawText(caption.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideRight,
                                                    caption.width() - 2 * kPadding));
    painter->setFont(option.font);
    const int labelWidth = LabelWidth(metrics);
    // The first field starts at the card's top + 1 + line + kPadding + kPadding / 2, which for a
    // line of 18 is 25 pixels down. LinkAt starts from the same sum.
    int top = caption.bottom() + 1 + kPadding / 2;
    for (const TCardField* field : ShownFields(index)) {
      const QRect label(card.left() + kPadding, top, labelWidth, line);
      const QRect value(label.right() + 1, top, card.right() - kPadding - label.right(), line);
      painter->setPen(palette.placeholderText().color());
      painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                        PaneTexts().Text(QString::fromLatin1(field->Label)) + QStringLiteral(":"));
      QFont valueFont = option.font;
      valueFont.setUnderline(field->Link);
      painter->setFont(valueFont);
      painter->setPen(field->Link ? palette.link().color() : palette.text().color());
      painter->drawText(value, Qt::AlignVCenter | Qt::AlignLeft,
                        metrics.elidedText(index.data(field->Role).toString(), Qt::ElideRight, value.width()));
      painter->setFont(option.font);
      top += line;
    }
    painter->setPen(selected ? palette.highlight().color() : palette.mid().color());
    painter->drawRect(card);
    // The dotted inner frame marks the card with the keyboard focus, which need not be a selected
    // one.
    if (option.state & QStyle::State_HasFocus) {
      painter->setPen(QPen(palette.highlight().color(), 1, Qt::DotLine));
      painter->drawRect(card.adjusted(2, 2, -2, -2));
    }
    painter->restore();
  }

 private:
  TContactCardList& m_list;
};

}  // namespace

// --- The card list -----------------------------------------------------------------------

TContactCardList::TContactCardList(QWidget* parent) : QListView(parent) {
  setObjectName(QStringLiteral("DBAdvCardList1"));
  setViewMode(QListView::ListMode);
  setFlow(QListView::TopToBottom);
  // With the top-to-bottom flow, cards fill a column downwards and then go on in the next; Adjust
  // lays them out again when the list changes size.
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  // Lays out 500 cards at a time and handles events in between, so a long contact list does not
  // block the window.
  setLayoutMode(QListView::Batched);
  setBatchSize(500);
  setSpacing(4);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Without tracking, moves would arrive only while a button is down, and the pointer shape could
  // not follow the edges and links.
  setMouseTracking(true);
  setItemDelegate(new TCardDelegate(*this));
}

// Widths below kMinColumnWidth are raised to it. The delegate's sizeHint reads the width, so a
// change needs a new layout and not just a repaint.
void TContactCardList::SetColumnWidth(int width) {
  width = std::max(kMinColumnWidth, width);
  if (width == m_columnWidth) return;
  m_columnWidth = width;
  scheduleDelayedItemsLayout();
  viewport()->update();
}

QString TContactCardList::LinkAt(const QPoint& point, bool* isMail) const {
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return {};
  const QRect card = visualRect(index);
  const QFontMetrics metrics = fontMetrics();
  const int line = LineHeight(metrics);
  // Same start as the first field line in the delegate's paint; the loop then steps down line by
  // line through the same ShownFields.
  int top = card.top() + 1 + line + kPadding + kPadding / 2;
  const int valueLeft = card.left() + kPadding + LabelWidth(metrics);
  for (const TCardField* field : ShownFields(index)) {
    if (point.y() >= top && point.y() < top + line) {
      const QString text = index.data(field->Role).toString();
      // The pointer must be over the text itself: a click on the label or to the right of a short
      // address gives no link. The full text is returned even when the card draws it shortened.
      if (!field->Link || point.x() < valueLeft || point.x() > valueLeft + metrics.horizontalAdvance(text)) return {};
      if (isMail != nullptr) *isMail = field->Mail;
      return text;
    }
    top += line;
  }
  return {};
}

void TContactCardList::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  if (event->button() == Qt::RightButton) {
    // A selected card keeps the selection; any other card becomes the only
    // one; outside the cards nothing stays selected.
    if (!index.isValid()) {
      clearSelection();
    } else if (!selectionModel()->isSelected(index)) {
      selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    // The base class is not called, so its own selection handling cannot undo the choice made
    // above.
    event->accept();
    return;
  }
  if (event->button() == Qt::LeftButton && index.isValid()) {
    const QRect card = visualRect(index);
    if (pos.x() >= card.right() - kResizeGrip && pos.x() <= card.right() + spacing()) {
      // Keeps the distance between the pointer and the width, not the pointer's place. With a
      // width of 200 and a press at x 405 it is 205, and a move to 435 then gives 230. The move
      // and release handlers take zero or more as a running resize.
      m_resizeFrom = pos.x() - m_columnWidth;
      event->accept();
      return;
    }
  }
  QListView::mousePressEvent(event);
}

void TContactCardList::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (m_resizeFrom >= 0) {
    SetColumnWidth(pos.x() - m_resizeFrom);
    return;
  }
  const QModelIndex index = indexAt(pos);
  const bool onEdge = index.isValid() && pos.x() >= visualRect(index).right() - kResizeGrip;
  viewport()->setCursor(onEdge                 ? Qt::SizeHorCursor
                        : !LinkAt(pos).isEmpty() ? Qt::PointingHandCursor
                                                 : Qt::ArrowCursor);
  QListView::mouseMoveEvent(event);
}

void TContactCardList::mouseReleaseEvent(QMouseEvent* event) {
  if (m_resizeFrom >= 0) {
    // Ends the resize before the hook runs. The hook gets the width once per drag, so the setting
    // is not written at each move.
    m_resizeFrom = -1;
    if (OnColumnResized) OnColumnResized(m_columnWidth);
    return;
  }
  const QPoint pos = event->position().toPoint();
  bool isMail = false;
  // The link is looked up before the base class runs, because its release handling emits clicked,
  // which moves the query and may change the cards. With Ctrl or Shift held, a click only alters
  // the selection and opens nothing.
  const QString link = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
                           ? LinkAt(pos, &isMail)
                           : QString();
  QListView::mouseReleaseEvent(event);
  // Runs after clicked, so the card's contact has been made current by the time its link opens.
  if (!link.isEmpty() && OnLinkClicked) OnLinkClicked(link, isMail);
}

// --- The pane ----------------------------------------------------------------------------

TContactsPane::TContactsPane(QWidget* parent)
    : QWidget(parent), m_model(new TContactCardModel(this)), m_cards(new TContactCardList(this)) {
  setObjectName(QStringLiteral("pnlContacts"));
  // The model has to be set first: setModel gives the view a new selection model, and the
  // connection to selectionChanged below belongs to that one.
  m_cards->setModel(m_model);
  m_cards->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_cards);

  ANewContact = MakeNamedAction(*this, "ANewContact", QKeySequence(Qt::CTRL | Qt::Key_K));
  AEditContact = MakeNamedAction(*this, "AEditContact", QKeySequence(Qt::CTRL | Qt::Key_L));
  ADeleteContact = MakeNamedAction(*this, "ADeleteContact", {});
  ASendMailToContact = MakeNamedAction(*this, "ASendMailToContact", {});
  AGoToWebContact = MakeNamedAction(*this, "AGoToWebContact", {});
  connect(ANewContact, &QAction::triggered, this, [this] { NewContact(); });
  connect(AEditContact, &QAction::triggered, this, [this] { EditCurrentContact(); });
  connect(ADeleteContact, &QAction::triggered, this, [this] { DeleteSelectedContacts(); });
  connect(ASendMailToContact, &QAction::triggered, this, [this] { SendMailToSelected(); });
  connect(AGoToWebContact, &QAction::triggered, this, [this] { GoToWebOfSelected(); });

  // Several changes in one go lead to a single reload. The flag is tested again when the timer
  // fires, since a direct Reload or DataFileClosing in the meantime clears it and leaves nothing
  // to do.
  m_model->OnStale = [this] {
    // Never read the query from inside its own event.
    if (m_reloadPosted) return;
    m_reloadPosted = true;
    QTimer::singleShot(0, this, [this] {
      if (m_reloadPosted) Reload();
    });
  };
  m_model->OnCurrentChanged = [this](int row) { ShowQueryRow(row); };
  connect(m_cards, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { CardClicked(index); });
  // Goes through the action, so a disabled AEditContact also stops the double click.
  connect(m_cards, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { AEditContact->trigger(); });
  connect(m_cards->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActionStates(); });
  m_cards->OnColumnResized = [](int width) {
    Settings().Values().SetValue(QStringLiteral("ColumnWidth"), width);
  };
  m_cards->OnLinkClicked = [](const QString& address, bool isMail) {
    OpenLinkOrExplain(isMail ? MailtoUrl({address}) : WebUrl(address));
  };

  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
  ApplySettings();
  UpdateActionStates();
}

// Unbinds the model while the pane is still whole: as a child object it is deleted by the base
// class, after this class's own members are gone.
TContactsPane::~TContactsPane() { m_model->SetDataSource(nullptr); }

void TContactsPane::UpdateStrings() {
  SetActionTexts(*this, PaneTexts());
  // The labels are painted from PaneTexts and not stored in widgets, so a repaint is enough to
  // show the new language.
  m_cards->viewport()->update();
}

void TContactsPane::ApplySettings() {
  m_cards->SetColumnWidth(Settings().Values().GetInt(QStringLiteral("ColumnWidth"), 200));
}

void TContactsPane::DataFileClosing() {
  // Makes a reload already posted do nothing when its timer fires.
  m_reloadPosted = false;
  m_model->SetDataSource(nullptr);
  m_model->Reload();
}

void TContactsPane::DataFileLoaded() {
  m_model->SetDataSource(DM != nullptr ? DM->DSQ_Contact : nullptr);
  Reload();
}

void TContactsPane::Reload() {
  m_reloadPosted = false;
  // Remembered by UID, because a contact's row number can differ after the reload.
  const QStringList selected = SelectedUIDs();
  try {
    m_model->Reload();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  QItemSelection selection;
  for (const QString& uid : selected) {
    const int row = m_model->RowOfUID(uid);
    if (row >= 0) selection.select(m_model->index(row), m_model->index(row));
  }
  // Must come before the selection is restored. With B and D selected and the query on A,
  // ShowQueryRow selects A alone and the next line brings B and D back; the other way round only A
  // would stay selected. If none of the old cards is left, the query's card remains selected.
  ShowQueryRow(m_model->CurrentRow());
  if (!selection.isEmpty()) m_cards->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  UpdateActionStates();
}

void TContactsPane::ShowQueryRow(int row) {
  if (row < 0 || m_model->Stale()) return;
  const QModelIndex index = m_model->index(row);
  QItemSelectionModel& selection = *m_cards->selectionModel();
  // With the selection model silent the view does not hear of the new current card, so scrolling
  // and repainting are done by hand below.
  const QSignalBlocker block(&selection);
  // A card of the selection keeps it (the query moved among the selected
  // cards); any other becomes the only selected one.
  selection.setCurrentIndex(index, selection.isSelected(index) ? QItemSelectionModel::NoUpdate
                                                               : QItemSelectionModel::ClearAndSelect);
  m_cards->scrollTo(index);
  m_cards->viewport()->update();
}

// The shared way to make a card's contact current, used by clicks, by focus entering the cards and
// by GoToContact.
void TContactsPane::CardClicked(const QModelIndex& index) {
  if (!index.isValid()) return;
  if (BeforeQueryMoves) BeforeQueryMoves();
  m_model->MoveQueryTo(index.row());
  UpdateActionStates();
}

bool TContactsPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_cards && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Keypad keys carry KeypadModifier, so the keypad's Enter counts too. Combinations with Ctrl,
    // Shift or Alt pass on to the list. A handled key is swallowed even when its action is
    // disabled.
    if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
      switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
          AEditContact->trigger();
          return true;
        case Qt::Key_Insert:
          ANewContact->trigger();
          return true;
        case Qt::Key_Delete:
          ADeleteContact->trigger();
          return true;
        default:
          break;
      }
    }
  }
  if (watched == m_cards && event->type() == QEvent::FocusIn) {
    // Entering the cards makes the query's row the current contact again.
    const QModelIndex current = m_cards->currentIndex();
    if (current.isValid() && current.row() != m_model->CurrentRow()) CardClicked(current);
  }
  return QWidget::eventFilter(watched, event);
}

QStringList TContactsPane::SelectedUIDs() const {
  QModelIndexList rows = m_cards->selectionModel()->selectedIndexes();
  // selectedIndexes promises no order, so the rows are sorted to give card order.
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList uids;
  for (const QModelIndex& index : rows) uids << m_model->UID(index.row());
  return uids;
}

// Moves the real query from contact to contact to read the field, then returns it to the row it
// stood on. An empty field adds an empty string, so callers must cope with those.
QStringList TContactsPane::SelectedFields(const char* field) {
  QStringList values;
  if (DM == nullptr || !DM->Q_Contact->Active()) return values;
  vsx::TVSXQuery& query = *DM->Q_Contact;
  const QStringList uids = SelectedUIDs();
  // Walking the rows must not make them the current contact.
  const QString current = m_model->UID(m_model->CurrentRow());
  query.DisableControls();
  // Turns the controls on again on every way out, an exception included.
  struct TEnableAgain {
    vsx::TVSXQuery& query;
    ~TEnableAgain() { query.EnableControls(); }
  } enableAgain{query};
  // Declared after enableAgain and therefore destroyed before it; both last until the Locate below
  // has gone back to the former row.
  TDataSetEventAside scroll(query.AfterScroll);
  for (const QString& uid : uids) {
    if (!query.Locate("UID", platform::VarFromString(uid.toStdString()), 0)) continue;
    values << FieldText(*query.FieldByName(field));
  }
  if (!current.isEmpty()) query.Locate("UID", platform::VarFromString(current.toStdString()), 0);
  return values;
}

// Editing needs a current row in the query, while deleting, mailing and web pages need at least
// one selected card; without an open query all five are off.
void TContactsPane::UpdateActionStates() {
  const bool any = m_cards->selectionModel()->hasSelection();
  const bool open = DM != nullptr && DM->Q_Contact != nullptr && DM->Q_Contact->Active();
  ANewContact->setEnabled(open);
  AEditContact->setEnabled(open && m_model->CurrentRow() >= 0);
  ADeleteContact->setEnabled(open && any);
  ASendMailToContact->setEnabled(open && any);
  AGoToWebContact->setEnabled(open && any);
}

// --- Commands ------------------------------------------------------------------------------

void TContactsPane::NewContact() {
  if (DM == nullptr || !DM->DB->Connected()) return;
  if (DM->DB->InTransaction()) {
    // An editor is open: it holds the data file's transaction.
    if (BringToFront) BringToFront();
    return;
  }
  if (BeforeQueryMoves) BeforeQueryMoves();
  TContact contact;
  // The contact lives only for this call, so the hook must be done with it when it returns.
  if (EditContact) EditContact(contact);
}

void TContactsPane::EditCurrentContact() {
  if (DM == nullptr || !DM->Q_Contact->Active() || DM->Q_Contact->IsEmpty()) return;
  if (DM->DB->InTransaction()) {
    if (BringToFront) BringToFront();
    return;
  }
  // Comes before LoadFromDataset, so that notes still unsaved in the notes pane are written first
  // and the editor starts from them.
  if (BeforeQueryMoves) BeforeQueryMoves();
  TContact contact;
  contact.LoadFromDataset(*DM->Q_Contact, false);
  if (EditContact) EditContact(contact);
}

// Marks the contacts as deleted instead of removing their rows. The UIDs are gathered before the
// first change, and a contact the query no longer finds is skipped.
void TContactsPane::DeleteSelectedContacts() {
  if (DM == nullptr || !DM->Q_Contact->Active()) return;
  const QStringList uids = SelectedUIDs();
  if (uids.isEmpty()) return;
  if (Settings().Values().GetBool(QStringLiteral("ConfirmDelete"), true) &&
      MessageDlg(PaneTexts().Text(617), TMsgDlgType::mtConfirmation, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
    return;
  if (BeforeQueryMoves) BeforeQueryMoves();
  vsx::TVSXQuery& query = *DM->Q_Contact;
  query.DisableControls();
  try {
    for (const QString& uid : uids) {
      if (!query.Locate("UID", platform::VarFromString(uid.toStdString()), 0)) continue;
      query.Edit();
      try {
        query.FieldByName("Deleted")->SetAsBoolean(true);
        query.Post();
      } catch (...) {
        // Takes the row out of edit mode before the error ends the loop. If the second of three
        // contacts fails, the first stays posted and the third is untouched.
        query.Cancel();
        throw;
      }
    }
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  query.EnableControls();
  // Runs after a failure too, so the cards show what was really changed.
  Reload();
  if (OnChanged) OnChanged();
}

void TContactsPane::SendMailToSelected() {
  // All selected contacts go into one mail, whereas GoToWebOfSelected opens each address
  // separately.
  const QUrl url = MailtoUrl(SelectedFields("Email"));
  if (!url.isEmpty()) OpenLinkOrExplain(url);
}

void TContactsPane::GoToWebOfSelected() {
  for (const QString& address : SelectedFields("Web")) {
    const QUrl url = WebUrl(address);
    if (!url.isEmpty()) OpenLinkOrExplain(url);
  }
}

void TContactsPane::GoToContact(int contactID) {
  if (DM == nullptr || !DM->Q_Contact->Active()) return;
  // A stale model's rows may not match the query, so it is read now instead of waiting for the
  // posted reload. An ID that no card has changes nothing further.
  if (m_model->Stale()) Reload();
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (m_model->ID(row) != contactID) continue;
    CardClicked(m_model->index(row));
    ShowQueryRow(row);
    return;
  }
}

}  // namespace zelvane
