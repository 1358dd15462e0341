/*
 * Builds the window in which toolbars, buttons and shortcuts are changed, and passes each change
 * straight to TToolbars, with no apply step. List entries identify their toolbar or command by
 * object name, and the handlers look it up when something happens. FillCommands copies the live
 * state into the lists and lbToolbarsClick copies the selected toolbar's state into the option
 * controls; the signal handlers made in the constructor carry changes the other way. The flag
 * m_filling keeps a refill from being taken for the user's input.
 */
#include "ui/main/toolbar_customizer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/window/shortcut_codes.h"
#include "data/window/toolbar_layout.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/theme_registry.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/frame_texts.h"
#include "ui/main/toolbars.h"

namespace zelvane {

namespace {

constexpr int kHelpContext = 1540;
// Role under which a list entry keeps the object name of its toolbar or command. The visible text
// is translated and, in the shortcuts list, may have the key appended, so it can't serve for
// lookups.
constexpr int kNameRole = Qt::UserRole;

QString Plain(const QString& caption) {
  QString text = caption;
  text.remove(QLatin1Char('&'));
  return text;
}

// The commands list: dragging an entry carries its command's name; a
// toolbar button dropped here leaves its toolbar.
class TCommandList final : public QListWidget {
 public:
  TCommandList(TToolbars& toolbars, QWidget* parent) : QListWidget(parent), m_toolbars(toolbars) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
  }

 protected:
  QStringList mimeTypes() const override { return {kCommandMimeType}; }
  // Only the first entry is carried, as the UTF-8 bytes of its object name, which
  // TToolbars::eventFilter decodes on a drop. With no entry the result is null and there is
  // nothing to drag.
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
    if (items.isEmpty()) return nullptr;
    auto* mime = new QMimeData;
    mime->setData(kCommandMimeType, items.front()->data(kNameRole).toString().toUtf8());
    return mime;
  }
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
  void dragEnterEvent(QDragEnterEvent* event) override { AcceptButton(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptButton(event); }
  // Replaces the list's own drop handling without calling it, so no row is inserted for a dropped
  // button. Taking the button off its toolbar is left to RemoveButton.
  void dropEvent(QDropEvent* event) override {
    QAction* button = ButtonOf(event);
    if (button == nullptr) return event->ignore();
    m_toolbars.RemoveButton(*button);
    event->setDropAction(Qt::MoveAction);
    event->accept();
  }

 private:
  // The pointer is a property of the mime object, set by TToolbars::StartButtonDrag, and not part
  // of its bytes. A drag begun in the list has no such property, so the empty variant and the cast
  // both give null.
  static QAction* ButtonOf(const QDropEvent* event) {
    return qobject_cast<QAction*>(event->mimeData()->property("zelvaneButton").value<QObject*>());
  }
  // Only buttons of the toolbars are taken: entries of the list itself are
  // never moved inside it.
  void AcceptButton(QDragMoveEvent* event) {
    if (ButtonOf(event) == nullptr) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
  }
  TToolbars& m_toolbars;
};

}  // namespace

// The widgets are made without captions, and UpdateStrings writes them at the end. It finds
// several labels and boxes by object name and uses the result at once, so a name set here has to
// match the one looked up there.
TfrmCustomizerForm::TfrmCustomizerForm(TToolbars& toolbars, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_toolbars(toolbars) {
  setObjectName(QStringLiteral("frmCustomizerForm"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  Tabs = new QTabWidget(this);
  Tabs->setObjectName(QStringLiteral("SpTBXTabControl1"));
  // Every tab stays in sight: the window grows for long tab names instead.
  Tabs->setUsesScrollButtons(false);
  layout->addWidget(Tabs);

  // Toolbars page.
  auto* toolbarsPage = new QWidget(Tabs);
  toolbarsPage->setObjectName(QStringLiteral("tabToolbars"));
  auto* toolbarsRow = new QHBoxLayout(toolbarsPage);
  auto* listColumn = new QVBoxLayout;
  auto* toolbarsLabel = new QLabel(toolbarsPage);
  toolbarsLabel->setObjectName(QStringLiteral("lbToolbarsLabel"));
  lbToolbars = new QListWidget(toolbarsPage);
  lbToolbars->setObjectName(QStringLiteral("lbToolbars"));
  toolbarsLabel->setBuddy(lbToolbars);
  listColumn->addWidget(toolbarsLabel);
  listColumn->addWidget(lbToolbars);
  toolbarsRow->addLayout(listColumn, 1);
  auto* optionsColumn = new QVBoxLayout;
  auto* options = new QGroupBox(toolbarsPage);
  options->setObjectName(QStringLiteral("gbOptions"));
  auto* optionsLayout = new QVBoxLayout(options);
  checkVisible = new QCheckBox(options);
  checkVisible->setObjectName(QStringLiteral("checkVisible"));
  auto* textLabel = new QLabel(options);
  textLabel->setObjectName(QStringLiteral("cbTextLabel"));
  cbText = new QComboBox(options);
  cbText->setObjectName(QStringLiteral("cbText"));
  for (int mode = 0; mode < 4; ++mode) cbText->addItem(QString());
  textLabel->setBuddy(cbText);
  auto* iconLabel = new QLabel(options);
  iconLabel->setObjectName(QStringLiteral("cbIconLabel"));
  cbIcon = new QComboBox(options);
  cbIcon->setObjectName(QStringLiteral("cbIcon"));
  for (int size = 0; size < 2; ++size) cbIcon->addItem(QString());
  iconLabel->setBuddy(cbIcon);
  optionsLayout->addWidget(checkVisible);
  optionsLayout->addWidget(textLabel);
  optionsLayout->addWidget(cbText);
  optionsLayout->addWidget(iconLabel);
  optionsLayout->addWidget(cbIcon);
  auto* themes = new QGroupBox(toolbarsPage);
  themes->setObjectName(QStringLiteral("gbThemes"));
  auto* themesLayout = new QVBoxLayout(themes);
  cbThemes = new QComboBox(themes);
  cbThemes->setObjectName(QStringLiteral("cbThemes"));
  cbThemes->addItems(TThemeRegistry::Instance().Names());
  cbThemes->setCurrentText(TThemeRegistry::Instance().CurrentName());
  themesLayout->addWidget(cbThemes);
  optionsColumn->addWidget(options);
  optionsColumn->addWidget(themes);
  optionsColumn->addStretch(1);
  toolbarsRow->addLayout(optionsColumn);
  Tabs->addTab(toolbarsPage, QString());

  // Commands page.
  auto* commandsPage = new QWidget(Tabs);
  commandsPage->setObjectName(QStringLiteral("tabCommands"));
  auto* commandsLayout = new QVBoxLayout(commandsPage);
  auto* commandsHint = new QLabel(commandsPage);
  commandsHint->setObjectName(QStringLiteral("lbCommandsHint"));
  commandsHint->setWordWrap(true);
  lbCommands = new TCommandList(m_toolbars, commandsPage);
  lbCommands->setObjectName(QStringLiteral("lbCommands"));
  commandsLayout->addWidget(commandsHint);
  commandsLayout->addWidget(lbCommands, 1);
  Tabs->addTab(commandsPage, QString());

  // Shortcuts page.
  auto* shortcutsPage = new QWidget(Tabs);
  shortcutsPage->setObjectName(QStringLiteral("tabShortcuts"));
  auto* shortcutsLayout = new QVBoxLayout(shortcutsPage);
  lbShortcuts = new QListWidget(shortcutsPage);
  lbShortcuts->setObjectName(QStringLiteral("lbShortcuts"));
  shortcutsLayout->addWidget(lbShortcuts, 1);
  auto* keyRow = new QHBoxLayout;
  auto* keyLabel = new QLabel(shortcutsPage);
  keyLabel->setObjectName(QStringLiteral("HotKeyLabel"));
  HotKey1 = new QKeySequenceEdit(shortcutsPage);
  HotKey1->setObjectName(QStringLiteral("HotKey1"));
  // One key combination, as the stored form holds.
  connect(HotKey1, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& keys) {
    // Shortening the sequence raises this signal again; the second time the count is 1 and nothing
    // more happens. Typing Ctrl+K, Ctrl+C thus leaves Ctrl+K.
    if (keys.count() > 1) HotKey1->setKeySequence(QKeySequence(keys[0]));
  });
  keyLabel->setBuddy(HotKey1);
  ChangeShortcut = new QPushButton(shortcutsPage);
  ChangeShortcut->setObjectName(QStringLiteral("ChangeShortcut"));
  keyRow->addWidget(keyLabel);
  keyRow->addWidget(HotKey1, 1);
  keyRow->addWidget(ChangeShortcut);
  shortcutsLayout->addLayout(keyRow);
  Tabs->addTab(shortcutsPage, QString());

  ClosePanel = new QWidget(this);
  ClosePanel->setObjectName(QStringLiteral("ClosePanel"));
  ClosePanel->setAutoFillBackground(true);
  auto* closeRow = new QHBoxLayout(ClosePanel);
  closeRow->addStretch(1);
  CloseButton = new QPushButton(ClosePanel);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  closeRow->addWidget(CloseButton);
  layout->addWidget(ClosePanel);

  connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
  connect(lbToolbars, &QListWidget::currentRowChanged, this, [this] { lbToolbarsClick(); });
  connect(lbToolbars, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // FillCommands raises itemChanged while it builds a row. When the name has just been stored,
    // the check state is still unset and reads as unchecked, so without this return a refill would
    // hide the toolbars.
    if (m_filling) return;
    if (QToolBar* toolbar = m_toolbars.Toolbar(item->data(kNameRole).toString())) {
      toolbar->setVisible(item->checkState() == Qt::Checked);
      lbToolbarsClick();
    }
  });
  connect(checkVisible, &QCheckBox::clicked, this, [this](bool checked) {
    // The box changes only the list entry, whose itemChanged then shows or hides the toolbar. The
    // clicked signal is not raised by setChecked, so lbToolbarsClick can set the box without
    // starting a round trip.
    if (QListWidgetItem* item = lbToolbars->currentItem()) item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  });
  connect(cbText, &QComboBox::activated, this, [this](int index) {
    QListWidgetItem* item = lbToolbars->currentItem();
    if (item == nullptr) return;
    if (QToolBar* toolbar = m_toolbars.Toolbar(item->data(kNameRole).toString())) {
      // The order has to agree with the rows of cbText, the same table in lbToolbarsClick, and
      // StyleOf and TextModeOf in toolbars.cpp, or one choice would be shown or stored as another.
      // Row 2 is text under the icon in all of them.
      static const Qt::ToolButtonStyle kStyles[] = {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly,
                                                    Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextOnly};
      if (index >= 0 && index < 4) toolbar->setToolButtonStyle(kStyles[index]);
    }
  });
  // 0 large images, 1 small ones: for every toolbar at once.
  connect(cbIcon, &QComboBox::activated, this, [this](int index) { m_toolbars.SetLargeImages(index == 0); });
  connect(cbThemes, &QComboBox::activated, this, [this] {
    TThemeRegistry::Instance().SetCurrent(cbThemes->currentText());
  });
  connect(&TThemeRegistry::Instance(), &TThemeRegistry::ThemeChanged, this, &TfrmCustomizerForm::ThemeChanged);
  connect(lbShortcuts, &QListWidget::currentRowChanged, this, [this] {
    QListWidgetItem* item = lbShortcuts->currentItem();
    QAction* command = item != nullptr ? m_toolbars.FindCommand(item->data(kNameRole).toString()) : nullptr;
    HotKey1->setKeySequence(command != nullptr ? command->shortcut() : QKeySequence());
  });
  connect(ChangeShortcut, &QPushButton::clicked, this, &TfrmCustomizerForm::ChangeShortcutClick);
  // Asks with a message box that gets the question but not the title. Any answer but OK counts as
  // a refusal.
  Ask = [](const QString& /*title*/, const QString& question) {
    return MessageDlg(question, TMsgDlgType::mtWarning, TMsgDlgBtn::mbOK | TMsgDlgBtn::mbCancel) == mrOk;
  };

  UpdateStrings();
  FillCommands();
  ThemeChanged();
  resize(520, 420);
}

// Can run again after a change of language. The texts of the list entries are left alone:
// FillCommands writes those, so it has to run as well for the lists to follow.
void TfrmCustomizerForm::UpdateStrings() {
  const TLocalizedTexts& texts = FrameTexts();
  setWindowTitle(texts.Text(QStringLiteral("Customizer.Caption")));
  Tabs->setTabText(0, texts.Text(QStringLiteral("Customizer.Toolbars")));
  Tabs->setTabText(1, texts.Text(QStringLiteral("Customizer.Commands")));
  Tabs->setTabText(2, texts.Text(QStringLiteral("Customizer.Shortcuts")));
  findChild<QLabel*>(QStringLiteral("lbToolbarsLabel"))->setText(texts.Text(QStringLiteral("Customizer.ToolbarsLabel")));
  findChild<QGroupBox*>(QStringLiteral("gbOptions"))->setTitle(texts.Text(QStringLiteral("Customizer.Options")));
  findChild<QLabel*>(QStringLiteral("cbIconLabel"))->setText(texts.Text(QStringLiteral("Customizer.IconOptions")));
  cbIcon->setItemText(0, texts.Text(QStringLiteral("Customizer.Icon0")));
  cbIcon->setItemText(1, texts.Text(QStringLiteral("Customizer.Icon1")));
  findChild<QGroupBox*>(QStringLiteral("gbThemes"))->setTitle(texts.Text(QStringLiteral("Customizer.Themes")));
  checkVisible->setText(texts.Text(QStringLiteral("Customizer.Visible")));
  findChild<QLabel*>(QStringLiteral("cbTextLabel"))->setText(texts.Text(QStringLiteral("Customizer.TextOptions")));
  for (int mode = 0; mode < 4; ++mode) {
    cbText->setItemText(mode, texts.Text(QStringLiteral("Customizer.Text%1").arg(mode)));
  }
  findChild<QLabel*>(QStringLiteral("lbCommandsHint"))->setText(texts.Text(QStringLiteral("Customizer.CommandsHint")));
  findChild<QLabel*>(QStringLiteral("HotKeyLabel"))->setText(texts.Text(QStringLiteral("Customizer.ShortcutLabel")));
  ChangeShortcut->setText(texts.Text(QStringLiteral("Customizer.Change")));
  CloseButton->setText(texts.Text(QStringLiteral("Customizer.Close")));
}

// Rebuilds all three lists from the present state of the toolbars and commands. Selections are
// lost: the toolbars list goes back to its first row, and a caller that needs another selection
// has to restore it.
void TfrmCustomizerForm::FillCommands() {
  m_filling = true;
  lbToolbars->clear();
  for (QToolBar* toolbar : m_toolbars.Toolbars()) {
    auto* item = new QListWidgetItem(toolbar->windowTitle(), lbToolbars);
    item->setData(kNameRole, toolbar->objectName());
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(toolbar->isHidden() ? Qt::Unchecked : Qt::Checked);
  }
  cbIcon->setCurrentIndex(m_toolbars.LargeImages() ? 0 : 1);
  lbCommands->clear();
  auto* separator = new QListWidgetItem(
      QStringLiteral("—— %1 ——").arg(FrameTexts().Text(QStringLiteral("strSSpTBXCustomizerFormSeparator"))),
      lbCommands);
  // The separator stands only in this list, so a command's row here is one higher than in the
  // shortcuts list: the first command is row 1 here and row 0 there.
  separator->setData(kNameRole, kToolbarSeparator);
  separator->setTextAlignment(Qt::AlignCenter);
  lbShortcuts->clear();
  for (QAction* command : m_toolbars.Commands()) {
    auto* entry = new QListWidgetItem(command->icon(), Plain(command->text()), lbCommands);
    entry->setData(kNameRole, command->objectName());
    // A disabled command can't be selected or dragged here, judged at the time of filling. Its
    // entry in the shortcuts list stays enabled, so its key can still be changed.
    entry->setFlags(command->isEnabled() ? entry->flags() : entry->flags() & ~Qt::ItemIsEnabled);
    const QString keys = command->shortcut().toString(QKeySequence::NativeText);
    auto* shortcut = new QListWidgetItem(command->icon(),
                                         keys.isEmpty() ? Plain(command->text())
                                                        : Plain(command->text()) + QStringLiteral("\t") + keys,
                                         lbShortcuts);
    shortcut->setData(kNameRole, command->objectName());
  }
  m_filling = false;
  if (lbToolbars->count() > 0) {
    lbToolbars->setCurrentRow(0);
    lbToolbarsClick();
  }
}

// Copies the selected toolbar's state into the option controls. Neither setChecked nor
// setCurrentIndex raises the signals that write to the toolbar. With no selection or an unknown
// name, the controls keep what they showed.
void TfrmCustomizerForm::lbToolbarsClick() {
  QListWidgetItem* item = lbToolbars->currentItem();
  QToolBar* toolbar = item != nullptr ? m_toolbars.Toolbar(item->data(kNameRole).toString()) : nullptr;
  if (toolbar == nullptr) return;
  checkVisible->setChecked(!toolbar->isHidden());
  static const Qt::ToolButtonStyle kStyles[] = {Qt::ToolButtonTextBesideIcon, Qt::ToolButtonIconOnly,
                                                Qt::ToolButtonTextUnderIcon, Qt::ToolButtonTextOnly};
  // A style outside the table, such as Qt::ToolButtonFollowStyle, leaves -1, which shows the combo
  // box with no choice instead of a wrong one.
  int index = -1;
  for (int mode = 0; mode < 4; ++mode) {
    if (kStyles[mode] == toolbar->toolButtonStyle()) index = mode;
  }
  cbText->setCurrentIndex(index);
}

void TfrmCustomizerForm::ThemeChanged() {
  const QString name = TThemeRegistry::Instance().CurrentName();
  // Under "Xito" the close panel is light grey; elsewhere the theme's own
  // colour of a view.
  QPalette palette = ClosePanel->palette();
  palette.setColor(QPalette::Window, name.compare(QStringLiteral("Xito"), Qt::CaseInsensitive) == 0
                                         ? QColor(0xE0, 0xE0, 0xE0)
                                         : CurrentTheme().ViewColor(4096));
  ClosePanel->setPalette(palette);
  // Brings the combo box along when the theme was changed elsewhere. Setting the text does not
  // raise activated, so the theme is not switched a second time.
  if (cbThemes->currentText() != name) cbThemes->setCurrentText(name);
}

void TfrmCustomizerForm::ChangeShortcutClick() {
  QListWidgetItem* selected = lbShortcuts->currentItem();
  if (selected == nullptr) return;
  QAction* command = m_toolbars.FindCommand(selected->data(kNameRole).toString());
  if (command == nullptr) return;
  // Code 0 stands for no shortcut. It skips the search below, because several commands without a
  // key are no conflict.
  const int code = ShortCutOf(HotKey1->keySequence());
  if (code != 0) {
    for (int row = 0; row < lbShortcuts->count(); ++row) {
      QAction* other = m_toolbars.FindCommand(lbShortcuts->item(row)->data(kNameRole).toString());
      // The command itself is passed over, so giving it the key it already has asks nothing.
      if (other == nullptr || other == command || ShortCutOf(other->shortcut()) != code) continue;
      const TLocalizedTexts& texts = FrameTexts();
      QString question = texts.Text(QStringLiteral("strSSpTBXCustomizerFormChangeShortcut"));
      // The text needs two %s marks, filled from left to right. The first search finds the place
      // of the present holder; once that is replaced, the same search finds the place of the
      // command that is to get the key.
      question.replace(question.indexOf(QStringLiteral("%s")), 2, Plain(other->text()));
      question.replace(question.indexOf(QStringLiteral("%s")), 2, Plain(command->text()));
      if (!Ask(texts.Text(QStringLiteral("strSSpTBXCustomizerFormChangeShortcutTitle")), question)) return;
      // The holder has to lose the key, since Qt regards a key held by two active actions of a
      // window as ambiguous and triggers neither. The refusal above returns before this, so both
      // commands are then unchanged.
      other->setShortcut(QKeySequence());
      break;
    }
  }
  command->setShortcut(KeySequenceOf(code));
  // Refilling clears the list, so the row is kept over it. It still means the same command, as
  // Commands() sorts by caption and not by key. Selecting it again loads the new key into HotKey1.
  const int row = lbShortcuts->currentRow();
  FillCommands();
  lbShortcuts->setCurrentRow(row);
}

void TfrmCustomizerForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
      event->modifiers().testFlag(Qt::ControlModifier)) {
    const int count = Tabs->count();
    const bool back = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
    // Going back adds count - 1, which keeps the left side of % from turning negative: from page 0
    // of 3, (0 + 2) % 3 is 2, the last page. Forwards from page 2, (2 + 1) % 3 is 0.
    Tabs->setCurrentIndex((Tabs->currentIndex() + (back ? count - 1 : 1)) % count);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zelvane
