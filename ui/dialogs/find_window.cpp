/*
 * Runs a modeless window that searches tasks, scheduled items, quick notes and contacts, reaching
 * the program's data through the callbacks in TFindHost. RunSearch first gathers candidates, then
 * tests them one at a time on the user-interface thread and handles events in between.
 * Button1Click, closeEvent and Reloaded can therefore run in the middle of its loop, and they
 * steer it through m_stopRequested and m_closeWhenStopped instead of ending it directly. Each
 * match becomes a row that stores its index in m_results, so rows and results have to be cleared
 * together. SelectResult and EditResult go from the current row through that index back to the
 * item.
 */
#include "ui/dialogs/find_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/find/find_search.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/contact.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/settings/program_settings.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/form_bounds.h"
#include "ui/controls/themed_progress_bar.h"

namespace zelvane {

namespace {

// Becomes null by itself when the window is deleted, for instance together with its parent.
// closeEvent clears it earlier, because a closed window can live on for a while.
QPointer<TfrmFind> g_findWindow;

// Shortest time between two rounds of event handling in RunSearch. With candidates that take 5 ms
// each, events are handled after about every fourth one.
constexpr int kEventsEveryMs = 20;

struct TCandidate {
  TFindArea Area;
  std::int32_t ID;
};

}  // namespace

// Built on the first call and shared from then on. The code asks for the IDS_ entries by number,
// such as 3 for Stop and 10 for Find, so renumbering an entry means changing its callers.
TLocalizedTexts& TfrmFind::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmFind"),
                               {
                                   {"Caption", "Find"},
                                   {"Label1.Caption", "Find text"},
                                   {"IDS_0", "Any word"},
                                   {"IDS_1", "All words"},
                                   {"IDS_2", "Exact phrase"},
                                   {"IDS_3", "S&top"},
                                   {"IDS_5", "To-do"},
                                   {"IDS_6", "Schedule"},
                                   {"IDS_7", "Contacts"},
                                   {"IDS_10", "&Find"},
                                   {"IDS_11", "Found %d items"},
                                   {"GroupBox1.Caption", " Find in "},
                                   {"GroupBox2.Caption", " Options "},
                                   {"chkTodo.Caption", "&To-do"},
                                   {"chkSchedule.Caption", "&Schedule"},
                                   {"chkNotes.Caption", "&Quick Notes"},
                                   {"chkContacts.Caption", "C&ontacts"},
                                   {"chkCase.Caption", "&Case sensitive"},
                                   {"chkWhole.Caption", "W&hole words only"},
                                   {"Button2.Caption", "C&lose"},
                                   {"ListView1.Columns[0].Caption", "Area"},
                                   {"ListView1.Columns[1].Caption", "Item"},
                                   {"mnuEdit.Caption", "&Edit"},
                                   {"mnuSelect.Caption", "Select and close"},
                               });
  return texts;
}

// Members are initialised in the order the class declares them, so PopupMenu1 has to stay declared
// before mnuEdit and mnuSelect, which are created from it.
TfrmFind::TfrmFind(TFindHost host, QWidget* parent)
    : QDialog(parent),
      Edit1(new QLineEdit(this)),
      ComboBox1(new QComboBox(this)),
      chkTodo(new QCheckBox(this)),
      chkSchedule(new QCheckBox(this)),
      chkNotes(new QCheckBox(this)),
      chkContacts(new QCheckBox(this)),
      chkCase(new QCheckBox(this)),
      chkWhole(new QCheckBox(this)),
      Button1(new QPushButton(this)),
      Button2(new QPushButton(this)),
      ProgressBar1(new TzqTBXProgressBar(this)),
      StatusBar1(new QLabel(this)),
      ListView1(new QTreeWidget(this)),
      PopupMenu1(new QMenu(this)),
      mnuEdit(PopupMenu1->addAction(QString())),
      mnuSelect(PopupMenu1->addAction(QString())),
      m_host(std::move(host)),
      m_contacts(std::make_unique<TContactList>()) {
  setObjectName(QStringLiteral("frmFind"));
  setModal(false);
  setSizeGripEnabled(true);
  const std::pair<QObject*, const char*> names[] = {
      {Edit1, "Edit1"},           {ComboBox1, "ComboBox1"},   {chkTodo, "chkTodo"},
      {chkSchedule, "chkSchedule"}, {chkNotes, "chkNotes"},   {chkContacts, "chkContacts"},
      {chkCase, "chkCase"},       {chkWhole, "chkWhole"},     {Button1, "Button1"},
      {Button2, "Button2"},       {ProgressBar1, "ProgressBar1"}, {StatusBar1, "StatusBar1"},
      {ListView1, "ListView1"},   {PopupMenu1, "PopupMenu1"}, {mnuEdit, "mnuEdit"},
      {mnuSelect, "mnuSelect"},
  };
  // UpdateStrings builds the check boxes' text keys from these names, for example
  // "chkTodo.Caption", so they must be set before it runs and must match the keys in Texts.
  for (const auto& [object, name] : names) object->setObjectName(QString::fromLatin1(name));
  auto* label = new QLabel(this);
  label->setObjectName(QStringLiteral("Label1"));
  label->setBuddy(Edit1);
  auto* areas = new QGroupBox(this);
  areas->setObjectName(QStringLiteral("GroupBox1"));
  auto* areaLayout = new QGridLayout(areas);
  areaLayout->addWidget(chkTodo, 0, 0);
  areaLayout->addWidget(chkSchedule, 0, 1);
  areaLayout->addWidget(chkNotes, 1, 0);
  areaLayout->addWidget(chkContacts, 1, 1);
  auto* options = new QGroupBox(this);
  options->setObjectName(QStringLiteral("GroupBox2"));
  auto* optionLayout = new QVBoxLayout(options);
  optionLayout->addWidget(chkCase);
  optionLayout->addWidget(chkWhole);
  for (QCheckBox* box : {chkTodo, chkSchedule, chkNotes, chkContacts}) box->setChecked(true);
  Button1->setDefault(true);
  Button1->setEnabled(false);
  ProgressBar1->SetShowPosText(false);
  ListView1->setColumnCount(2);
  ListView1->setRootIsDecorated(false);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  ListView1->setUniformRowHeights(true);

  // Has to come before the width is worked out below: it fills in the captions and the ComboBox1
  // entries that minimumSizeHint measures.
  UpdateStrings();
  auto* top = new QHBoxLayout;
  top->addWidget(label);
  top->addWidget(Edit1, 1);
  top->addWidget(ComboBox1);
  auto* groups = new QHBoxLayout;
  groups->addWidget(areas, 1);
  groups->addWidget(options, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch(1);
  auto* upper = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addLayout(top);
  left->addLayout(groups);
  upper->addLayout(left, 1);
  upper->addLayout(buttons);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(StatusBar1, 1);
  bottom->addWidget(ProgressBar1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(upper);
  layout->addWidget(ListView1, 1);
  layout->addLayout(bottom);
  // At least 380 pixels wide, and never narrower than the texts need.
  setMinimumWidth(std::max(380, minimumSizeHint().width()));
  // With the minimum at 380 the window starts 411 wide; if a translation needs 450, it starts at
  // 450.
  resize(std::max(411, minimumWidth()), 312);

  ComboBox1->setCurrentIndex(0);
  // Follows the default size, which would otherwise overwrite the restored bounds.
  RestoreFormBounds(*this, QStringLiteral("FindDlg"));
  ListView1->setColumnWidth(0, Settings().Values().GetInt(QStringLiteral("FindDlgCol1"), 70));
  ListView1->setColumnWidth(1, Settings().Values().GetInt(QStringLiteral("FindDlgCol2"), 280));

  // During a search Button1 is the Stop button and must stay enabled even if the text is empty.
  connect(Edit1, &QLineEdit::textChanged, this,
          [this](const QString& text) { Button1->setEnabled(m_searching || !text.isEmpty()); });
  connect(Button1, &QPushButton::clicked, this, &TfrmFind::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &QDialog::close);
  // This also fires when the list is cleared and no row is current, a case SelectResult handles.
  connect(ListView1, &QTreeWidget::currentItemChanged, this, [this] { SelectResult(); });
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { EditResult(); });
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at));
  });
  connect(mnuEdit, &QAction::triggered, this, &TfrmFind::EditResult);
  // Closing is enough for "Select and close": SelectResult already ran when the row became
  // current.
  connect(mnuSelect, &QAction::triggered, this, &QDialog::close);
  mnuEdit->setEnabled(false);
  mnuSelect->setEnabled(false);
  // The callback uses this window, so the link is kept as a member. Being declared last, it is
  // destroyed before the other members.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
}

// Defined here because the header only declares TContactList, and unique_ptr needs the complete
// type to delete it.
TfrmFind::~TfrmFind() = default;

// Runs from the constructor and again on a language change, which may come during a search. It
// therefore derives Button1's caption and the result count from the present state.
void TfrmFind::UpdateStrings() {
  const TLocalizedTexts& texts = Texts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  for (const char* name : {"Label1", "GroupBox1", "GroupBox2"}) {
    QWidget* widget = findChild<QWidget*>(QString::fromLatin1(name));
    const QString text = texts.Text(QString::fromLatin1(name) + QStringLiteral(".Caption"));
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    // The group captions carry spaces at both ends, as in " Find in ", which are dropped here.
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(text.trimmed());
  }
  for (QCheckBox* box : {chkTodo, chkSchedule, chkNotes, chkContacts, chkCase, chkWhole})
    box->setText(texts.Text(box->objectName() + QStringLiteral(".Caption")));
  Button1->setText(texts.Text(m_searching ? 3 : 10));
  Button2->setText(texts.Text(QStringLiteral("Button2.Caption")));
  // Clearing the combo box loses the selection, so the mode is saved and set again. On the first
  // call the box is empty and its index -1 becomes 0.
  const int mode = std::max(0, ComboBox1->currentIndex());
  ComboBox1->clear();
  ComboBox1->addItems({texts.Text(0), texts.Text(1), texts.Text(2)});
  ComboBox1->setCurrentIndex(mode);
  ListView1->setHeaderLabels({texts.Text(QStringLiteral("ListView1.Columns[0].Caption")),
                              texts.Text(QStringLiteral("ListView1.Columns[1].Caption"))});
  mnuEdit->setText(texts.Text(QStringLiteral("mnuEdit.Caption")));
  mnuSelect->setText(texts.Text(QStringLiteral("mnuSelect.Caption")));
  StatusBar1->setText(texts.Text(11).replace(QStringLiteral("%d"), QString::number(m_results.size())));
}

// During a search this is called from inside RunSearch's own event handling, so it just sets the
// flag; the loop sees it before the next candidate.
void TfrmFind::Button1Click() {
  if (m_searching) {
    m_stopRequested = true;
  } else {
    RunSearch();
  }
}

// Locked during a search, so that the window keeps showing the settings the running search was
// started with. The result list and both buttons are left out and stay usable.
void TfrmFind::SetInputsEnabled(bool enabled) {
  for (QWidget* input : std::initializer_list<QWidget*>{Edit1, ComboBox1, chkTodo, chkSchedule, chkNotes, chkContacts,
                                                        chkCase, chkWhole}) {
    input->setEnabled(enabled);
  }
  if (auto* group = findChild<QWidget*>(QStringLiteral("GroupBox1"))) group->setEnabled(enabled);
  if (auto* group = findChild<QWidget*>(QStringLiteral("GroupBox2"))) group->setEnabled(enabled);
}

void TfrmFind::AddResult(TFindArea area, std::int32_t id, const QString& text) {
  const TLocalizedTexts& texts = Texts();
  QString areaText;
  switch (area) {
    case TFindArea::Todo:
      areaText = texts.Text(5);
      break;
    case TFindArea::Schedule:
      areaText = texts.Text(6);
      break;
    case TFindArea::Note:
      areaText = QStringLiteral("Notes");
      break;
    case TFindArea::Contact:
      areaText = texts.Text(7);
      break;
  }
  auto* row = new QTreeWidgetItem(ListView1, {areaText, text});
  // Stored before push_back, so the size is the index the new entry is about to get: the first row
  // holds 0, the third holds 2.
  row->setData(0, Qt::UserRole, static_cast<int>(m_results.size()));
  m_results.push_back({area, id});
  StatusBar1->setText(texts.Text(11).replace(QStringLiteral("%d"), QString::number(m_results.size())));
}

// Returns when the search has finished or been stopped, or when the window was destroyed
// meanwhile. Options and words are read once before the loop, so each candidate is judged by the
// same settings.
void TfrmFind::RunSearch() {
  // Events handled during the loop could lead here again; a second run would clear the results the
  // first is still filling.
  if (m_searching) return;
  m_searching = true;
  // The flag stays set after a stopped search and would end this one before its first candidate.
  m_stopRequested = false;
  const TLocalizedTexts& texts = Texts();
  Button1->setText(texts.Text(3));
  Button1->setEnabled(true);
  SetInputsEnabled(false);

  // Candidates by kind and ID, in the lists' order.
  std::vector<TCandidate> candidates;
  // An unset callback and a null list are treated alike: there is nothing of that kind to search.
  // An unset filter callback, by contrast, lets the items through.
  TAppointmentList* items = m_host.Appointments ? m_host.Appointments() : nullptr;
  if (items != nullptr && (chkTodo->isChecked() || chkSchedule->isChecked())) {
    for (int i = 0; i < items->Count(); ++i) {
      TAppointment& item = *items->GetItem(i);
      if (item.IsATask) {
        if (chkTodo->isChecked() && (!m_host.TaskShown || m_host.TaskShown(item)))
          candidates.push_back({TFindArea::Todo, item.ID()});
      } else if (chkSchedule->isChecked() && (!m_host.ItemPassesFilter || m_host.ItemPassesFilter(item))) {
        candidates.push_back({TFindArea::Schedule, item.ID()});
      }
    }
  }
  TNoteList* notes = m_host.QuickNotes ? m_host.QuickNotes() : nullptr;
  if (notes != nullptr && chkNotes->isChecked()) {
    for (const auto& note : *notes) candidates.push_back({TFindArea::Note, note->ID()});
  }
  if (chkContacts->isChecked()) {
    // The contacts stay in this list after the search, because EditResult takes the contact to
    // edit from it.
    m_contacts->Clear();
    try {
      if (m_host.LoadContacts) m_host.LoadContacts(*m_contacts);
    } catch (const std::exception&) {
      m_contacts->Clear();  // no contacts to search without the query
    }
    for (int i = 0; i < m_contacts->Count(); ++i) candidates.push_back({TFindArea::Contact, m_contacts->GetItem(i)->ID});
  }

  TFindOptions options;
  // The combo box index is used directly as the mode, so the order of the entries added in
  // UpdateStrings must follow the values of TFindMode.
  options.Mode = static_cast<TFindMode>(std::max(0, ComboBox1->currentIndex()));
  options.CaseSensitive = chkCase->isChecked();
  options.WholeWords = chkWhole->isChecked();
  const QStringList words = FindWords(Edit1->text(), options.Mode);

  // With no candidates the maximum is still 1, which avoids a progress range of 0 to 0.
  ProgressBar1->SetMax(std::max<int>(1, static_cast<int>(candidates.size())));
  ProgressBar1->SetPosition(0);
  // Rows hold indexes into m_results, so old rows left standing would point at the new search's
  // results.
  ListView1->clear();
  m_results.clear();
  StatusBar1->setText(texts.Text(11).replace(QStringLiteral("%d"), QStringLiteral("0")));

  // Handling events can destroy the window, for example along with its parent; the pointer then
  // turns null and tells the loop.
  QPointer<TfrmFind> alive(this);
  QElapsedTimer sinceEvents;
  sinceEvents.start();
  int done = 0;
  for (const TCandidate& candidate : candidates) {
    // Tested before each candidate, so a stop leaves the rows found so far in place and still goes
    // through the clean-up below.
    if (m_stopRequested) break;
    // Looked up again now: what went meanwhile is skipped.
    items = m_host.Appointments ? m_host.Appointments() : nullptr;
    notes = m_host.QuickNotes ? m_host.QuickNotes() : nullptr;
    switch (candidate.Area) {
      case TFindArea::Todo:
      case TFindArea::Schedule:
        // Besides still existing, the item must still be of the same kind: a task turned into a
        // scheduled item since it was collected is skipped, not listed under the wrong area.
        if (TAppointment* item = items != nullptr ? items->FindByID(candidate.ID) : nullptr;
            item != nullptr && item->IsATask == (candidate.Area == TFindArea::Todo) &&
            CandidateMatches(words, options, AppointmentTexts(*item))) {
          AddResult(candidate.Area, candidate.ID, item->Description);
        }
        break;
      case TFindArea::Note:
        if (TNote* note = notes != nullptr ? notes->FindByID(candidate.ID) : nullptr;
            note != nullptr && CandidateMatches(words, options, NoteTexts(*note))) {
          AddResult(candidate.Area, candidate.ID, NoteResultText(*note));
        }
        break;
      case TFindArea::Contact:
        // Contacts are looked up by walking the window's own list, and the scan ends at the first
        // entry with the ID whether or not it matches.
        for (int i = 0; i < m_contacts->Count(); ++i) {
          const TContact& contact = *m_contacts->GetItem(i);
          if (contact.ID != candidate.ID) continue;
          if (CandidateMatches(words, options, ContactTexts(contact))) AddResult(candidate.Area, contact.ID, contact.DisplayAs);
          break;
        }
        break;
    }
    // Counts skipped and unmatched candidates as well, so the bar reaches its maximum when the
    // loop runs to the end.
    ProgressBar1->SetPosition(++done);
    if (AfterCandidate) AfterCandidate();
    if (sinceEvents.elapsed() >= kEventsEveryMs) {
      QCoreApplication::processEvents();
      sinceEvents.restart();
      // Nothing may touch a member after this point if the window is gone, so the clean-up below
      // is passed over too.
      if (!alive) return;
    }
  }
  ProgressBar1->SetPosition(0);
  Button1->setText(texts.Text(10));
  Button1->setEnabled(!Edit1->text().isEmpty());
  SetInputsEnabled(true);
  m_searching = false;
  // The window was closed during the search and closeEvent left the deletion to this place, where
  // the loop no longer needs the object.
  if (m_closeWhenStopped) deleteLater();
}

// May be called during a search. Assigning m_searching asks a running loop to stop and leaves no
// stop request behind when none is running. The loop adds no further rows after the event handling
// that led here.
void TfrmFind::Reloaded() {
  m_stopRequested = m_searching;
  ListView1->clear();
  m_results.clear();
  m_contacts->Clear();
  StatusBar1->setText(Texts().Text(11).replace(QStringLiteral("%d"), QStringLiteral("0")));
}

// The pointer refers into m_results and is good until that vector changes: AddResult may move its
// entries and Reloaded clears them. Without a current row, or with an index out of range, the
// result is null.
const TFindResult* TfrmFind::CurrentResult() const {
  const QTreeWidgetItem* row = ListView1->currentItem();
  if (row == nullptr) return nullptr;
  const int index = row->data(0, Qt::UserRole).toInt();
  return index >= 0 && index < static_cast<int>(m_results.size()) ? &m_results[static_cast<std::size_t>(index)]
                                                                    : nullptr;
}

// Runs whenever the current row changes, also while a search is still adding rows. With no current
// row it just disables the two menu actions.
void TfrmFind::SelectResult() {
  const TFindResult* result = CurrentResult();
  mnuSelect->setEnabled(result != nullptr);
  // Notes are excluded because EditResult has no branch for them.
  mnuEdit->setEnabled(result != nullptr && result->Area != TFindArea::Note);
  if (result == nullptr) return;
  TAppointmentList* items = m_host.Appointments ? m_host.Appointments() : nullptr;
  switch (result->Area) {
    case TFindArea::Todo:
      if (TAppointment* item = items != nullptr ? items->FindByID(result->ID) : nullptr; item && m_host.GoToTask)
        m_host.GoToTask(*item);
      break;
    case TFindArea::Schedule:
      if (TAppointment* item = items != nullptr ? items->FindByID(result->ID) : nullptr;
          item && m_host.GoToScheduledItem)
        m_host.GoToScheduledItem(*item);
      break;
    case TFindArea::Note:
      if (m_host.ShowNote) m_host.ShowNote(result->ID);
      break;
    case TFindArea::Contact:
      if (m_host.GoToContact) m_host.GoToContact(result->ID);
      break;
  }
  // Takes the keyboard focus back after the host has moved to the item, so the arrow keys go on
  // through the results.
  ListView1->setFocus();
}

void TfrmFind::EditResult() {
  const TFindResult* result = CurrentResult();
  if (result == nullptr || m_searching) return;
  // A copy, because the host's callbacks below may lead to Reloaded, which empties m_results and
  // would leave the pointer dangling.
  const TFindResult chosen = *result;
  if (chosen.Area == TFindArea::Todo || chosen.Area == TFindArea::Schedule) {
    TAppointmentList* items = m_host.Appointments ? m_host.Appointments() : nullptr;
    if (TAppointment* item = items != nullptr ? items->FindByID(chosen.ID) : nullptr; item && m_host.EditItem)
      m_host.EditItem(*item);
  } else if (chosen.Area == TFindArea::Contact) {
    // The program moves to the contact first and edits second. The search below finds nothing if
    // the list was emptied in between.
    if (m_host.GoToContact) m_host.GoToContact(chosen.ID);
    for (int i = 0; i < m_contacts->Count(); ++i) {
      if (m_contacts->GetItem(i)->ID == chosen.ID && m_host.EditContact) {
        m_host.EditContact(*m_contacts->GetItem(i));
        // Leaves the loop directly after the callback, so it does not go on through a list that
        // editing may have changed.
        break;
      }
    }
  }
}

// QDialog::reject would just hide the window, so the bounds would not be saved. There is no
// endless recursion, because closeEvent does not call QDialog::closeEvent, which itself calls
// reject.
void TfrmFind::reject() {
  // Escape closes (and frees) the window as Close does.
  close();
}

void TfrmFind::closeEvent(QCloseEvent* event) {
  SaveFormBounds(*this, QStringLiteral("FindDlg"));
  Settings().Values().SetValue(QStringLiteral("FindDlgCol1"), ListView1->columnWidth(0));
  Settings().Values().SetValue(QStringLiteral("FindDlgCol2"), ListView1->columnWidth(1));
  // Done at once, not on deletion, so that ShowFindWindow makes a new window while this one is
  // still waiting to be freed.
  if (g_findWindow == this) g_findWindow = nullptr;
  event->accept();
  if (m_searching) {
    // The search ends after its candidate and frees the window.
    m_stopRequested = true;
    // RunSearch is still on the call stack and uses this object, so deletion waits until its end.
    m_closeWhenStopped = true;
  } else {
    deleteLater();
  }
}

// The host is used when a window is created; a window already open keeps the host it was given.
// mainWindow becomes the parent and so deletes the window with itself.
TfrmFind& ShowFindWindow(const TFindHost& host, QWidget* mainWindow) {
  if (g_findWindow == nullptr) {
    g_findWindow = new TfrmFind(host, mainWindow);
    // Set before show, because changing window flags hides a widget that is already visible.
    g_findWindow->setWindowFlag(Qt::Dialog);
  }
  g_findWindow->show();
  // An open window may lie behind others, so showing it alone would not bring it to the user.
  g_findWindow->raise();
  g_findWindow->activateWindow();
  return *g_findWindow;
}

// Gives null as soon as the window has been closed, even if its search is still coming to an end.
TfrmFind* FindWindow() {
  return g_findWindow.data();
}

}  // namespace zelvane
