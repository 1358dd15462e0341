// ui/dialogs/options_dialog.cpp
#include "ui/dialogs/options_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dm/data_module.h"
#include "data/settings/autostart_entry.h"
#include "data/settings/options_tags.h"
#include "data/settings/program_settings.h"
#include "data/shared/colors.h"
#include "data/texts/localized_texts.h"
#include "engine/sql/components/database.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/color_swatch.h"
#include "ui/controls/file_filter.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/hot_key_edit.h"
#include "ui/controls/modal_result.h"
#include "ui/dialogs/data_file_password.h"
#include "ui/dialogs/message_win.h"
#include "ui/dialogs/options_dialog_p.h"
#include "ui/dialogs/reminder_sound.h"

namespace zelvane {

namespace {

constexpr int kHelpContexts[TfrmOptions::kPageCount] = {1330, 1340, 1350, 1360, 1370,
                                                        1380, 1390, 1400, 1410, 1420};
constexpr const char* kLayoutBoxes[] = {"CBTopLeft", "CBTopRight", "CBBottomLeft", "CBBottomRight"};

// Without a data module or a database the answer is simply no, so the dialog can be opened before
// either exists.
bool DataFileHasPasswordNow() { return DM != nullptr && DM->DB != nullptr && !DM->DB->Password().empty(); }

// Fills in only the two password functions. An empty AutostartFile or Executable is replaced where
// it is used, and SaveAll tests Reapply before calling it.
TfrmOptions::THooks DefaultHooks() {
  TfrmOptions::THooks hooks;
  hooks.ChangePassword = [] { return DM != nullptr && ChangeDataFilePassword(*DM); };
  hooks.DataFileHasPassword = DataFileHasPasswordNow;
  return hooks;
}

int SettingInt(const QString& name) { return Settings().Values().GetInt(name); }

}  // namespace

// One set of hooks serves every options dialog; it is created with the defaults on first use.
TfrmOptions::THooks& TfrmOptions::Hooks() {
  static THooks hooks = DefaultHooks();
  return hooks;
}

// The new set replaces the old one as a whole, but a password function left empty gets its default
// back. Hooks set by an earlier call are not kept.
void TfrmOptions::SetHooks(THooks hooks) {
  THooks defaults = DefaultHooks();
  if (!hooks.ChangePassword) hooks.ChangePassword = defaults.ChangePassword;
  if (!hooks.DataFileHasPassword) hooks.DataFileHasPassword = defaults.DataFileHasPassword;
  Hooks() = std::move(hooks);
}

// Page 3 gives 1360, for example; a page out of range gives 0 instead of reading past the table.
int TfrmOptions::PageHelpContext(int page) {
  return page >= 0 && page < kPageCount ? kHelpContexts[page] : 0;
}

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmOptions"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("ListView1"));
  m_list->setMouseTracking(true);
  // The rows must exist from the start, one for each page: UpdatePageFonts and PageShownBold use
  // the page number as the row without checking it.
  for (int page = 0; page < kPageCount; ++page) m_list->addItem(QString());
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl1"));
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  m_hint = new QLabel(panel);
  m_hint->setObjectName(QStringLiteral("Label5"));
  m_hint->setTextFormat(Qt::PlainText);
  m_hint->setWordWrap(true);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->addWidget(m_hint);
  m_ok = new QPushButton(this);
  m_ok->setObjectName(QStringLiteral("Button1"));
  m_ok->setDefault(true);
  m_cancel = new QPushButton(this);
  m_cancel->setObjectName(QStringLiteral("Button2"));
  m_apply = new QPushButton(this);
  m_apply->setObjectName(QStringLiteral("Button3"));
  m_apply->setEnabled(false);
  m_help = new QPushButton(this);
  m_help->setObjectName(QStringLiteral("Button4"));
  // Keeps Enter with OK: an auto-default button would take it over as soon as it had the focus.
  for (QPushButton* button : {m_cancel, m_apply, m_help}) button->setAutoDefault(false);
  // The pages have to be made before the connections below, which look their controls up by name.
  MakePages();

  auto* right = new QVBoxLayout;
  right->addWidget(m_pages, 1);
  right->addWidget(panel);
  auto* top = new QHBoxLayout;
  top->addWidget(m_list);
  top->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {m_ok, m_cancel, m_apply, m_help}) buttons->addWidget(button);
  auto* column = new QVBoxLayout(this);
  column->addLayout(top, 1);
  column->addLayout(buttons);

  // Runs before ConnectChanges, so that filling the lists does not mark a page as changed.
  FillDayAndTimeLists();
  // The row is -1 when the list has no current entry; the page shown then stays.
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) m_pages->setCurrentIndex(row);
  });
  // Save first, then close: ShowOptions returns as soon as done() ends the modal loop.
  connect(m_ok, &QPushButton::clicked, this, [this] {
    SaveAll();
    done(mrOk);
  });
  connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(m_apply, &QPushButton::clicked, this, [this] { SaveAll(); });
  connect(m_help, &QPushButton::clicked, this, [this] { ShowPageHelp(); });
  for (const char* name : kLayoutBoxes) {
    auto& box = Control<QComboBox>(name);
    // activated comes only from a choice by the user, not from setCurrentIndex, so LayoutBoxChosen
    // can put an entry back without being called again.
    connect(&box, &QComboBox::activated, this, [this, &box](int index) { LayoutBoxChosen(box, index); });
  }
  for (const char* name : {"Shape1", "Shape2"}) {
    auto& swatch = Control<TColorSwatch>(name);
    swatch.OnRelease = [this, &swatch] { ChooseColor(swatch); };
  }
  connect(&Control<QPushButton>("Button5"), &QPushButton::clicked, this, [this] { ChooseFont(); });
  connect(&Control<QPushButton>("Button6"), &QPushButton::clicked, this, [this] { PasswordClicked(); });
  connect(&Control<QToolButton>("SpeedButton1"), &QToolButton::clicked, this, [this] { ChooseSoundFile(); });
  connect(&Control<QToolButton>("SpeedButton2"), &QToolButton::clicked, this, [this] { PlaySoundClicked(); });
  for (int number = 1; number <= 12; ++number) {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("FilenameEdit%1").arg(number));
    auto* browse = findChild<QToolButton*>(QStringLiteral("FilenameEdit%1Browse").arg(number));
    // The lambda keeps its own edit, so each browse button fills the field with its number. The
    // filter text is fetched at the click and so follows the current language.
    connect(browse, &QToolButton::clicked, this, [this, edit] {
      QFileDialog dialog(this);
      dialog.setObjectName(QStringLiteral("ODDB"));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setNameFilter(QtFilter(Texts().Text(QStringLiteral("FilenameEdit.Filter"))));
      dialog.setDefaultSuffix(QStringLiteral("zlv"));
      if (!edit->text().isEmpty()) dialog.selectFile(edit->text());
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
    });
  }
  // Connects the tagged controls that exist at this moment; one added later would not enable
  // Apply.
  ConnectChanges();
  // The hint of the control under the mouse shows below the page.
  for (QWidget* widget : findChildren<QWidget*>()) widget->installEventFilter(this);
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

TfrmOptions::~TfrmOptions() = default;

// Only looks at the event and passes it on, so the controls work as usual. Entering a control
// without a tool tip empties the hint.
bool TfrmOptions::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) m_hint->setText(widget->toolTip());
  }
  return QDialog::eventFilter(watched, event);
}

// Controls bound to a setting carry a tag above 0. A widget without the property reads as 0 and is
// left out, so labels and plain buttons need no special care.
QList<QWidget*> TfrmOptions::TaggedControls() const {
  QList<QWidget*> controls;
  for (QWidget* widget : findChildren<QWidget*>()) {
    if (widget->property(kTagProperty).toInt() > 0) controls << widget;
  }
  return controls;
}

// Routes each kind of control's own change signal to ControlChanged. Colour swatches are not
// connected here; ChooseColor reports their change itself, as ChooseFont does for the font.
void TfrmOptions::ConnectChanges() {
  for (QWidget* control : TaggedControls()) {
    const QString name = control->objectName();
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
      connect(box, &QCheckBox::toggled, this, [this] { ControlChanged(); });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // The layout boxes, whose names start with CB, are left out because LayoutBoxChosen must
      // first check the choice and may refuse it.
      if (!name.startsWith(QLatin1String("CB")))
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { ControlChanged(); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
      // Typed values count as changes too, not only the arrows.
      connect(spin, &QSpinBox::valueChanged, this, [this] { ControlChanged(); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      connect(edit, &QLineEdit::textChanged, this, [this] { ControlChanged(); });
    } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(control)) {
      connect(&group->Group(), &QButtonGroup::idClicked, this, [this] { ControlChanged(); });
    }
  }
}

// Three tags need handling of their own, since their value is not one setting of the control's
// type; the rest are matched by type and setting name. SaveControl is the counterpart and must
// treat the same tags and types, or a value would be shown but not stored.
void TfrmOptions::LoadControl(QWidget& control, int tag) {
  const QString name = OptionsSettingName(tag);
  if (name.isEmpty()) return;
  TKeyValues& values = Settings().Values();
  if (tag == kStartWithWindowsTag) {
    // The check box mirrors whether the autostart entry exists, not a stored setting, so a change
    // made outside the program shows too.
    const QString file = Hooks().AutostartFile.isEmpty() ? AutostartEntryFileName() : Hooks().AutostartFile;
    static_cast<QCheckBox&>(control).setChecked(AutostartEntryExists(file));
    return;
  }
  if (tag == kNotesFontTag) {
    // The sample label holds the chosen font while the dialog is open: ChooseFont changes it and
    // SaveControl reads it back. An empty face or a size of 0 or less leaves that part of the
    // sample's font as it is.
    auto& sample = Control<QLabel>("Label15");
    QFont font = sample.font();
    const QString face = values.GetString(QStringLiteral("NotesFontFace"));
    if (!face.isEmpty()) font.setFamily(face);
    if (const int size = values.GetInt(QStringLiteral("NotesFontSize")); size > 0) font.setPointSize(size);
    const TFontStyles style = IntToFontStyle(values.GetInt(QStringLiteral("NotesFontStyle")));
    font.setBold(style.Bold);
    font.setItalic(style.Italic);
    font.setUnderline(style.Underline);
    font.setStrikeOut(style.StrikeOut);
    sample.setFont(font);
    return;
  }
  if (tag == kMinimizeOnCloseTag) {
    // CloseAction is stored as a number, so it is translated into a tick here and back in
    // SaveControl.
    static_cast<QCheckBox&>(control).setChecked(HideOnCloseChecked(SettingInt(QStringLiteral("CloseAction"))));
    return;
  }
  // A setting that does not exist leaves the control in its initial state.
  if (!Settings().ValueExists(name)) return;
  if (auto* key = dynamic_cast<THotKeyEdit*>(&control)) {
    key->SetCode(values.GetInt(name));
  } else if (auto* swatch = dynamic_cast<TColorSwatch*>(&control)) {
    swatch->SetColor(values.GetInt(name));
  } else if (auto* box = qobject_cast<QCheckBox*>(&control)) {
    box->setChecked(values.GetBool(name));
  } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
    combo->setCurrentIndex(values.GetInt(name));
  } else if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
    spin->setValue(values.GetInt(name));
  } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    edit->setText(values.GetString(name));
  } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(&control)) {
    group->SetItemIndex(values.GetInt(name));
  }
}

// Writes one control's value back, whether or not the user changed it. Tags without a setting name
// are skipped.
void TfrmOptions::SaveControl(QWidget& control, int tag) {
  const QString name = OptionsSettingName(tag);
  if (name.isEmpty()) return;
  TKeyValues& values = Settings().Values();
  if (tag == kStartWithWindowsTag) {
    const QString file = Hooks().AutostartFile.isEmpty() ? AutostartEntryFileName() : Hooks().AutostartFile;
    const QString executable =
        Hooks().Executable.isEmpty() ? QCoreApplication::applicationFilePath() : Hooks().Executable;
    const bool checked = static_cast<QCheckBox&>(control).isChecked();
    // Nothing is written when the entry already matches the box, so pressing Apply again does not
    // touch the file.
    if (checked == AutostartEntryExists(file)) return;
    // A failure is reported with the box's caption, without its & mark, and the file's path.
    // Saving then goes on with the other controls.
    if (checked ? !WriteAutostartEntry(file, executable) : !RemoveAutostartEntry(file)) {
      MessageDlg(QStringLiteral("%1\n%2").arg(static_cast<QCheckBox&>(control).text().remove(u'&'),
                                              QDir::toNativeSeparators(file)),
                 TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    }
    return;
  }
  if (tag == kNotesFontTag) {
    const QFont font = Control<QLabel>("Label15").font();
    values.SetValue(QStringLiteral("NotesFontFace"), font.family());
    // pointSize() is -1 for a font whose size was set in pixels; LoadControl ignores such a value
    // and keeps the sample's size.
    values.SetValue(QStringLiteral("NotesFontSize"), font.pointSize());
    // Written back as it was: a QFont has no character set to take a new value from.
    values.SetValue(QStringLiteral("NotesFontCharset"), values.GetInt(QStringLiteral("NotesFontCharset")));
    TFontStyles style;
    style.Bold = font.bold();
    style.Italic = font.italic();
    style.Underline = font.underline();
    style.StrikeOut = font.strikeOut();
    values.SetValue(QStringLiteral("NotesFontStyle"), FontStyleToInt(style));
    return;
  }
  if (tag == kMinimizeOnCloseTag) {
    const QString closeAction = QStringLiteral("CloseAction");
    // The new number is worked out from the tick and the number stored now, so both have to be
    // passed.
    values.SetValue(closeAction, CloseActionForHideOnClose(static_cast<QCheckBox&>(control).isChecked(),
                                                           SettingInt(closeAction)));
    return;
  }
  // Only settings that exist are written; a control whose name is unknown to the settings adds
  // none.
  if (!Settings().ValueExists(name)) return;
  if (auto* key = dynamic_cast<THotKeyEdit*>(&control)) {
    // Keeps the low 16 bits of the code: 0x12345 would be stored as 0x2345.
    values.SetValue(name, key->Code() & 0xFFFF);
  } else if (auto* swatch = dynamic_cast<TColorSwatch*>(&control)) {
    values.SetValue(name, static_cast<int>(swatch->Color()));
  } else if (auto* box = qobject_cast<QCheckBox*>(&control)) {
    values.SetValue(name, box->isChecked());
  } else if (auto* combo = qobject_cast<QComboBox*>(&control)) {
    values.SetValue(name, combo->currentIndex());
  } else if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
    values.SetValue(name, spin->value());
  } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    values.SetValue(name, edit->text());
  } else if (auto* group = dynamic_cast<TOptionsRadioGroup*>(&control)) {
    values.SetValue(name, group->ItemIndex());
  }
}

// Setting the controls sends the same signals as a user's change, so m_loading makes
// ControlChanged ignore them. That also skips its updates, which is why the fonts, layout entries
// and enabled states are brought up to date once at the end.
void TfrmOptions::LoadAll() {
  m_loading = true;
  for (QWidget* control : TaggedControls()) LoadControl(*control, control->property(kTagProperty).toInt());
  m_loading = false;
  m_changedPages.clear();
  m_apply->setEnabled(false);
  UpdatePageFonts();
  UpdateLayoutEntries();
  UpdateEnabledStates();
  UpdatePasswordCaption();
}

// Goes through all tagged controls, not just those on changed pages. Reapply comes last, so it
// finds the new values in the settings. OK and Apply both come through here.
void TfrmOptions::SaveAll() {
  for (QWidget* control : TaggedControls()) SaveControl(*control, control->property(kTagProperty).toInt());
  m_changedPages.clear();
  m_apply->setEnabled(false);
  UpdatePageFonts();
  if (Hooks().Reapply) Hooks().Reapply();
}

int TfrmOptions::CurrentPage() const { return m_pages->currentIndex(); }

// An unknown page falls back to the first. The page is also set directly because the list sends no
// signal when its current row stays the same.
void TfrmOptions::SelectPage(int page) {
  if (page < 0 || page >= kPageCount) page = 0;
  m_list->setCurrentRow(page);
  m_pages->setCurrentIndex(page);
}

bool TfrmOptions::PageShownBold(int page) const { return m_list->item(page)->font().bold(); }

// The change is booked on the page now shown, which is where the user can have made it. While
// m_loading is set nothing is recorded.
void TfrmOptions::ControlChanged() {
  if (m_loading) return;
  m_changedPages << CurrentPage();
  m_apply->setEnabled(true);
  UpdatePageFonts();
  UpdateLayoutEntries();
  UpdateEnabledStates();
}

void TfrmOptions::UpdatePageFonts() {
  for (int page = 0; page < kPageCount; ++page) {
    // Starts from the list's own font each time, so an entry loses its bold once its page is no
    // longer changed.
    QFont font = m_list->font();
    font.setBold(m_changedPages.contains(page));
    m_list->item(page)->setFont(font);
  }
}

// Each entry above 0 may be shown by one box only; entry 0 may be chosen in several. If the top
// left box shows 2 and the user picks 2 at the top right, the top right box returns to its stored
// setting, and the refused choice does not enable Apply.
void TfrmOptions::LayoutBoxChosen(QComboBox& box, int index) {
  if (index > 0) {
    for (const char* name : kLayoutBoxes) {
      auto& other = Control<QComboBox>(name);
      if (&other != &box && other.currentIndex() == index) {
        // That pane has its place already.
        m_loading = true;
        box.setCurrentIndex(SettingInt(OptionsSettingName(box.property(kTagProperty).toInt())));
        m_loading = false;
        UpdateLayoutEntries();
        return;
      }
    }
  }
  ControlChanged();
}

void TfrmOptions::UpdateLayoutEntries() {
  // Entries another box shows are drawn in grey.
  const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
  for (const char* name : kLayoutBoxes) {
    auto& box = Control<QComboBox>(name);
    // Starts at 1 because entry 0 can be used more than once and so is never taken.
    for (int i = 1; i < box.count(); ++i) {
      bool taken = false;
      for (const char* otherName : kLayoutBoxes) {
        const auto& other = Control<QComboBox>(otherName);
        if (&other != &box && other.currentIndex() == i) taken = true;
      }
      // The empty QVariant removes an earlier grey, giving the entry its normal colour again. Grey
      // is only a hint: the entry can still be picked, and LayoutBoxChosen then refuses it.
      box.setItemData(i, taken ? QVariant(grey) : QVariant(), Qt::ForegroundRole);
    }
  }
}

void TfrmOptions::UpdateEnabledStates() {
  // Dependents are enabled only while their check box is ticked and the extra condition holds. An
  // unticked box with extra true turns them off, and so does a ticked box with extra false.
  auto follow = [this](const char* box, std::initializer_list<const char*> dependents, bool extra = true) {
    const bool on = Control<QCheckBox>(box).isChecked() && extra;
    for (const char* name : dependents) Control<QWidget>(name).setEnabled(on);
  };
  follow("CheckBox4", {"SpinEdit1", "LabelDaysOld1"});
  follow("CheckBox5", {"SpinEdit2", "LabelDaysOld2"});
  follow("CheckBox36", {"SpinEdit5", "LabelMinutes"});
  follow("CheckBox7", {"CheckBox24"});
  follow("CheckBox8", {"SpinEdit3", "LabelCriticalDays"});
  follow("CheckBox14", {"Edit1", "LabelSoundFile", "SpeedButton1", "SpeedButton2", "CheckBox15"});
  // Without shortcuts both the key fields and their check boxes are disabled and a label is shown
  // instead. The values survive, because SaveAll handles disabled controls like the others.
  const bool shortcuts = !ShortcutsUnavailable;
  follow("CheckBox16", {"HotKey1"}, shortcuts);
  follow("CheckBox17", {"HotKey2"}, shortcuts);
  follow("CheckBox18", {"HotKey3"}, shortcuts);
  follow("CheckBox19", {"HotKey4"}, shortcuts);
  follow("SpTBXCheckBox7", {"HotKey5"}, shortcuts);
  for (const char* name : {"CheckBox16", "CheckBox17", "CheckBox18", "CheckBox19", "SpTBXCheckBox7"})
    Control<QWidget>(name).setEnabled(shortcuts);
  Control<QWidget>("LabelWayland").setVisible(!shortcuts);
  follow("CheckBox23", {"SpinEdit4", "LabelMinimizeTimeout"});
}

// The swatch changes only when the colour dialog is accepted; the setting itself waits for OK or
// Apply.
void TfrmOptions::ChooseColor(TColorSwatch& swatch) {
  QColorDialog dialog(ToQColor(swatch.Color()), this);
  dialog.setObjectName(QStringLiteral("CD"));
  if (dialog.exec() != QDialog::Accepted) return;
  swatch.SetColor(FromQColor(dialog.selectedColor()));
  ControlChanged();
}

void TfrmOptions::ChooseFont() {
  auto& sample = Control<QLabel>("Label15");
  QFontDialog dialog(sample.font(), this);
  dialog.setObjectName(QStringLiteral("FD"));
  if (dialog.exec() != QDialog::Accepted) return;
  // The font is kept in the sample label until SaveControl splits it into face, size and style.
  sample.setFont(dialog.selectedFont());
  ControlChanged();
}

void TfrmOptions::ChooseSoundFile() {
  auto& edit = Control<QLineEdit>("Edit1");
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("OD"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QtFilter(Texts().Text(QStringLiteral("OD.Filter"))));
  dialog.setDefaultSuffix(QStringLiteral("wav"));
  // Starts the file dialog at the file already entered.
  if (!edit.text().isEmpty()) dialog.selectFile(edit.text());
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    edit.setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// An empty name is no error and goes on to ReminderSoundName; only a name that is not an existing
// file is reported, and then nothing is played.
void TfrmOptions::PlaySoundClicked() {
  const QString file = Control<QLineEdit>("Edit1").text().trimmed();
  if (!file.isEmpty() && !QFileInfo(file).isFile()) {
    MessageDlg(Texts().Text(25).replace(QStringLiteral("%s"), file), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
    return;
  }
  // The reminder's own player and rule: what is heard here is what a reminder plays.
  PlayReminderSound(ReminderSoundName(file));
}

// The password is changed at once by the hook and not by SaveAll, so Cancel in this dialog does
// not take it back. The caption is refreshed whatever the outcome, since it is read from the data
// file's state.
void TfrmOptions::PasswordClicked() {
  if (Hooks().ChangePassword) Hooks().ChangePassword();
  UpdatePasswordCaption();
}

void TfrmOptions::UpdatePasswordCaption() {
  const bool protectedFile = Hooks().DataFileHasPassword && Hooks().DataFileHasPassword();
  Control<QPushButton>("Button6").setText(Texts().Text(protectedFile ? 14 : 13));
}

// Used by both the Help button and F1, so the topic always follows the page shown.
void TfrmOptions::ShowPageHelp() { ShowHelpTopic(PageHelpContext(CurrentPage())); }

void TfrmOptions::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    ShowPageHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // StartPage has to be set before the dialog is shown; a value out of range opens the first page.
  SelectPage(StartPage);
  UpdateEnabledStates();
}

// True means closed with OK. False does not mean that nothing was stored: Apply followed by Cancel
// also gives false.
bool ShowOptions(int page, QWidget* parent) {
  TfrmOptions form(parent);
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  // Set before LoadAll, whose UpdateEnabledStates already depends on it. A non-empty
  // WAYLAND_DISPLAY is taken as a Wayland session.
  form.ShortcutsUnavailable = !wayland.isEmpty();
  form.StartPage = page;
  form.LoadAll();
  CenterOnScreen(form);
  return form.exec() == mrOk;
}

}  // namespace zelvane
