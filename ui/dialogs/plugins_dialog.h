// ui/dialogs/plugins_dialog.h
// TfrmPlugins and ShowPluginsDialog: the plug-in manager. Lists the plug-ins
// of the plug-in folder in PluginList order (ListBox1; disabled ones grey,
// with the reason as the line's tooltip and under the details), shows the
// details each gave about itself, installs libraries (several at once,
// copied beside the others, a file of the same name replaced) and removes
// the selected one; after every change the plug-ins are unloaded and loaded
// again, so their menu entries follow at once.
//
// Layout: the list on the left (185 px wide), captions with their bold
// values on the right, the buttons below; at least the designed client size
// 558 x 287, growing for longer texts. Texts: the table "siLangLinked_frmPlugins".
// Tests replace ChooseFiles (the file dialog "OD": the chosen files, empty
// when cancelled). Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QSize>
#include <QStringList>
#include <functional>

#include "data/texts/language_manager.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace zelvane {

class TLocalizedTexts;

class TfrmPlugins : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmPlugins(QWidget* parent = nullptr);
  ~TfrmPlugins() override;

  static TLocalizedTexts& Texts();
  static constexpr QSize kDesignedClientSize{558, 287};
  static constexpr int kHelpContext = 1530;

  void FillPluginList();
  void ListBox1Click();
  void btnInstallClick();
  void btnUninstallClick();

  // The file dialog; replaced by tests.
  std::function<QStringList()> ChooseFiles;

  QListWidget& ListBox1() { return *m_list; }
  QLabel& labFilename() { return *m_values[0]; }
  QLabel& labName() { return *m_values[1]; }
  QLabel& labVersion() { return *m_values[2]; }
  QLabel& labAuthor() { return *m_values[3]; }
  QLabel& labDescription() { return *m_values[4]; }
  QLabel& labProblem() { return *m_problem; }
  QPushButton& btnInstall() { return *m_install; }
  QPushButton& btnUninstall() { return *m_uninstall; }
  QPushButton& btnClose() { return *m_close; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void UpdateStrings();
  void Reload();

  QListWidget* m_list;
  QLabel* m_captions[5];
  QLabel* m_values[5];
  QLabel* m_problem;
  QPushButton* m_install;
  QPushButton* m_uninstall;
  QPushButton* m_close;
  TLanguageObserverLink m_languageLink;
};

// Opens the manager modally; its modal result.
int ShowPluginsDialog();

}  // namespace zelvane
