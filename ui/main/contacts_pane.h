// ui/main/contacts_pane.h
// TContactsPane: the main window's contact cards ("pnlContacts"): every
// undeleted contact as a card (our card list, DBAdvCardList1, a QListView
// over TContactCardModel in columns of "ColumnWidth" pixels), its caption
// the contact's DisplayAs and below it the fields that are not empty:
// first and last name, company, phone, city, e-mail and web, the last two
// drawn as links that a click opens (mail and web addresses only).
//
// Several cards can be selected. A click on a card moves the contact query
// there (the data module then makes it the window's current contact);
// BeforeQueryMoves runs first, so the notes pane writes the contact it shows
// before that contact is replaced. Keys: Enter edits, Insert adds, Delete
// deletes; a double click edits. The right button keeps a selected card's
// selection, else selects only the card under it (or none).
// Dragging a card's right edge sets the width of every column ("ColumnWidth").
// Commands (QActions named as the program's): ANewContact (Ctrl+K),
// AEditContact (Ctrl+L), ADeleteContact, ASendMailToContact,
// AGoToWebContact.
// Hooks: EditContact opens the contact editor (true on OK); InTransaction
// says an editor holds the data file's transaction (ANewContact then only
// brings the window to the front); OnChanged after a delete.
// The cards follow the contact query (DataFileLoaded binds them to it).
// Threads: user-interface thread only.
#pragma once

#include <QListView>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "data/texts/language_manager.h"

class QAction;

namespace zelvane {

class TContact;
class TContactCardModel;

class TContactCardList : public QListView {
  Q_OBJECT

 public:
  explicit TContactCardList(QWidget* parent = nullptr);
  int ColumnWidth() const { return m_columnWidth; }
  void SetColumnWidth(int width);
  // The link (e-mail or web field) at a point of the viewport, or empty.
  QString LinkAt(const QPoint& point, bool* isMail = nullptr) const;

  std::function<void(int width)> OnColumnResized;
  std::function<void(const QString& address, bool isMail)> OnLinkClicked;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int m_columnWidth = 200;
  int m_resizeFrom = -1;  // the pointer's x when a resize began
};

class TContactsPane : public QWidget {
  Q_OBJECT

 public:
  explicit TContactsPane(QWidget* parent = nullptr);
  ~TContactsPane() override;

  TContactCardList& DBAdvCardList1() { return *m_cards; }
  TContactCardModel& Model() { return *m_model; }

  void DataFileClosing();
  void DataFileLoaded();
  void ApplySettings();
  // Reads the cards again now (they are read again by themselves, once
  // the events of the moment are handled, whenever the query changes).
  void Reload();
  // Shows the contact's card and moves the query there.
  void GoToContact(int contactID);
  // The UIDs of the selected cards, in card order.
  QStringList SelectedUIDs() const;
  void UpdateActionStates();

  void NewContact();
  void EditCurrentContact();
  void DeleteSelectedContacts();
  void SendMailToSelected();
  void GoToWebOfSelected();

  QAction* ANewContact = nullptr;
  QAction* AEditContact = nullptr;
  QAction* ADeleteContact = nullptr;
  QAction* ASendMailToContact = nullptr;
  QAction* AGoToWebContact = nullptr;

  std::function<bool(TContact& contact)> EditContact;
  std::function<void()> BeforeQueryMoves;
  std::function<void()> OnChanged;
  std::function<void()> BringToFront;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateStrings();
  void CardClicked(const QModelIndex& index);
  void ShowQueryRow(int row);
  // The selected contacts' field (by UID, rows gone skipped).
  QStringList SelectedFields(const char* field);

  TContactCardModel* m_model;
  TContactCardList* m_cards;
  bool m_reloadPosted = false;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
