/*
 * Shows the loaded plug-ins in a list with the details of the selected one, and installs or
 * removes their library files. Rows of the list box and entries of the plug-in manager's list
 * share the same index, and the click and uninstall handlers rely on that. Each change to the
 * files follows one path: unload the plug-ins, copy or delete, then Reload, which loads the folder
 * again and refills the list. The constructor leaves the list empty, so FillPluginList has to run
 * before the dialog is useful.
 */
#include "ui/dialogs/plugins_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/shared/folders.h"
#include "data/texts/localized_texts.h"
#include "exchange/plugins/plugin_manager.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_fit.h"
#include "ui/controls/help_topic.h"
#include "ui/dialogs/message_win.h"

namespace zelvane {

namespace {

// Captions and values are paired by index, and the header's accessors use fixed positions in the
// same order (0 is labFilename, 4 is labDescription). Reordering one array alone would put details
// beside the wrong caption.
constexpr const char* kCaptionNames[5] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
constexpr const char* kValueNames[5] = {"labFilename", "labName", "labVersion", "labAuthor", "labDescription"};
constexpr int kListWidth = 185;

// The line of a plug-in: its name, else its file name without folder and extension.
QString LineText(const TPluginInfo& plugin) {
  // A plug-in without a name, stored as "/plugins/export.v2.so", is listed as "export.v2", since
  // only the last extension is dropped.
  return plugin.Name.isEmpty() ? QFileInfo(plugin.FileName).completeBaseName() : plugin.Name;
}

}  // namespace

// The table is built on the first call and shared by all later dialogs. Its keys join an object
// name and a property, which lets UpdateStrings build the caption keys from kCaptionNames.
TLocalizedTexts& TfrmPlugins::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmPlugins"),
                               {
                                   {"Caption", "Plugins"},
                                   {"Label1.Caption", "File name:"},
                                   {"Label2.Caption", "Name:"},
                                   {"Label3.Caption", "Version:"},
                                   {"Label4.Caption", "Author:"},
                                   {"Label5.Caption", "Description:"},
                                   {"btnInstall.Caption", "&Install..."},
                                   {"btnUninstall.Caption", "&Uninstall"},
                                   {"btnClose.Caption", "&Close"},
                                   {"OD.Filter", "Zelvane plugins (*.so);;All files (*)"},
                                   {"IDS_0", "Installed plugins:"},
                                   {"IDS_1", "Are you sure you want to remove selected Plugin?"},
                                   {"IDS_2", "Could not delete Plugin"},
                               });
  return texts;
}

TfrmPlugins::TfrmPlugins(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmPlugins"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListBox1"));
  m_list->setFixedWidth(kListWidth);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* details = new QGridLayout;
  QFont bold = font();
  bold.setBold(true);
  for (int i = 0; i < 5; ++i) {
    m_captions[i] = new QLabel(this);
    m_captions[i]->setObjectName(QString::fromLatin1(kCaptionNames[i]));
    m_values[i] = new QLabel(this);
    m_values[i]->setObjectName(QString::fromLatin1(kValueNames[i]));
    m_values[i]->setTextFormat(Qt::PlainText);
    m_values[i]->setFont(bold);
    m_values[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    details->addWidget(m_captions[i], i, 0, Qt::AlignTop);
    details->addWidget(m_values[i], i, 1, Qt::AlignTop);
  }
  // File names and descriptions may be long: they wrap, the others too.
  for (QLabel* value : m_values) value->setWordWrap(true);
  m_problem = new QLabel(this);
  m_problem->setObjectName(QStringLiteral("labProblem"));
  m_problem->setTextFormat(Qt::PlainText);
  m_problem->setWordWrap(true);
  m_problem->setForegroundRole(QPalette::PlaceholderText);
  // The problem text sits in row 5, below the five details, and spans both columns. The empty row
  // 6 takes the spare height, which keeps the details together at the top.
  details->addWidget(m_problem, 5, 0, 1, 2, Qt::AlignTop);
  details->setColumnStretch(1, 1);
  details->setRowStretch(6, 1);

  m_install = new QPushButton(this);
  m_install->setObjectName(QStringLiteral("btnInstall"));
  m_uninstall = new QPushButton(this);
  m_uninstall->setObjectName(QStringLiteral("btnUninstall"));
  m_close = new QPushButton(this);
  m_close->setObjectName(QStringLiteral("btnClose"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_install);
  buttons->addWidget(m_uninstall);
  buttons->addStretch(1);
  buttons->addWidget(m_close);

  auto* top = new QHBoxLayout;
  top->addWidget(m_list);
  top->addLayout(details, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);

  // Current row and selection are separate states in a list widget and can change independently.
  // Both signals lead to the same handler, which requires both; it may run twice for one click,
  // which is harmless because it only rewrites the same labels.
  connect(m_list, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { ListBox1Click(); });
  connect(m_install, &QPushButton::clicked, this, [this] { btnInstallClick(); });
  connect(m_uninstall, &QPushButton::clicked, this, [this] { btnUninstallClick(); });
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  // The default chooser is set here, so a replacement must be assigned after construction. It
  // returns an empty list when the user cancels.
  ChooseFiles = [this] {
    return QFileDialog::getOpenFileNames(this, QString(), GetPluginsFolder(),
                                         Texts().Text(QStringLiteral("OD.Filter")));
  };
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  // The widgets have been created without texts; this first call fills them in and sizes the
  // dialog.
  UpdateStrings();
}

TfrmPlugins::~TfrmPlugins() = default;

void TfrmPlugins::UpdateStrings() {
  const TLocalizedTexts& texts = Texts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  for (int i = 0; i < 5; ++i) {
    m_captions[i]->setText(texts.Text(QString::fromLatin1(kCaptionNames[i]) + QStringLiteral(".Caption")));
  }
  m_install->setText(texts.Text(QStringLiteral("btnInstall.Caption")));
  m_uninstall->setText(texts.Text(QStringLiteral("btnUninstall.Caption")));
  m_close->setText(texts.Text(QStringLiteral("btnClose.Caption")));
  // Sizes are worked out after the texts are set, since a longer translation needs wider buttons
  // and perhaps a larger dialog.
  SetUniformButtonSize({m_install, m_uninstall, m_close});
  FitDialogToContents(*this, kDesignedClientSize);
}

// Adds one line per plug-in, in manager order and without skipping disabled ones, so that row n
// stays entry n. Call it again whenever the manager's list has been reloaded.
void TfrmPlugins::FillPluginList() {
  m_list->clear();
  for (const auto& plugin : Plugins().PluginList()) {
    auto* line = new QListWidgetItem(LineText(*plugin), m_list);
    if (!plugin->Enabled) {
      line->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
      line->setToolTip(plugin->Problem);
    }
  }
  // Called directly because filling the list need not emit a signal, for instance when it was
  // empty and stays empty; old details would then remain on screen.
  ListBox1Click();
}

void TfrmPlugins::ListBox1Click() {
  const int row = m_list->currentRow();
  const auto& list = Plugins().PluginList();
  // The current row is -1 when there is none. The upper bound guards against a row the manager's
  // list does not have, and the selection test covers a current row that is not highlighted.
  const bool selected = row >= 0 && row < static_cast<int>(list.size()) && !m_list->selectedItems().isEmpty();
  m_uninstall->setEnabled(selected);
  if (!selected) {
    for (QLabel* value : m_values) value->clear();
    m_problem->clear();
    return;
  }
  // Valid only while the plug-ins stay loaded, so the texts are copied into the labels and the
  // reference is not kept.
  const TPluginInfo& plugin = *list[static_cast<std::size_t>(row)];
  labFilename().setText(QFileInfo(plugin.FileName).fileName());
  labName().setText(plugin.Name);
  labVersion().setText(plugin.Version);
  labAuthor().setText(plugin.Author);
  labDescription().setText(plugin.Description);
  m_problem->setText(plugin.Problem);
}

// Loads first and fills second, because the lines are made from the manager's new list.
void TfrmPlugins::Reload() {
  Plugins().LoadPlugins(GetPluginsFolder());
  FillPluginList();
}

void TfrmPlugins::btnInstallClick() {
  // An unset chooser counts as a cancelled one. With no files the loop does nothing, but the
  // reload still runs and picks up changes made to the folder meanwhile.
  const QStringList files = ChooseFiles ? ChooseFiles() : QStringList();
  QStringList copied;
  const QString folder = GetPluginsFolder();
  for (const QString& file : files) {
    // A library that is loaded keeps its file: unload before replacing it.
    Plugins().UnloadPlugins();
    // Only files whose copy succeeded are named in the closing message; if none did, no message
    // appears.
    if (CopyPluginFile(file, folder)) copied << QFileInfo(file).fileName();
  }
  Reload();
  if (!copied.isEmpty()) {
    MessageDlg(Texts().Text(QStringLiteral("IDS_0")) + QStringLiteral("\r\r") + copied.join(QLatin1Char('\n')),
               TMsgDlgType::mtInformation, TMsgDlgBtn::mbOK);
  }
}

void TfrmPlugins::btnUninstallClick() {
  const int row = m_list->currentRow();
  const auto& list = Plugins().PluginList();
  // Repeats the check of ListBox1Click because this method is public and can be called without the
  // button, whose enabled state would otherwise be the only guard.
  if (row < 0 || row >= static_cast<int>(list.size()) || m_list->selectedItems().isEmpty()) return;
  if (MessageDlg(Texts().Text(QStringLiteral("IDS_1")), TMsgDlgType::mtConfirmation,
                 TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo) != mrYes) {
    return;
  }
  // The path is copied before unloading, since the entry it comes from belongs to the list that
  // the unload may empty.
  const QString fileName = list[static_cast<std::size_t>(row)]->FileName;
  Plugins().UnloadPlugins();
  if (!QFile::remove(fileName)) {
    MessageDlg(Texts().Text(QStringLiteral("IDS_2")), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
  }
  // Runs after a failed deletion too: the plug-ins were unloaded above and have to come back
  // either way.
  Reload();
}

void TfrmPlugins::keyPressEvent(QKeyEvent* event) {
  // F1 ends here and is not passed on; other keys go to QDialog, which handles Escape and Enter.
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

int ShowPluginsDialog() {
  TfrmPlugins form;
  // Filled before the dialog is centred and shown, so it opens with its lines in place.
  form.FillPluginList();
  CenterOnMainWindow(form);
  return form.exec();
}

}  // namespace zelvane
