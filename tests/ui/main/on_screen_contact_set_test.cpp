// Contacts and quick notes as a user makes them on a real display: the
// contact editor filled with the keyboard, the cards in address-book order
// among a generated set (tests/data/contacts/contact_set_model.h), a contact
// deleted from the cards and brought back from the deleted-items window; a
// quick note formatted with the frame, in several scripts, and one of
// 100,000 characters, surviving a restart. Screenshots of each main state.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>

#include "data/dm/data_module.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "tests/data/contacts/contact_set_model.h"
#include "tests/data/qstring_printer.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/screenshot.h"
#include "tests/ui/main/contact_notes_world.h"
#include "tests/ui/main/dialog_answers.h"
#include "ui/controls/formatting_frame.h"
#include "ui/dialogs/contact_editor.h"
#include "ui/dialogs/deleted_items.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/notes_pane.h"

namespace zelvane {
namespace {

using test::TContactNotesWorld;
using test::TModalScript;
using test::TypeText;

using OnScreenContactSet = test::TOnScreenTest;

void Activate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Saves a generated set whose fixed arguments make the test repeatable. Asking for 40 gives 41
// contacts, since the set includes one duplicate; the counts in the test below build on that. The
// loop variable is a copy, so saving does not touch the generated list.
void GeneratedContacts(TContactNotesWorld&) {
  DM->RefreshAllDatasets();
  for (TContact c : contactmodel::GenerateContacts(4242, 40)) c.SaveToDataset(*DM->Q_Contact);
}

// Reads the captions from the model in row order, so cards scrolled out of view are included.
QStringList CardCaptions(QListView& cards) {
  QStringList captions;
  for (int row = 0; row < cards.model()->rowCount(); ++row) captions << cards.model()->index(row, 0).data().toString();
  return captions;
}

// Gives the first row with that caption, or -1 if there is none; the test uses -1 to tell that a
// card has gone.
int RowOf(QListView& cards, const QString& caption) { return CardCaptions(cards).indexOf(caption); }

// Scrolls first because visualRect of a card outside the visible part lies outside the viewport,
// and a click there would miss it. The row must exist.
void ClickCard(QListView& cards, int row) {
  const QModelIndex index = cards.model()->index(row, 0);
  cards.scrollTo(index);
  QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(index).center());
}

// Follows one contact through its life: typed in the editor, found among the cards, deleted,
// restored and opened again. The lists "before" and "expected" are the fixed points: the cards
// must match "expected" after the save and again after the restore, and have the size of "before"
// in between.
TEST_F(OnScreenContactSet, AContactTypedInTheEditorTakesItsPlaceAndComesBackFromDeleted) {
  TContactNotesWorld world(GeneratedContacts);
  TfrmZLVMain& window = *world.window;
  window.resize(1200, 700);
  Activate(window);
  QListView& cards = window.ContactsPane().DBAdvCardList1();
  const QStringList before = CardCaptions(cards);
  ASSERT_EQ(before.size(), 41);  // forty and one duplicate
  QStringList sorted = before;
  // A stable sort leaves contacts that compare equal in the order shown, so the duplicate cannot
  // cause a false mismatch; a difference means two cards really stand the wrong way round.
  std::stable_sort(sorted.begin(), sorted.end(), contactmodel::SortsBefore);
  EXPECT_EQ(before, sorted) << "the cards are not in address-book order";

  // Ctrl+K: a new contact, typed as a person types it.
  QString shownDisplayAs;
  // Both strings are filled inside the script, while the editor exists, and compared after it has
  // closed.
  QString shownInitials;
  {
    TModalScript script{[&](QDialog& dialog) {
      auto& editor = static_cast<TfrmContactProperties&>(dialog);
      Activate(editor);
      EXPECT_FALSE(editor.Button1->isEnabled()) << "OK with no display name";
      editor.E_FirstName->setFocus();
      TypeText(editor.E_FirstName, QStringLiteral("Émile"));
      QTest::keyClick(editor.E_FirstName, Qt::Key_Tab);
      TypeText(editor.E_MiddleName, QStringLiteral("Édouard"));
      editor.E_LastName->setFocus();
      TypeText(editor.E_LastName, QStringLiteral("Zola"));
      // The script types into neither of these two fields. They are read once the three name
      // fields are filled, so they show what the editor made of "Émile", "Édouard" and "Zola".
      shownDisplayAs = editor.E_DisplayAs->currentText();
      shownInitials = editor.E_Initials->text();
      editor.E_Email->setFocus();
      TypeText(editor.E_Email, QStringLiteral("emile@example.fr"));
      editor.E_Address1->setFocus();
      TypeText(editor.E_Address1, QStringLiteral("21 bis, rue de Bruxelles"));
      editor.E_Address2->setFocus();
      TypeText(editor.E_Address2, QStringLiteral("Bâtiment B"));
      editor.E_City->setFocus();
      TypeText(editor.E_City, QStringLiteral("Paris"));
      editor.E_Country->setFocus();
      // Typed in lower case, while the database query and the reopened editor below both expect
      // "France".
      TypeText(editor.E_Country, QStringLiteral("france"));
      editor.E_Company->setFocus();
      TypeText(editor.E_Company, QStringLiteral("Éditions Charpentier"));
      // The birthday: the box ticked, 29 February of a leap year.
      QTest::mouseClick(editor.DT_BirthDateCheck, Qt::LeftButton);
      EXPECT_TRUE(editor.DT_BirthDate->isEnabled());
      editor.DT_BirthDate->setDate(QDate(1840, 2, 29));
      // Notes on the Details tab, partly bold, in another script.
      editor.E_Notes->setFocus();
      TypeText(editor.E_Notes, QStringLiteral("Любит "));
      // Ctrl+B on both sides of "чай" makes just that word bold; the check after reopening looks
      // at one position inside it and one before it.
      QTest::keyClick(editor.E_Notes, Qt::Key_B, Qt::ControlModifier);
      TypeText(editor.E_Notes, QStringLiteral("чай"));
      QTest::keyClick(editor.E_Notes, Qt::Key_B, Qt::ControlModifier);
      TypeText(editor.E_Notes, QStringLiteral(" и кофе"));
      test::SaveScreenshot(test::GrabFromScreen(editor), "contact_set_editor_filled");
      QTest::mouseClick(editor.Button1, Qt::LeftButton);
    }};
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
  }
  // Typed first name first, the display name reads first name first.
  const QString name = QStringLiteral("Émile Édouard Zola");
  EXPECT_EQ(shownDisplayAs, name);
  EXPECT_EQ(shownInitials, QStringLiteral("ÉÉZ"));

  // The new card stands where the address book puts it.
  QStringList expected = before;
  expected << name;
  std::stable_sort(expected.begin(), expected.end(), contactmodel::SortsBefore);
  // The cards may be refreshed a little after the editor closes, so the size is waited for before
  // the order is compared.
  EXPECT_TRUE(test::WaitUntil([&] { return CardCaptions(cards).size() == expected.size(); }));
  const QStringList after = CardCaptions(cards);
  // Joining the captions into one string lets a failure print the two orders as readable text.
  EXPECT_EQ(after.join(u'|').toStdString(), expected.join(u'|').toStdString());
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TContact"), 42);
  const int row = RowOf(cards, name);
  // Stops the test here if the card is missing, since the steps below would otherwise click row
  // -1.
  ASSERT_GE(row, 0);
  ClickCard(cards, row);
  test::SaveScreenshot(test::GrabFromScreen(window), "contact_set_cards");
  EXPECT_EQ(world.Value("SELECT Country FROM TContact WHERE Email = 'emile@example.fr'"), QStringLiteral("France"));

  // Delete from the cards: asked first, then the card goes.
  {
    TModalScript script{test::Box("delete selected contacts", mrYes)};
    // Delete acts on the card selected by the click above, so nothing between the two may change
    // the selection.
    QTest::keyClick(&cards, Qt::Key_Delete);
  }
  EXPECT_TRUE(test::WaitUntil([&] { return RowOf(cards, name) == -1; }));
  EXPECT_EQ(CardCaptions(cards).size(), before.size());

  // Back from the deleted-items window, every field as typed.
  {
    TModalScript script{[&](QDialog& dialog) {
      auto* deleted = qobject_cast<TfrmDeleted*>(&dialog);
      ASSERT_NE(deleted, nullptr);
      Activate(*deleted);
      test::SaveScreenshot(test::GrabFromScreen(*deleted), "contact_set_deleted_window");
      // The contact's row is still in TContact after the deletion, so its ID can be looked up by
      // the e-mail address, and SelectItem can then find it among the deleted items.
      const QString id = world.Value("SELECT ID FROM TContact WHERE Email = 'emile@example.fr'");
      ASSERT_TRUE(deleted->SelectItem(TDeletedKind::Contact, id.toInt()));
      deleted->mnuUndelete->trigger();
      QTest::mouseClick(deleted->Button1, Qt::LeftButton);
    }};
    Activate(window);
    QTest::keyClick(&window, Qt::Key_5, Qt::AltModifier);
  }
  // Compares the whole list, so the restored card must also be back in its old place.
  EXPECT_TRUE(test::WaitUntil([&] { return CardCaptions(cards) == expected; }));
  ClickCard(cards, RowOf(cards, name));
  QStringList reopened;
  bool notesBold = false;
  {
    TModalScript script{[&](QDialog& dialog) {
      auto& editor = static_cast<TfrmContactProperties&>(dialog);
      reopened << editor.E_FirstName->text() << editor.E_MiddleName->text() << editor.E_LastName->text()
               << editor.E_DisplayAs->currentText() << editor.E_Address1->text() << editor.E_Address2->text()
               << editor.E_City->text() << editor.E_Country->currentText() << editor.E_Company->text()
               << editor.DT_BirthDate->date().toString(Qt::ISODate)
               << QString::number(editor.DT_BirthDateCheck->isChecked()) << editor.E_Notes->toPlainText()
               << editor.E_NotesFull->toPlainText();
      QTextCursor cursor(editor.E_NotesFull->document());
      // A cursor's charFormat describes the character before it. "Любит " fills indexes 0 to 5 and
      // "чай" 6 to 8, so position 8 reads index 7, which is bold, and position 3 reads index 2,
      // which is not.
      cursor.setPosition(8);
      notesBold = cursor.charFormat().fontWeight() >= QFont::Bold;
      cursor.setPosition(3);
      notesBold = notesBold && cursor.charFormat().fontWeight() < QFont::Bold;
      QTest::mouseClick(editor.Button2, Qt::LeftButton);
    }};
    QTest::keyClick(&cards, Qt::Key_Return);
  }
  // The text of the notes is expected twice because the editor shows it in two boxes, E_Notes and
  // E_NotesFull.
  EXPECT_EQ(reopened, (QStringList{QStringLiteral("Émile"), QStringLiteral("Édouard"), QStringLiteral("Zola"),
                                   name, QStringLiteral("21 bis, rue de Bruxelles"),
                                   QStringLiteral("Bâtiment B"), QStringLiteral("Paris"), QStringLiteral("France"),
                                   QStringLiteral("Éditions Charpentier"), QStringLiteral("1840-02-29"),
                                   QStringLiteral("1"), QStringLiteral("Любит чай и кофе"),
                                   QStringLiteral("Любит чай и кофе")}));
  EXPECT_TRUE(notesBold);
}

// The attributes at a position of the memo.
struct TShownFormat {
  // True from the weight QFont::Bold upwards.
  bool Bold;
  // The first family of the format, or empty if it names none.
  QString Family;
  // The point size with any fraction cut off.
  int Points;
  // Invalid if the text has no colour of its own. Without that test the default brush would report
  // black, as if black had been chosen.
  QColor Color;
};
// Reads the format of the character before the position, so FormatAt(memo, 3) describes the
// character at index 2. At the start of a non-empty paragraph Qt gives the character after it
// instead.
TShownFormat FormatAt(QTextEdit& memo, int position) {
  QTextCursor cursor(memo.document());
  cursor.setPosition(position);
  const QTextCharFormat f = cursor.charFormat();
  return {f.fontWeight() >= QFont::Bold, f.fontFamilies().toStringList().value(0),
          static_cast<int>(f.fontPointSize()),
          f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor()};
}

// Builds one note with changing formats and one very long note, restarts, and compares both with
// what was typed. The strings "typed" and "longText" are kept as copies for that, since the first
// window's memo cannot be asked afterwards.
TEST_F(OnScreenContactSet, AFormattedNoteInSeveralScriptsAndALongOneSurviveARestart) {
  TContactNotesWorld world;
  TfrmZLVMain& window = *world.window;
  window.resize(1200, 700);
  Activate(window);
  TNotesPane& pane = window.NotesPane();
  QTextEdit& memo = pane.Memo1();
  TfrmFormatting& frame = pane.FormattingFrame();
  memo.setFocus();
  EXPECT_TRUE(test::WaitUntil([&] { return memo.hasFocus(); }));
  TypeText(&memo, QStringLiteral("Встреча "));
  QTest::keyClick(&memo, Qt::Key_B, Qt::ControlModifier);
  TypeText(&memo, QStringLiteral("Σοφία"));
  QTest::keyClick(&memo, Qt::Key_B, Qt::ControlModifier);
  // A font and a size typed into the frame's boxes, then Enter.
  QLineEdit* fontEdit = frame.cmbFontName().lineEdit();
  fontEdit->selectAll();
  // Typed in lower case; the check after the restart expects the family as "DejaVu Serif".
  QTest::keyClicks(fontEdit, QStringLiteral("dejavu serif"));
  QTest::keyClick(fontEdit, Qt::Key_Return);
  QLineEdit* sizeEdit = frame.cmbFontSize().lineEdit();
  sizeEdit->selectAll();
  QTest::keyClicks(sizeEdit, QStringLiteral("16"));
  QTest::keyClick(sizeEdit, Qt::Key_Return);
  memo.setFocus();
  TypeText(&memo, QStringLiteral(" 中文"));
  // A colour from the palette, then the colour button applies it.
  frame.SetTextColor(QColor(0xcc, 0, 0));
  QTest::mouseClick(&frame.btnColorButton(), Qt::LeftButton, {}, QPoint(8, 8));
  memo.setFocus();
  // The colour is added to the font already chosen, so this text should be both red and DejaVu
  // Serif, and both are checked at the end.
  TypeText(&memo, QStringLiteral(" red"));
  test::SaveScreenshot(test::GrabFromScreen(window), "contact_set_note_formatted");
  const QString typed = memo.toPlainText();
  EXPECT_EQ(typed, QStringLiteral("Встреча Σοφία 中文 red"));

  // A second note of 100,000 characters, pasted.
  QString longText;
  // The running number makes the pieces differ, so a lost or swapped piece shows in the
  // comparison. The last piece can run past the limit, and the truncate below cuts the text to
  // exactly 100,000 characters.
  for (int i = 0; longText.size() < 100000; ++i) longText += QStringLiteral("Строка %1 line of the long note. ").arg(i);
  longText.truncate(100000);
  pane.ANewNote->trigger();
  memo.setFocus();
  memo.insertPlainText(longText);
  ASSERT_EQ(window.QuickNotes().Count(), 2);
  ASSERT_NE(pane.ShownNote(), nullptr);

  // The window, pane, memo and frame references taken above belong to the window before the
  // restart, so the lines below fetch them again from world.
  world.Restart();
  ASSERT_EQ(world.window->QuickNotes().Count(), 2);
  TNotesPane& again = world.window->NotesPane();
  TNote* formatted = nullptr;
  TNote* big = nullptr;
  // Content holds markup as well as text, so the long note exceeds 100,000 although its text is
  // exactly that long. If both notes fell on the same side, one pointer would stay null and the
  // assertion below would stop the test.
  for (TNote* note : world.window->QuickNotes()) (note->Content.size() > 100000 ? big : formatted) = note;
  ASSERT_TRUE(formatted && big);
  again.ShowNote(formatted);
  QTextEdit& shown = again.Memo1();
  EXPECT_EQ(shown.toPlainText(), typed);
  // The text is "Встреча " at indexes 0 to 7, "Σοφία" at 8 to 12, " 中文" at 13 to 15 and " red" at
  // 16 to 19. Positions 3, 11, 16 and 19 thus read indexes 2, 10, 15 and 18, one in each run.
  const TShownFormat first = FormatAt(shown, 3);
  const TShownFormat bold = FormatAt(shown, 11);
  const TShownFormat serif = FormatAt(shown, 16);
  const TShownFormat red = FormatAt(shown, typed.size() - 1);
  EXPECT_FALSE(first.Bold);
  EXPECT_TRUE(bold.Bold);
  EXPECT_FALSE(serif.Bold);
  EXPECT_EQ(serif.Family, QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(serif.Points, 16);
  EXPECT_EQ(red.Color, QColor(0xcc, 0, 0));
  EXPECT_EQ(red.Family, QStringLiteral("DejaVu Serif"));
  test::SaveScreenshot(test::GrabFromScreen(*world.window), "contact_set_note_after_restart");
  again.ShowNote(big);
  EXPECT_EQ(again.Memo1().toPlainText(), longText);
}

}  // namespace
}  // namespace zelvane
