// The contact cards, the notes pane, the contact editor, the attachments
// window and the new-quick-note dialog on a real display: what a person
// sees of each (screenshots), with every text whole at the shortest and
// longest translations.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "tests/ui/controls/layout_check.h"
#include "tests/ui/controls/modal_script.h"
#include "tests/ui/controls/on_screen.h"
#include "tests/ui/controls/stress_languages.h"
#include "tests/ui/main/contact_notes_world.h"
#include "ui/controls/formatting_frame.h"
#include "ui/dialogs/attachments_frame.h"
#include "ui/dialogs/attachments_window.h"
#include "ui/dialogs/contact_editor.h"
#include "ui/dialogs/input_quick_note.h"
#include "ui/dialogs/list_editor.h"
#include "ui/main/contacts_pane.h"
#include "ui/main/notes_pane.h"
#include "ui/main/pane_texts.h"

namespace zelvane {
namespace {

using test::ExpectTextsDrawn;
using test::TContactNotesWorld;
using test::TModalScript;

using OnScreenContactNotes = test::TOnScreenTest;

// Brings the window to the front and waits until the window system reports it active, because
// focus and key presses depend on that. A timeout is recorded as a failure, but the test carries
// on.
void Activate(QWidget& window) {
  window.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

// Fills the data file for the tests below, which pass this function to TContactNotesWorld. The
// three contacts differ in how much they hold: u1 has company, phone, city, e-mail and web, u2 has
// a name and a city, and u3 has a company but no first or last name. That gives cards of unequal
// height of content in one picture.
void Contacts(TContactNotesWorld& world) {
  world.Exec(
      "INSERT INTO TContact (UID, DisplayAs, FirstName, LastName, Company, PhoneHome, City, Email, Web) VALUES "
      "('u1', 'Adams, Ann', 'Ann', 'Adams', 'Adams & Daughters', '+47 555 0101', 'Oslo', 'ann@example.org', "
      "'ann.example.org')");
  world.Exec("INSERT INTO TContact (UID, DisplayAs, FirstName, LastName, City) VALUES ('u2', 'Brown, Bob', 'Bob', "
             "'Brown', 'Bergen')");
  world.Exec("INSERT INTO TContact (UID, DisplayAs, Company) VALUES ('u3', 'Zelvane Support', 'Zelvane')");
  world.Exec("INSERT INTO TTask (IsATask, Description) VALUES (True, 'Send the quarterly report')");
  // The link row needs real keys, so both IDs are read back from the database instead of being
  // assumed. The task query has no WHERE clause and relies on the single task inserted just above.
  world.Exec("INSERT INTO TTaskContact (ID_Task, ID_Contact) VALUES (" +
             world.Value("SELECT ID FROM TTask").toStdString() + ", " +
             world.Value("SELECT ID FROM TContact WHERE UID = 'u1'").toStdString() + ")");
}

// Runs through the panes first and the editor second. The same memo serves a quick note and then
// the notes of the clicked contact, so the check of ShownKind between the two tells which of them
// the later typing goes to.
TEST_F(OnScreenContactNotes, ThePanesTheEditorAndTheAttachmentsAsAPersonSeesThem) {
  TContactNotesWorld world(Contacts);
  TfrmZLVMain& window = *world.window;
  window.resize(1100, 560);
  Activate(window);
  // A quick note typed with some formatting.
  TNotesPane& notes = window.NotesPane();
  notes.Memo1().setFocus();
  // Ctrl+B is pressed before and after "Call Ann", so those two words are bold and the rest of the
  // line, with its web address, is not.
  QTest::keyClick(&notes.Memo1(), Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(&notes.Memo1(), QStringLiteral("Call Ann"));
  QTest::keyClick(&notes.Memo1(), Qt::Key_B, Qt::ControlModifier);
  QTest::keyClicks(&notes.Memo1(), QStringLiteral(" about the report, see https://example.org/report"));
  QListView& cards = window.ContactsPane().DBAdvCardList1();
  // An item view takes its mouse events on the viewport, and visualRect gives viewport
  // coordinates, so the click has to be sent there and not to the list itself.
  QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(cards.model()->index(0, 0)).center());
  // The card's contact shows in the notes pane; its notes are typed there.
  EXPECT_EQ(notes.ShownKind(), TNotesPane::TKind::Contact);
  QTest::keyClicks(&notes.Memo1(), QStringLiteral("Prefers e-mail; mailto:ann@example.org"));
  // One grab serves both the saved picture and the text check, so a failure can be looked up in
  // exactly the image that was tested.
  const QImage shot = test::GrabFromScreen(window);
  test::SaveScreenshot(shot, "contact_notes_panes");
  ExpectTextsDrawn(shot, window, {"DBAdvCardList1", "Memo1", "CB", "Label4"});

  const QString file = world.WriteFile(QStringLiteral("minutes.txt"), QByteArray(1536, 'x'));
  // The script has to exist before the Return key below opens the editor: the modal dialog holds
  // up the test's own lines until it closes, so its steps must already be waiting.
  TModalScript script{[&](QDialog& dialog) {
    auto& editor = static_cast<TfrmContactProperties&>(dialog);
    Activate(editor);
    const QImage details = test::GrabFromScreen(editor);
    test::SaveScreenshot(details, "contact_editor_details");
    test::ExpectNothingClipped(editor);
    ExpectTextsDrawn(details, editor, {"E_FirstName", "E_LastName", "E_DisplayAs", "E_Email", "Button1", "Button2"});
    editor.PageControl1->setCurrentIndex(2);
    test::SaveScreenshot(test::GrabFromScreen(editor), "contact_editor_activities");
    editor.PageControl1->setCurrentIndex(3);
    editor.frmAttachmentsFrame1->AddEmbeddedFile(file);
    // No step here creates gone.pdf, so the attachments tab is pictured with a link whose target
    // is missing beside an embedded file that exists.
    editor.frmAttachmentsFrame1->AddLinkedFile(world.Folder() + QStringLiteral("/gone.pdf"));
    test::SaveScreenshot(test::GrabFromScreen(editor), "contact_editor_attachments");
    QTest::mouseClick(editor.Button2, Qt::LeftButton);
  }};
  QTest::keyClick(&cards, Qt::Key_Return);
}

TEST_F(OnScreenContactNotes, TheAttachmentsWindowAndTheNewNoteDialog) {
  TContactNotesWorld world(Contacts);
  const QString file = world.WriteFile(QStringLiteral("budget.ods"), QByteArray(2048, 'x'));
  // Count is used for its integer result here, not to count: the query yields the ID of contact
  // u1.
  const std::int32_t id = world.Count("SELECT ID FROM TContact WHERE UID = 'u1'");
  {
    TModalScript script{[&](QDialog& dialog) {
      auto& window = static_cast<TfrmAttachments&>(dialog);
      window.frmAttachmentsFrame1().AddEmbeddedFile(file);
      // The link points to a folder rather than a file. Both attachments are added before the
      // grab, so the picture shows them together.
      window.frmAttachmentsFrame1().AddLinkedFile(world.Folder());
      Activate(window);
      const QImage shot = test::GrabFromScreen(window);
      test::SaveScreenshot(shot, "attachments_window");
      test::ExpectNothingClipped(window);
      ExpectTextsDrawn(shot, window, {"Grid", "SpTBXToolbar1"});
      window.frmAttachmentsFrame1().AClose->trigger();
    }};
    ShowAttachments(2, id);
  }
  {
    TModalScript script{[&](QDialog& dialog) {
      auto& form = static_cast<TfrmNewQuickNote&>(dialog);
      Activate(form);
      QTest::keyClicks(&form.Memo(), QStringLiteral("Buy stamps"));
      const QImage shot = test::GrabFromScreen(form);
      test::SaveScreenshot(shot, "new_quick_note");
      test::ExpectNothingClipped(form);
      ExpectTextsDrawn(shot, form, {"Memo"});
      form.accept();
    }};
    QByteArray text;
    EXPECT_TRUE(InputQuickNote(text));
    // The dialog hands back RTF, not the plain words typed, so the result is recognised by its
    // opening "{\rtf".
    EXPECT_TRUE(text.startsWith("{\\rtf"));
  }
  {
    TModalScript script{[&](QDialog& dialog) {
      Activate(dialog);
      const QImage shot = test::GrabFromScreen(dialog);
      test::SaveScreenshot(shot, "list_editor_contacts");
      test::ExpectNothingClipped(dialog);
      ExpectTextsDrawn(shot, dialog, {"Grid", "Button1", "Button2"});
      // Leaving by reject is what makes PickContacts return false below.
      static_cast<TfrmDatEditor&>(dialog).reject();
    }};
    TArrayOfInteger ids{id};
    EXPECT_FALSE(PickContacts(ids));
  }
}

TEST_F(OnScreenContactNotes, LongAndShortTextsShowWhole) {
  TContactNotesWorld world(Contacts);
  for (const QString& languageName : {test::kLongLanguage, test::kShortLanguage}) {
    // The language is set before the editor opens and lasts for one pass of the loop, so each pass
    // builds a new editor with that pass's texts. The script is declared after it and is therefore
    // destroyed first.
    test::TStressLanguage language(languageName, {&TfrmContactProperties::Texts(), &TfrmAttachmentsFrame::Texts(),
                                                  &TfrmFormatting::Texts(), &PaneTexts()});
    TModalScript script{[&](QDialog& dialog) {
      auto& editor = static_cast<TfrmContactProperties&>(dialog);
      Activate(editor);
      const QImage shot = test::GrabFromScreen(editor);
      test::SaveScreenshot(shot, "contact_editor_" + languageName.toLower());
      test::ExpectNothingClipped(editor);
      ExpectTextsDrawn(shot, editor, {"Button1", "Button2"});
      QTest::mouseClick(editor.Button2, Qt::LeftButton);
    }};
    QListView& cards = world.window->ContactsPane().DBAdvCardList1();
    Activate(*world.window);
    // The card is clicked again in each pass, after the main window is active again, so that
    // Return acts on a current card once the previous editor has closed.
    QTest::mouseClick(cards.viewport(), Qt::LeftButton, {}, cards.visualRect(cards.model()->index(0, 0)).center());
    QTest::keyClick(&cards, Qt::Key_Return);
  }
}

}  // namespace
}  // namespace zelvane
