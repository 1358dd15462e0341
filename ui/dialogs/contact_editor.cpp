/*
 * Builds and runs the dialog that edits one contact: its fields, notes, linked tasks and
 * attachments. EditContact opens an edit session, shows the dialog inside it and cancels the
 * session if OK did not finish it. The constructor makes the widgets, connects the signals and
 * then loads the contact through FillFields; accept writes the widgets back through CopyFields and
 * hands the contact to the session. Link deletions and task edits go through the same session
 * while the dialog is still open. UpdateButtons derives what is enabled from the current widgets,
 * so it has to run after each change that matters to it.
 */
#include "ui/dialogs/contact_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/contacts/contact_activities.h"
#include "data/contacts/contact_edit_session.h"
#include "data/contacts/contact_links.h"
#include "data/contacts/contact_names.h"
#include "data/dm/data_module.h"
#include "data/items/appointment.h"
#include "data/items/appointment_list.h"
#include "data/items/item_row.h"
#include "data/items/item_text.h"
#include "data/items/program_item_lists.h"
#include "data/rtf/rich_text.h"
#include "data/rtf/rtf_writer.h"
#include "data/settings/program_settings.h"
#include "data/shared/date_serial.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "platform/data_access/fields.h"
#include "ui/controls/button_size.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/form_bounds.h"
#include "ui/controls/formatting_frame.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/named_controls.h"
#include "ui/controls/text_links.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/timestamp.h"
#include "ui/dialogs/app_properties.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/link_opening.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

constexpr int kHelpContext = 1260;
// Only the width has a floor here; the height comes from the layout's size hint.
constexpr int kMinimumWidth = 571;
// Key under which the constructor restores and the destructor saves the window bounds; both must
// use the same one.
const QString kBoundsName = QStringLiteral("ContactDialog");

// The item dialog, joining this dialog's transaction, unless the task tree
// registered one that knows whether the task aggregates its subtasks.
TContactTaskEditor& TaskEditor() {
  // Built at first use, so a registration made early in the program's start already finds it
  // constructed.
  static TContactTaskEditor editor = [](TAppointment& item) { return EditAppointment(item, false); };
  return editor;
}

// An empty document gives empty bytes instead of RTF markup without text. The loading code tests
// for empty bytes and then leaves the editor cleared, so a contact without notes stays without
// them after a save.
QByteArray NotesOf(const QTextEdit& edit) {
  const QTextDocument& document = *edit.document();
  if (document.isEmpty()) return {};
  return WriteRtf(document);
}

}  // namespace

// Passing an empty function puts the default item dialog back, so a caller that registered its own
// editor can withdraw it this way.
void SetContactTaskEditor(TContactTaskEditor editor) {
  TaskEditor() = editor ? std::move(editor) : [](TAppointment& item) { return EditAppointment(item, false); };
}

TLocalizedTexts& TfrmContactProperties::Texts() {
  // The table is built once, at the first call. Keys starting with "E_" equal the object names of
  // the edits, and accept relies on that to find a field's caption from its objectName. Renaming
  // an edit therefore means renaming its key too. The IDS_ entries are the ones read by number, as
  // in Text(2).
  static TLocalizedTexts texts(
      QStringLiteral("siLangLinked_frmContactProperties"),
      {
          {"Caption", "Contact"},
          {"TabSheet1.Caption", "Details"},
          {"TabSheet4.Caption", "Notes"},
          {"TabSheet2.Caption", "Activities"},
          {"TabSheet3.Caption", "Attachments"},
          {"E_FirstName", "First name"},
          {"E_MiddleName", "Middle name"},
          {"E_LastName", "Last name"},
          {"E_Initials", "Initials"},
          {"E_DisplayAs", "Display as"},
          {"CB_Assignee.Caption", "Assignee"},
          {"E_Email", "E-mail"},
          {"E_Web", "Web page"},
          {"DT_BirthDate", "Birthday"},
          {"DT_BirthDate.Hint", "Birthday"},
          {"PhoneNumbers", "Phone numbers"},
          {"E_PhoneHome", "Home"},
          {"E_PhoneWork", "Work"},
          {"E_PhoneMobile", "Mobile"},
          {"E_Fax", "Fax"},
          {"MailingAddress", "Mailing address"},
          {"E_Address1", "Line 1"},
          {"E_Address2", "Line 2"},
          {"E_City", "City"},
          {"E_Zip", "ZIP"},
          {"E_State", "State/Province"},
          {"E_Country", "Country"},
          {"E_Company", "Company"},
          {"E_JobTitle", "Job title"},
          {"UserFields", "User fields"},
          {"Notes", "Notes"},
          {"SpeedButton1.Hint", "Send e-mail"},
          {"SpeedButton2.Hint", "Go to web page"},
          {"Button1.Caption", "Ok"},
          {"Button2.Caption", "Cancel"},
          {"AEditTask.Caption", "&Edit task"},
          {"ADeleteLink.Caption", "&Delete link"},
          {"ADeleteAllLinks.Caption", "Delete &All Links"},
          {"IDS_0", "To-do tasks"},
          {"IDS_1", "Scheduled tasks"},
          {"IDS_2", "Are you sure you want to delete selected link?"},
          {"IDS_3", "WARNING: Action cannot be undone"},
          {"IDS_4", "Are you sure you want to delete ALL links?"},
          {"Description", "Description"},
          {"Date", "Date"},
      });
  return texts;
}

// The object name is more than a label: accept looks up the caption by it. The dialog is the first
// parent; the layouts later move the edit to its page or group box, and Qt deletes it with that
// parent.
QLineEdit* TfrmContactProperties::MakeEdit(const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Keeps references to the contact and the session, so both must outlive the dialog. The widgets
// come first, then the signal connections, then the data, because loading the data already fires
// the connected signals.
TfrmContactProperties::TfrmContactProperties(TContact& contact, TContactEditSession& session, QWidget* parent)
    : QDialog(parent), m_contact(contact), m_session(session) {
  setObjectName(QStringLiteral("frmContactProperties"));
  const TLocalizedTexts& texts = Texts();
  // The key serves as text key and as part of the object name: "E_City" gives a label named
  // "lblE_City".
  auto label = [&](const char* key) {
    auto* text = new QLabel(texts.Text(QString::fromLatin1(key)), this);
    text->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(key));
    return text;
  };

  // --- Names
  E_FirstName = MakeEdit("E_FirstName");
  E_MiddleName = MakeEdit("E_MiddleName");
  E_LastName = MakeEdit("E_LastName");
  E_Initials = MakeEdit("E_Initials");
  E_DisplayAs = new QComboBox(this);
  E_DisplayAs->setObjectName(QStringLiteral("E_DisplayAs"));
  E_DisplayAs->setEditable(true);
  // The list holds only the suggestions from ComposeNameChoices; without this policy, Enter would
  // add typed text to it.
  E_DisplayAs->setInsertPolicy(QComboBox::NoInsert);
  CB_Assignee = new QCheckBox(texts.Text(QStringLiteral("CB_Assignee.Caption")), this);
  CB_Assignee->setObjectName(QStringLiteral("CB_Assignee"));
  auto* names = new QGridLayout;
  names->addWidget(label("E_FirstName"), 0, 0);
  names->addWidget(E_FirstName, 0, 1);
  names->addWidget(label("E_MiddleName"), 0, 2);
  names->addWidget(E_MiddleName, 0, 3);
  names->addWidget(label("E_LastName"), 1, 0);
  names->addWidget(E_LastName, 1, 1);
  names->addWidget(label("E_Initials"), 1, 2);
  names->addWidget(E_Initials, 1, 3);
  names->addWidget(label("E_DisplayAs"), 2, 0);
  names->addWidget(E_DisplayAs, 2, 1, 1, 2);
  names->addWidget(CB_Assignee, 2, 3);

  // --- Details
  auto* details = new QWidget(this);
  details->setObjectName(QStringLiteral("TabSheet1"));
  E_Email = MakeEdit("E_Email");
  E_Web = MakeEdit("E_Web");
  SpeedButton1 = MakeSpeedButton(*this, "SpeedButton1", QStringLiteral("@"), texts);
  SpeedButton2 = MakeSpeedButton(*this, "SpeedButton2", QStringLiteral("www"), texts);
  // A QDateEdit cannot be empty, so this check box carries whether there is a birthday at all.
  DT_BirthDateCheck = new QCheckBox(this);
  DT_BirthDateCheck->setObjectName(QStringLiteral("DT_BirthDateCheck"));
  DT_BirthDate = new QDateEdit(this);
  DT_BirthDate->setObjectName(QStringLiteral("DT_BirthDate"));
  DT_BirthDate->setCalendarPopup(true);
  DT_BirthDate->setToolTip(texts.Text(QStringLiteral("DT_BirthDate.Hint")));
  E_PhoneHome = MakeEdit("E_PhoneHome");
  E_PhoneWork = MakeEdit("E_PhoneWork");
  E_PhoneMobile = MakeEdit("E_PhoneMobile");
  E_Fax = MakeEdit("E_Fax");
  E_Address1 = MakeEdit("E_Address1");
  E_Address2 = MakeEdit("E_Address2");
  E_City = MakeEdit("E_City");
  E_Zip = MakeEdit("E_Zip");
  E_State = MakeEdit("E_State");
  E_Country = new QComboBox(this);
  E_Country->setObjectName(QStringLiteral("E_Country"));
  E_Country->setEditable(true);
  E_Country->setInsertPolicy(QComboBox::NoInsert);
  E_Country->addItems(CountryNames());
  E_Country->setMaxVisibleItems(12);
  // The longest country names would make the field, and the dialog, wide.
  E_Country->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  E_Country->setMinimumContentsLength(12);
  // Adding items to an empty combo box selects the first one; index -1 undoes that, so that no
  // country is preselected.
  E_Country->setCurrentIndex(-1);
  E_Company = MakeEdit("E_Company");
  E_JobTitle = MakeEdit("E_JobTitle");
  for (int i = 0; i < 4; ++i) {
    E_User[i] = MakeEdit(QStringLiteral("E_User%1").arg(i + 1).toLatin1().constData());
    E_User[i]->setObjectName(QStringLiteral("E_User%1").arg(i + 1));
    lblUser[i] = new QLabel(this);
    lblUser[i]->setObjectName(QStringLiteral("lblUser%1").arg(i + 1));
    // The captions of the four user fields come from the settings. For i = 0 the setting is
    // "UserField1", and if it is absent the label reads "User Field 1".
    lblUser[i]->setText(Settings().Values().GetString(QStringLiteral("UserField%1").arg(i + 1),
                                                      QStringLiteral("User Field %1").arg(i + 1)));
  }
  // The notes have two editors, a small one on the Details page and a large one on their own page,
  // each with its own formatting bar. They are separate documents: eventFilter copies the text
  // across when one of them loses the focus.
  E_Notes = new TzqTBXJvRichEdit(this);
  E_Notes->setObjectName(QStringLiteral("E_Notes"));
  E_NotesFull = new TzqTBXJvRichEdit(this);
  E_NotesFull->setObjectName(QStringLiteral("E_NotesFull"));
  frmFormattingSmall = new TfrmFormatting(this);
  frmFormattingSmall->setObjectName(QStringLiteral("frmFormattingSmall"));
  frmFormattingFull = new TfrmFormatting(this);
  frmFormattingFull->setObjectName(QStringLiteral("frmFormattingFull"));
  frmFormattingSmall->UseDialogBackground();
  frmFormattingFull->UseDialogBackground();
  frmFormattingSmall->AttachEditor(E_Notes);
  frmFormattingFull->AttachEditor(E_NotesFull);

  auto* mailRow = new QHBoxLayout;
  mailRow->addWidget(E_Email, 1);
  mailRow->addWidget(SpeedButton1);
  auto* webRow = new QHBoxLayout;
  webRow->addWidget(E_Web, 1);
  webRow->addWidget(SpeedButton2);
  auto* birthRow = new QHBoxLayout;
  birthRow->addWidget(DT_BirthDateCheck);
  birthRow->addWidget(DT_BirthDate, 1);
  auto* left = new QFormLayout;
  left->addRow(label("E_Email"), mailRow);
  left->addRow(label("E_Web"), webRow);
  left->addRow(label("DT_BirthDate"), birthRow);
  left->addRow(label("E_Company"), E_Company);
  left->addRow(label("E_JobTitle"), E_JobTitle);
  auto* phones = new QGroupBox(texts.Text(QStringLiteral("PhoneNumbers")), this);
  auto* phoneForm = new QFormLayout(phones);
  phoneForm->addRow(label("E_PhoneHome"), E_PhoneHome);
  phoneForm->addRow(label("E_PhoneWork"), E_PhoneWork);
  phoneForm->addRow(label("E_PhoneMobile"), E_PhoneMobile);
  phoneForm->addRow(label("E_Fax"), E_Fax);
  auto* address = new QGroupBox(texts.Text(QStringLiteral("MailingAddress")), this);
  // Two lines of street, then city and ZIP, state and country side by side.
  auto* addressForm = new QGridLayout(address);
  addressForm->addWidget(label("E_Address1"), 0, 0);
  addressForm->addWidget(E_Address1, 0, 1, 1, 3);
  addressForm->addWidget(label("E_Address2"), 1, 0);
  addressForm->addWidget(E_Address2, 1, 1, 1, 3);
  addressForm->addWidget(label("E_City"), 2, 0);
  addressForm->addWidget(E_City, 2, 1);
  addressForm->addWidget(label("E_Zip"), 2, 2);
  addressForm->addWidget(E_Zip, 2, 3);
  addressForm->addWidget(label("E_State"), 3, 0);
  addressForm->addWidget(E_State, 3, 1);
  addressForm->addWidget(label("E_Country"), 3, 2);
  addressForm->addWidget(E_Country, 3, 3);
  addressForm->setColumnStretch(1, 3);
  addressForm->setColumnStretch(3, 2);
  // Long labels beside them must widen the dialog, not squeeze the fields
  // to a few letters.
  for (QLineEdit* edit : {E_City, E_State, E_Zip})
    edit->setMinimumWidth(10 * edit->fontMetrics().averageCharWidth() + 8);
  auto* users = new QGroupBox(texts.Text(QStringLiteral("UserFields")), this);
  auto* userForm = new QFormLayout(users);
  for (int i = 0; i < 4; ++i) userForm->addRow(lblUser[i], E_User[i]);
  auto* notesBox = new QGroupBox(texts.Text(QStringLiteral("Notes")), this);
  // Sections under a title line, without a frame of their own.
  for (QGroupBox* box : {phones, address, users, notesBox}) box->setFlat(true);
  auto* notesLayout = new QVBoxLayout(notesBox);
  notesLayout->addWidget(frmFormattingSmall);
  notesLayout->addWidget(E_Notes, 1);
  auto* detailsGrid = new QGridLayout(details);
  detailsGrid->addLayout(left, 0, 0);
  detailsGrid->addWidget(phones, 0, 1);
  detailsGrid->addWidget(address, 1, 0);
  detailsGrid->addWidget(users, 1, 1);
  detailsGrid->setColumnStretch(0, 3);
  detailsGrid->setColumnStretch(1, 2);
  detailsGrid->addWidget(notesBox, 2, 0, 1, 2);
  // Row 2 holds the notes and is the only row with a stretch, so extra height of the dialog goes
  // to them.
  detailsGrid->setRowStretch(2, 1);

  auto* notesPage = new QWidget(this);
  notesPage->setObjectName(QStringLiteral("TabSheet4"));
  auto* notesPageLayout = new QVBoxLayout(notesPage);
  notesPageLayout->addWidget(frmFormattingFull);
  notesPageLayout->addWidget(E_NotesFull, 1);

  // --- Activities
  auto* activitiesPage = new QWidget(this);
  activitiesPage->setObjectName(QStringLiteral("TabSheet2"));
  // The dialog owns the model, while the view only refers to it. The destructor closes it
  // explicitly.
  m_activities = std::make_unique<TContactActivitiesModel>(DM->DB->DatabaseName());
  TContactActivitiesModel::TCaptions captions;
  captions.Todo = texts.Text(0);
  captions.Scheduled = texts.Text(1);
  captions.Description = texts.Text(QStringLiteral("Description"));
  captions.Date = texts.Text(QStringLiteral("Date"));
  m_activities->SetCaptions(captions);
  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  // The model has to be set before the selection model is used further down, because setModel
  // gives the view a new selection model and a connection to an earlier one would be lost.
  Grid->setModel(m_activities.get());
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setSectionResizeMode(TContactActivitiesModel::DescriptionColumn, QHeaderView::Stretch);
  Grid->setColumnWidth(TContactActivitiesModel::DateColumn, 120);
  // With this policy the grid's context menu consists of the actions added to the grid below, so
  // an action added there appears in the menu without further code.
  Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  AEditTask = MakeNamedAction(*this, "AEditTask");
  ADeleteLink = MakeNamedAction(*this, "ADeleteLink");
  ADeleteAllLinks = MakeNamedAction(*this, "ADeleteAllLinks");
  SetActionTexts(*this, texts);
  Grid->addActions({AEditTask, ADeleteLink, ADeleteAllLinks});
  auto* activitiesLayout = new QVBoxLayout(activitiesPage);
  activitiesLayout->addWidget(Grid);

  // --- Attachments
  frmAttachmentsFrame1 = new TfrmAttachmentsFrame(this);
  frmAttachmentsFrame1->setObjectName(QStringLiteral("frmAttachmentsFrame1"));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(details, texts.Text(QStringLiteral("TabSheet1.Caption")));
  PageControl1->addTab(notesPage, texts.Text(QStringLiteral("TabSheet4.Caption")));
  PageControl1->addTab(activitiesPage, texts.Text(QStringLiteral("TabSheet2.Caption")));
  PageControl1->addTab(frmAttachmentsFrame1, texts.Text(QStringLiteral("TabSheet3.Caption")));
  // The attachments frame reports its caption through this callback. The tab is looked up by its
  // page and not by a fixed number, so the order of the tabs may change.
  frmAttachmentsFrame1->CaptionChanged = [this](const QString& caption) {
    PageControl1->setTabText(PageControl1->indexOf(frmAttachmentsFrame1), caption);
  };

  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  Button1 = buttons.Ok;
  Button2 = buttons.Cancel;
  Button1->setText(texts.Text(QStringLiteral("Button1.Caption")));
  Button2->setText(texts.Text(QStringLiteral("Button2.Caption")));
  SetUniformButtonSize({Button1, Button2});
  // Push buttons in a QDialog are auto-default and would take over the Enter key when they get the
  // focus; this is switched off for both.
  Button1->setAutoDefault(false);
  Button2->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(names);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons.Row);
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  // The layout's own minimum keeps every text whole; the dialog is never
  // narrower than its designed width.
  layout->setSpacing(4);
  for (QFormLayout* form : {left, phoneForm, userForm}) {
    form->setVerticalSpacing(2);
    form->setHorizontalSpacing(6);
  }
  addressForm->setVerticalSpacing(2);
  addressForm->setHorizontalSpacing(6);
  detailsGrid->setVerticalSpacing(2);
  detailsGrid->setContentsMargins(6, 6, 6, 6);
  for (QGroupBox* box : {phones, address, users, notesBox}) box->layout()->setContentsMargins(6, 2, 6, 2);
  // Three lines of text remain visible in the small notes editor however low the dialog is made.
  E_Notes->setMinimumHeight(3 * fontMetrics().height());
  // Without scroll arrows the tab bar asks for room for all its tabs, so the longest translation
  // of the captions widens the dialog instead of hiding a tab.
  PageControl1->setUsesScrollButtons(false);

  // --- Behaviour
  for (QLineEdit* name : {E_FirstName, E_MiddleName, E_LastName})
    connect(name, &QLineEdit::textChanged, this, [this] { NamesChanged(); });
  // An empty display name disables OK, and empty mail or web fields disable their link buttons, so
  // these three edits refresh the button states on each change.
  connect(E_DisplayAs, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
  connect(E_Email, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  connect(E_Web, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
  // The signal comes only when the check state changes, which is why FillFields also sets the
  // enabled state of the date itself.
  connect(DT_BirthDateCheck, &QCheckBox::toggled, DT_BirthDate, &QWidget::setEnabled);
  connect(SpeedButton1, &QToolButton::clicked, this,
          [this] { OpenLinkOrExplain(MailtoUrl({E_Email->text().trimmed()})); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { OpenLinkOrExplain(WebUrl(E_Web->text())); });
  E_Country->lineEdit()->installEventFilter(this);
  for (QTextEdit* notes : {E_Notes, E_NotesFull}) {
    notes->installEventFilter(this);
    new TTextLinkClicks(*notes, [](const QUrl& url) { OpenLinkOrExplain(url); });
    auto* stamp = new QAction(notes);
    // Each editor has its own action with the same shortcut. The widget context limits it to the
    // editor that has the focus; with a window-wide context the two equal shortcuts would be
    // ambiguous. Adding the action to the editor is what makes the shortcut work there.
    stamp->setShortcut(InsertTimestampShortcut());
    stamp->setShortcutContext(Qt::WidgetShortcut);
    connect(stamp, &QAction::triggered, notes, [notes] { InsertTimestamp(*notes); });
    notes->addAction(stamp);
  }
  connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateButtons(); });
  connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { EditSelectedTask(); });
  connect(AEditTask, &QAction::triggered, this, [this] { EditSelectedTask(); });
  connect(ADeleteLink, &QAction::triggered, this, [this] { DeleteSelectedLink(); });
  connect(ADeleteAllLinks, &QAction::triggered, this, [this] { DeleteAllLinks(); });

  // The limits are set before FillFields puts the texts in. FillFields comes near the end because
  // it leads to UpdateButtons, which needs the grid, the actions and the model.
  FillCompletions();
  LimitToColumns();
  // The width is the larger of the hint and 571: a hint of 540 becomes 571, one of 640 stays. The
  // 0 leaves the height hint as it is. Bounds restored on the next line come after this and so
  // replace the default size.
  resize(sizeHint().expandedTo(QSize(kMinimumWidth, 0)));
  RestoreFormBounds(*this, kBoundsName);
  FillFields();
  PageControl1->setCurrentIndex(0);
}

// Runs after OK as well as after Cancel, so the window bounds are saved in both cases. The
// formatting bars let go of their editors while these still exist; the child widgets are deleted
// later, by the base class destructor. EditContact destroys the dialog before it cancels the
// session, so the model is closed by then.
TfrmContactProperties::~TfrmContactProperties() {
  frmFormattingSmall->AttachEditor(nullptr);
  frmFormattingFull->AttachEditor(nullptr);
  SaveFormBounds(*this, kBoundsName);
  if (m_activities) m_activities->Close();
}

// Offers the values already used in other contacts as inline completion. Each column is read by
// its own query in its own try block, so a failing one leaves the rest working and its edit gets a
// completer with the words read so far, possibly none.
void TfrmContactProperties::FillCompletions() {
  const std::pair<const char*, QLineEdit*> columns[] = {{"Web", E_Web},     {"Company", E_Company},
                                                        {"JobTitle", E_JobTitle}, {"City", E_City},
                                                        {"ZIP", E_Zip},     {"State", E_State}};
  for (const auto& [column, edit] : columns) {
    QStringList words;
    try {
      vsx::TVSXQuery query(nullptr);
      query.SetDatabaseName(DM->DB->DatabaseName());
      // GROUP BY returns each value once and ORDER BY sorts them. The column name is pasted into
      // the statement, which works because it comes from the fixed table above; text typed by the
      // user must not get in here.
      query.SetSQLText(std::string("SELECT ") + column + " FROM TContact GROUP BY " + column + " ORDER BY " + column);
      query.Open();
      platform::TField* field = query.Fields().Items(0);
      for (; !query.Eof(); query.Next()) {
        const QString word = FieldWideText(*field);
        // The empty group, from contacts without a value in this column, is left out.
        if (!word.isEmpty()) words << word;
      }
    } catch (const std::exception&) {
      // Completion is a help, never a reason not to edit.
    }
    auto* completer = new QCompleter(words, edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    edit->setCompleter(completer);
  }
}

// Each field takes no more characters than its column keeps: saving would
// otherwise cut a longer text unseen.
void TfrmContactProperties::LimitToColumns() {
  // The sizes come from the open contact query. Without it the edits keep Qt's own default limit
  // and nothing else changes.
  if (DM == nullptr || !DM->Q_Contact->Active()) return;
  const std::pair<const char*, QLineEdit*> columns[] = {
      {"FirstName", E_FirstName}, {"MiddleName", E_MiddleName}, {"LastName", E_LastName},
      {"Initials", E_Initials},   {"DisplayAs", E_DisplayAs->lineEdit()}, {"Email", E_Email},
      {"Web", E_Web},             {"PhoneHome", E_PhoneHome},   {"PhoneWork", E_PhoneWork},
      {"PhoneMobile", E_PhoneMobile}, {"Fax", E_Fax},           {"PostAddr1", E_Address1},
      {"PostAddr2", E_Address2},  {"City", E_City},             {"Zip", E_Zip},
      {"State", E_State},         {"Country", E_Country->lineEdit()}, {"Company", E_Company},
      {"JobTitle", E_JobTitle},   {"User1", E_User[0]},         {"User2", E_User[1]},
      {"User3", E_User[2]},       {"User4", E_User[3]}};
  for (const auto& [column, edit] : columns) {
    const platform::TField* field = DM->Q_Contact->FindField(column);
    // A column of size 20 lets the edit take 20 characters. A column that is not found, or one
    // reporting size 0, sets no limit, since a limit of 0 would make the edit refuse all input.
    if (field != nullptr && field->Size() > 0) edit->setMaxLength(field->Size());
  }
}

// Loads the contact into the widgets, then the activities and attachments. Errors from these two
// are shown, and the dialog still opens with the contact's own fields.
void TfrmContactProperties::FillFields() {
  // Setting the name edits fires NamesChanged. The flag holds it off until loading is over;
  // otherwise display name and initials would be composed from half-loaded names.
  m_loading = true;
  const TContact& c = m_contact;
  E_FirstName->setText(c.FirstName);
  E_MiddleName->setText(c.MiddleName);
  E_LastName->setText(c.LastName);
  E_Initials->setText(c.Initials);
  E_DisplayAs->setEditText(c.DisplayAs);
  CB_Assignee->setChecked(c.Assignee);
  E_Email->setText(c.Email);
  E_Web->setText(c.Web);
  // Today is only a starting value for someone who ticks the box on a contact without a birthday.
  // It is not saved unless the box is ticked, and a stored date replaces it below.
  DT_BirthDate->setDate(QDate::currentDate());
  DT_BirthDateCheck->setChecked(c.Birthdate != 0);
  // Needed beside the toggled connection: with Birthdate 0 the box was unticked before and stays
  // so, no signal comes, and the date would remain enabled.
  DT_BirthDate->setEnabled(c.Birthdate != 0);
  if (c.Birthdate != 0) DT_BirthDate->setDate(SerialToDateTime(c.Birthdate).date());
  E_PhoneHome->setText(c.PhoneHome);
  E_PhoneWork->setText(c.PhoneWork);
  E_PhoneMobile->setText(c.PhoneMobile);
  E_Fax->setText(c.Fax);
  E_Address1->setText(c.PostAddr1);
  E_Address2->setText(c.PostAddr2);
  E_City->setText(c.City);
  E_Zip->setText(c.Zip);
  E_State->setText(c.State);
  E_Country->setEditText(c.Country);
  E_Company->setText(c.Company);
  E_JobTitle->setText(c.JobTitle);
  const QString* users[] = {&c.User1, &c.User2, &c.User3, &c.User4};
  for (int i = 0; i < 4; ++i) E_User[i]->setText(*users[i]);
  // Both editors are filled from the same bytes, so they start out equal.
  const QByteArray notes = NotesToBytes(c.Notes);
  for (QTextEdit* edit : {E_Notes, E_NotesFull}) {
    edit->clear();
    if (!notes.isEmpty()) LoadRichText(notes, *edit->document());
    // Without this, Undo right after opening could take back the loading itself and leave the
    // notes empty.
    edit->document()->clearUndoRedoStacks();
  }
  frmFormattingSmall->ShowAttributes();
  frmFormattingFull->ShowAttributes();
  // Forgets earlier suggestions, so that the first composition starts from the loaded texts alone.
  m_choices.clear();
  ComposeNameChoices();
  m_loading = false;
  RefreshActivities();
  try {
    DM->OpenAttachments(2, c.ID);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  frmAttachmentsFrame1->Refresh();
  UpdateButtons();
}

// Writes the widgets into the caller's contact, which accept then passes to the session. It does
// no checking of its own; accept asks about characters that would be lost before it calls this.
void TfrmContactProperties::CopyFields() {
  TContact& c = m_contact;
  c.FirstName = E_FirstName->text();
  c.MiddleName = E_MiddleName->text();
  c.LastName = E_LastName->text();
  c.Initials = E_Initials->text();
  c.DisplayAs = E_DisplayAs->currentText();
  c.Assignee = CB_Assignee->isChecked();
  // These columns hold Windows-1252 text.
  c.Email = AnsiText(E_Email->text());
  c.Web = AnsiText(E_Web->text());
  // 0 stands for "no birthday", matching the test in FillFields. The date is taken at the start of
  // its day, so the serial carries no time chosen by the user.
  c.Birthdate = DT_BirthDateCheck->isChecked() ? DateTimeToSerial(DT_BirthDate->date().startOfDay()) : 0;
  c.PhoneHome = AnsiText(E_PhoneHome->text());
  c.PhoneWork = AnsiText(E_PhoneWork->text());
  c.PhoneMobile = AnsiText(E_PhoneMobile->text());
  c.Fax = AnsiText(E_Fax->text());
  c.PostAddr1 = E_Address1->text();
  c.PostAddr2 = E_Address2->text();
  c.City = E_City->text();
  c.Zip = AnsiText(E_Zip->text());
  c.State = E_State->text();
  // Matched here too, so the stored country is the matched one even if OK came while the field was
  // still being edited.
  c.Country = MatchCountry(E_Country->currentText());
  c.Company = E_Company->text();
  c.JobTitle = E_JobTitle->text();
  QString* users[] = {&c.User1, &c.User2, &c.User3, &c.User4};
  for (int i = 0; i < 4; ++i) *users[i] = E_User[i]->text();
  // The editor that has the focus holds the latest notes.
  const QTextEdit& notes = E_NotesFull->hasFocus() ? *E_NotesFull : *E_Notes;
  c.Notes = NotesFromBytes(NotesOf(notes));
}

// Recomputes the display name and its suggestions from the three name fields. The current text and
// the previous suggestions go in as well, and the new ones are kept in m_choices for the next
// call.
void TfrmContactProperties::ComposeNameChoices() {
  const TDisplayAsChoices choices = ComposeDisplayAs(E_FirstName->text(), E_MiddleName->text(), E_LastName->text(),
                                                     E_DisplayAs->currentText(), m_choices);
  m_choices = choices.Choices;
  // Clearing and refilling the list would otherwise report intermediate texts, including an empty
  // one, to UpdateButtons. It is called once at the end instead, when the final text is in place.
  const QSignalBlocker block(E_DisplayAs);
  E_DisplayAs->clear();
  E_DisplayAs->addItems(choices.Choices);
  E_DisplayAs->setEditText(choices.Text);
  UpdateButtons();
}

// Called for each change of a name field by the user or by code. It overwrites the initials each
// time, so initials typed by hand last only until the next change of a name.
void TfrmContactProperties::NamesChanged() {
  if (m_loading) return;
  ComposeNameChoices();
  E_Initials->setText(ComposeInitials(E_FirstName->text(), E_MiddleName->text(), E_LastName->text()));
}

// Computes the state of buttons and actions from scratch, so it can be called at any time after
// the constructor has made the widgets, in any order and repeatedly. Mail and web are trimmed
// first: a field with only spaces counts as empty.
void TfrmContactProperties::UpdateButtons() {
  Button1->setEnabled(!E_DisplayAs->currentText().isEmpty());
  SpeedButton1->setEnabled(!E_Email->text().trimmed().isEmpty());
  SpeedButton2->setEnabled(!E_Web->text().trimmed().isEmpty());
  // A negative ID means that no task is selected, so editing and deleting a single link are off.
  // Deleting all links depends on the number of links alone and needs no selection.
  const bool task = SelectedTaskID() >= 0;
  AEditTask->setEnabled(task && static_cast<bool>(TaskEditor()));
  ADeleteLink->setEnabled(task);
  ADeleteAllLinks->setEnabled(m_activities->LinkCount() > 0);
}

// Replaces the target's whole text, passing it through RTF so that formatting comes along. The
// target is cleared first, so that emptied notes also empty the other editor. Its signals are
// blocked meanwhile, because this is not an edit by the user.
void TfrmContactProperties::CopyNotes(QTextEdit& from, QTextEdit& to) {
  const QByteArray notes = NotesOf(from);
  const QSignalBlocker block(&to);
  to.clear();
  if (!notes.isEmpty()) LoadRichText(notes, *to.document());
}

bool TfrmContactProperties::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == E_Country->lineEdit()) {
      const QString matched = MatchCountry(E_Country->currentText());
      // The text is set only when it differs, which avoids a needless change signal.
      if (matched != E_Country->currentText()) E_Country->setEditText(matched);
    } else if (watched == E_Notes) {
      CopyNotes(*E_Notes, *E_NotesFull);
    } else if (watched == E_NotesFull) {
      CopyNotes(*E_NotesFull, *E_Notes);
    }
  }
  // The event is passed on in every case; the filter only watches, and the editors still have to
  // handle their own loss of focus.
  return QDialog::eventFilter(watched, event);
}

void TfrmContactProperties::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

// --- Activities ------------------------------------------------------------------------

std::int32_t TfrmContactProperties::SelectedTaskID() const {
  const QModelIndexList rows = Grid->selectionModel()->selectedRows();
  if (rows.isEmpty()) return -1;
  return m_activities->TaskIDAt(rows.first().row());
}

// Reads the linked tasks again and restores the selection by task ID, since row numbers shift. If
// task 42 was in row 3 and a link above it has gone, RowOfTask finds it in row 2. If the task
// itself is no longer listed, nothing is selected.
void TfrmContactProperties::RefreshActivities() {
  const std::int32_t selected = SelectedTaskID();
  try {
    m_activities->Refresh(m_contact.ID);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  const int row = selected >= 0 ? m_activities->RowOfTask(selected) : -1;
  if (row >= 0) Grid->selectRow(row);
  // Called explicitly, because the number of links can change without a change of selection being
  // reported.
  UpdateButtons();
}

// Asks first, then deletes within the session. The result is true only if the session reports a
// deletion; no selection, a "No" or an error gives false. The list is read again even after an
// error, so that it shows what is stored.
bool TfrmContactProperties::DeleteSelectedLink() {
  const std::int32_t task = SelectedTaskID();
  if (task < 0) return false;
  const TLocalizedTexts& texts = Texts();
  if (MessageDlg(texts.Text(2) + QStringLiteral("\r\n") + texts.Text(3), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
    return false;
  bool deleted = false;
  try {
    deleted = m_session.DeleteLink(m_contact.ID, task);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  RefreshActivities();
  return deleted;
}

bool TfrmContactProperties::DeleteAllLinks() {
  // Returns before asking, so there is no question about deleting nothing.
  if (m_activities->LinkCount() == 0) return false;
  const TLocalizedTexts& texts = Texts();
  if (MessageDlg(texts.Text(4) + QStringLiteral("\r\n") + texts.Text(3), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes)
    return false;
  int deleted = 0;
  try {
    deleted = m_session.DeleteAllLinks(m_contact.ID);
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  RefreshActivities();
  return deleted > 0;
}

// Opens the selected task, from the context menu or a double click. It does nothing without a
// selected task, without the program's item list, or when the list has no item with that ID.
void TfrmContactProperties::EditSelectedTask() {
  const std::int32_t task = SelectedTaskID();
  TAppointmentList* items = ProgramAppointments();
  if (task < 0 || items == nullptr || !TaskEditor()) return;
  TAppointment* item = items->FindByID(task);
  if (item == nullptr) return;
  // The item changes inside this dialog's transaction: a Cancel here
  // reloads the program's items from the data file.
  m_session.NoteTaskEdited(task);
  // The task is noted in the session before its editor opens, so also when that editor is then
  // cancelled. The list is read again only if the editor returns true, since a changed description
  // or date may show in it.
  if (TaskEditor()(*item)) RefreshActivities();
}

// --- OK and Cancel ---------------------------------------------------------------------

std::vector<QLineEdit*> TfrmContactProperties::NarrowEditsLosingText() const {
  std::vector<QLineEdit*> losing;
  for (QLineEdit* edit : {E_Email, E_Web, E_PhoneHome, E_PhoneWork, E_PhoneMobile, E_Fax, E_Zip}) {
    if (AnsiText(edit->text()) != edit->text()) losing.push_back(edit);
  }
  return losing;
}

void TfrmContactProperties::accept() {
  // The OK button is already disabled in this case; the test covers other ways of reaching accept.
  if (E_DisplayAs->currentText().isEmpty()) return;
  // The data file keeps these columns in Windows-1252, as every program that
  // reads the file expects: say what would become "?" before it does.
  if (const std::vector<QLineEdit*> losing = NarrowEditsLosingText(); !losing.empty()) {
    QStringList names;
    for (const QLineEdit* edit : losing) {
      const QString caption = Texts().Text(edit->objectName());
      // The phone captions alone say little, so the group's title goes in front. With the home and
      // fax fields affected, the English list reads "Phone numbers (Home), Fax".
      names << (edit->objectName().startsWith(QStringLiteral("E_Phone"))
                    ? QStringLiteral("%1 (%2)").arg(Texts().Text(QStringLiteral("PhoneNumbers")), caption)
                    : caption);
    }
    const QString message =
        QStringLiteral("%1: these fields keep only Western European characters; the others would be saved as "
                       "\"?\".\r\nSave anyway?")
            .arg(names.join(QStringLiteral(", ")));
    if (MessageDlg(message, TMsgDlgType::mtWarning, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) {
      // Answering "No" returns to the first affected field. Nothing has been copied yet, so the
      // contact is unchanged.
      losing.front()->setFocus();
      return;
    }
  }
  CopyFields();
  // Edits made to opened copies go into the data file with the contact.
  frmAttachmentsFrame1->FinishOpenedCopies();
  try {
    m_session.ApplyOk(m_contact);
  } catch (const std::exception& error) {
    // The dialog stays open after a failed save with everything still in its fields, so the user
    // can try again or cancel.
    ShowExceptionMessage(error);
    return;
  }
  QDialog::accept();
}

// Drops the opened copies of attachments only. Taking back deleted links and edited tasks is left
// to EditContact, which cancels the unfinished session once the dialog is gone.
void TfrmContactProperties::reject() {
  frmAttachmentsFrame1->DiscardOpenedCopies();
  QDialog::reject();
}

// Returns true only if the contact was saved. It refuses to start without a connected database or
// while a transaction is already running, because the dialog works in a transaction of its own.
bool EditContact(TContact& contact) {
  if (DM == nullptr || !DM->DB->Connected() || DM->DB->InTransaction()) return false;
  bool saved = false;
  try {
    TContactEditSession session(*DM);
    {
      // The inner block destroys the dialog, and with it closes the activities model, before the
      // session can be cancelled below.
      TfrmContactProperties dialog(contact, session);
      // Both conditions must hold: the dialog was accepted and the session has finished its work.
      saved = dialog.exec() == QDialog::Accepted && session.Finished();
    }
    // Reached after Cancel or when the dialog was closed otherwise; a session finished by OK must
    // not be cancelled afterwards.
    if (!session.Finished()) session.Cancel();
  } catch (const std::exception& error) {
    ShowExceptionMessage(error);
  }
  return saved;
}

}  // namespace zelvane
