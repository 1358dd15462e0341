// The contact cards, the notes pane, the contact editor and the attachments
// window, used through the main window with keys and clicks on a data file
// the program made; what they write is read back from the file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "data/items/contact.h"
#include "data/items/note.h"
#include "data/items/note_list.h"
#include "data/notes/quick_notes_model.h"
#include "data/shared/clock.h"
#include "data/shared/date_serial.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/main/contact_notes_world.h"
#include "ui/controls/file_opener.h"
#include "ui/controls/open_link.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/attachments_window.h"
#include "ui/dialogs/contact_editor.h"
#include "ui/dialogs/input_quick_note.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/notes_pane.h"

namespace zelvane {
namespace {

using test::Press;
using test::TContactNotesWorld;
using test::TModalScript;

double At(int day, int hour, int minute) {
  // Gives a moment in March 2024 as the serial number the test clock takes, so At(11, 10, 5) is 11
  // March, 10:05.
  return DateTimeToSerial(QDateTime(QDate(2024, 3, day), QTime(hour, minute)));
}

void Activate(QWidget& window) {
  // Shortcuts and focus need an active window, and activation is only a request to the desktop, so
  // the wait is part of it.
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Three contacts; the second has no e-mail address, the third a web page
// without a scheme.
void ThreeContacts(TContactNotesWorld& world) {
  world.Exec(
      "INSERT INTO TContact (UID, DisplayAs, FirstName, LastName, Email, Web) VALUES "
      "('u1', 'Adams, Ann', 'Ann', 'Adams', 'ann@example.org', 'https://ann.example.org')");
  world.Exec("INSERT INTO TContact (UID, DisplayAs, FirstName, LastName, City) VALUES ('u2', 'Brown, Bob', 'Bob', "
             "'Brown', 'Bergen')");
  // The address holds "?", "=" and "&", which would start or split the query part of a mailto link
  // if they were not escaped.
  world.Exec(
      "INSERT INTO TContact (UID, DisplayAs, FirstName, LastName, Email, Web) VALUES "
      "('u3', 'Clark, Cy', 'Cy', 'Clark', 'c?cc=x&y@example.org', 'clark.example.org')");
}

// Records the links handed to the desktop.
class TLinkRecorder {
 public:
  TLinkRecorder() {
    // The opener is global and the lambda holds this, so the recorder must stay where it is while
    // links are opened. Returning true reports the link as opened.
    SetLinkOpener([this](const QUrl& url) {
      // Fully encoded, so the escapes stay visible: a "?" inside an address shows as %3F.
      links << url.toString(QUrl::FullyEncoded);
      return true;
    });
  }
  // Without this the global opener would keep a pointer to a recorder that is gone.
  ~TLinkRecorder() { SetLinkOpener({}); }
  QStringList links;
};

TEST(NotesPaneTest, TypingIntoTheEmptyPaneMakesANoteThatComesBackWithItsFormattingAfterARestart) {
  TContactNotesWorld world;
  TNotesPane& pane = world.window->NotesPane();
  Activate(*world.window);
  QTextEdit& memo = pane.Memo1();
  memo.setFocus();
  EXPECT_TRUE(test::WaitUntil([&] { return memo.hasFocus(); }));
  // The first Ctrl+B turns bold on for the text typed next and the second turns it off, so the
  // note has a bold and a plain part to compare after the restart.
  QTest::keyClick(&memo, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(&memo, QStringLiteral("Bold"));
  QTest::keyClick(&memo, Qt::Key_B, Qt::ControlModifier);
  test::TypeText(&memo, QStringLiteral(" é € ž 日本"));
  EXPECT_EQ(world.window->QuickNotes().Count(), 1);
  EXPECT_EQ(pane.ShownKind(), TNotesPane::TKind::Note);
  EXPECT_EQ(pane.CB().count(), 2);  // the day's heading and the note

  // The pane and its memo are fetched anew from the window after the restart; the references taken
  // above belong to the time before it.
  world.Restart();
  ASSERT_EQ(world.window->QuickNotes().Count(), 1);
  TNotesPane& again = world.window->NotesPane();
  again.ShowNote(world.window->QuickNotes()[0]);
  QTextEdit& shown = again.Memo1();
  EXPECT_EQ(shown.toPlainText(), QStringLiteral("Bold é € ž 日本"));
  QTextCursor cursor(shown.document());
  // charFormat describes the character before the cursor. Position 2 follows the "o" of "Bold";
  // position 8 follows the "€" in the plain part.
  cursor.setPosition(2);
  EXPECT_TRUE(cursor.charFormat().fontWeight() >= QFont::Bold);
  cursor.setPosition(8);
  EXPECT_FALSE(cursor.charFormat().fontWeight() >= QFont::Bold);
}

// "New Quick Note" from the tray menu: the dialog's text, formatted and in
// other scripts, becomes a note that a restart brings back as typed.
TEST(NotesPaneTest, ANoteFromTheNewNoteDialogKeepsItsFormattingAndScript) {
  TContactNotesWorld world;
  Activate(*world.window);
  TNotesPane& pane = world.window->NotesPane();
  {
    // The lambda runs inside the trigger call below, which returns only when Button1 has closed
    // the dialog.
    TModalScript script{[&](QDialog& dialog) {
      auto& form = static_cast<TfrmNewQuickNote&>(dialog);
      QTextEdit& memo = form.Memo();
      memo.setFocus();
      test::TypeText(&memo, QStringLiteral("Купить "));
      QTest::keyClick(&memo, Qt::Key_B, Qt::ControlModifier);
      test::TypeText(&memo, QStringLiteral("γάλα"));
      QTest::keyClick(&memo, Qt::Key_B, Qt::ControlModifier);
      // Return starts a new paragraph, which toPlainText gives back as the "\n" in the expected
      // text.
      QTest::keyClick(&memo, Qt::Key_Return);
      test::TypeText(&memo, QStringLiteral("和面包"));
      QTest::mouseClick(&test::Child<QPushButton>(form, "Button1"), Qt::LeftButton);
    }};
    pane.ANewNoteTray->trigger();
  }
  ASSERT_EQ(world.window->QuickNotes().Count(), 1);
  EXPECT_EQ(pane.Memo1().toPlainText(), QStringLiteral("Купить γάλα\n和面包"));
  world.Restart();
  ASSERT_EQ(world.window->QuickNotes().Count(), 1);
  TNotesPane& again = world.window->NotesPane();
  again.ShowNote(world.window->QuickNotes()[0]);
  EXPECT_EQ(again.Memo1().toPlainText(), QStringLiteral("Купить γάλα\n和面包"));
  QTextCursor cursor(again.Memo1().document());
  // "Купить " takes positions 0 to 6, so 9 lies behind the second letter of the bold Greek word
  // and 3 within the plain first word.
  cursor.setPosition(9);
  EXPECT_TRUE(cursor.charFormat().fontWeight() >= QFont::Bold);
  cursor.setPosition(3);
  EXPECT_FALSE(cursor.charFormat().fontWeight() >= QFont::Bold);
}

TEST(NotesPaneTest, NotesAreGroupedByDayAndTheCommandsWalkThem) {
  TContactNotesWorld world;
  TNotesPane& pane = world.window->NotesPane();
  Activate(*world.window);
  // The clock is held still, because the notes are grouped by their day and the empty note is
  // reused within one minute.
  TScopedClock clock(At(11, 10, 0));
  auto newNote = [&](const QString& text) {
    // The shortcut goes to the main window, while the text goes to the memo, which by then has to
    // show the new note.
    QTest::keyClick(world.window.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(&pane.Memo1(), text);
  };
  newNote(QStringLiteral("first"));
  clock.Set(At(11, 10, 5));
  newNote(QStringLiteral("second"));
  clock.Set(At(12, 9, 0));
  newNote(QStringLiteral("third"));
  // "New Note" twice in one minute with nothing typed makes one note.
  clock.Set(At(12, 9, 30));
  QTest::keyClick(world.window.get(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(world.window.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(world.window->QuickNotes().Count(), 4);
  // Newest first: the day's heading, the empty note, "third"; the day
  // before's heading, "second", "first".
  QComboBox& combo = pane.CB();
  // Two headings and four notes: 0 heading, 1 empty note, 2 "third", 3 heading, 4 "second", 5
  // "first". The indexes below rest on this order.
  EXPECT_EQ(combo.count(), 6);

  // Choosing a heading shows the note below it.
  combo.setCurrentIndex(3);
  EXPECT_EQ(combo.currentIndex(), 4);
  EXPECT_EQ(pane.Memo1().toPlainText(), QStringLiteral("second"));
  // Ctrl+Alt+Right walks down the list to older notes and Left walks back up. At the end a further
  // step changes nothing and does not wrap around.
  QTest::keyClick(world.window.get(), Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(pane.Memo1().toPlainText(), QStringLiteral("first"));
  QTest::keyClick(world.window.get(), Qt::Key_Right, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(pane.Memo1().toPlainText(), QStringLiteral("first"));  // the last note
  QTest::keyClick(world.window.get(), Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(pane.Memo1().toPlainText(), QStringLiteral("second"));

  // Deleting the last line's note selects the new last line.
  combo.setCurrentIndex(combo.count() - 1);
  {
    // The confirmation opens inside the trigger, so its answer has to be queued first.
    TModalScript script{[](QDialog& box) { Press(box, "ButtonYes"); }};
    pane.ADeleteNote->trigger();
  }
  EXPECT_EQ(combo.count(), 5);
  EXPECT_EQ(combo.currentIndex(), 4);
  EXPECT_EQ(pane.Memo1().toPlainText(), QStringLiteral("second"));
  // The row stays in the file and is only marked, although the list no longer shows it.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TNote WHERE Deleted"), 1);
}

TEST(NotesPaneTest, InsertDateAndTimeStampsTheCaretLine) {
  TContactNotesWorld world;
  TNotesPane& pane = world.window->NotesPane();
  Activate(*world.window);
  TScopedClock clock(At(11, 10, 0));
  QTextEdit& memo = pane.Memo1();
  memo.setFocus();
  QTest::keyClicks(&memo, QStringLiteral("call back"));
  // Moves the caret in front of the text, so the stamp and its " -- " must come before "call
  // back".
  QTest::keyClick(&memo, Qt::Key_Home);
  QTest::keyClick(&memo, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(memo.toPlainText().endsWith(QStringLiteral(" -- call back"))) << memo.toPlainText().toStdString();
  // The ending alone would also pass with an empty stamp; the extra length shows that something
  // stands before the dashes. The format of the date is left open.
  EXPECT_TRUE(memo.toPlainText().size() > QStringLiteral(" -- call back").size());
}

TEST(ContactCardsTest, MailAndWebGoToTheSelectedContactsAndDeleteAsksFirst) {
  TContactNotesWorld world(ThreeContacts);
  TContactsPane& pane = world.window->ContactsPane();
  QListView& cards = pane.DBAdvCardList1();
  ASSERT_EQ(cards.model()->rowCount(), 3);
  EXPECT_EQ(cards.model()->index(0, 0).data().toString(), QStringLiteral("Adams, Ann"));
  Activate(*world.window);
  cards.setFocus();
  // Item views take mouse events on their viewport, so the click is aimed there, at the centre of
  // the card. It makes the list current before Ctrl+A selects all three.
  QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(cards.model()->index(0, 0)).center());
  QTest::keyClick(&cards, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(pane.SelectedUIDs(), (QStringList{"u1", "u2", "u3"}));

  TLinkRecorder recorder;
  pane.ASendMailToContact->trigger();
  // One link for the whole selection, not one per contact: Bob has no address and is left out
  // without an empty place in the list.
  ASSERT_EQ(recorder.links.size(), 1);
  // One address per contact with one; "?" and "&" stay inside the address.
  EXPECT_EQ(recorder.links[0].toStdString(), "mailto:ann@example.org,c%3Fcc%3Dx%26y@example.org");
  recorder.links.clear();
  pane.AGoToWebContact->trigger();
  EXPECT_EQ(recorder.links.join(' ').toStdString(), "https://ann.example.org http://clark.example.org");

  // Delete with the key, No first, then Yes: the rows are marked deleted.
  QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(cards.model()->index(1, 0)).center());
  {
    // Each question has a script of its own, so the row count can be checked between No and Yes.
    TModalScript script{[](QDialog& box) { Press(box, "ButtonNo"); }};
    QTest::keyClick(&cards, Qt::Key_Delete);
  }
  EXPECT_EQ(cards.model()->rowCount(), 3);
  {
    TModalScript script{[](QDialog& box) { Press(box, "ButtonYes"); }};
    QTest::keyClick(&cards, Qt::Key_Delete);
  }
  EXPECT_EQ(cards.model()->rowCount(), 2);
  // The query finds Bob's row by its mark: the deleted contact is still in the file and only
  // missing from the cards.
  EXPECT_EQ(world.Value("SELECT UID FROM TContact WHERE Deleted"), QStringLiteral("u2"));
}

TEST(ContactCardsTest, NotesTypedForOneContactAreSavedToThatContact) {
  TContactNotesWorld world(ThreeContacts);
  TContactsPane& cards = world.window->ContactsPane();
  TNotesPane& notes = world.window->NotesPane();
  QListView& list = cards.DBAdvCardList1();
  Activate(*world.window);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
  // An assertion that stops the test, because the contact is dereferenced in the next lines.
  ASSERT_TRUE(world.window->CurrentContact);
  EXPECT_EQ(world.window->CurrentContact->UID, QStringLiteral("u1"));
  // The pane is switched to the contact explicitly here; from then on it holds text that belongs
  // to Ann's row.
  notes.ShowContact(*world.window->CurrentContact);
  EXPECT_EQ(notes.Label4().text(), QStringLiteral("  Contact note - Adams, Ann"));
  notes.Memo1().setFocus();
  QTest::keyClicks(&notes.Memo1(), QStringLiteral("met at the fair"));
  // Another card: the notes go to Ann, never to Bob.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(1, 0)).center());
  EXPECT_EQ(world.window->CurrentContact->UID, QStringLiteral("u2"));
  // Read from the file right after the click on Bob's card, with no separate save: the change of
  // card has to write the memo for the contact it leaves. The check looks for the text within the
  // column, which leaves room for formatting around it.
  EXPECT_TRUE(world.Value("SELECT Notes FROM TContact WHERE UID = 'u1'").contains(QStringLiteral("met at the fair")));
  EXPECT_EQ(world.Value("SELECT Notes FROM TContact WHERE UID = 'u2'"), QString());
}

TEST(ContactEditorTest, AttachmentsAddedToANewContactFollowItsOkOrCancel) {
  TContactNotesWorld world;
  const QString file = world.WriteFile(QStringLiteral("plan.txt"), "the plan");
  Activate(*world.window);
  // Fills the editor the same way for both runs and returns it, so the caller decides between
  // Button1 (OK) and Button2 (Cancel). It runs inside the modal dialog.
  auto fill = [&](QDialog& dialog, const char* first, const char* last) {
    auto& editor = static_cast<TfrmContactProperties&>(dialog);
    EXPECT_FALSE(editor.Button1->isEnabled());  // no display text yet
    QTest::keyClicks(editor.E_FirstName, QString::fromLatin1(first));
    QTest::keyClicks(editor.E_LastName, QString::fromLatin1(last));
    // The first name came first, so the display text puts it first.
    EXPECT_EQ(editor.E_DisplayAs->currentText(), QString::fromLatin1(first) + " " + last);
    // The other order is offered as the first entry of the list: for Ada the field shows "Ada
    // Lovelace" and entry 0 is "Lovelace, Ada".
    EXPECT_EQ(editor.E_DisplayAs->itemText(0), QString::fromLatin1(last) + ", " + first);
    EXPECT_TRUE(editor.Button1->isEnabled());
    editor.PageControl1->setCurrentIndex(3);
    EXPECT_TRUE(editor.frmAttachmentsFrame1->AddEmbeddedFile(file));
    // The link points to a folder, which is accepted as well as a file, and the tab's caption
    // counts both kinds together.
    EXPECT_TRUE(editor.frmAttachmentsFrame1->AddLinkedFile(world.Folder()));
    EXPECT_EQ(editor.PageControl1->tabText(3), QStringLiteral("Attachments (2)"));
    return &editor;
  };
  {
    TModalScript script{[&](QDialog& dialog) { QTest::mouseClick(fill(dialog, "Ada", "Lovelace")->Button1, Qt::LeftButton); }};
    // Ctrl+K opens the editor for a new contact, and the call returns only when the script has
    // closed it.
    QTest::keyClick(world.window.get(), Qt::Key_K, Qt::ControlModifier);
  }
  const QString id = world.Value("SELECT ID FROM TContact WHERE DisplayAs = 'Ada Lovelace'");
  ASSERT_FALSE(id.isEmpty());
  // The attachments were added before the contact was saved, so both rows must carry the ID that
  // its row has now.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TAttachment WHERE ItemType = 2 AND ID_Item = " + id.toStdString()), 2);
  // The card list is given time to pick up the new contact; the file was already right above.
  EXPECT_TRUE(test::WaitUntil([&] { return world.window->ContactsPane().DBAdvCardList1().model()->rowCount() == 1; }));

  Activate(*world.window);
  {
    TModalScript script{[&](QDialog& dialog) { QTest::mouseClick(fill(dialog, "Bea", "Cancelled")->Button2, Qt::LeftButton); }};
    QTest::keyClick(world.window.get(), Qt::Key_K, Qt::ControlModifier);
  }
  // Still the one contact and the two attachments of the first run: Cancel dropped the second
  // contact together with the files added to it.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TContact"), 1);
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TAttachment"), 2);
}

// E-mail, web, phone and ZIP are 8-bit columns of the data file: text they
// cannot keep is named before saving (before: it became "?" unseen). No goes
// back to the first such field with nothing saved; Yes saves as the columns
// can keep it.
TEST(ContactEditorTest, TextThe8BitFieldsCannotKeepIsNamedBeforeSaving) {
  TContactNotesWorld world;
  Activate(*world.window);
  QString warning;
  bool backInEmail = false;
  auto press = [&](const char* button) {
    // button is copied because it is a parameter that ends with the call, while warning is shared.
    // The second box overwrites the text of the first, so the checks below read the last one.
    return [&warning, button](QDialog& box) {
      warning = test::Child<QLabel>(box, "MessageLabel").text();
      Press(box, button);
    };
  };
  {
    TModalScript script{[&](QDialog& dialog) {
                          auto& editor = static_cast<TfrmContactProperties&>(dialog);
                          // Pasted: the test keyboard types ASCII only.
                          editor.E_FirstName->insert(QString::fromUtf8("Иван"));
                          QTest::keyClicks(editor.E_LastName, QStringLiteral("Petrov"));
                          editor.E_Email->insert(QString::fromUtf8("иван@пример.рф"));
                          editor.E_PhoneMobile->insert(QString::fromUtf8("+7 900 доб. 5"));
                          QTest::keyClicks(editor.E_Zip, QStringLiteral("101000"));
                          // This click opens the warning, which the second answer closes with No
                          // before the click returns. The line after it can therefore test that
                          // the editor is still open with the caret in the e-mail field.
                          QTest::mouseClick(editor.Button1, Qt::LeftButton);
                          backInEmail = editor.isVisible() && editor.focusWidget() == editor.E_Email;
                          // The same click again meets the third answer, Yes, which saves and
                          // closes the editor.
                          QTest::mouseClick(editor.Button1, Qt::LeftButton);
                        },
                        press("ButtonNo"), press("ButtonYes")};
    QTest::keyClick(world.window.get(), Qt::Key_K, Qt::ControlModifier);
  }
  EXPECT_TRUE(backInEmail);
  EXPECT_TRUE(warning.contains(QStringLiteral("E-mail, Phone numbers (Mobile): these fields keep only Western European")))
      << warning.toStdString();
  // "101000" consists of plain digits and fits the column, so ZIP must not be listed.
  EXPECT_FALSE(warning.contains(QStringLiteral("ZIP")));
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TContact"), 1);
  // One "?" for each Cyrillic letter, 4, 6 and 2 of them, while "@" and "." are kept.
  EXPECT_EQ(world.Value("SELECT Email FROM TContact"), QStringLiteral("????@??????.??"));
  // The name's column is wide and keeps it.
  vsx::TVSXQuery names(nullptr);
  // A query of its own on the open database, so that the name can be read as wide text.
  names.SetDatabaseName("DB");
  names.SetSQLText("SELECT FirstName FROM TContact");
  names.Open();
  EXPECT_EQ(QString::fromStdU16String(names.Fields().Items(0)->GetAsWideString()), QString::fromUtf8("Иван"));
}

// A text longer than its column stops at what the data file keeps, where the
// user sees it (before: the editor took any length and saving cut it
// unseen, so a long name or company came back shorter).
TEST(ContactEditorTest, AFieldTakesNoMoreThanItsColumnKeeps) {
  TContactNotesWorld world;
  Activate(*world.window);
  // The letter lies outside Latin-1 and needs two bytes in UTF-8, so a limit counted in such bytes
  // would stop at 25 letters and not at 50.
  const QString longName = QString(60, u'Ł');
  QString shownCompany;
  QString shownDisplayAs;
  {
    TModalScript script{[&](QDialog& dialog) {
      auto& editor = static_cast<TfrmContactProperties&>(dialog);
      editor.E_FirstName->setFocus();
      // Typing and pasting are both tried, since the limit has to hold for text that arrives
      // letter by letter and for text that arrives at once.
      test::TypeText(editor.E_FirstName, longName);
      editor.E_Company->setFocus();
      editor.E_Company->insert(QString(80, u'c'));  // pasted
      // The field already holds a display text made from the name; selecting it lets the insert
      // replace it, so exactly 100 letters "d" can remain.
      editor.E_DisplayAs->lineEdit()->selectAll();
      editor.E_DisplayAs->lineEdit()->insert(QString(150, u'd'));
      editor.E_State->setFocus();
      QTest::keyClicks(editor.E_State, QString(40, u's'));
      // Copied while the dialog is open, to compare what the user saw with what was saved.
      shownCompany = editor.E_Company->text();
      shownDisplayAs = editor.E_DisplayAs->currentText();
      QTest::mouseClick(editor.Button1, Qt::LeftButton);
    }};
    QTest::keyClick(world.window.get(), Qt::Key_K, Qt::ControlModifier);
  }
  // The pasted 80 letters were cut to 50 on the screen, and the 150 of the display text to 100.
  EXPECT_EQ(shownCompany, QString(50, u'c'));
  EXPECT_EQ(shownDisplayAs, QString(100, u'd'));
  ASSERT_EQ(world.Count("SELECT COUNT(*) FROM TContact"), 1);
  TContactList contacts;
  // Closing and opening runs the query again, so the list is loaded from the rows as saved and not
  // from an older result.
  DM->Q_Contact->Close();
  DM->Q_Contact->Open();
  contacts.LoadFromDataset(*DM->Q_Contact);
  ASSERT_EQ(contacts.Count(), 1);
  // 60 letters were typed and 50 are kept; for State it is 30 of 40.
  EXPECT_EQ(contacts[0]->FirstName, longName.left(50));
  EXPECT_EQ(contacts[0]->Company, shownCompany);
  EXPECT_EQ(contacts[0]->DisplayAs, shownDisplayAs);
  EXPECT_EQ(contacts[0]->State, QString(30, u's'));
}

TEST(ContactEditorTest, ALinkDeletedAndThenCancelledStays) {
  TContactNotesWorld world([](TContactNotesWorld& w) {
    ThreeContacts(w);
    w.Exec("INSERT INTO TTask (IsATask, Description) VALUES (True, 'Write the report')");
    // The link needs the IDs the file gave to the task and to Ann, so they are read back and put
    // into the statement.
    w.Exec("INSERT INTO TTaskContact (ID_Task, ID_Contact) VALUES (" + w.Value("SELECT ID FROM TTask").toStdString() +
           ", " + w.Value("SELECT ID FROM TContact WHERE UID = 'u1'").toStdString() + ")");
  });
  QListView& cards = world.window->ContactsPane().DBAdvCardList1();
  Activate(*world.window);
  QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(cards.model()->index(0, 0)).center());
  // Used for both runs. It leaves the editor open with the link deleted, and the caller then
  // presses Cancel or OK.
  auto deleteLink = [&](QDialog& dialog) {
    auto& editor = static_cast<TfrmContactProperties&>(dialog);
    EXPECT_EQ(editor.E_DisplayAs->currentText(), QStringLiteral("Adams, Ann"));
    editor.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(editor.Grid->model()->rowCount(), 2);  // the heading and the task
    EXPECT_EQ(editor.Grid->model()->index(1, 0).data().toString(), QStringLiteral("Write the report"));
    // Row 0 is the heading, so the task is row 1.
    editor.Grid->selectRow(1);
    editor.ADeleteLink->trigger();
    // The heading goes with its last entry: two rows become none, not one.
    EXPECT_EQ(editor.Grid->model()->rowCount(), 0);
  };
  {
    // The second answer is used up first: the question about the link opens inside deleteLink,
    // before Button2 is clicked. The answers are queued in the order in which the dialogs open,
    // not in which they close.
    TModalScript script{[&](QDialog& dialog) {
                          deleteLink(dialog);
                          QTest::mouseClick(static_cast<TfrmContactProperties&>(dialog).Button2, Qt::LeftButton);
                        },
                        [](QDialog& box) { Press(box, "ButtonYes"); }};
    QTest::keyClick(&cards, Qt::Key_Return);
  }
  // The link row was only gone from the editor's grid; with Cancel it is still in the file. The
  // second run starts from the same state.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TTaskContact"), 1);
  {
    TModalScript script{[&](QDialog& dialog) {
                          deleteLink(dialog);
                          QTest::mouseClick(static_cast<TfrmContactProperties&>(dialog).Button1, Qt::LeftButton);
                        },
                        [](QDialog& box) { Press(box, "ButtonYes"); }};
    QTest::keyClick(&cards, Qt::Key_Return);
  }
  // The same steps with OK remove the link for good.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TTaskContact"), 0);
}

TEST(ContactEditorTest, ATaskEditedFromTheEditorIsReadAgainWhenTheEditorIsCancelled) {
  TContactNotesWorld world([](TContactNotesWorld& w) {
    ThreeContacts(w);
    w.Exec("INSERT INTO TTask (IsATask, Description) VALUES (True, 'Write the report')");
    w.Exec("INSERT INTO TTaskContact (ID_Task, ID_Contact) VALUES (" + w.Value("SELECT ID FROM TTask").toStdString() +
           ", " + w.Value("SELECT ID FROM TContact WHERE UID = 'u1'").toStdString() + ")");
  });
  QListView& cards = world.window->ContactsPane().DBAdvCardList1();
  Activate(*world.window);
  QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(cards.model()->index(0, 0)).center());
  // The task's editor opens on top of the contact editor, inside the trigger, and is saved with
  // its own Button1. Only then does the contact editor go on to its Cancel, so there is a saved
  // edit to undo.
  TModalScript script{[&](QDialog& dialog) {
                        auto& editor = static_cast<TfrmContactProperties&>(dialog);
                        editor.PageControl1->setCurrentIndex(2);
                        editor.Grid->selectRow(1);
                        ASSERT_TRUE(editor.AEditTask->isEnabled());
                        editor.AEditTask->trigger();
                        QTest::mouseClick(editor.Button2, Qt::LeftButton);
                      },
                      [](QDialog& item) {
                        auto& description = test::Child<QLineEdit>(item, "Edit1");
                        // Selecting first makes the typed text replace the old description instead
                        // of adding to it.
                        description.selectAll();
                        QTest::keyClicks(&description, QStringLiteral("Report written"));
                        QTest::mouseClick(&test::Child<QPushButton>(item, "Button1"), Qt::LeftButton);
                      }};
  QTest::keyClick(&cards, Qt::Key_Return);
  // The contact editor's Cancel undid the task's edit, in the file and in memory.
  EXPECT_EQ(world.Value("SELECT Description FROM TTask"), QStringLiteral("Write the report"));
  ASSERT_EQ(world.window->Appointments().Count(), 1);
  // The list in memory had taken in the edit or could have; it is checked apart from the file
  // because undoing the row alone would leave the window showing a task the file does not have.
  EXPECT_EQ(world.window->Appointments()[0]->Description, QStringLiteral("Write the report"));
}

TEST(AttachmentsWindowTest, AnEmbeddedCopyChangedByItsProgramGoesBackIntoTheSameRow) {
  TContactNotesWorld world(ThreeContacts);
  const QString file = world.WriteFile(QStringLiteral("list.txt"), "milk");
  // Count returns the number in the first field, so it serves here to read an ID.
  const std::int32_t contactID = world.Count("SELECT ID FROM TContact WHERE UID = 'u1'");
  QString openedPath;
  // Called by OpenCurrent with the path of the temporary copy. The lambda works on variables of
  // this test by reference, which is why it is taken out again after the window closes.
  SetFileOpener([&](const QString& path) {
    // The stand-in program saves a new version and stays open.
    openedPath = path;
    // Truncate drops the old content, so the copy holds just the new text.
    QFile copy(path);
    EXPECT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate));
    copy.write("milk and honey");
    return true;
  });
  TModalScript script{[&](QDialog& dialog) {
                        auto& window = static_cast<TfrmAttachments&>(dialog);
                        TfrmAttachmentsFrame& frame = window.frmAttachmentsFrame1();
                        EXPECT_TRUE(frame.AddEmbeddedFile(file));
                        ASSERT_EQ(frame.RowCount(), 1);
                        // "milk" is four bytes long, hence "4 B" in the size column.
                        EXPECT_EQ(frame.Grid().model()->index(0, 1).data().toString(), QStringLiteral("4 B"));
                        EXPECT_TRUE(frame.OpenCurrent());
                        EXPECT_TRUE(frame.AClose->isVisible());
                        // Closing with a changed copy raises a question; the second answer says
                        // Yes, which brings the new content into the file.
                        frame.AClose->trigger();
                      },
                      [](QDialog& box) { Press(box, "ButtonYes"); }};
  // 2 is the item type of a contact, the same value the attachment rows carry as ItemType. The
  // call blocks until the window is closed.
  ShowAttachments(2, contactID);
  SetFileOpener({});
  EXPECT_FALSE(openedPath.isEmpty());
  EXPECT_FALSE(QFile::exists(openedPath));  // the copy is gone
  // Still one row: the changed copy replaced the stored content and was not added as a second
  // attachment.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TAttachment"), 1);
  EXPECT_EQ(world.Value("SELECT FileContent FROM TAttachment"), QStringLiteral("milk and honey"));
}

TEST(AttachmentsWindowTest, APathLongerThanTheNameColumnIsRefusedWithAMessage) {
  TContactNotesWorld world(ThreeContacts);
  const std::int32_t contactID = world.Count("SELECT ID FROM TContact WHERE UID = 'u1'");
  // The file name alone has 260 letters, so the path is longer than that wherever the temporary
  // folder lies.
  const QString longPath = world.Folder() + QLatin1Char('/') + QString(260, QLatin1Char('x'));
  TModalScript script{[&](QDialog& dialog) {
                        TfrmAttachmentsFrame& frame = static_cast<TfrmAttachments&>(dialog).frmAttachmentsFrame1();
                        // The message opens and is closed with OK inside this call, which then
                        // reports that nothing was added.
                        EXPECT_FALSE(frame.AddLinkedFile(longPath));
                        EXPECT_EQ(frame.RowCount(), 0);
                        frame.AClose->trigger();
                      },
                      [](QDialog& box) { Press(box, "ButtonOK"); }};
  ShowAttachments(2, contactID);
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TAttachment"), 0);
}

TEST(AttachmentsWindowTest, DroppedFilesBecomeLinkedRowsAndAProgramIsNeverOpened) {
  TContactNotesWorld world(ThreeContacts);
  const std::int32_t contactID = world.Count("SELECT ID FROM TContact WHERE UID = 'u1'");
  QStringList files;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) files << world.WriteFile(QString::fromLatin1(name), "text");
  // Named like a text document, but its first line makes it a shell script, so the name alone does
  // not give it away.
  const QString script = world.WriteFile(QStringLiteral("notes.txt"), "#!/bin/sh\necho hello\n");
  int opened = 0;
  SetFileOpener([&](const QString&) {
    // Counts the calls and claims success, so a file that was handed over would raise the count
    // above 0.
    ++opened;
    return true;
  });
  TModalScript modal{[&](QDialog& dialog) {
                       TfrmAttachmentsFrame& frame = static_cast<TfrmAttachments&>(dialog).frmAttachmentsFrame1();
                       // The drag and drop events only point to the data and do not own it, so it
                       // has to live through both and is deleted by the test afterwards.
                       auto* data = new QMimeData;
                       QList<QUrl> urls;
                       for (const QString& file : files) urls << QUrl::fromLocalFile(file);
                       data->setUrls(urls);
                       QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                       // sendEvent delivers at once, so the event can be asked right away whether
                       // the frame accepted it.
                       QApplication::sendEvent(&frame, &enter);
                       EXPECT_TRUE(enter.isAccepted());
                       QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
                       QApplication::sendEvent(&frame, &drop);
                       delete data;
                       // Three files in a single drop give three rows, added before the script
                       // makes a fourth.
                       EXPECT_EQ(frame.RowCount(), 3);
                       // A script stored as a document still runs: it is refused, saved never opened.
                       EXPECT_TRUE(frame.AddEmbeddedFile(script));
                       // The added script has to be the current row by now. The refusal shows a
                       // message, which the second answer closes before the call returns false.
                       EXPECT_FALSE(frame.OpenCurrent());
                       frame.AClose->trigger();
                     },
                     [](QDialog& box) { Press(box, "ButtonOK"); }};
  ShowAttachments(2, contactID);
  SetFileOpener({});
  EXPECT_EQ(opened, 0);
  // Only the dropped files count as links; the script was added as an embedded file and is left
  // out by the condition.
  EXPECT_EQ(world.Count("SELECT COUNT(*) FROM TAttachment WHERE NOT Embedded"), 3);
}

}  // namespace
}  // namespace zelvane
