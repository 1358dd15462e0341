// The properties dialog: its texts, its controls and their places, and what
// it does when it is made and freed.
#include "ui/dialogs/app_properties.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/dm/name_lists.h"
#include "data/editing/item_edit_session.h"
#include "data/editing/row_journal.h"
#include "data/items/appointment.h"
#include "data/shared/control_lists.h"
#include "data/shared/date_serial.h"
#include "data/shared/user_formats.h"
#include "data/texts/data_module_texts.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/query.h"
#include "platform/data_access/field.h"
#include "ui/controls/button_edit.h"
#include "ui/controls/button_size.h"
#include "ui/controls/checked_date_edit.h"
#include "ui/controls/click_label.h"
#include "ui/controls/color_selector.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/form_bounds.h"
#include "ui/controls/formatting_frame.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/item_images.h"
#include "ui/controls/open_link.h"
#include "ui/controls/themed_edit.h"
#include "ui/controls/themed_rich_edit.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/controls/timestamp.h"
#include "ui/dialogs/app_properties_p.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/message_win.h"
#include "ui/controls/application.h"
#include "data/items/item_text.h"
#include "data/settings/program_settings.h"

namespace zelvane {

// UpdateStrings raises this while it rewrites captions and combo texts, and puts the former value
// back rather than false, so a call made during loading does not end the loading early.
bool PropertiesLoading = false;
QChar PendingFirstChar;
TfrmAppProperties* frmAppProperties = nullptr;

namespace appproperties {

// The QDateTime is built in UTC so that a wall-clock time skipped by a daylight-saving change,
// such as 02:30 on that night, is still valid.
double SerialOf(const QDate& date, const QTime& time) {
  return DateTimeToSerial(QDateTime(date, time, Qt::UTC));
}

// A serial of 0 or one that converts to no valid date gives today, so a date control filled from
// it has a usable day.
QDate DateOf(double serial) {
  const QDateTime value = SerialToDateTime(serial);
  return serial != 0 && value.isValid() ? value.date() : QDate::currentDate();
}

// Rounds to the nearest minute, since a serial is a floating-point number and 09:00 may come back
// as 08:59:59.999: 32399999 ms + 30000, divided by 60000, is 540 minutes, again 09:00. At 23:59:45
// the result is 1440, which the modulo turns into 00:00; DateOf does not move to the next day
// along with it.
QTime TimeOf(double serial) {
  const QDateTime value = SerialToDateTime(serial);
  if (!value.isValid()) return QTime(0, 0);
  const int minutes = (value.time().msecsSinceStartOfDay() + 30000) / 60000;
  return QTime(0, 0).addSecs(static_cast<int>(minutes % 1440) * 60);
}

// The share of a day, as serials store it: 06:00 is 21600000 of 86400000 ms, or 0.25. An invalid
// time counts as midnight.
double TimeFraction(const QTime& time) {
  return time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0;
}

int WorkBeginHalfHours() {
  return Settings().Values().GetValue(QStringLiteral("WorkBeginTime")).toInt();
}

// The rule text itself is the test; an item with an empty one does not recur.
bool Recurs(const TAppointment& item) {
  return !item.RecurringString().isEmpty();
}

void Warn(const QString& message) {
  TMessageWin box;
  box.Execute(message, ApplicationTitle(), 0, TMsgDlgBtn::mbOK, TMsgDlgType::mtWarning);
}

void ShowError(const QString& lead, const std::exception& error) {
  const QByteArray bytes(error.what());
  // Exception texts are plain bytes in one of two encodings. Bytes that form valid UTF-8 are read
  // as such, which covers ASCII; a lone E9, for instance, is not valid UTF-8 and is read as
  // Windows-1252, giving an accented e.
  const QString text = QUtf8StringView(bytes).isValidUtf8() ? QString::fromUtf8(bytes) : FromWindows1252(bytes);
  TMessageWin box;
  box.Execute(lead.isEmpty() ? text : lead + QLatin1Char('\n') + text, ApplicationTitle(), 0, TMsgDlgBtn::mbOK,
              TMsgDlgType::mtError);
}

}  // namespace appproperties

namespace {

// Has to match the texts ComboBoxEx1.Item0 to Item8: FillLists adds this many entries and
// UpdateStrings looks up a name for each index.
constexpr int kPriorityCount = 9;
// The destructor saves the window's bounds under this name and showEvent restores them from it, so
// both must use the same one.
const QString kBoundsName = QStringLiteral("TaskDialog");

// Hands back the same pointer with its concrete type, so a control can be made, named and stored
// in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QString Text(const char* key) {
  return TfrmAppProperties::Texts().Text(QLatin1String(key));
}

}  // namespace

// Installs itself as the current name question for as long as it lives and remembers the one
// before. Scopes that nest must end in reverse order, or the destructor would put back an asker
// that is already gone.
TfrmAppProperties::TNameQuestionScope::TNameQuestionScope(TItemEditSession& session)
    : m_session(session), m_previous(NameQuestion()) {
  SetNameQuestion(this);
}

TfrmAppProperties::TNameQuestionScope::~TNameQuestionScope() {
  SetNameQuestion(m_previous);
}

// The former asker puts the question if there was one, else the scope's own. A refusal changes
// nothing here; a yes is counted in m_added.
bool TfrmAppProperties::TNameQuestionScope::AskToAdd(const QString& question) {
  TNameQuestion& asker = m_previous != nullptr ? *m_previous : m_ownQuestion;
  if (!asker.AskToAdd(question)) return false;
  // The session hears of it between the user's yes and the return, that is before the caller can
  // add the name. With no table set there is nothing to announce.
  if (!m_table.empty()) m_session.BeforeNameAdded(m_table);
  ++m_added;
  return true;
}

// One table, built on the first call and shared by later dialogs. Most keys are a control's object
// name with .Caption or .Hint behind it. UpdateStrings puts some keys together at run time, from
// an index or from a menu action's object name, so a search for the full key does not find each
// use; rename objects and keys together.
TLocalizedTexts& TfrmAppProperties::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmAppProperties"),
                               {
                                   {"Caption", "Scheduled item properties"},
                                   {"lblDescription.Caption", "&Description:"},
                                   {"lblPriority.Caption", "&Priority:"},
                                   {"ComboBoxEx1.Item0", "Highest"},
                                   {"ComboBoxEx1.Item1", "Very High"},
                                   {"ComboBoxEx1.Item2", "High"},
                                   {"ComboBoxEx1.Item3", "Little High"},
                                   {"ComboBoxEx1.Item4", "Medium"},
                                   {"ComboBoxEx1.Item5", "Little Low"},
                                   {"ComboBoxEx1.Item6", "Low"},
                                   {"ComboBoxEx1.Item7", "Very Low"},
                                   {"ComboBoxEx1.Item8", "Lowest"},
                                   {"lblStatus.Caption", "&Status:"},
                                   {"lblColor.Caption", "C&olor:"},
                                   {"AdvColorSelector1.Hint", "Select color"},
                                   {"lblDuration.Caption", "D&uration:"},
                                   {"lblEnd.Caption", "&End:"},
                                   {"CheckBox2.Caption", "&Whole Day Event"},
                                   {"lblCompleted.Caption", "% Co&mpleted:"},
                                   {"lblCreated.Caption", "Created:"},
                                   {"lblDateCompleted.Caption", "Completed on:"},
                                   {"CheckBox1.Caption", "Re&minder"},
                                   {"lblBefore.Caption", "before"},
                                   {"SpTBXCheckBox1.Caption", "&Visible when completed"},
                                   {"lblCategories.Caption", "C&ategories:"},
                                   {"lblAssignees.Caption", "Assi&gned to:"},
                                   {"CategoryEdit.Hint", "Select categories"},
                                   {"AssigneeEdit.Hint", "Select assignees"},
                                   {"Label9.Hint", "Schedule task to..."},
                                   {"SpeedButton1.Caption", "&Recurring..."},
                                   {"tsNotes.Caption", "Notes"},
                                   {"lblNotesReadOnly.Caption",
                                    "These are the notes of the task this item was scheduled from; edit them "
                                    "in the task."},
                                   {"mnuCut.Caption", "Cu&t"},
                                   {"mnuCopy.Caption", "&Copy"},
                                   {"mnuPaste.Caption", "&Paste"},
                                   {"Button1.Caption", "&Ok"},
                                   {"Button2.Caption", "&Cancel"},
                                   {"Button3.Caption", "&Help"},
                                   {"IDS_0", "Task properties"},
                                   {"IDS_1", "By day:"},
                                   {"IDS_2", "Starting date"},
                                   {"IDS_3", "Should be finished by..."},
                                   {"IDS_5", "Scheduled: Yes"},
                                   {"IDS_6", "Scheduled: No"},
                                   {"IDS_7", "0 minutes"},
                                   {"IDS_8", "Begin date:"},
                                   {"IDS_14", "Would you like to move reminder to "},
                                   {"IDS_15", "The end lies before the beginning. The previous end is kept."},
                                   {"IDS_16", "The item could not be saved:"},
                               });
  return texts;
}

// The order of the steps matters. Build and FillLists make the controls and entries that
// UpdateStrings then captions, the dialog's own item is filled before LoadControls runs, and
// m_loaded turns true only after that, so the first UpdateStrings skips the texts that depend on
// the item. The fields are locked last, on top of whatever loading has set.
TfrmAppProperties::TfrmAppProperties(TItemEditSession& session, bool isAggregatedParent, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_session(session),
      m_editItem(std::make_unique<TAppointment>(nullptr)),
      m_nameQuestion(std::make_unique<TNameQuestionScope>(session)) {
  setObjectName(QStringLiteral("frmAppProperties"));
  Build();
  FillLists();
  FillCategoryNames(m_categoryNames);
  FillAssigneeNames(m_assigneeNames);
  m_categoryEdit->SetCompletion(m_categoryNames, true);
  m_assigneeEdit->SetCompletion(m_assigneeNames, true);
  // The observer only serves later changes of language; the direct call that follows fills the
  // texts for the first time.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();

  BuildAttachmentsPage();
  m_editItem->Assign(session.Source());
  ConnectHandlers();
  LoadControls();
  m_loaded = true;
  LockAggregatedFields(isAggregatedParent);
  // A scheduled item made from a task takes its categories and assignees
  // from the task.
  TAppointment& source = session.Source();
  if (!source.IsATask && source.GetLinked() != nullptr && source.GetLinked()->IsATask) {
    m_categoryEdit->setEnabled(false);
    m_assigneeEdit->setEnabled(false);
  }
  m_pageControl->setCurrentIndex(0);

  UpdateMinimumSize();
  resize(minimumSize());
}

// A spontaneous show comes from the window system, for example when a minimised window is
// restored, and must not place the window again. m_placed does the same for a dialog hidden and
// shown by the program, so a size the user chose meanwhile survives.
void TfrmAppProperties::showEvent(QShowEvent* event) {
  if (!event->spontaneous() && !m_placed) {
    // Only a polished window knows the size its texts and controls need:
    // it is placed when it first shows.
    m_placed = true;
    // From weakest to strongest: first the least size the layout needs, then the default size
    // where that is larger, then the bounds saved from an earlier dialog.
    UpdateMinimumSize();
    resize(minimumSize().expandedTo(kDefaultClientSize));
    RestoreFormBounds(*this, kBoundsName);
  }
  QDialog::showEvent(event);
}

// Saving here covers OK, Cancel and the close button alike. The window and its child widgets still
// exist at this point, as Qt deletes them only after this body.
TfrmAppProperties::~TfrmAppProperties() {
  SaveFormBounds(*this, kBoundsName);
  m_editItem->SetLinked(nullptr);
}

TAppointment& TfrmAppProperties::SourceItem() {
  return m_session.Source();
}

void TfrmAppProperties::Build() {
  m_lblDescription = Named(new QLabel(this), "lblDescription");
  m_edit1 = Named(new TzqTBXEdit(this), "Edit1");
  m_edit1->SetMaxLength(100);
  m_lblDescription->setBuddy(m_edit1);
  auto* description = new QHBoxLayout;
  description->addWidget(m_lblDescription);
  description->addWidget(m_edit1, 1);

  m_pageControl = Named(new QTabWidget(this), "PageControl");
  // Whole tab captions, however long.
  m_pageControl->tabBar()->setUsesScrollButtons(false);
  m_pageControl->tabBar()->setElideMode(Qt::ElideNone);
  // Notes must stay the first tab: UpdateStrings captions index 0 and the constructor opens the
  // dialog on it. Its own caption is empty until UpdateStrings runs.
  m_pageControl->addTab(BuildNotesPage(), QString());

  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  m_button1 = buttons.Ok;
  m_button2 = buttons.Cancel;
  m_button3 = Named(new QPushButton(this), "Button3");
  // In a dialog a push button is auto-default, and with the focus on it would take over Enter from
  // OK.
  m_button3->setAutoDefault(false);
  buttons.Row->insertWidget(0, m_button3);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  column->addLayout(description);
  column->addWidget(BuildPropertyGrid());
  // The only row with a stretch factor, so extra height goes to the tabs and the property grid
  // keeps its size.
  column->addWidget(m_pageControl, 1);
  column->addLayout(buttons.Row);

  connect(m_button3, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext()); });
  // A shortcut owned by the dialog works wherever the focus is inside its window, with the same
  // topic as the Help button.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { ShowHelpTopic(HelpContext()); });
}

// Lays the fields out in five columns: captions in 0 and 3, fields in 1 and 4, and an 8 pixel gap
// in 2. Columns 1 and 4 have the same stretch and share spare width, while the wide rows span
// several columns. Qt's default tab order follows the creation of the widgets, not their cells, so
// moving a block of code here can also change where Tab goes.
QWidget* TfrmAppProperties::BuildPropertyGrid() {
  auto* grid = new QWidget(this);
  grid->setObjectName(QStringLiteral("PropertyGrid"));
  auto* layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(8);
  layout->setVerticalSpacing(6);

  // Left: priority, status, colour, percentage, created; right: begin,
  // duration or end, whole day, reminder, completed; then categories,
  // assignees and a row of their own for scheduling and the rule.
  m_lblPriority = Named(new QLabel(grid), "lblPriority");
  m_comboBoxEx1 = Named(new QComboBox(grid), "ComboBoxEx1");
  m_lblStatus = Named(new QLabel(grid), "lblStatus");
  m_cmbStatus = Named(new QComboBox(grid), "cmbStatus");
  m_lblColor = Named(new QLabel(grid), "lblColor");
  m_advColorSelector1 = Named(new TColorSelector(grid), "AdvColorSelector1");
  m_advColorSelector1->setMinimumWidth(105);
  m_lblCompleted = Named(new QLabel(grid), "lblCompleted");
  m_spinEdit1 = Named(new TzqTBXSpinEdit(grid), "SpinEdit1");
  m_spinEdit1->SetMinValue(0);
  m_spinEdit1->SetMaxValue(100);
  m_spinEdit1->SetIncrement(10);
  m_lblCategories = Named(new QLabel(grid), "lblCategories");
  m_categoryEdit = Named(new TButtonEdit(grid), "CategoryEdit");
  m_lblAssignees = Named(new QLabel(grid), "lblAssignees");
  m_assigneeEdit = Named(new TButtonEdit(grid), "AssigneeEdit");
  // A buddy takes the focus when the letter marked by & in its label's caption is pressed with
  // Alt. The captions come later, from UpdateStrings, so a translation may choose another letter
  // without a change here.
  m_lblPriority->setBuddy(m_comboBoxEx1);
  m_lblStatus->setBuddy(m_cmbStatus);
  m_lblColor->setBuddy(m_advColorSelector1);
  m_lblCompleted->setBuddy(m_spinEdit1);
  m_lblCategories->setBuddy(m_categoryEdit);
  m_lblAssignees->setBuddy(m_assigneeEdit);

  // The stretch behind the selector takes the spare width, so the control keeps its natural size
  // instead of filling the column. The percentage below is treated the same way.
  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(m_advColorSelector1);
  colorRow->addStretch();
  auto* percentRow = new QHBoxLayout;
  percentRow->addWidget(m_spinEdit1);
  percentRow->addStretch();

  layout->addWidget(m_lblPriority, 0, 0);
  layout->addWidget(m_comboBoxEx1, 0, 1);
  layout->addWidget(m_lblStatus, 1, 0);
  layout->addWidget(m_cmbStatus, 1, 1);
  layout->addWidget(m_lblColor, 2, 0);
  layout->addLayout(colorRow, 2, 1);
  layout->addWidget(m_lblCompleted, 3, 0);
  layout->addLayout(percentRow, 3, 1);
  m_lblBegin = Named(new QLabel(grid), "lblBegin");
  m_dateTimePicker1 = Named(new TCheckedDateEdit(grid), "DateTimePicker1");
  m_dateTimePicker2 = Named(new QTimeEdit(grid), "DateTimePicker2");
  m_dateTimePicker2->setDisplayFormat(UserFormats().ShortTimeFormat);
  m_lblBegin->setBuddy(m_dateTimePicker1);
  auto* beginRow = new QHBoxLayout;
  beginRow->addWidget(m_dateTimePicker1, 1);
  beginRow->addWidget(m_dateTimePicker2);

  m_durPanel = Named(new QWidget(grid), "DurPanel");
  m_lblDuration = Named(new QLabel(grid), "lblDuration");
  m_comboBox1 = Named(new QComboBox(m_durPanel), "ComboBox1");
  m_comboBox1->setEditable(true);
  // Text typed into the box is not added to its list on Enter, so the list keeps just the entries
  // from FillLists. The reminder's box follows the same rule.
  m_comboBox1->setInsertPolicy(QComboBox::NoInsert);
  m_lblDuration->setBuddy(m_comboBox1);
  auto* durRow = new QHBoxLayout(m_durPanel);
  durRow->setContentsMargins(0, 0, 0, 0);
  durRow->addWidget(m_comboBox1, 1);

  m_endDatePanel = Named(new QWidget(grid), "EndDatePanel");
  m_dateTimePicker7 = Named(new QDateEdit(m_endDatePanel), "DateTimePicker7");
  m_dateTimePicker7->setCalendarPopup(true);
  m_dateTimePicker7->setDisplayFormat(UserFormats().ShortDateFormat);
  m_dateTimePicker8 = Named(new QTimeEdit(m_endDatePanel), "DateTimePicker8");
  m_dateTimePicker8->setDisplayFormat(UserFormats().ShortTimeFormat);
  auto* endRow = new QHBoxLayout(m_endDatePanel);
  endRow->setContentsMargins(0, 0, 0, 0);
  endRow->addWidget(m_dateTimePicker7, 1);
  endRow->addWidget(m_dateTimePicker8);
  // The duration's caption and the end's share the row's label cell.
  m_lblEnd = Named(new QLabel(grid), "lblEnd");
  m_lblEnd->setBuddy(m_dateTimePicker7);

  m_checkBox2 = Named(new QCheckBox(grid), "CheckBox2");

  m_checkBox1 = Named(new QCheckBox(grid), "CheckBox1");
  m_dateTimePicker4 = Named(new QDateEdit(grid), "DateTimePicker4");
  m_dateTimePicker4->setCalendarPopup(true);
  m_dateTimePicker4->setDisplayFormat(UserFormats().ShortDateFormat);
  m_dateTimePicker5 = Named(new QTimeEdit(grid), "DateTimePicker5");
  m_dateTimePicker5->setDisplayFormat(UserFormats().ShortTimeFormat);
  m_comboBox2 = Named(new QComboBox(grid), "ComboBox2");
  m_comboBox2->setEditable(true);
  m_comboBox2->setInsertPolicy(QComboBox::NoInsert);
  m_lblBefore = Named(new QLabel(grid), "lblBefore");
  auto* reminderRow = new QHBoxLayout;
  reminderRow->addWidget(m_dateTimePicker4, 1);
  reminderRow->addWidget(m_dateTimePicker5);
  reminderRow->addWidget(m_comboBox2, 1);
  reminderRow->addWidget(m_lblBefore);

  m_lblCreated = Named(new QLabel(grid), "lblCreated");
  m_dateTimePicker3 = Named(new TCheckedDateEdit(grid), "DateTimePicker3");
  m_lblCreated->setBuddy(m_dateTimePicker3);
  m_lblDateCompleted = Named(new QLabel(grid), "lblDateCompleted");
  m_dateTimePicker6 = Named(new QDateEdit(grid), "DateTimePicker6");
  m_dateTimePicker6->setCalendarPopup(true);
  m_dateTimePicker6->setDisplayFormat(UserFormats().ShortDateFormat);
  m_lblDateCompleted->setBuddy(m_dateTimePicker6);

  layout->addWidget(m_lblBegin, 0, 3);
  layout->addLayout(beginRow, 0, 4);
  // Duration and end are put into the same two cells of row 1. Only one caption and its panel may
  // be visible at a time, or they would be drawn over each other.
  layout->addWidget(m_lblDuration, 1, 3);
  layout->addWidget(m_lblEnd, 1, 3);
  layout->addWidget(m_durPanel, 1, 4);
  layout->addWidget(m_endDatePanel, 1, 4);
  layout->addWidget(m_checkBox2, 2, 4);
  layout->addWidget(m_checkBox1, 3, 3);
  layout->addLayout(reminderRow, 3, 4);
  layout->addWidget(m_lblCreated, 4, 0);
  layout->addWidget(m_dateTimePicker3, 4, 1);
  layout->addWidget(m_lblDateCompleted, 4, 3);
  layout->addWidget(m_dateTimePicker6, 4, 4);
  layout->addWidget(m_lblCategories, 5, 0);
  layout->addWidget(m_categoryEdit, 5, 1, 1, 4);
  layout->addWidget(m_lblAssignees, 6, 0);
  layout->addWidget(m_assigneeEdit, 6, 1, 1, 4);
  layout->setColumnMinimumWidth(2, 8);
  layout->setColumnStretch(1, 1);
  layout->setColumnStretch(4, 1);

  // Below: scheduling, visibility and the rule.
  m_label9 = Named(new TClickLabel(grid), "Label9");
  m_label9->setCursor(Qt::PointingHandCursor);
  m_label9->setForegroundRole(QPalette::Link);
  // Without this QLabel guesses the format, and a text that looks like markup would be rendered
  // instead of shown as it is.
  m_label9->setTextFormat(Qt::PlainText);
  // Makes Qt send the HoverEnter and HoverLeave events that eventFilter waits for to switch the
  // underline.
  m_label9->setAttribute(Qt::WA_Hover);
  m_label9->installEventFilter(this);
  m_spTBXCheckBox1 = Named(new QCheckBox(grid), "SpTBXCheckBox1");
  m_speedButton1 = Named(new QToolButton(grid), "SpeedButton1");
  m_speedButton1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_label9);
  bottom->addSpacing(12);
  bottom->addWidget(m_spTBXCheckBox1);
  bottom->addStretch();
  bottom->addWidget(m_speedButton1);
  layout->addLayout(bottom, 7, 0, 1, 5);
  return grid;
}

// Makes the notes tab: formatting bar, read-only hint, editor and context menu. The page has no
// parent at first; the tab widget takes it over in Build. The bar is made before the editor so
// that it stands above it, and is joined to it only at the end, once m_memo1 exists.
QWidget* TfrmAppProperties::BuildNotesPage() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("tsNotes"));
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(4, 4, 4, 4);
  column->setSpacing(4);
  m_notesToolbarPlace = new QVBoxLayout;
  m_notesToolbarPlace->setObjectName(QStringLiteral("NotesToolbarPlace"));
  column->addLayout(m_notesToolbarPlace);
  m_formatting = Named(new TfrmFormatting(page), "frmFormatting1");
  m_notesToolbarPlace->addWidget(m_formatting);
  m_lblNotesReadOnly = Named(new QLabel(page), "lblNotesReadOnly");
  m_lblNotesReadOnly->setWordWrap(true);
  m_lblNotesReadOnly->hide();
  column->addWidget(m_lblNotesReadOnly);
  m_memo1 = Named(new TzqTBXJvRichEdit(page), "Memo1");
  m_memo1->setAcceptRichText(true);
  // Tab moves on to the next control instead of putting a tab character into the notes.
  m_memo1->setTabChangesFocus(true);
  // Switches off the editor's own menu and sends customContextMenuRequested instead, which opens
  // the menu built below.
  m_memo1->setContextMenuPolicy(Qt::CustomContextMenu);
  // A text edit receives its mouse events in the viewport, so the filter has to sit there and not
  // on the editor. Mouse tracking is needed too: without it moves arrive only while a button is
  // held, and the cursor would not change over a link.
  m_memo1->viewport()->installEventFilter(this);
  m_memo1->viewport()->setMouseTracking(true);
  column->addWidget(m_memo1, 1);

  m_notesMenu = new QMenu(this);
  m_notesMenu->setObjectName(QStringLiteral("NotesMenu"));
  // The empty texts are filled by UpdateStrings from the object names, such as mnuCut with
  // .Caption behind it.
  QAction* cut = m_notesMenu->addAction(QString());
  cut->setObjectName(QStringLiteral("mnuCut"));
  QAction* copy = m_notesMenu->addAction(QString());
  copy->setObjectName(QStringLiteral("mnuCopy"));
  QAction* paste = m_notesMenu->addAction(QString());
  paste->setObjectName(QStringLiteral("mnuPaste"));
  connect(cut, &QAction::triggered, m_memo1, &QTextEdit::cut);
  connect(copy, &QAction::triggered, m_memo1, &QTextEdit::copy);
  connect(paste, &QAction::triggered, m_memo1, &QTextEdit::paste);
  connect(m_memo1, &QWidget::customContextMenuRequested, this, [this, cut, copy, paste](const QPoint& at) {
    // Worked out each time the menu opens, as selection, clipboard and read-only state may have
    // changed since. In read-only notes with a selection only Copy is enabled.
    const bool selection = m_memo1->textCursor().hasSelection();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    cut->setEnabled(selection && !m_memo1->isReadOnly());
    copy->setEnabled(selection);
    paste->setEnabled(!m_memo1->isReadOnly() && clip != nullptr && (clip->hasText() || clip->hasImage()));
    // For a scroll area the signal's point is in viewport coordinates; mapping it through the
    // editor itself could shift the menu by the frame.
    m_notesMenu->popup(m_memo1->viewport()->mapToGlobal(at));
  });
  // The shortcut reacts only while the focus is in the notes. The key is read once, here, so a
  // later SetInsertTimestampShortcut applies to dialogs made after it and not to this one.
  auto* stamp = new QShortcut(InsertTimestampShortcut(), m_memo1, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(stamp, &QShortcut::activated, this, [this] { InsertTimestamp(*m_memo1); });
  m_formatting->UseDialogBackground();
  m_formatting->AttachEditor(m_memo1);
  return page;
}

// Journals the rows first and makes the frame afterwards, because the frame can write as soon as
// it exists. Other session modes, a null DM and a closed query skip the journal but still get the
// page.
void TfrmAppProperties::BuildAttachmentsPage() {
  // The session has opened Q_Attachment for the item (ID 0 when new).
  if (m_session.Mode() == TItemEditSession::TMode::Joined && DM != nullptr && DM->Q_Attachment->Active()) {
    // Cancel must put back what the frame writes inside the owner's
    // transaction: the item's rows as they are, and every row added.
    TRowJournal& journal = m_session.Journal();
    journal.NoteNewRowsAbove("TAttachment");
    vsx::TVSXQuery& rows = *DM->Q_Attachment;
    // The field object is fetched once and read anew after each Next, when it gives the value of
    // the row the query has moved to.
    platform::TField* id = rows.FieldByName("ID");
    // With attachments 4 and 7 the journal notes those two rows; an empty query notes none. The
    // loop leaves the query behind its last row.
    for (rows.First(); !rows.Eof(); rows.Next()) journal.NoteRow("TAttachment", id->GetAsInteger());
  }
  m_attachmentsFrame = Named(new TfrmAttachmentsFrame(this), "frmAttachmentsFrame1");
  m_attachmentsFrame->Refresh();
  AddAttachmentsPage(*m_attachmentsFrame, m_attachmentsFrame->CaptionText());
  // The tab is looked up by its widget at each call, so the caption lands on the right tab even if
  // pages are added before it.
  m_attachmentsFrame->CaptionChanged = [this](const QString& caption) {
    m_pageControl->setTabText(m_pageControl->indexOf(m_attachmentsFrame), caption);
  };
}

void TfrmAppProperties::FillLists() {
  QStringList reminders;
  FillReminderList(reminders, false);
  m_comboBox1->addItems(reminders);
  FillReminderList(reminders, true);
  m_comboBox2->addItems(reminders);
  QStringList statuses;
  FillStatusList(statuses);
  m_cmbStatus->addItems(statuses);
  // The entries start with an image and no name. Their position is the priority, and UpdateStrings
  // sets the name at the same index.
  for (int i = 0; i < kPriorityCount; ++i) m_comboBoxEx1->addItem(PriorityImage(i), QString());
}

// Runs once while the dialog is made and again at each change of language, so it may only rewrite
// texts and must not touch what the user has entered.
void TfrmAppProperties::UpdateStrings() {
  const bool wasLoading = PropertiesLoading;
  PropertiesLoading = true;
  m_lblDescription->setText(Text("lblDescription.Caption"));
  m_lblPriority->setText(Text("lblPriority.Caption"));
  // Replacing the text entry by entry keeps the selected index; clearing and refilling the box
  // would lose it.
  for (int i = 0; i < kPriorityCount; ++i) {
    m_comboBoxEx1->setItemText(i, Texts().Text(QStringLiteral("ComboBoxEx1.Item%1").arg(i)));
  }
  QStringList statuses;
  FillStatusList(statuses);
  // Bounded by both counts, so a list that differs in length from the box cannot reach past either
  // end.
  for (int i = 0; i < statuses.size() && i < m_cmbStatus->count(); ++i) m_cmbStatus->setItemText(i, statuses[i]);
  m_lblStatus->setText(Text("lblStatus.Caption"));
  m_lblColor->setText(Text("lblColor.Caption"));
  m_advColorSelector1->setToolTip(Text("AdvColorSelector1.Hint"));
  m_advColorSelector1->SetNoColorCaption(siLang_DM().Text(43));
  m_lblDuration->setText(Text("lblDuration.Caption"));
  m_lblEnd->setText(Text("lblEnd.Caption"));
  m_checkBox2->setText(Text("CheckBox2.Caption"));
  m_lblCompleted->setText(Text("lblCompleted.Caption"));
  m_lblCreated->setText(Text("lblCreated.Caption"));
  m_lblDateCompleted->setText(Text("lblDateCompleted.Caption"));
  m_checkBox1->setText(Text("CheckBox1.Caption"));
  m_lblBefore->setText(Text("lblBefore.Caption"));
  m_spTBXCheckBox1->setText(Text("SpTBXCheckBox1.Caption"));
  m_lblCategories->setText(Text("lblCategories.Caption"));
  m_lblAssignees->setText(Text("lblAssignees.Caption"));
  m_categoryEdit->SetButtonHint(Text("CategoryEdit.Hint"));
  m_assigneeEdit->SetButtonHint(Text("AssigneeEdit.Hint"));
  m_label9->setToolTip(Text("Label9.Hint"));
  m_speedButton1->setText(Text("SpeedButton1.Caption"));
  m_pageControl->setTabText(0, Text("tsNotes.Caption"));
  // Null in the first call, which the constructor makes before the attachments page is built.
  if (m_attachmentsFrame != nullptr) {
    m_pageControl->setTabText(m_pageControl->indexOf(m_attachmentsFrame), m_attachmentsFrame->CaptionText());
  }
  m_lblNotesReadOnly->setText(Text("lblNotesReadOnly.Caption"));
  for (QAction* action : m_notesMenu->actions()) {
    action->setText(Texts().Text(action->objectName() + QStringLiteral(".Caption")));
  }
  m_button1->setText(Text("Button1.Caption"));
  m_button2->setText(Text("Button2.Caption"));
  m_button3->setText(Text("Button3.Caption"));
  // Comes after the three captions, since the common size depends on the longest of them.
  SetUniformButtonSize({m_button1, m_button2, m_button3});
  // Texts that depend on the item.
  if (m_loaded) {
    // Both need a loaded item, so they wait for m_loaded; on a change of language they renew the
    // captions that vary with the kind of item.
    ArrangeForItemKind();
    ShowScheduledLabel();
  }
  PropertiesLoading = wasLoading;
  // New texts may be wider than the old ones, so the least size is worked out again.
  UpdateMinimumSize();
}

// Recomputes the least size from the present contents. Invalidating first drops the size hints the
// layout has cached, which would still be those of the old texts.
void TfrmAppProperties::UpdateMinimumSize() {
  if (layout() == nullptr) return;
  layout()->invalidate();
  layout()->activate();
  setMinimumSize(layout()->totalMinimumSize().expandedTo(kMinimumClientSize));
  // The window grows where it has become too small and otherwise stays as it is: with a minimum of
  // 500 by 400, a window of 480 by 420 becomes 500 by 420.
  resize(size().expandedTo(minimumSize()));
}

void TfrmAppProperties::AddAttachmentsPage(QWidget& frame, const QString& caption) {
  m_pageControl->addTab(&frame, caption);
}

// Serves three watched widgets, told apart by pointer. A false result lets the widget handle the
// event as usual; only Enter in the percentage is kept from it.
bool TfrmAppProperties::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_label9) {
    // The link label underlines while the mouse is over it.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
      QFont font = m_label9->font();
      font.setUnderline(event->type() == QEvent::HoverEnter);
      m_label9->setFont(font);
    }
    return false;
  }
  if (watched == m_spinEdit1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Enter in the percentage presses OK (the spin edit itself swallows it).
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // click goes through the button's own signal, so Enter takes the same path as a mouse click
      // on OK, and it does nothing while the button is disabled.
      m_button1->click();
      return true;
    }
    return false;
  }
  if (m_memo1 != nullptr && watched == m_memo1->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // anchorAt expects viewport coordinates, which the event already carries because the
      // viewport is the watched object. It returns an empty string away from links.
      const bool onLink = !m_memo1->anchorAt(mouse->position().toPoint()).isEmpty();
      m_memo1->viewport()->setCursor(onLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // Acts on release, and only without a selection, so dragging across a link to select its
      // text does not open it.
      if (mouse->button() == Qt::LeftButton && !m_memo1->textCursor().hasSelection()) {
        const QString anchor = m_memo1->anchorAt(mouse->position().toPoint());
        if (!anchor.isEmpty()) Memo1LinkClick(anchor);
      }
    }
    return false;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmAppProperties::Memo1LinkClick(const QString& anchor) {
  OpenLink(QUrl(anchor));
}

}  // namespace zelvane
