// The options dialog on a real display: every page at the English, the
// shortest and the longest texts (and, in the second Xvfb run, at 200 %),
// with a screenshot each; nothing cut off, the page's texts drawn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QTest>

#include "data/settings/program_settings.h"
#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/controls/stress_languages.h"
#include "ui/dialogs/options_dialog.h"

namespace zelvane {
namespace {

using OnScreenOptions = test::TOnScreenTest;

// One form per language, loaded from the same store, is walked through its pages and then changed
// once. No pass clicks OK or Apply, so the next form starts from the same settings.
TEST_F(OnScreenOptions, EveryPageAtEveryTextLength) {
  TRegistryCenter store;
  SetSettings(&store);
  store.Values().SetValue(QStringLiteral("PlaySound"), true);
  store.Values().SetValue(QStringLiteral("QuickShow"), true);
  for (const QString& languageName : {QString(), test::kShortLanguage, test::kLongLanguage}) {
    // Null for the first, English pass. Declared before the form, the stress language is destroyed
    // after it, so the form does not outlive the texts it was built with.
    std::unique_ptr<test::TStressLanguage> language;
    if (!languageName.isEmpty())
      language = std::make_unique<test::TStressLanguage>(languageName, std::initializer_list<const TLocalizedTexts*>{
                                                                           &TfrmOptions::Texts()});
    const QString suffix = languageName.isEmpty() ? QString() : QStringLiteral("_") + languageName.toLower();
    TfrmOptions form;
    form.LoadAll();
    form.show();
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    for (int page = 0; page < TfrmOptions::kPageCount; ++page) {
      form.SelectPage(page);
      // Lets the event loop run long enough to paint the newly selected page; the grab could
      // otherwise still show the page before it.
      QTest::qWait(20);
      const QImage shot = test::GrabFromScreen(form);
      test::SaveScreenshot(shot, QStringLiteral("options_page%1").arg(page) + suffix);
      SCOPED_TRACE(page);
      test::ExpectNothingClipped(form);
      test::ExpectTextsDrawn(shot, form, {"Button1", "Button2", "Button4"});
    }
    // A changed page stands out in the list.
    form.SelectPage(0);
    form.Control<QCheckBox>("CheckBox1").click();
    QTest::qWait(20);
    const QImage changed = test::GrabFromScreen(form);
    if (languageName.isEmpty()) test::SaveScreenshot(changed, QStringLiteral("options_changed"));
    EXPECT_TRUE(form.PageShownBold(0));
    test::ExpectTextsDrawn(changed, form, {"Button3"});  // Apply, now enabled
    form.close();
  }
  // The store is a local, so the global settings must let go of it before it is destroyed.
  SetSettings(nullptr);
}

TEST_F(OnScreenOptions, GlobalShortcutsPageWhereTheSessionHasNone) {
  TfrmOptions form;
  // Both fields are set before LoadAll, so that loading and showing already see them. Pages count
  // from 0, so 8 is the ninth.
  form.ShortcutsUnavailable = true;
  form.StartPage = 8;
  form.LoadAll();
  form.show();
  form.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  const QImage shot = test::GrabFromScreen(form);
  test::SaveScreenshot(shot, QStringLiteral("options_page8_wayland"));
  test::ExpectNothingClipped(form);
  test::ExpectTextsDrawn(shot, form, {"LabelWayland"});
}

}  // namespace
}  // namespace zelvane
