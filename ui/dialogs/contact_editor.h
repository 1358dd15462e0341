// ui/dialogs/contact_editor.h
// TfrmContactProperties and EditContact: the contact editor, a modal dialog
// over one TContact, inside one transaction of the data file
// (data/contacts/contact_edit_session.h), so that the contact, the
// attachments added or changed and the task links deleted in it are kept
// or undone together.
//
// Above the tabs: the name fields (E_FirstName, E_MiddleName, E_LastName,
// E_Initials), "Display as" (E_DisplayAs, an editable list of the composed
// choices, data/contacts/contact_names.h: a display text of the contact's
// own stays shown and first) and the assignee box. Tabs: "Details" (mail,
// web page with their buttons, birthday, phones, address, country,
// company, job title, user fields, notes with a small formatting toolbar),
// "Notes" (the same notes, larger), "Activities" (the tasks and scheduled
// items the contact is linked to, grouped by kind; deleting links), and
// "Attachments" (the attachments frame).
// Typing a name composes the display choices and the initials (replacing
// typed initials). OK is enabled only with a display text. Web page,
// company, job title, city, ZIP and state complete from the values other
// contacts hold; a country typed in any case takes the list's spelling on
// leaving the field. Mail, web and note links open through
// ui/dialogs/link_opening.h (web and mail only).
//
// EditContact(contact): true when OK saved the contact (a new one, ID 0,
// gets its ID, and so do the attachments added to it). Cancel rolls back:
// links deleted come back, attachments added go. When another editor holds
// the data file's transaction, EditContact shows nothing and returns false.
// Place and size are kept as "ContactDialog".
// Edit task (Activities): the item dialog (EditAppointment), inside this
// dialog's transaction; Cancel here then reads the program's items again
// from the data file. SetContactTaskEditor puts another editor in its place
// (the task tree's, which locks the fields a parent aggregates); an empty
// one puts the item dialog back.
// Texts: the table "siLangLinked_frmContactProperties".
// Threads: user-interface thread only.
#pragma once

#include <vector>

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "data/items/contact.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTextEdit;
class QToolButton;

namespace zelvane {

class TAppointment;
class TContactActivitiesModel;
class TContactEditSession;
class TLocalizedTexts;
class TfrmAttachmentsFrame;
class TfrmFormatting;

class TfrmContactProperties : public QDialog {
  Q_OBJECT

 public:
  // `session` is the open edit of `contact` (both borrowed).
  TfrmContactProperties(TContact& contact, TContactEditSession& session, QWidget* parent = nullptr);
  ~TfrmContactProperties() override;

  static TLocalizedTexts& Texts();

  // OK: copies the fields into the contact, keeps the opened attachment
  // copies and saves through the session; an error keeps the dialog open.
  // Text that the 8-bit columns (e-mail, web address, phone numbers, ZIP)
  // cannot keep is named to the user first, who may go back and change it.
  void accept() override;
  void reject() override;

  void FillFields();
  void CopyFields();
  // The edits of 8-bit columns whose text has characters Windows-1252 lacks.
  std::vector<QLineEdit*> NarrowEditsLosingText() const;
  void ComposeNameChoices();
  void RefreshActivities();
  bool DeleteSelectedLink();  // asks first
  bool DeleteAllLinks();      // asks first

  QLineEdit* E_FirstName;
  QLineEdit* E_MiddleName;
  QLineEdit* E_LastName;
  QLineEdit* E_Initials;
  QComboBox* E_DisplayAs;
  QCheckBox* CB_Assignee;
  QLineEdit* E_Email;
  QLineEdit* E_Web;
  QToolButton* SpeedButton1;
  QToolButton* SpeedButton2;
  QCheckBox* DT_BirthDateCheck;
  QDateEdit* DT_BirthDate;
  QLineEdit* E_PhoneHome;
  QLineEdit* E_PhoneWork;
  QLineEdit* E_PhoneMobile;
  QLineEdit* E_Fax;
  QLineEdit* E_Address1;
  QLineEdit* E_Address2;
  QLineEdit* E_City;
  QLineEdit* E_Zip;
  QLineEdit* E_State;
  QComboBox* E_Country;
  QLineEdit* E_Company;
  QLineEdit* E_JobTitle;
  QLineEdit* E_User[4];
  QLabel* lblUser[4];
  QTextEdit* E_Notes;
  QTextEdit* E_NotesFull;
  TfrmFormatting* frmFormattingSmall;
  TfrmFormatting* frmFormattingFull;
  QTabWidget* PageControl1;
  QTableView* Grid;
  TfrmAttachmentsFrame* frmAttachmentsFrame1;
  QPushButton* Button1;
  QPushButton* Button2;
  QAction* AEditTask;
  QAction* ADeleteLink;
  QAction* ADeleteAllLinks;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLineEdit* MakeEdit(const char* name);
  void UpdateStrings();
  void NamesChanged();
  void UpdateButtons();
  void FillCompletions();
  void LimitToColumns();
  void CopyNotes(QTextEdit& from, QTextEdit& to);
  std::int32_t SelectedTaskID() const;
  void EditSelectedTask();

  TContact& m_contact;
  TContactEditSession& m_session;
  std::unique_ptr<TContactActivitiesModel> m_activities;
  QStringList m_choices;  // the display choices composed last
  bool m_loading = false;
};

bool EditContact(TContact& contact);

// The editor that "Edit task" opens (inside the contact editor's
// transaction); true when it saved.
using TContactTaskEditor = std::function<bool(TAppointment& item)>;
void SetContactTaskEditor(TContactTaskEditor editor);

}  // namespace zelvane
