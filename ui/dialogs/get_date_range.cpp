/*
 * Asks for two dates in a modal dialog and hands them back through reference parameters.
 * InputDateRange seeds the pickers, runs the form, and copies the dates out only after accept()
 * has let the dialog close. One integer tag ties each menu item to its name, its caption and its
 * range, so the order of kRangeItemNames has to match what PredefinedDateRange expects. The
 * constructor creates the items without text. UpdateStrings fills in the wording there and again
 * at each language switch.
 */
#include "ui/dialogs/get_date_range.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/settings/program_settings.h"
#include "data/shared/date_serial.h"
#include "data/shared/user_formats.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/dialog_fit.h"
#include "ui/controls/ner_calendar.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

// The menu items' names, in tag order.
constexpr const char* kRangeItemNames[kPredefinedRangeCount] = {
    "All1",      "Today1",     "Yesterday1", "Tomorrow1", "TodayandNext3days1", "Lastweek1", "Thisweek1",
    "Nextweek1", "Lastmonth1", "Thismonth1", "Nextmonth1", "Lastyear1",         "Thisyear1", "Nextyear1"};

// Builds the key under which the text table lists a control's caption: "Today1" becomes
// "Today1.Caption". A renamed item therefore needs its table entry renamed too.
QString CaptionKey(const char* name) {
  return QLatin1String(name) + QStringLiteral(".Caption");
}

// Gives both pickers the same format, limits and start value. The format is read once here, so a
// change of the user's formats does not reach a dialog that is already open.
QDateEdit* MakeDatePicker(QWidget* parent, const char* name) {
  auto* picker = new QDateEdit(parent);
  picker->setObjectName(QLatin1String(name));
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(UserFormats().ShortDateFormat);
  // Qt's own lower limit lies in 1752, and setDate moves a date outside the limits to the nearest
  // one. The wider range, set before the first date, lets early years through unchanged.
  picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
  picker->setDate(QDate::currentDate());
  return picker;
}

}  // namespace

// The table is built on the first call and shared by every instance of the dialog. The keys are
// object names plus a property, so they have to stay equal to the strings used in UpdateStrings.
TLocalizedTexts& TfrmGetDateRange::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmGetDateRange"),
                               {
                                   {"Caption", "Input date range"},
                                   {"Label1.Caption", "From"},
                                   {"Label2.Caption", "To"},
                                   {"DateTimePicker1.Hint", "From date"},
                                   {"DateTimePicker2.Hint", "To date"},
                                   {"SpTBXSpeedButton1.Hint", "Choose predefined range"},
                                   {"All1.Caption", "All"},
                                   {"Today1.Caption", "Today"},
                                   {"Yesterday1.Caption", "Yesterday"},
                                   {"Tomorrow1.Caption", "Tomorrow"},
                                   {"TodayandNext3days1.Caption", "Today and Next 3 days"},
                                   {"Lastweek1.Caption", "Last week"},
                                   {"Thisweek1.Caption", "This week"},
                                   {"Nextweek1.Caption", "Next week"},
                                   {"Lastmonth1.Caption", "Last month"},
                                   {"Thismonth1.Caption", "This month"},
                                   {"Nextmonth1.Caption", "Next month"},
                                   {"Lastyear1.Caption", "Last year"},
                                   {"Thisyear1.Caption", "This year"},
                                   {"Nextyear1.Caption", "Next year"},
                                   {"Button1.Caption", "&Ok"},
                                   {"Button2.Caption", "&Cancel"},
                                   {"IDS_0", "The From date is later than the To date. Choose a From date on or "
                                             "before the To date."},
                               });
  return texts;
}

// CustomizeWindowHint switches off the default title bar buttons, so just the title and the close
// box named here are requested.
TfrmGetDateRange::TfrmGetDateRange(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmGetDateRange"));
  m_label1 = new QLabel(this);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_label2 = new QLabel(this);
  m_label2->setObjectName(QStringLiteral("Label2"));
  m_dateTimePicker1 = MakeDatePicker(this, "DateTimePicker1");
  m_dateTimePicker2 = MakeDatePicker(this, "DateTimePicker2");
  m_label1->setBuddy(m_dateTimePicker1);
  m_label2->setBuddy(m_dateTimePicker2);

  m_popupMenu1 = new QMenu(this);
  m_popupMenu1->setObjectName(QStringLiteral("SpTBXPopupMenu1"));
  // Items are made in tag order, so the position in m_rangeItems, the captured tag and the index
  // into kRangeItemNames agree. The lambda takes the tag by value, because the loop variable is
  // gone when the item is chosen.
  for (int tag = 0; tag < kPredefinedRangeCount; ++tag) {
    QAction* item = m_popupMenu1->addAction(QString());
    item->setObjectName(QLatin1String(kRangeItemNames[tag]));
    item->setData(tag);
    connect(item, &QAction::triggered, this, [this, tag] { ChooseRange(tag); });
    m_rangeItems[static_cast<std::size_t>(tag)] = item;
    if (SeparatorAfterRange(tag)) m_popupMenu1->addSeparator();
  }
  m_speedButton1 = new QToolButton(this);
  m_speedButton1->setObjectName(QStringLiteral("SpTBXSpeedButton1"));
  m_speedButton1->setArrowType(Qt::DownArrow);
  m_speedButton1->setFocusPolicy(Qt::StrongFocus);
  // The position is worked out at each click, since the dialog may have been moved. popup()
  // returns at once; the choice arrives later through the item's triggered signal.
  connect(m_speedButton1, &QToolButton::clicked, this,
          [this] { m_popupMenu1->popup(m_speedButton1->mapToGlobal(QPoint(0, m_speedButton1->height()))); });

  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  m_button1 = buttons.Ok;
  m_button2 = buttons.Cancel;

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->addWidget(m_label1, 0, 0);
  grid->addWidget(m_dateTimePicker1, 0, 1);
  grid->addWidget(m_speedButton1, 0, 2);
  grid->addWidget(m_label2, 1, 0);
  grid->addWidget(m_dateTimePicker2, 1, 1);
  grid->setColumnStretch(1, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(12);
  column->addLayout(grid);
  column->addLayout(buttons.Row);

  // Each call places its second widget straight after its first, so the chain is built from front
  // to back. Left to creation order, the range button would come after both pickers instead of
  // between them.
  setTabOrder(m_dateTimePicker1, m_speedButton1);
  setTabOrder(m_speedButton1, m_dateTimePicker2);
  setTabOrder(m_dateTimePicker2, m_button1);
  setTabOrder(m_button1, m_button2);
  m_dateTimePicker1->setFocus();
  // The callback uses this, so the link is kept in a member with the dialog. The first
  // UpdateStrings has to wait until here, because it dereferences every label, picker, menu item
  // and button.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

void TfrmGetDateRange::UpdateStrings() {
  auto text = [](const QString& key) { return Texts().Text(key); };
  setWindowTitle(text(QStringLiteral("Caption")));
  m_label1->setText(text(QStringLiteral("Label1.Caption")));
  m_label2->setText(text(QStringLiteral("Label2.Caption")));
  m_dateTimePicker1->setToolTip(text(QStringLiteral("DateTimePicker1.Hint")));
  m_dateTimePicker2->setToolTip(text(QStringLiteral("DateTimePicker2.Hint")));
  m_speedButton1->setToolTip(text(QStringLiteral("SpTBXSpeedButton1.Hint")));
  for (int tag = 0; tag < kPredefinedRangeCount; ++tag) {
    m_rangeItems[static_cast<std::size_t>(tag)]->setText(text(CaptionKey(kRangeItemNames[tag])));
  }
  m_button1->setText(text(QStringLiteral("Button1.Caption")));
  m_button2->setText(text(QStringLiteral("Button2.Caption")));
  // Sizing comes last because the widths depend on the texts just set: first the buttons are made
  // equal, then the dialog is fitted around them. A language with longer words would otherwise
  // keep the old size.
  SetUniformButtonSize({m_button1, m_button2});
  FitDialogToContents(*this, kDesignedClientSize);
}

// Only a main calendar that starts on Monday overrides the setting. With a calendar starting on
// day 6 and a setting of 0, the result is 0; with no calendar the setting decides, and a missing
// setting gives 0, Sunday.
int TfrmGetDateRange::WeekStartingDay() {
  if (const TNerCalendar* calendar = MainWindowCalendar(); calendar != nullptr && calendar->StartingDay() == 1) {
    return 1;
  }
  return Settings().Values().GetInt(QStringLiteral("StartingDayOfWeek"), 0);
}

// Today and the week start are read at each choice, so a dialog left open past midnight counts
// from the new day.
void TfrmGetDateRange::ChooseRange(int tag) {
  const TDateRange range = PredefinedDateRange(tag, QDate::currentDate(), WeekStartingDay());
  m_dateTimePicker1->setDate(range.From);
  m_dateTimePicker2->setDate(range.To);
}

void TfrmGetDateRange::accept() {
  // The test is strict, so equal dates pass and give a range of one day. On refusal
  // QDialog::accept is not reached, exec() keeps running and the picked dates stay as they were.
  if (m_dateTimePicker1->date() > m_dateTimePicker2->date()) {
    TMessageWin message;
    message.Execute(Texts().Text(0), ApplicationTitle(), 0, TMsgDlgBtn::mbOK, TMsgDlgType::mtWarning);
    m_dateTimePicker1->setFocus();
    return;
  }
  QDialog::accept();
}

bool InputDateRange(QDate& fromDate, QDate& toDate) {
  // Each date is replaced on its own. If just the From date is unset and the To date lies in the
  // past, From shows today, and OK is refused until one of them is changed.
  auto shown = [](const QDate& date) {
    return !date.isValid() || date == kSerialDateBase ? QDate::currentDate() : date;
  };
  TfrmGetDateRange form;
  form.DateTimePicker1().setDate(shown(fromDate));
  form.DateTimePicker2().setDate(shown(toDate));
  CenterOnMainWindow(form);
  // Cancel, Escape and the close box all leave here, before either parameter is written.
  if (form.exec() != QDialog::Accepted) return false;
  fromDate = form.DateTimePicker1().date();
  toDate = form.DateTimePicker2().date();
  return true;
}

}  // namespace zelvane
