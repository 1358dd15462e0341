// ui/dialogs/import_csv.h
// TfrmImportCSV and EditCsvFieldLinks: the CSV import's field-link dialog,
// over the links model of one import (exchange/csv/csv_field_links_model.h).
//
// The form ("Import To-do tasks", "Import Scheduled tasks" or "Import
// Contacts" by the mode): ListBox1 the internal fields (Label1 "Internal
// fields"), ListBox2 the file's column names (Label2 "External fields"),
// SpeedButton1 "Add link", SpeedButton3 "Auto-connect", SpeedButton2 "Remove
// link", ListBox3 one row per link in the order made, Button1 "&Ok" and
// Button2 "&Cancel" (also Escape). F1 opens help topic 1510.
//  * "Add link" is enabled only while both field lists have a selection and
//    the selected internal field is not linked; it links the two.
//  * "Remove link" is enabled while a link row is selected; it removes that
//    link and selects the row now at its place (or the last one).
//  * "Auto-connect" links each unlinked internal field to the first column
//    of the same name, ignoring case; it never unlinks.
//  * Drawing: selected rows in the highlight colours, others in the window
//    colours; a linked internal field in silver, struck through; a link row
//    as the internal caption, "=" in the middle, the column name, each side
//    ((row width - width of "=") / 2 - 10) pixels wide, cut with an ellipsis.
//  * OK closes the dialog whatever the links are (no link at all imports
//    records with default values only).
// Texts come from the import's table "siLangLinked_frmImportCSV"
// (exchange/csv/csv_import_fields.h) and follow a language switch.
// Ownership: the form borrows the model, which must outlive it.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>

#include "data/texts/language_manager.h"

class QLabel;
class QListView;
class QPushButton;

namespace zelvane {

class TCsvFieldLinksModel;
class TzqTBXButton;

class TfrmImportCSV : public QDialog {
 public:
  static constexpr QSize kDesignedClientSize{440, 420};
  static constexpr int kHelpContext = 1510;

  explicit TfrmImportCSV(TCsvFieldLinksModel& links, QWidget* parent = nullptr);

  void UpdateStrings();

  TCsvFieldLinksModel& Links() { return m_links; }
  QListView& ListBox1() { return *m_listBox1; }
  QListView& ListBox2() { return *m_listBox2; }
  QListView& ListBox3() { return *m_listBox3; }
  TzqTBXButton& SpeedButton1() { return *m_speedButton1; }
  TzqTBXButton& SpeedButton2() { return *m_speedButton2; }
  TzqTBXButton& SpeedButton3() { return *m_speedButton3; }
  QPushButton& Button1() { return *m_button1; }
  QPushButton& Button2() { return *m_button2; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The handlers of the Part's form, by their program names.
  void ListBox1Click();
  void ListBox3Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void SpeedButton3Click();
  int SelectedRow(const QListView& list) const;
  void SelectRow(QListView& list, int row);

  TCsvFieldLinksModel& m_links;
  QLabel* m_label1;
  QLabel* m_label2;
  QListView* m_listBox1;
  QListView* m_listBox2;
  QListView* m_listBox3;
  TzqTBXButton* m_speedButton1;
  TzqTBXButton* m_speedButton2;
  TzqTBXButton* m_speedButton3;
  QPushButton* m_button1;
  QPushButton* m_button2;
  TLanguageObserverLink m_languageLink;
};

// Shows the dialog modally, centred on the main window; true on OK.
bool EditCsvFieldLinks(TCsvFieldLinksModel& links);

}  // namespace zelvane
