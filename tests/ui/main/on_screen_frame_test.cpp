// The main window's frame on a real display: the window combined and in
// each zoom under each theme, the customiser's pages, and the about box,
// tip of the day, language choice, help and error report as a person sees
// them (screenshots), with their texts drawn.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/main/main_window_world.h"
#include "ui/controls/theme_registry.h"
#include "ui/dialogs/frame_texts.h"
#include "ui/dialogs/about_box.h"
#include "ui/dialogs/error_window.h"
#include "ui/dialogs/language_dialog.h"
#include "ui/dialogs/splash_window.h"
#include "ui/dialogs/tip_of_the_day.h"
#include "ui/main/pane_layout.h"
#include "ui/main/toolbar_customizer.h"
#include "ui/main/toolbars.h"

namespace zelvane {
namespace {

using test::ExpectTextsDrawn;
using test::GrabFromScreen;
using test::SaveScreenshot;
using test::TMainWindowWorld;

using OnScreenFrame = test::TOnScreenTest;

// Every theme is combined with all five views, which gives five pictures a theme; the customiser
// is then pictured page by page under the theme that was set at the start.
TEST_F(OnScreenFrame, TheWindowInEveryViewAndThemeAndTheCustomiser) {
  TMainWindowWorld world;
  world.MakeDataFile(world.File(QStringLiteral("frame.zlv")));
  ASSERT_TRUE(world.Start(world.File(QStringLiteral("frame.zlv"))));
  TfrmZLVMain& window = *world.window;
  window.resize(1000, 640);
  window.show();
  // The registry is shared by the whole process, so the current theme is remembered here and put
  // back after the loop.
  const QString before = TThemeRegistry::Instance().CurrentName();
  // Indexed by the view's number. Entry 0 is empty and unused, as the combined view has a list of
  // its own below.
  static const char* const kCaptions[] = {"", "pnlTodoCaptionLabel", "pnlScheduleCaptionLabel",
                                          "pnlContactsCaptionLabel", "pnlNotesCaptionLabel"};
  for (const QString& theme : TThemeRegistry::Instance().Names()) {
    TThemeRegistry::Instance().SetCurrent(theme);
    // View 0 is the combined window, 1 to 4 zoom a single pane. The digit keys have consecutive
    // codes, so Qt::Key_0 + 3 is Qt::Key_3.
    for (int pane = 0; pane <= 4; ++pane) {
      // As the user does: Alt and the view's number.
      QTest::keyClick(&window, static_cast<Qt::Key>(Qt::Key_0 + pane), Qt::AltModifier);
      // Asserted, because in a wrong view the caption looked up by the pane number would be the
      // wrong one to expect.
      ASSERT_EQ(window.ZoomPane, pane);
      const QImage shot = GrabFromScreen(window);
      SaveScreenshot(shot, QStringLiteral("frame_%1_view%2").arg(theme).arg(pane));
      if (pane == 0) {
        // The contacts caption is not asked for in the combined view; it is checked when pane 3 is
        // zoomed.
        ExpectTextsDrawn(shot, window, {"pnlTodoCaptionLabel", "pnlScheduleCaptionLabel", "pnlNotesCaptionLabel",
                                        "SpTBXTabSet1", "DBStatus"});
      } else {
        ExpectTextsDrawn(shot, window, {kCaptions[pane]});
      }
    }
  }
  TThemeRegistry::Instance().SetCurrent(before);
  window.findChild<QAction*>(QStringLiteral("ACustomize"))->trigger();
  // Fetched after the trigger, as it is the action that opens the customiser. It is not modal, so
  // the test goes on without a script.
  TfrmCustomizerForm& customizer = *window.Toolbars().Customizer();
  // The page count is read from the tabs, so an added page is pictured without a change here.
  for (int page = 0; page < customizer.Tabs->count(); ++page) {
    customizer.Tabs->setCurrentIndex(page);
    const QImage shot = GrabFromScreen(customizer);
    SaveScreenshot(shot, QStringLiteral("customizer_page%1").arg(page));
    // Only the close button is asked for, because it is visible whichever page is current.
    ExpectTextsDrawn(shot, customizer, {"CloseButton"});
  }
  customizer.close();
}

// Each window lives in a block of its own and is destroyed before the next one opens, so none can
// cover another in a picture.
TEST_F(OnScreenFrame, TheSmallWindowsAsAPersonSeesThem) {
  TMainWindowWorld world;
  world.MakeDataFile(world.File(QStringLiteral("frame.zlv")));
  ASSERT_TRUE(world.Start(world.File(QStringLiteral("frame.zlv"))));
  TfrmZLVMain& window = *world.window;
  window.show();
  {
    // On Linux this path leads to the running executable, so the box is given a file that exists
    // wherever the tests are built.
    TfrmAbout about(QStringLiteral("/proc/self/exe"), &window);
    about.show();
    const QImage shot = GrabFromScreen(about);
    SaveScreenshot(shot, QStringLiteral("about"));
    ExpectTextsDrawn(shot, about, {"Label1", "Label2", "Label3", "Button1"});
  }
  {
    TfrmSplash splash;
    splash.show();
    const QImage shot = GrabFromScreen(splash);
    SaveScreenshot(shot, QStringLiteral("splash"));
    ExpectTextsDrawn(shot, splash, {"Label1"});
    QTest::mouseClick(splash.Image1, Qt::LeftButton);
    EXPECT_FALSE(splash.Waiting());  // a click lets the start-up close it at once
  }
  // Both pairs must deduce to the same type, or the braced list could not be looped over; a third
  // tip has to keep the const char* and QString form.
  for (const auto& [name, tip] :
       {std::pair{"short", QStringLiteral("Press F5.")},
        std::pair{"long", QStringLiteral("You can drag a task onto the schedule's tab while the tab bar is shown, and "
                                         "the schedule opens under the mouse so that you can drop the task on the "
                                         "day you want; the task then appears as a scheduled item of that day, "
                                         "with its reminder and its category kept.")}}) {
    // A list of one tip, started at index 0, fixes which text is shown.
    TTipOfTheDay tips({tip}, true, 0, &window);
    tips.show();
    const QImage shot = GrabFromScreen(tips);
    SaveScreenshot(shot, QStringLiteral("tip_of_the_day_%1").arg(QString::fromLatin1(name)));
    ExpectTextsDrawn(shot, tips, {"Label1", "Label2", "CheckBox1", "NextButton"});
    // heightForWidth() gives the height the wrapped text needs at the label's real width, so a
    // long tip that lost its last lines would fail here.
    EXPECT_GE(tips.Label2->height(), tips.Label2->heightForWidth(tips.Label2->width()));
  }
  {
    // The current language is one of the names offered.
    TfrmLanguage language({QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Srpski")},
                          QStringLiteral("English"), &window);
    language.show();
    const QImage shot = GrabFromScreen(language);
    SaveScreenshot(shot, QStringLiteral("language"));
    ExpectTextsDrawn(shot, language, {"Label1", "ComboBox1", "Label2", "OkButton"});
  }
  {
    // One fixed message and report text keep the pictures the same from run to run.
    TErrorRecord record{QStringLiteral("Index out of range (7)"),
                        QStringLiteral("Program: Zelvane 0.1.0.0\nError type: std::runtime_error"), false, {}, {}};
    TfrmErrorWindow report(record, &window);
    report.show();
    const QImage collapsed = GrabFromScreen(report);
    SaveScreenshot(collapsed, QStringLiteral("error_report_collapsed"));
    ExpectTextsDrawn(collapsed, report, {"Label1", "Label2", "Label9", "Button1"});
    // Measured before the details open, as the reference for the growth check below.
    const int shortHeight = report.height();
    QTest::mouseClick(report.Button3, Qt::LeftButton);
    EXPECT_TRUE(report.DetailsShown());
    // Runs the event loop for a moment, so that the layout and the new window size have settled
    // before the grab.
    QTest::qWait(50);
    const QImage expanded = GrabFromScreen(report);
    SaveScreenshot(expanded, QStringLiteral("error_report_expanded"));
    EXPECT_GT(report.height(), shortHeight);
    // Memo2 belongs to the details, so it is asked for only in the expanded state.
    ExpectTextsDrawn(expanded, report, {"Memo2"});
  }
}

// The frame's windows at the shortest and longest texts a translation may
// give (and, in the second Xvfb run, at 200 %): every text drawn, nothing
// cut off, nothing outside the window.
TEST_F(OnScreenFrame, TheFramesWindowsAtTheShortestAndLongestTexts) {
  TMainWindowWorld world;
  world.MakeDataFile(world.File(QStringLiteral("frame.zlv")));
  ASSERT_TRUE(world.Start(world.File(QStringLiteral("frame.zlv"))));
  TfrmZLVMain& window = *world.window;
  window.show();
  // The first pass, with an empty name, uses the program's own texts; the other two replace them.
  for (const QString& languageName : {QString(), test::kShortLanguage, test::kLongLanguage}) {
    // Adds the language to any failure message, since the same checks run in each of the three
    // passes.
    SCOPED_TRACE(languageName.toStdString());
    // A pointer, so that the first pass can do without a stress language. It lives to the end of
    // the pass and is declared before the dialogs, so it outlasts them.
    std::unique_ptr<test::TStressLanguage> language;
    if (!languageName.isEmpty()) {
      // The list type is spelled out because make_unique cannot deduce one from bare braces.
      language = std::make_unique<test::TStressLanguage>(languageName,
                                                         std::initializer_list<const TLocalizedTexts*>{&FrameTexts()});
    }
    // Keeps the passes' pictures apart: the plain pass saves "language", the others add an
    // underscore and the language name in lower case.
    const QString suffix = languageName.isEmpty() ? QString() : QStringLiteral("_") + languageName.toLower();
    // Shared by all the windows of a pass. The caller has to show the window first; the short wait
    // then lets pending layout and painting finish before the grab, and the picture is saved
    // before the checks can fail.
    auto check = [&](QWidget& dialog, const QString& name, std::initializer_list<const char*> texts) {
      QTest::qWait(20);
      const QImage shot = GrabFromScreen(dialog);
      SaveScreenshot(shot, name + suffix);
      test::ExpectNothingClipped(dialog);
      ExpectTextsDrawn(shot, dialog, texts);
    };
    // Opened again in each pass, after the language is set, and closed at the end of its block so
    // that the next pass can trigger it anew.
    window.findChild<QAction*>(QStringLiteral("ACustomize"))->trigger();
    TfrmCustomizerForm& customizer = *window.Toolbars().Customizer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&customizer));
    // One list for each page, in tab order. The loop below indexes it with the page number, so
    // adding or moving a page of the customiser means changing this table too.
    static const std::initializer_list<const char*> kPageTexts[] = {
        {"lbToolbarsLabel", "checkVisible", "cbTextLabel", "cbIconLabel", "cbThemes", "CloseButton"},
        {"lbCommandsHint", "lbCommands", "CloseButton"},
        {"lbShortcuts", "HotKeyLabel", "ChangeShortcut", "CloseButton"}};
    for (int page = 0; page < customizer.Tabs->count(); ++page) {
      SCOPED_TRACE(page);
      customizer.Tabs->setCurrentIndex(page);
      check(customizer, QStringLiteral("customizer_page%1").arg(page), kPageTexts[page]);
    }
    customizer.close();
    {
      // This dialog and those after it are built inside the pass, while the pass's texts are in
      // force.
      TfrmAbout about(QStringLiteral("/proc/self/exe"), &window);
      about.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
      check(about, QStringLiteral("about"), {"Label1", "Label2", "Label3", "Button1"});
    }
    {
      // The tip itself is a literal and stays the same in each pass; what varies is the text
      // around it.
      TTipOfTheDay tips({QStringLiteral("Press F5 to read the file again.")}, true, 0, &window);
      tips.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&tips));
      check(tips, QStringLiteral("tip_of_the_day"), {"Label1", "Label2", "CheckBox1", "NextButton", "CloseButton"});
    }
    {
      TfrmLanguage choice({QStringLiteral("English"), QStringLiteral("Srpski")}, QStringLiteral("English"), &window);
      choice.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&choice));
      check(choice, QStringLiteral("language"), {"Label1", "ComboBox1", "Label2", "OkButton", "CancelButton"});
    }
    {
      TErrorRecord record{QStringLiteral("Index out of range (7)"),
                          QStringLiteral("Program: Zelvane 0.1.0.0\nError type: std::runtime_error"), false, {}, {}};
      TfrmErrorWindow report(record, &window);
      report.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&report));
      // The collapsed state is checked first, because the click below opens the details in this
      // same window.
      check(report, QStringLiteral("error_report_collapsed"), {"Label1", "Label2", "Label9", "Button1"});
      QTest::mouseClick(report.Button3, Qt::LeftButton);
      // Anonymous: the keep button comes alive without an address.
      report.CheckBox1->click();
      check(report, QStringLiteral("error_report_expanded"), {"Memo2", "CheckBox1", "CheckBox2", "Button1", "Button2"});
    }
  }
}

}  // namespace
}  // namespace zelvane
