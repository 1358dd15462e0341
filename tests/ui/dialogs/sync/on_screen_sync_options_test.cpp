// The mail-suite sync options on a real display: first use, the two tabs
// keeping their own values, the enabled states, Import and Cancel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "ui/dialogs/sync/sync_options.h"

namespace zelvane {
namespace {

using test::Child;
using OnScreenSyncOptions = test::TOnScreenTest;

// The lambda runs while ShowSyncOptions blocks in its modal dialog, so the checks inside it see
// the live form and those after the call see what Import left in options. The list starts out
// empty, which is what makes this a first use.
TEST_F(OnScreenSyncOptions, FirstUseShowsEverythingTickedAndImportWritesTheImportPage) {
  TSyncOptionList options;
  int result = -1;
  test::TModalScript script{[&](QDialog& dialog) {
    auto& form = static_cast<TfrmSyncOptions&>(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const char* box : {"ChkTodo", "ChkSch", "ChkCont", "ChkNot"}) {
      EXPECT_TRUE(Child<QCheckBox>(form, box).isChecked()) << box;
    }
    EXPECT_TRUE(Child<QRadioButton>(form, "SchAll").isChecked());
    EXPECT_EQ(Child<QDateEdit>(form, "SchD1").date(), QDate::currentDate());
    // Import page: filtered and selected need the export page; dates need "Date range".
    EXPECT_FALSE(Child<QRadioButton>(form, "SchFiltered").isEnabled());
    EXPECT_FALSE(Child<QDateEdit>(form, "SchD1").isEnabled());
    EXPECT_FALSE(Child<QComboBox>(form, "SchCompleted").isEnabled());
    const QImage shot = test::GrabFromScreen(form);
    test::SaveScreenshot(shot, "sync_options_import");
    test::ExpectNothingClipped(form);
    test::ExpectTextsDrawn(shot, form, {"ChkTodo", "ChkSch", "ChkCont", "ChkNot", "Button1", "Button4", "Button5"});
    // A date range on the import page, a week back.
    QTest::mouseClick(&Child<QRadioButton>(form, "SchRange"), Qt::LeftButton);
    EXPECT_TRUE(Child<QDateEdit>(form, "SchD1").isEnabled());
    // Set as an absolute date but stored as a distance from today: a week back comes out below as
    // SchD1 = -7.
    Child<QDateEdit>(form, "SchD1").setDate(QDate::currentDate().addDays(-7));
    // The export page has values of its own.
    Child<QTabBar>(form, "TabControl1").setCurrentIndex(1);
    // The same radio buttons serve both tabs, so SchAll being ticked here shows that the range
    // chosen on tab 0 was put away and not carried over.
    EXPECT_TRUE(Child<QRadioButton>(form, "SchAll").isChecked());
    EXPECT_TRUE(Child<QRadioButton>(form, "SchFiltered").isEnabled());
    EXPECT_TRUE(Child<QComboBox>(form, "SchCompleted").isEnabled());
    // Unticked on the export tab alone: back on tab 0 the box has to be ticked again, and the list
    // must hold Cont as false for export and true for import.
    QTest::mouseClick(&Child<QCheckBox>(form, "ChkCont"), Qt::LeftButton);
    EXPECT_FALSE(Child<QRadioButton>(form, "ContAll").isEnabled());
    test::SaveScreenshot(test::GrabFromScreen(form), "sync_options_export");
    Child<QTabBar>(form, "TabControl1").setCurrentIndex(0);
    EXPECT_TRUE(Child<QRadioButton>(form, "SchRange").isChecked());
    EXPECT_TRUE(Child<QCheckBox>(form, "ChkCont").isChecked());
    QTest::mouseClick(&Child<QPushButton>(form, "Button4"), Qt::LeftButton);
  }};
  result = ShowSyncOptions(options);
  EXPECT_EQ(result, 1);
  // The first argument picks the page, true for import; 3 is the value that goes with the SchRange
  // button.
  EXPECT_EQ(options.Int(true, QStringLiteral("SchWhich")), 3);
  EXPECT_EQ(options.Int(true, QStringLiteral("SchD1")), -7);
  EXPECT_FALSE(options.Bool(false, QStringLiteral("Cont")));
  EXPECT_TRUE(options.Bool(true, QStringLiteral("Cont")));
  // Counts the import lines by their prefix, so a value left unwritten or written twice changes
  // the total of 20.
  int importValues = 0;
  for (const QString& line : options.Lines()) importValues += line.startsWith(QStringLiteral("OutlookImp")) ? 1 : 0;
  EXPECT_EQ(importValues, 20);
}

TEST_F(OnScreenSyncOptions, CancelLeavesTheOptionsAsTheyWere) {
  TSyncOptionList options;
  // A value stored beforehand, so that a Cancel which emptied or refilled the list would show in
  // the comparison with the copy.
  options.SetInt(true, QStringLiteral("SchWhich"), 2);
  const TSyncOptionList before = options;
  test::TModalScript script{[](QDialog& dialog) {
    QTest::mouseClick(&Child<QCheckBox>(dialog, "ChkSch"), Qt::LeftButton);
    QTest::mouseClick(&Child<QPushButton>(dialog, "Button2"), Qt::LeftButton);
  }};
  EXPECT_EQ(ShowSyncOptions(options), 0);
  EXPECT_EQ(options, before);
}

}  // namespace
}  // namespace zelvane
