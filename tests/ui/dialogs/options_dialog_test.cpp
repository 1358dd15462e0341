// The options dialog used as a person uses it: every kind of control shows
// its setting and writes it back; a change marks its page and enables
// Apply (a typed spin value too); OK, Apply then Cancel, Cancel; the
// layout boxes refusing a pane another box shows; "Play" with a missing
// file; "Start with Windows" writing and removing the autostart entry;
// "Hide on close" over "CloseAction"; the hot-key boxes taking keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFontDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

#include "data/settings/autostart_entry.h"
#include "data/settings/options_tags.h"
#include "data/settings/program_settings.h"
#include "tests/ui/controls/modal_script.h"
#include "ui/controls/color_swatch.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/hot_key_edit.h"
#include "ui/controls/modal_result.h"
#include "ui/controls/shortcut_code.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/options_dialog_p.h"
#include "ui/dialogs/reminder_sound.h"

namespace zelvane {
namespace {

using test::TModalScript;

// Runs the dialog against an in-memory settings store and a temporary folder. The hooks stand in
// for what lies outside the dialog: re-applying the settings is only counted, the password calls
// give fixed answers, and the autostart file lies in the folder. Sounds are noted by name and not
// played.
class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.isValid());
    SetSettings(&m_store);
    TfrmOptions::THooks hooks;
    hooks.Reapply = [this] { ++m_reapplied; };
    hooks.ChangePassword = [] { return true; };
    hooks.DataFileHasPassword = [] { return false; };
    // Only the path is given; the "autostart" folder is not created here, so it has to be made
    // when the entry is written.
    hooks.AutostartFile = AutostartFile();
    hooks.Executable = QStringLiteral("/opt/zelvane/zelvane");
    TfrmOptions::SetHooks(hooks);
    SetReminderSoundPlayer([this](const QString& sound) { m_played << sound; });
  }
  void TearDown() override {
    // The player and the Reapply hook hold a pointer to this fixture, so both are removed before
    // it is destroyed; likewise the settings must not keep pointing at m_store.
    SetReminderSoundPlayer({});
    TfrmOptions::SetHooks({});
    SetSettings(nullptr);
  }
  QString AutostartFile() const { return m_folder.filePath(QStringLiteral("autostart/Zelvane.desktop")); }
  TKeyValues& Values() { return m_store.Values(); }

  TRegistryCenter m_store;
  QTemporaryDir m_folder;
  int m_reapplied = 0;
  QStringList m_played;
};

// A message box answered with OK once it shows `text`.
TModalScript::TAnswer MessageWith(const QString& text) {
  // Captures the text by copy, because the answer runs later, when the caller's temporary string
  // is gone.
  return [text](QDialog& dialog) {
    QStringList shown;
    for (QLabel* label : dialog.findChildren<QLabel*>()) shown << label->text();
    EXPECT_TRUE(shown.join(u'\n').contains(text)) << shown.join(u'\n').toStdString();
    dialog.done(mrOk);
  };
}

// Aims near the left edge, at the tick box: a check box ignores clicks beside its box and text, so
// the centre of a wide one could miss.
void ClickBox(QAbstractButton& box) { QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2)); }

TEST_F(OptionsDialogTest, EveryKindOfControlShowsItsSettingAndWritesItBack) {
  // Values other than the defaults, one per kind of control.
  Values().SetValue(QStringLiteral("SaveTimed"), true);                      // check box
  Values().SetValue(QStringLiteral("StartingDayOfWeek"), 3);                 // combo box
  Values().SetValue(QStringLiteral("UsePassword"), 1);                       // radio group
  Values().SetValue(QStringLiteral("UserField2"), QStringLiteral("Führer"));  // edit
  Values().SetValue(QStringLiteral("CtrlF5"), QStringLiteral("/data/a b.zlv"));  // file-name edit
  Values().SetValue(QStringLiteral("MinimizeTimeout"), 42);                  // spin edit
  Values().SetValue(QStringLiteral("WorkColor"), 0x123456);                  // swatch
  Values().SetValue(QStringLiteral("QuickNewNoteShortcut"), 0x4000 + 0x77);  // hot key: Ctrl+F8
  Values().SetValue(QStringLiteral("NotesFontSize"), 13);                    // font
  Values().SetValue(QStringLiteral("NotesFontStyle"), 3);
  TfrmOptions form;
  form.LoadAll();
  EXPECT_TRUE(form.Control<QCheckBox>("CheckBox36").isChecked());
  EXPECT_EQ(form.Control<QComboBox>("ComboBox5").currentIndex(), 3);
  EXPECT_EQ(form.Control<TOptionsRadioGroup>("RadioGroup1").ItemIndex(), 1);
  EXPECT_EQ(form.Control<QLineEdit>("zqTBXEdit1").text(), QStringLiteral("Führer"));
  EXPECT_EQ(form.Control<QLineEdit>("FilenameEdit8").text(), QStringLiteral("/data/a b.zlv"));
  EXPECT_EQ(form.Control<QSpinBox>("SpinEdit4").value(), 42);
  EXPECT_EQ(form.Control<TColorSwatch>("Shape1").Color(), 0x123456);
  EXPECT_EQ(form.Control<THotKeyEdit>("HotKey4").Code(), 0x4077);
  EXPECT_EQ(form.Control<QLabel>("Label15").font().pointSize(), 13);
  EXPECT_TRUE(form.Control<QLabel>("Label15").font().italic());
  // LoadAll has just put values into the controls, yet none of that may count as a change by the
  // user.
  EXPECT_FALSE(form.Button3().isEnabled());
  EXPECT_TRUE(form.ChangedPages().isEmpty());

  // Saved into a store of defaults, every value comes back.
  TRegistryCenter fresh;
  // SaveAll writes to the settings in force at that moment, so the swap decides where the values
  // go. The loop then compares every entry of the old store, not only those set above, so a save
  // that alters some other setting fails too.
  SetSettings(&fresh);
  form.SaveAll();
  for (int i = 0; i < Values().Count(); ++i) {
    const QString& name = Values().GetItem(i).Name;
    EXPECT_EQ(fresh.Values().GetValue(name), Values().GetValue(name)) << name.toStdString();
  }
  // fresh is destroyed before form, so the global settings go back to the fixture's store first.
  SetSettings(&m_store);
  EXPECT_EQ(m_reapplied, 1);
}

// An independent model of the whole dialog: every tagged control is given a
// value other than the one it shows, the dialog saves, the settings go
// through the settings file and back into a new store (a restart), and a
// new dialog shows every value again; the store holds exactly what each
// control was given.
TEST_F(OptionsDialogTest, EverySettingTheDialogShowsSurvivesARestartAsTheUserSetIt) {
  const QString iniFile = m_folder.filePath(QStringLiteral("Zelvane.ini"));
  std::map<int, QVariant> expected;  // by tag: what the control was given
  std::map<int, QString> controlOf;
  {
    // The block ends the first dialog before the reload, so that only the file can carry the
    // values over.
    TfrmOptions form;
    form.LoadAll();
    for (QWidget* control : form.findChildren<QWidget*>()) {
      // A widget without a "Tag" property yields an invalid value, which reads as 0 and is skipped
      // below.
      const int tag = control->property("Tag").toInt();
      const QString name = OptionsSettingName(tag);
      // The three that are no settings of the store have tests of their own.
      if (tag <= 0 || name.isEmpty() || tag == kStartWithWindowsTag || tag == kNotesFontTag ||
          tag == kMinimizeOnCloseTag)
        continue;
      ASSERT_TRUE(Values().GetValue(name).isValid()) << name.toStdString() << ": a control without a setting";
      controlOf[tag] = control->objectName();
      // The dialog's own controls are tried before the Qt classes, so one that derives from a
      // class further down is still set through its own interface. The reading loop below keeps
      // the same order. Values are read back after setting, so expected holds what the control
      // accepted.
      if (auto* key = dynamic_cast<THotKeyEdit*>(control)) {
        // Tag 14, for example, gives 14 % 12 = 2 and so 0x4072, Ctrl+F3.
        key->SetCode(0x4000 + 0x70 + (tag % 12));  // Ctrl+F1..F12
        expected[tag] = key->Code();
      } else if (auto* swatch = dynamic_cast<TColorSwatch*>(control)) {
        // Adding the tag gives each swatch its own colour, so two swapped settings would show.
        swatch->SetColor(0x102030 + tag);
        expected[tag] = static_cast<int>(swatch->Color());
      } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setChecked(!box->isChecked());
        expected[tag] = box->isChecked();
      } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The layout boxes may all show "<None>"; any other box takes its next entry.
        combo->setCurrentIndex(control->objectName().startsWith(QLatin1String("CB"))
                                   ? 0
                                   : (combo->currentIndex() + 1) % combo->count());
        // The modulo wraps the last entry round to the first: a box of three showing index 2 gets
        // (2 + 1) % 3 = 0.
        expected[tag] = combo->currentIndex();
      } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        // A spin box clamps to its range, so one more than the maximum would leave the value as it
        // was; at the maximum it therefore goes to the minimum.
        spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
        expected[tag] = spin->value();
      } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The text is full of characters that can have a meaning in an ini file ("=", ";", "#",
        // brackets, a backslash) and has letters outside ASCII, to prove that they come back
        // unchanged. The tag makes each text different.
        edit->setText(QStringLiteral("Ünï %1 = a;b #c [d] \\e").arg(tag));
        expected[tag] = edit->text();
      } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(control)) {
        group->SetItemIndex(group->ItemIndex() == 0 ? 1 : 0);
        expected[tag] = group->ItemIndex();
      } else {
        // A new kind of control has to be added to this chain and to the reading one; until then
        // it fails here and is not passed over in silence.
        ADD_FAILURE() << name.toStdString() << ": a kind of control the model does not know";
      }
    }
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);  // OK
  }
  // Guards the loop itself: were the tags lost, nothing would be expected and the later checks
  // would pass on an empty map.
  EXPECT_GE(expected.size(), 80u);
  ASSERT_TRUE(m_store.SaveToIniFile(iniFile));

  TRegistryCenter restarted;
  ASSERT_TRUE(restarted.LoadFromIniFile(iniFile));
  SetSettings(&restarted);
  for (const auto& [tag, value] : expected) {
    const QString name = OptionsSettingName(tag);
    const QVariant stored = restarted.Values().GetValue(name);
    // Comparing as text lets one loop cover numbers, booleans and strings. It is strict about the
    // kind all the same: a ticked box gives "true", so a stored 1 would fail.
    EXPECT_EQ(stored.toString(), value.toString()) << name.toStdString();
  }
  TfrmOptions again;
  again.LoadAll();
  for (const auto& [tag, value] : expected) {
    SCOPED_TRACE(OptionsSettingName(tag).toStdString());
    // Finds the control by the object name noted in the first dialog. The byte array from toLatin1
    // lives until the end of this statement, long enough for the lookup.
    QWidget& control = again.Control<QWidget>(controlOf[tag].toLatin1().constData());
    if (auto* key = dynamic_cast<THotKeyEdit*>(&control)) {
      EXPECT_EQ(key->Code(), value.toInt());
    } else if (auto* swatch = dynamic_cast<TColorSwatch*>(&control)) {
      EXPECT_EQ(static_cast<int>(swatch->Color()), value.toInt());
    } else if (auto* box = qobject_cast<QCheckBox*>(&control)) {
      EXPECT_EQ(box->isChecked(), value.toBool());
    } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
      EXPECT_EQ(combo->currentIndex(), value.toInt());
    } else if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
      EXPECT_EQ(spin->value(), value.toInt());
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
      EXPECT_EQ(edit->text(), value.toString());
    } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(&control)) {
      EXPECT_EQ(group->ItemIndex(), value.toInt());
    }
  }
  SetSettings(&m_store);
}

TEST_F(OptionsDialogTest, AChangeMarksItsPageAndEnablesApplyUntilSaved) {
  TfrmOptions form;
  form.LoadAll();
  form.show();
  form.SelectPage(9);
  // Typing into the spin edit counts, not only its arrows.
  auto& timeout = form.Control<QSpinBox>("SpinEdit4");
  // The click enables the spin edit, but as a change it enables Apply as well. Apply is therefore
  // switched off by hand before the typing, so that its coming back can only be due to the keys.
  ClickBox(form.Control<QCheckBox>("CheckBox23"));
  EXPECT_TRUE(timeout.isEnabled());
  form.Control<QCheckBox>("CheckBox23").setChecked(true);
  form.Button3().setEnabled(false);
  timeout.selectAll();
  QTest::keyClicks(&timeout, QStringLiteral("25"));
  EXPECT_TRUE(form.Button3().isEnabled());
  EXPECT_TRUE(form.PageShownBold(9));
  form.SelectPage(3);
  ClickBox(form.Control<QCheckBox>("CheckBox10"));
  ClickBox(form.Control<QCheckBox>("CheckBox10"));
  EXPECT_EQ(form.ChangedPages().count(3), 2);  // a page changed twice is listed twice
  EXPECT_TRUE(form.PageShownBold(3));
  EXPECT_FALSE(form.PageShownBold(0));
  QTest::mouseClick(&form.Button3(), Qt::LeftButton);  // Apply
  EXPECT_FALSE(form.Button3().isEnabled());
  EXPECT_FALSE(form.PageShownBold(9));
  EXPECT_EQ(Values().GetInt(QStringLiteral("MinimizeTimeout")), 25);
  EXPECT_EQ(m_reapplied, 1);
}

TEST_F(OptionsDialogTest, ApplyThenCancelKeepsWhatApplySavedAndNothingMore) {
  TfrmOptions form;
  form.LoadAll();
  form.show();
  form.SelectPage(0);
  ClickBox(form.Control<QCheckBox>("CheckBox1"));  // splash off
  QTest::mouseClick(&form.Button3(), Qt::LeftButton);
  ClickBox(form.Control<QCheckBox>("CheckBox26"));  // updates check off, then Cancel
  // Cancel drops only what came after Apply: the splash setting stays off, the update check stays
  // on in the store, and the settings are re-applied once, for Apply alone.
  QTest::mouseClick(&form.Button2(), Qt::LeftButton);
  EXPECT_EQ(form.result(), mrCancel);
  EXPECT_FALSE(Values().GetBool(QStringLiteral("ShowSplashScreen")));
  EXPECT_TRUE(Values().GetBool(QStringLiteral("AutoCheck")));
  EXPECT_EQ(m_reapplied, 1);
}

TEST_F(OptionsDialogTest, ALayoutBoxRefusesAPaneAnotherBoxShows) {
  Values().SetValue(QStringLiteral("TopRightContent"), 2);    // Schedule
  Values().SetValue(QStringLiteral("BottomLeftContent"), 4);  // Contacts
  TfrmOptions form;
  form.LoadAll();
  form.show();
  form.SelectPage(1);
  auto& bottomLeft = form.Control<QComboBox>("CBBottomLeft");
  // Another box's pane is drawn grey in the list.
  EXPECT_TRUE(bottomLeft.itemData(2, Qt::ForegroundRole).isValid());
  EXPECT_FALSE(bottomLeft.itemData(3, Qt::ForegroundRole).isValid());
  bottomLeft.setFocus();
  QTest::keyClick(&bottomLeft, Qt::Key_Up);  // to "Notes": free, a change
  EXPECT_EQ(bottomLeft.currentIndex(), 3);
  EXPECT_TRUE(form.Button3().isEnabled());
  // Apply stores "Notes" and clears the marks, which makes the refusal below readable: the box
  // returns to the stored 3 and not to 4, and Apply and the page list stay unmarked only if a
  // refused choice does not count as a change.
  QTest::mouseClick(&form.Button3(), Qt::LeftButton);
  QTest::keyClick(&bottomLeft, Qt::Key_Up);  // to "Schedule": taken, back to the stored "Notes"
  EXPECT_EQ(bottomLeft.currentIndex(), 3);
  EXPECT_FALSE(form.Button3().isEnabled());
  EXPECT_TRUE(form.ChangedPages().isEmpty());
}

TEST_F(OptionsDialogTest, PlayWithAMissingFileSaysSoAndPlaysNothing) {
  Values().SetValue(QStringLiteral("PlaySound"), true);
  TfrmOptions form;
  form.LoadAll();
  form.show();
  form.SelectPage(7);
  const QString missing = m_folder.filePath(QStringLiteral("gone.wav"));
  form.Control<QLineEdit>("Edit1").setText(missing);
  {
    // The script is set up for this click alone; the two later clicks are expected to open no box.
    TModalScript script{MessageWith(QStringLiteral("File \"%1\" doesn't exists!").arg(missing))};
    QTest::mouseClick(&form.Control<QToolButton>("SpeedButton2"), Qt::LeftButton);
  }
  EXPECT_TRUE(m_played.isEmpty());
  form.Control<QLineEdit>("Edit1").clear();
  QTest::mouseClick(&form.Control<QToolButton>("SpeedButton2"), Qt::LeftButton);
  EXPECT_EQ(m_played, QStringList{QStringLiteral("notify")});
  const QString chime = m_folder.filePath(QStringLiteral("chime.wav"));
  // An empty file will do, as the player only records the name; the temporary QFile closes it at
  // the end of the statement.
  QFile(chime).open(QIODevice::WriteOnly);
  // The leading space must be trimmed, or the file would not be found; the name recorded has none.
  form.Control<QLineEdit>("Edit1").setText(QStringLiteral(" ") + chime);
  QTest::mouseClick(&form.Control<QToolButton>("SpeedButton2"), Qt::LeftButton);
  EXPECT_EQ(m_played, (QStringList{QStringLiteral("notify"), chime}));
}

TEST_F(OptionsDialogTest, StartWithWindowsWritesAndRemovesTheAutostartEntry) {
  {
    TfrmOptions form;
    form.LoadAll();
    form.show();
    EXPECT_FALSE(form.Control<QCheckBox>("CheckBox2").isChecked());
    ClickBox(form.Control<QCheckBox>("CheckBox2"));
    QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  }
  QFile file(AutostartFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The line breaks on both sides pin the whole line: the quoted program path, then /m and nothing
  // else.
  EXPECT_TRUE(file.readAll().contains("\nExec=\"/opt/zelvane/zelvane\" /m\n"));
  file.close();
  // This setting lives in the entry file and not in the store, so a second dialog shows the box
  // ticked because the file is there.
  TfrmOptions form;
  form.LoadAll();
  form.show();
  EXPECT_TRUE(form.Control<QCheckBox>("CheckBox2").isChecked());
  ClickBox(form.Control<QCheckBox>("CheckBox2"));
  QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  EXPECT_FALSE(QFileInfo::exists(AutostartFile()));
}

TEST_F(OptionsDialogTest, HideOnCloseAndHotKeysAsTheUserSetsThem) {
  Values().SetValue(QStringLiteral("CloseAction"), 2);
  Values().SetValue(QStringLiteral("QuickNewTask"), true);
  TfrmOptions form;
  form.LoadAll();
  form.show();
  form.SelectPage(1);
  auto& hide = form.Control<QCheckBox>("CheckBox31");
  EXPECT_FALSE(hide.isChecked());  // 2 (exit) shows unchecked
  ClickBox(hide);
  form.SelectPage(8);
  auto& key = form.Control<THotKeyEdit>("HotKey2");
  EXPECT_EQ(key.text(), QStringLiteral("Ctrl+Shift+T"));
  EXPECT_TRUE(key.isEnabled());
  EXPECT_FALSE(form.Control<THotKeyEdit>("HotKey1").isEnabled());  // "Show" is off
  key.setFocus();
  // The stored code is the sum of Alt, 0x8000, and F9, 0x78, which is eight after F1's 0x70.
  QTest::keyClick(&key, Qt::Key_F9, Qt::AltModifier);
  EXPECT_TRUE(form.PageShownBold(8));
  QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  EXPECT_EQ(Values().GetInt(QStringLiteral("CloseAction")), 1);
  EXPECT_EQ(Values().GetInt(QStringLiteral("QuickNewTaskShortcut")), 0x8000 + 0x78);
}

TEST_F(OptionsDialogTest, WithoutGlobalShortcutsThePageSaysSoAndIsDisabled) {
  // With "Show" on, HotKey1 would normally be enabled, so finding it disabled proves that
  // ShortcutsUnavailable decided it.
  Values().SetValue(QStringLiteral("QuickShow"), true);
  TfrmOptions form;
  form.ShortcutsUnavailable = true;
  form.LoadAll();
  form.show();
  form.SelectPage(8);
  EXPECT_TRUE(form.Control<QLabel>("LabelWayland").isVisible());
  EXPECT_FALSE(form.Control<QCheckBox>("CheckBox16").isEnabled());
  EXPECT_FALSE(form.Control<THotKeyEdit>("HotKey1").isEnabled());
}

TEST_F(OptionsDialogTest, OpensAtTheAskedPageWithItsHelpTopic) {
  TfrmOptions form;
  form.StartPage = 2;
  form.LoadAll();
  form.show();
  EXPECT_EQ(form.CurrentPage(), 2);
  EXPECT_EQ(form.ListView1().currentRow(), 2);
  EXPECT_EQ(form.ListView1().currentItem()->text(), QStringLiteral("Database shortcuts"));
  EXPECT_EQ(TfrmOptions::PageHelpContext(2), 1350);
  EXPECT_EQ(TfrmOptions::PageHelpContext(9), 1420);
  // A list view gets its mouse events on the viewport, so the click goes there, at the middle of
  // row 6.
  QTest::mouseClick(form.ListView1().viewport(), Qt::LeftButton, {},
                    form.ListView1().visualItemRect(form.ListView1().item(6)).center());
  EXPECT_EQ(form.CurrentPage(), 6);
}

TEST_F(OptionsDialogTest, ColourFontHelpAndPasswordButtons) {
  bool protectedFile = false;
  int passwordRuns = 0;
  // Starts from the fixture's hooks and replaces only the two password ones. These refer to locals
  // of this test; the form, declared later, is destroyed before those locals are.
  TfrmOptions::THooks hooks = TfrmOptions::Hooks();
  hooks.ChangePassword = [&] {
    ++passwordRuns;
    protectedFile = true;
    return true;
  };
  hooks.DataFileHasPassword = [&] { return protectedFile; };
  TfrmOptions::SetHooks(hooks);
  QList<int> topics;
  SetHelpTopicHandler([&topics](int context) { topics << context; });
  TfrmOptions form;
  form.LoadAll();
  form.show();
  // A colour chosen in the colour dialog fills the swatch and marks the page.
  form.SelectPage(4);
  auto& swatch = form.Control<TColorSwatch>("Shape2");
  {
    TModalScript script{[](QDialog& dialog) {
      // A cast to a reference throws if another dialog turns up, so the step cannot run on the
      // wrong one.
      auto& colours = dynamic_cast<QColorDialog&>(dialog);
      EXPECT_EQ(colours.objectName(), QStringLiteral("CD"));
      colours.setCurrentColor(QColor(0x10, 0x20, 0x30));
      colours.accept();
    }};
    QTest::mouseClick(&swatch, Qt::LeftButton);
  }
  EXPECT_EQ(swatch.Color(), MakeColor(0x10, 0x20, 0x30));
  EXPECT_TRUE(form.PageShownBold(4));
  // The font dialog's choice shows in the sample.
  form.SelectPage(6);
  {
    TModalScript script{[](QDialog& dialog) {
      auto& fonts = dynamic_cast<QFontDialog&>(dialog);
      QFont font = fonts.currentFont();
      font.setPointSize(17);
      fonts.setCurrentFont(font);
      fonts.accept();
    }};
    QTest::mouseClick(&form.Control<QPushButton>("Button5"), Qt::LeftButton);
  }
  EXPECT_EQ(form.Control<QLabel>("Label15").font().pointSize(), 17);
  // F1 and Help open the page's topic.
  QTest::keyClick(&form, Qt::Key_F1);
  QTest::mouseClick(&form.Button4(), Qt::LeftButton);
  EXPECT_EQ(topics, (QList<int>{1390, 1390}));
  // The password acts at once and the caption follows the file.
  form.SelectPage(9);
  auto& password = form.Control<QPushButton>("Button6");
  EXPECT_EQ(password.text(), QStringLiteral("&Protect file with password"));
  QTest::mouseClick(&password, Qt::LeftButton);
  // The hook has run before OK is pressed, and the caption can change only if the dialog asks
  // DataFileHasPassword again afterwards.
  EXPECT_EQ(passwordRuns, 1);
  EXPECT_EQ(password.text(), QStringLiteral("&Change file password"));
  QTest::mouseClick(&form.Button1(), Qt::LeftButton);
  EXPECT_EQ(Values().GetInt(QStringLiteral("NonworkColor")), MakeColor(0x10, 0x20, 0x30));
  EXPECT_EQ(Values().GetInt(QStringLiteral("NotesFontSize")), 17);
  // The handler refers to the local topics, so it is removed before the test ends.
  SetHelpTopicHandler({});
}

}  // namespace
}  // namespace zelvane
