/*
 * Lets the user choose what a synchronization takes in and gives out, then runs it. One set of
 * controls serves both the Import and the Export tab: StoreControls and LoadControls move their
 * values to and from the option list, keyed by page, the kind's suffix and a field name. Finish
 * stores the page on show and closes the dialog with its button's number. RunSyncOutlookCommand
 * loads the options from their file, shows the dialog, runs the synchronization and saves the
 * options only if that ends without an exception.
 */
#include "ui/dialogs/sync/sync_options.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/shared/folders.h"
#include "data/shared/user_formats.h"
#include "exchange/mailsuite/sync_outlook.h"
#include "platform/exception.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/dialogs/get_date_range.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {
namespace {

QFrame* Line(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

// The dialog edits its own copy of the options, so Cancel leaves the caller's list as it was.
TfrmSyncOptions::TfrmSyncOptions(const TSyncOptionList& options) : m_options(options) {
  setObjectName(QStringLiteral("frmSyncOptions"));
  setWindowTitle(QStringLiteral("Synchronization options"));
  m_tabs = new QTabBar(this);
  m_tabs->setObjectName(QStringLiteral("TabControl1"));
  m_tabs->addTab(QStringLiteral("Import"));
  m_tabs->addTab(QStringLiteral("Export"));
  auto* page = new QWidget(this);
  auto* grid = new QVBoxLayout(page);
  // The orders here matter. A radio's position is the number stored under "Which", "Date range"
  // must stay last in the kinds that have dates, and UpdateEnabledStates addresses the to-do and
  // scheduled kinds as 0 and 1.
  m_kinds[0] = MakeKind(QStringLiteral("Todo"), QStringLiteral("To-do tasks"),
                        {"All", "Filtered", "Selected", "Date range"}, true, true);
  m_kinds[1] = MakeKind(QStringLiteral("Sch"), QStringLiteral("Scheduled tasks"),
                        {"All", "Filtered", "Selected", "Date range"}, true, true);
  m_kinds[2] = MakeKind(QStringLiteral("Cont"), QStringLiteral("Contacts"), {"All", "Selected"}, false, false);
  m_kinds[3] = MakeKind(QStringLiteral("Not"), QStringLiteral("Quick Notes"), {"All", "Selected", "Date range"}, true,
                        false);
  // Runs parallel to m_kinds. Contacts have no dates and so no range button; their null entry is
  // never read, because the loop tests From first.
  const char* rangeButtons[] = {"SpTBXSpeedButton1", "SpTBXSpeedButton2", nullptr, "SpTBXSpeedButton3"};
  for (std::size_t k = 0; k < m_kinds.size(); ++k) {
    TKind& kind = m_kinds[k];
    if (k > 0) grid->addWidget(Line(page));
    grid->addWidget(kind.Check, 0, Qt::AlignLeft);
    auto* radios = new QHBoxLayout;
    radios->setContentsMargins(20, 0, 0, 0);
    for (QRadioButton* radio : kind.Radios) radios->addWidget(radio);
    radios->addStretch();
    grid->addLayout(radios);
    auto* details = new QHBoxLayout;
    details->setContentsMargins(20, 0, 0, 0);
    if (kind.From != nullptr) {
      kind.Range->setObjectName(QString::fromLatin1(rangeButtons[k]));
      details->addWidget(kind.From);
      details->addWidget(kind.To);
      details->addWidget(kind.Range);
    }
    details->addWidget(kind.Overwrite);
    details->addStretch();
    if (kind.CompletedLabel != nullptr) details->addWidget(kind.CompletedLabel);
    if (kind.Completed != nullptr) details->addWidget(kind.Completed);
    grid->addLayout(details);
  }
  m_kinds[1].CompletedLabel->setObjectName(QStringLiteral("SpTBXLabel4"));

  auto* both = new QPushButton(QStringLiteral("&Both"), this);
  both->setObjectName(QStringLiteral("Button1"));
  both->setDefault(true);
  auto* import = new QPushButton(QStringLiteral("&Import"), this);
  import->setObjectName(QStringLiteral("Button4"));
  auto* exportButton = new QPushButton(QStringLiteral("&Export"), this);
  exportButton->setObjectName(QStringLiteral("Button5"));
  auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("Button2"));
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  help->setObjectName(QStringLiteral("Button3"));
  SetUniformButtonSize({both, import, exportButton, cancel, help});
  // The number becomes the dialog's result: 1 import, 2 export, 3 both. ShowSyncOptions returns 0
  // for Cancel.
  connect(both, &QPushButton::clicked, this, [this] { Finish(3); });
  connect(import, &QPushButton::clicked, this, [this] { Finish(1); });
  connect(exportButton, &QPushButton::clicked, this, [this] { Finish(2); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch();
  for (QPushButton* button : {both, import, exportButton, cancel}) buttons->addWidget(button);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tabs);
  layout->addWidget(page);
  layout->addStretch();
  layout->addLayout(buttons);

  // The signal comes after the tab has changed, but the controls still hold the old page's values
  // and StoreControls asks the tab bar which page it is on. So the bar is put back for a moment:
  // going from Import to Export, index 1 arrives, the bar returns to 0, the values are stored as
  // import options, the bar goes to 1 and the export options are loaded. Signals are blocked
  // because setCurrentIndex would otherwise enter this handler again.
  connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
    const int now = index;
    m_tabs->blockSignals(true);
    m_tabs->setCurrentIndex(m_shownPage);
    StoreControls();
    m_tabs->setCurrentIndex(now);
    m_tabs->blockSignals(false);
    m_shownPage = now;
    LoadControls();
  });
  LoadControls();
  resize(sizeHint().expandedTo(QSize(478, 434)));
  CenterOnMainWindow(*this);
}

// Makes the controls of one kind; the constructor lays them out. The suffix is both the start of
// the option keys and part of the object names. From, To and Range exist only with dates,
// Completed and its label only with completed, so other methods test them for null before a
// general use.
TfrmSyncOptions::TKind TfrmSyncOptions::MakeKind(const QString& suffix, const QString& caption,
                                                 const QStringList& radios, bool dates, bool completed) {
  TKind kind;
  kind.Suffix = suffix;
  kind.Check = new QCheckBox(caption, this);
  kind.Check->setObjectName(QStringLiteral("Chk") + suffix);
  // Each kind's row is a choice of its own.
  auto* group = new QButtonGroup(this);
  for (const QString& text : radios) {
    auto* radio = new QRadioButton(text, this);
    const QString name = text == QLatin1String("Date range") ? QStringLiteral("Range") : text;
    radio->setObjectName(suffix + name);
    group->addButton(radio);
    kind.Radios.push_back(radio);
    // The handler goes through all the kinds and uses the completion boxes of the first two, so
    // nothing may be ticked before the constructor has filled m_kinds.
    connect(radio, &QRadioButton::toggled, this, [this] { UpdateEnabledStates(); });
  }
  kind.Overwrite = new QCheckBox(QStringLiteral("Overwrite existing"), this);
  kind.Overwrite->setObjectName(suffix + QStringLiteral("Overwrite"));
  if (dates) {
    kind.From = new QDateEdit(this);
    kind.To = new QDateEdit(this);
    for (QDateEdit* edit : {kind.From, kind.To}) {
      edit->setCalendarPopup(true);
      edit->setDisplayFormat(UserFormats().ShortDateFormat);
    }
    kind.From->setObjectName(suffix + QStringLiteral("D1"));
    kind.From->setToolTip(QStringLiteral("From date"));
    kind.To->setObjectName(suffix + QStringLiteral("D2"));
    kind.To->setToolTip(QStringLiteral("To date"));
    kind.Range = new QToolButton(this);
    kind.Range->setText(QStringLiteral("..."));
    kind.Range->setToolTip(QStringLiteral("Choose predefined range"));
    // The button remembers the suffix and looks the kind up when clicked. A reference to the local
    // kind would dangle, as it is returned and stored in m_kinds.
    const QString kindSuffix = suffix;
    connect(kind.Range, &QToolButton::clicked, this, [this, kindSuffix] {
      for (TKind& k : m_kinds) {
        if (k.Suffix == kindSuffix) ChooseRange(k);
      }
    });
  }
  if (completed) {
    kind.Completed = new QComboBox(this);
    kind.Completed->setObjectName(suffix + QStringLiteral("Completed"));
    // The position in this list is the stored number, 0 to 2.
    kind.Completed->addItems({QStringLiteral("All"), QStringLiteral("Pending only"), QStringLiteral("Completed only")});
    kind.CompletedLabel = new QLabel(QStringLiteral("By completion"), this);
    kind.CompletedLabel->setBuddy(kind.Completed);
  }
  connect(kind.Check, &QCheckBox::toggled, this, [this] { UpdateEnabledStates(); });
  return kind;
}

bool TfrmSyncOptions::ImportPage() const { return m_tabs->currentIndex() == 0; }

void TfrmSyncOptions::StoreControls() {
  const bool page = ImportPage();
  const QDate today = QDate::currentDate();
  for (TKind& kind : m_kinds) {
    m_options.SetBool(page, kind.Suffix, kind.Check->isChecked());
    // Starts from the last radio and looks only at those before it. With four radios, "Selected"
    // gives 2, while "Date range", or none ticked, leaves 3.
    int which = static_cast<int>(kind.Radios.size()) - 1;
    for (std::size_t i = 0; i + 1 < kind.Radios.size(); ++i) {
      if (kind.Radios[i]->isChecked()) which = static_cast<int>(i);
    }
    m_options.SetInt(page, kind.Suffix + QStringLiteral("Which"), which);
    m_options.SetBool(page, kind.Suffix + QStringLiteral("Overwrite"), kind.Overwrite->isChecked());
    if (kind.From != nullptr) {
      // Dates are kept as days from today, so a saved range moves with the calendar: a start seven
      // days ago is stored as -7 and, loaded ten days later, again means seven days before that
      // day.
      m_options.SetInt(page, kind.Suffix + QStringLiteral("D1"), static_cast<int>(today.daysTo(kind.From->date())));
      m_options.SetInt(page, kind.Suffix + QStringLiteral("D2"), static_cast<int>(today.daysTo(kind.To->date())));
    }
    if (kind.Completed != nullptr) {
      m_options.SetInt(page, kind.Suffix + QStringLiteral("Completed"), kind.Completed->currentIndex());
    }
  }
}

void TfrmSyncOptions::LoadControls() {
  const bool page = ImportPage();
  const QDate today = QDate::currentDate();
  for (TKind& kind : m_kinds) {
    kind.Check->setChecked(m_options.Bool(page, kind.Suffix));
    // The number may come from the options file, so it is forced into this kind's range: 3 for
    // Contacts, which has two radios, becomes 1. Unclamped it would index past the end.
    const int which = std::clamp(m_options.Int(page, kind.Suffix + QStringLiteral("Which")), 0,
                                 static_cast<int>(kind.Radios.size()) - 1);
    kind.Radios[static_cast<std::size_t>(which)]->setChecked(true);
    kind.Overwrite->setChecked(m_options.Bool(page, kind.Suffix + QStringLiteral("Overwrite")));
    if (kind.From != nullptr) {
      kind.From->setDate(today.addDays(m_options.Int(page, kind.Suffix + QStringLiteral("D1"))));
      kind.To->setDate(today.addDays(m_options.Int(page, kind.Suffix + QStringLiteral("D2"))));
    }
    if (kind.Completed != nullptr) {
      kind.Completed->setCurrentIndex(
          std::clamp(m_options.Int(page, kind.Suffix + QStringLiteral("Completed")), 0, 2));
    }
  }
  // Needed even when no box changed: toggled fires only on a change, yet switching the page alone
  // alters which choices are available.
  UpdateEnabledStates();
}

void TfrmSyncOptions::UpdateEnabledStates() {
  const bool exportPage = !ImportPage();
  for (TKind& kind : m_kinds) {
    const bool on = kind.Check->isChecked();
    for (QRadioButton* radio : kind.Radios) {
      // Recognized by caption, so these words must match the ones given to MakeKind. On the Import
      // page the two are disabled but keep their tick, so a stored choice is not lost.
      const bool exportOnly = radio->text() == QLatin1String("Filtered") || radio->text() == QLatin1String("Selected");
      radio->setEnabled(on && (!exportOnly || exportPage));
    }
    kind.Overwrite->setEnabled(on);
    if (kind.From != nullptr) {
      // Uses the rule that "Date range" is the last radio of a kind with dates.
      const bool dates = on && kind.Radios.back()->isChecked();
      kind.From->setEnabled(dates);
      kind.To->setEnabled(dates);
      kind.Range->setEnabled(dates);
    }
  }
  m_kinds[0].Completed->setEnabled(m_kinds[0].Check->isChecked());
  m_kinds[0].CompletedLabel->setEnabled(m_kinds[0].Check->isChecked());
  // The completion choice of scheduled tasks applies to export only, while that of to-do tasks is
  // open on both pages.
  const bool schedule = m_kinds[1].Check->isChecked() && exportPage;
  m_kinds[1].Completed->setEnabled(schedule);
  m_kinds[1].CompletedLabel->setEnabled(schedule);
}

void TfrmSyncOptions::ChooseRange(TKind& kind) {
  QDate from = kind.From->date();
  QDate to = kind.To->date();
  // A cancelled range dialog leaves both dates alone.
  if (!InputDateRange(from, to)) return;
  kind.From->setDate(from);
  kind.To->setDate(to);
}

void TfrmSyncOptions::Finish(int tag) {
  // Only the page on show has to be stored here; the other was stored when the user left its tab.
  StoreControls();
  m_result = tag;
  accept();
}

int ShowSyncOptions(TSyncOptionList& options) {
  TfrmSyncOptions dialog(options);
  if (dialog.exec() != QDialog::Accepted) return 0;
  options = dialog.Options();
  return dialog.Result();
}

void RunSyncOutlookCommand(TAppointmentList& appointments, const std::function<void()>& refresh) {
  const QString fileName = GetSettingsFolder() + kSyncOptionsFile;
  TSyncOptionList options;
  options.LoadFromFile(fileName);
  if (ShowSyncOptions(options) <= 0) return;
  TSyncOutlook import(options);
  import.ItemList = &appointments;
  try {
    import.Run();
  } catch (const ESyncConnectError& error) {
    // As without the suite: nothing imported, the options not kept.
    MessageDlg(QString::fromUtf8(error.what()), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  } catch (...) {
    // The run may have changed items before it failed, so the view is refreshed before the
    // exception goes on to the caller. The options are not saved in that case.
    if (refresh) refresh();
    throw;
  }
  // The callback may be empty, hence the test.
  if (refresh) refresh();
  options.SaveToFile(fileName);
}

}  // namespace zelvane
