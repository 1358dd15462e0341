// The print dialog without printing: its defaults, the report-type rules,
// help, and its layout at the shortest and longest texts (at 100 % and, in
// the scale200 run, at 200 %).
#include "ui/dialogs/print/print_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "data/items/note_list.h"
#include "data/settings/program_settings.h"
#include "data/shared/clock.h"
#include "data/texts/data_module_texts.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/qt_test_app.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/support/scoped_environment.h"
#include "tests/ui/dialogs/print/print_test_support.h"
#include "ui/controls/help_topic.h"
#include "ui/dialogs/print/print_texts.h"

namespace zelvane {
namespace {

using test::Child;

// Builds the print dialog from different sources and settings and reads the state of its controls,
// found by their object names. Much of that state is decided when the dialog is constructed, so
// the tests prepare sources, settings, clock or environment first and build a new dialog for each
// case. Later changes come from setting a control, calling its handler or sending a key. Most
// checks work without showing the window; the help and layout tests show it. Settings and the help
// handler are shared by the whole program, so tests that change them reset them afterwards.
bool Checked(QWidget& form, const char* name) {
  return Child<QAbstractButton>(form, name).isChecked();
}
bool Enabled(QWidget& form, const char* name) {
  return Child<QWidget>(form, name).isEnabled();
}
int Tab(QWidget& form) {
  return Child<QTabWidget>(form, "PageControl1").currentIndex();
}

// The cases fit one rule: go through To-do, Schedule, Contacts and Notes in this order and take
// the first that is either zoomed or focused. Zoom 2 with the focus in To-do thus gives To-do,
// while zoom 2 with the focus in Notes gives Schedule. With neither, To-do is the fallback.
TEST(PrintDialog, StartingTabFollowsTheZoomedThenTheFocusedPane) {
  struct TCase {
    int zoom;
    TPane focused;
    int tab;
  };
  const TCase cases[] = {
      {0, TPane::None, TfrmPrint::kTodoTab},         {1, TPane::Notes, TfrmPrint::kTodoTab},
      {0, TPane::Todo, TfrmPrint::kTodoTab},         {2, TPane::Todo, TfrmPrint::kTodoTab},
      {2, TPane::Notes, TfrmPrint::kScheduleTab},    {0, TPane::Schedule, TfrmPrint::kScheduleTab},
      {3, TPane::Schedule, TfrmPrint::kScheduleTab}, {3, TPane::None, TfrmPrint::kContactsTab},
      {0, TPane::Contacts, TfrmPrint::kContactsTab}, {4, TPane::Contacts, TfrmPrint::kContactsTab},
      {4, TPane::None, TfrmPrint::kNotesTab},        {0, TPane::Notes, TfrmPrint::kNotesTab},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(StartingPrintTab(c.zoom, c.focused), c.tab) << "zoom " << c.zoom << ", pane " << int(c.focused);
    TPrintSources sources;
    sources.ZoomPane = c.zoom;
    sources.FocusedPane = c.focused;
    TfrmPrint form(sources);
    // Checks that the dialog really opens on the tab that the function chose, not just that the
    // function is right.
    EXPECT_EQ(Tab(form), c.tab);
  }
}

TEST(PrintDialog, FilteredIsOfferedOnlyWithAFilter) {
  for (bool applyToSchedule : {true, false}) {
    // Set before the dialog is built, since the dialog takes its starting choice from the setting
    // at that point.
    Settings().Values().SetValue(QStringLiteral("ApplyFilterToSchedule"), applyToSchedule);
    for (bool filterEmpty : {true, false}) {
      TPrintSources sources;
      sources.FilterEmpty = filterEmpty;
      TfrmPrint form(sources);
      EXPECT_EQ(Enabled(form, "SpTBXRadioButton1"), !filterEmpty);
      EXPECT_EQ(Checked(form, "SpTBXRadioButton1"), !filterEmpty);
      EXPECT_EQ(Checked(form, "RadioButton4"), filterEmpty);
      // The schedule starts filtered when there is a filter and the setting applies it to the
      // schedule; if either is missing, the unfiltered button is chosen.
      const bool scheduleFiltered = applyToSchedule && !filterEmpty;
      EXPECT_EQ(Checked(form, "SpTBXRadioButton4"), scheduleFiltered);
      EXPECT_EQ(Checked(form, "SpTBXRadioButton5"), !scheduleFiltered);
      // Disabled in one of the four cases: the setting is on and the filter is empty. With the
      // setting off the button can be chosen even without a filter.
      EXPECT_EQ(Enabled(form, "SpTBXRadioButton4"), !applyToSchedule || !filterEmpty);
      EXPECT_EQ(form.TodoChoices().Which, filterEmpty ? TWhichTasks::All : TWhichTasks::Filtered);
      EXPECT_EQ(form.ScheduleChoices().Filtered, scheduleFiltered);
    }
  }
  // The loop ends with the setting off, so it is turned on again for the tests that follow.
  Settings().Values().SetValue(QStringLiteral("ApplyFilterToSchedule"), true);
}

TEST(PrintDialog, StartsWithTheStoredChoices) {
  // Fixes today at 12 June 2024, which the task range and the empty note range fall back to.
  TScopedClock clock(itemtest::At(2024, 6, 12, 10));
  TPrintSources sources;
  sources.CalendarDate = QDate(2024, 6, 10);
  sources.CalendarEndDate = QDate(2024, 6, 16);
  TfrmPrint form(sources);
  EXPECT_EQ(Child<QComboBox>(form, "ComboBox2").currentText(), QStringLiteral("10"));
  EXPECT_EQ(form.FontSize(), 10);
  EXPECT_EQ(Child<QComboBox>(form, "SpTBXComboBox1").currentIndex(), 0);
  EXPECT_EQ(Child<QComboBox>(form, "ComboBox1").currentIndex(), 0);
  EXPECT_EQ(Child<QDateEdit>(form, "TasksDTP1").date(), QDate(2024, 6, 12));
  EXPECT_EQ(Child<QDateEdit>(form, "TasksDTP2").date(), QDate(2024, 6, 12));
  EXPECT_EQ(Child<QDateEdit>(form, "NotesDTP1").date(), QDate(2024, 6, 12)) << "no notes: today";
  // The schedule takes its range from the calendar's dates, not from today as the two other ranges
  // do.
  EXPECT_EQ(form.ScheduleChoices().From, QDate(2024, 6, 10));
  EXPECT_EQ(form.ScheduleChoices().To, QDate(2024, 6, 16));
  for (const char* box : {"CheckBox3", "CheckBox8", "CheckBox1", "CheckBox4", "CheckBox2", "CheckBox6", "CheckBox7",
                          "CheckBox5"}) {
    EXPECT_TRUE(Checked(form, box)) << box;
  }
  EXPECT_FALSE(Checked(form, "SpTBXCheckBox1"));
  EXPECT_FALSE(Enabled(form, "SpTBXCheckBox1"));
  EXPECT_FALSE(Enabled(form, "RadioGroup1"));
  EXPECT_TRUE(Checked(form, "RadioGroup1Item0"));
  // Asks whether the panel would be seen if the form were shown. The form stays hidden in this
  // test, so isVisible() would be false for any child.
  EXPECT_FALSE(Child<QFrame>(form, "Panel1").isVisibleTo(&form));
  // The date pickers of the two ranges wait for "Date range".
  for (const char* picker : {"TasksDTP1", "TasksDTP2", "NotesDTP1", "NotesDTP2"}) EXPECT_FALSE(Enabled(form, picker));
  Child<QRadioButton>(form, "RadioButton6").setChecked(true);
  EXPECT_TRUE(Enabled(form, "TasksDTP1") && Enabled(form, "Label5"));
  // Choosing another button must disable the pickers again, so the link is checked in both
  // directions.
  Child<QRadioButton>(form, "RadioButton5").setChecked(true);
  EXPECT_FALSE(Enabled(form, "TasksDTP2"));
  EXPECT_TRUE(Enabled(form, "ScheduleDTP1")) << "the schedule's range is always enabled";
  EXPECT_FALSE(Child<QLineEdit>(form, "Edit1").text().isEmpty()) << "a printer or a PDF file";
}

TEST(PrintDialog, NoteRangeRunsFromTheEarliestToTheLatestNote) {
  TNoteList notes;
  // Adds the later note first, so a range taken from the list order would come out reversed.
  for (double when : {itemtest::At(2024, 3, 9, 18), itemtest::At(2024, 3, 1, 8)}) {  // newest first
    auto* note = new TNote(&notes, QStringLiteral("n"));
    note->DateTime = when;
    notes.Add(note);
  }
  TPrintSources sources;
  sources.QuickNotes = &notes;
  TfrmPrint form(sources);
  EXPECT_EQ(Child<QDateEdit>(form, "NotesDTP1").date(), QDate(2024, 3, 1));
  EXPECT_EQ(Child<QDateEdit>(form, "NotesDTP2").date(), QDate(2024, 3, 9));
}

TEST(PrintDialog, ReportTypesEnableTheirOptions) {
  TPrintSources sources;
  TfrmPrint form(sources);
  auto& type = Child<QComboBox>(form, "SpTBXComboBox1");
  auto& tabs = Child<QTabWidget>(form, "PageControl1");
  // Sets the index and then calls the handler directly, so the result does not depend on which
  // signal of the combo box leads to it.
  auto choose = [&](int index) {
    type.setCurrentIndex(index);
    form.SpTBXComboBox1Change();
  };
  // Hours: grouping on, print boxes off, and the To-do tab comes forward.
  tabs.setCurrentIndex(TfrmPrint::kContactsTab);
  choose(1);
  EXPECT_EQ(tabs.currentIndex(), TfrmPrint::kTodoTab);
  EXPECT_TRUE(Enabled(form, "SpTBXCheckBox1") && Enabled(form, "RadioGroup1"));
  for (const char* box : {"CheckBox3", "CheckBox8", "CheckBox1", "CheckBox4", "CheckBox2"}) {
    EXPECT_FALSE(Enabled(form, box)) << box;
  }
  choose(2);
  // The negated "or" demands that both grouping controls are off; either one left enabled fails
  // the check.
  EXPECT_FALSE(Enabled(form, "SpTBXCheckBox1") || Enabled(form, "RadioGroup1"));
  EXPECT_TRUE(Enabled(form, "CheckBox2"));
  // Type 3: the explanation covers the options; no preview, also after
  // another tab and back.
  choose(3);
  EXPECT_TRUE(Child<QFrame>(form, "Panel1").isVisibleTo(&form));
  // Visibility is asked of one covered option as well: the panel takes the place of the options
  // rather than just appearing beside them.
  EXPECT_FALSE(Child<QWidget>(form, "CheckBox3").isVisibleTo(&form));
  EXPECT_FALSE(Enabled(form, "Button3"));
  tabs.setCurrentIndex(TfrmPrint::kScheduleTab);
  // The preview button depends on tab and type together: type 3 blocks it on the To-do tab alone,
  // and the switch back must disable it again.
  EXPECT_TRUE(Enabled(form, "Button3"));
  tabs.setCurrentIndex(TfrmPrint::kTodoTab);
  EXPECT_FALSE(Enabled(form, "Button3"));
  choose(0);
  EXPECT_TRUE(Enabled(form, "Button3"));
  EXPECT_FALSE(Child<QFrame>(form, "Panel1").isVisibleTo(&form));
}

TEST(PrintDialog, HelpOpensTheActiveTabsContext) {
  std::vector<int> opened;
  SetHelpTopicHandler([&](int context) { opened.push_back(context); });
  TPrintSources sources;
  TfrmPrint form(sources);
  form.show();
  Child<QTabWidget>(form, "PageControl1").setCurrentIndex(TfrmPrint::kScheduleTab);
  QTest::keyClick(&form, Qt::Key_F1);
  Child<QTabWidget>(form, "PageControl1").setCurrentIndex(TfrmPrint::kNotesTab);
  QTest::mouseClick(&Child<QPushButton>(form, "Button4"), Qt::LeftButton);
  // The handler holds a reference to the local vector, so it is removed before the vector goes
  // away.
  SetHelpTopicHandler({});
  // The F1 key and the Help button lead to the same handler; the order of the numbers shows which
  // tab was active at each request.
  EXPECT_EQ(opened, (std::vector<int>{1450, 1470}));
}

TEST(PrintDialog, WithoutAPrinterItPrintsToAPdfInTheDocumentsFolderElseHome) {
  // With a printer present the dialog has no need to fall back to a PDF file, so there would be
  // nothing to check.
  if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is set up here";
  QTemporaryDir home;
  // Declared after the temporary folder and therefore destroyed before it, so the variable does
  // not outlive the folder it names.
  const test::TScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()).toStdString());
  // Qt looks up the documents folder in a file under the configuration folder. Redirecting that
  // too keeps the user's own setup from deciding the result.
  const test::TScopedEnvironment configVariable(
      "XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))).toStdString());
  TPrintSources sources;
  {
    TfrmPrint form(sources);
    EXPECT_EQ(form.Printer().outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(form.Printer().outputFileName(), home.filePath(QStringLiteral("Zelvane.pdf")))
        << "no documents folder: the home folder";
  }
  ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
  {
    // A second dialog is needed because the output file is chosen when the dialog is built; the
    // first one would not notice the new folder.
    TfrmPrint form(sources);
    EXPECT_EQ(form.Printer().outputFileName(), home.filePath(QStringLiteral("Documents/Zelvane.pdf")));
  }
}

TEST(PrintDialogLayout, EveryTabShowsItsTextsWholeAtTheShortestAndLongestTexts) {
  for (const QString& language : {test::kShortLanguage, test::kLongLanguage, kEnglishLanguage}) {
    // Left empty for English, which uses its normal texts. Declared before the form, so the stress
    // texts stay in place until the form is gone.
    std::unique_ptr<test::TStressLanguage> stress;
    if (language != kEnglishLanguage) {
      stress = std::make_unique<test::TStressLanguage>(language, std::initializer_list<const TLocalizedTexts*>{
                                                                     &PrintTexts(), &siLang_DM()});
    }
    TPrintSources sources;
    TfrmPrint form(sources);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The size may grow for long texts but must not fall below the designed one, even with the
    // shortest texts.
    EXPECT_GE(form.width(), TfrmPrint::kDesignedClientSize.width());
    EXPECT_GE(form.height(), TfrmPrint::kDesignedClientSize.height());
    auto& tabs = Child<QTabWidget>(form, "PageControl1");
    // Two types are enough for the layout: 0 shows the options and 3 shows the explanation that
    // covers them.
    for (int type : {0, 3}) {
      Child<QComboBox>(form, "SpTBXComboBox1").setCurrentIndex(type);
      form.SpTBXComboBox1Change();
      for (int tab = 0; tab < tabs.count(); ++tab) {
        tabs.setCurrentIndex(tab);
        // A page is laid out when its events are handled; without this the check would measure old
        // positions.
        QCoreApplication::processEvents();
        // Adds language, tab and type to a failure message, as the same check runs for many
        // combinations.
        SCOPED_TRACE(language.toStdString() + ", tab " + std::to_string(tab) + ", type " + std::to_string(type));
        test::ExpectNothingClipped(form);
      }
    }
  }
}

}  // namespace
}  // namespace zelvane
