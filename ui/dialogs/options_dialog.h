// ui/dialogs/options_dialog.h
// TfrmOptions and ShowOptions: the modal options dialog. A list of ten pages
// on the left (ListView1), the page on the right (PageControl1), the hint of
// the control under the mouse below (Label5), and OK, Cancel, Apply, Help.
//
// Each editing control carries its tag (the dynamic property "Tag", 1..111)
// naming its setting (data/settings/options_tags.h). LoadAll and SaveAll
// walk the controls and move each value from or to the setting store
// (Settings()) by the kind of control; a control whose setting the store
// lacks is left alone both ways. Exceptions: "Start with Windows" (tag 2)
// shows and writes the autostart entry (data/settings/autostart_entry.h);
// the font button (tag 31) the four "NotesFont..." settings; "Hide on
// close" (tag 85) edits "CloseAction" (checked 1; unchecking a 1 gives 0).
//
// Every change (a typed spin value too) marks its page changed: the page is
// drawn bold and Apply enabled until the next save. OK and Apply save and
// call the registered reapply step (the main window's ReapplyOptions);
// Cancel saves nothing, what Apply saved stays saved. The four layout boxes
// refuse a pane another box shows (the box returns to its stored value, no
// change). The password button changes the data file's password at once
// (ChangeDataFilePassword), not through OK.
// Under Wayland the global-shortcuts page says that they are unavailable
// and its controls are disabled.
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QList>
#include <functional>

#include "data/texts/language_manager.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;

namespace zelvane {

class TLocalizedTexts;

class TfrmOptions : public QDialog {
 public:
  explicit TfrmOptions(QWidget* parent = nullptr);
  ~TfrmOptions() override;

  static TLocalizedTexts& Texts();
  static constexpr int kPageCount = 10;
  // The help topic of each page.
  static int PageHelpContext(int page);

  // Where the dialog's steps reach the program; tests replace them.
  struct THooks {
    std::function<void()> Reapply;  // after every save
    std::function<bool()> ChangePassword;      // the password button's work
    std::function<bool()> DataFileHasPassword;  // the button's caption
    QString AutostartFile;  // empty: AutostartEntryFileName()
    QString Executable;     // empty: the running program
  };
  static void SetHooks(THooks hooks);
  static THooks& Hooks();

  // Set before LoadAll when the session has no global shortcuts.
  bool ShortcutsUnavailable = false;
  int StartPage = 0;

  void LoadAll();
  void SaveAll();
  int CurrentPage() const;
  void SelectPage(int page);
  const QList<int>& ChangedPages() const { return m_changedPages; }
  bool PageShownBold(int page) const;

  QListWidget& ListView1() { return *m_list; }
  QStackedWidget& PageControl1() { return *m_pages; }
  QLabel& Label5() { return *m_hint; }
  QPushButton& Button1() { return *m_ok; }
  QPushButton& Button2() { return *m_cancel; }
  QPushButton& Button3() { return *m_apply; }
  QPushButton& Button4() { return *m_help; }
  // A control by its name ("CheckBox36"), for the tests and the handlers.
  template <typename T>
  T& Control(const char* name) const {
    return *findChild<T*>(QLatin1String(name));
  }

  void UpdateStrings();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Page building (options_pages.cpp).
  void MakePages();
  void FillDayAndTimeLists();
  // Loading and saving one control (options_dialog.cpp).
  void LoadControl(QWidget& control, int tag);
  void SaveControl(QWidget& control, int tag);
  QList<QWidget*> TaggedControls() const;
  void ConnectChanges();
  void ControlChanged();
  void LayoutBoxChosen(QComboBox& box, int index);
  void UpdateLayoutEntries();
  void UpdateEnabledStates();
  void UpdatePageFonts();
  void ChooseColor(class TColorSwatch& swatch);
  void ChooseFont();
  void ChooseSoundFile();
  void PlaySoundClicked();
  void PasswordClicked();
  void UpdatePasswordCaption();
  void ShowPageHelp();

  QListWidget* m_list;
  QStackedWidget* m_pages;
  QLabel* m_hint;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  QPushButton* m_apply;
  QPushButton* m_help;
  QList<int> m_changedPages;
  bool m_loading = false;
  TLanguageObserverLink m_languageLink;
};

// The options dialog at `page`, loaded, shown modally and saved on OK; true
// on OK.
bool ShowOptions(int page, QWidget* parent = nullptr);

}  // namespace zelvane
