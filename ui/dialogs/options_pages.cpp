// ui/dialogs/options_pages.cpp
// The options dialog's ten pages: their controls, named and tagged as the
// program names them, and laid out so that the longest translation fits.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "data/texts/localized_texts.h"
#include "ui/controls/color_swatch.h"
#include "ui/controls/hot_key_edit.h"
#include "ui/dialogs/options_dialog.h"
#include "ui/dialogs/options_dialog_p.h"

namespace zelvane {

namespace {

// Builds one page; each maker names the control and, with a tag, tags it.
class TPageBuilder {
 public:
  // The page becomes a child of the stack, so it outlives this short-lived builder. Its name takes
  // the count from before it is added: with no pages yet it is TabSheet1, and the tenth is
  // TabSheet10. m_page must stay declared before m_column, since the layout is built on it.
  explicit TPageBuilder(QStackedWidget& pages) : m_page(new QWidget(&pages)), m_column(new QVBoxLayout(m_page)) {
    m_page->setObjectName(QStringLiteral("TabSheet%1").arg(pages.count() + 1));
    pages.addWidget(m_page);
  }

  QWidget& Page() { return *m_page; }
  QVBoxLayout& Column() { return *m_column; }

  // Builds any control whose constructor takes its parent as the last argument; `args` go before
  // it. A tag of 0 leaves the property unset, which marks the control as holding no setting. The
  // name is copied into a QString, so the caller may pass a pointer into a temporary.
  template <typename T, typename... Args>
  T* Make(QWidget* parent, const char* name, int tag, Args&&... args) {
    auto* control = new T(std::forward<Args>(args)..., parent);
    control->setObjectName(QLatin1String(name));
    if (tag > 0) control->setProperty(kTagProperty, tag);
    return control;
  }
  QCheckBox* Check(QWidget* parent, const char* name, int tag) { return Make<QCheckBox>(parent, name, tag); }
  QLabel* Label(QWidget* parent, const char* name) {
    auto* label = Make<QLabel>(parent, name, 0);
    // Plain text shows a translation containing angle brackets as written; by default QLabel would
    // guess whether to read it as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
  }
  QSpinBox* Spin(QWidget* parent, const char* name, int tag, int minimum, int maximum) {
    auto* spin = Make<QSpinBox>(parent, name, tag);
    // QSpinBox keeps its value inside the range, so a spin edit with minimum 1 starts at 1, and a
    // number set from outside the range is pulled to the nearer end.
    spin->setRange(minimum, maximum);
    return spin;
  }
  QComboBox* Combo(QWidget* parent, const char* name, int tag, int entries = 0) {
    auto* combo = Make<QComboBox>(parent, name, tag);
    // Empty placeholders: they fix how many entries the box has, and UpdateStrings later writes
    // one text for each. Changing `entries` therefore also changes which numbered texts must
    // exist.
    for (int i = 0; i < entries; ++i) combo->addItem(QString());
    return combo;
  }
  QGroupBox* Group(const char* name) {
    auto* group = Make<QGroupBox>(m_page, name, 0);
    // The group joins the page's column as soon as it is made, so the place of the Group call
    // among the other additions decides where it stands on the page.
    m_column->addWidget(group);
    return group;
  }
  // A check box followed by a spin edit and its label, on one row.
  void CheckWithSpin(QGridLayout& grid, int row, QWidget* parent, QCheckBox* box, QSpinBox* spin,
                     QLabel* label) {
    grid.addWidget(box, row, 0);
    grid.addWidget(spin, row, 1);
    if (label != nullptr) {
      grid.addWidget(label, row, 2);
      // The spin edit is the label's buddy, so a mnemonic in the label's text moves the focus
      // there.
      label->setBuddy(spin);
    }
    (void)parent;
  }
  // Takes up the spare height so that the controls stay together at the top. It has to come last:
  // anything added to the column afterwards would land below the stretch.
  void Finish() { m_column->addStretch(); }

 private:
  QWidget* m_page;
  QVBoxLayout* m_column;
};

}  // namespace

// Builds the pages in index order. The order of these blocks is the page number used by the list,
// SelectPage and PageHelpContext, so moving a block means changing the tables in UpdateStrings
// too. Most controls get no text here; UpdateStrings finds them by object name, so it can only run
// after this.
void TfrmOptions::MakePages() {
  // 0 General
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    b.Column().addWidget(b.Check(page, "CheckBox1", 1));
    b.Column().addWidget(b.Check(page, "CheckBox2", 2));
    b.Column().addWidget(b.Check(page, "CheckBox26", 36));
    b.Column().addWidget(b.Check(page, "SpTBXCheckBox6", 46));
    QGroupBox* autodelete = b.Group("GroupAutodelete");
    auto* grid = new QGridLayout(autodelete);
    grid->addWidget(b.Check(autodelete, "CheckBox3", 3), 0, 0);
    // The box and its spin edit have tags of their own (4 and 5 here), so the on/off state and the
    // number are two separate settings.
    b.CheckWithSpin(*grid, 1, autodelete, b.Check(autodelete, "CheckBox4", 4), b.Spin(autodelete, "SpinEdit1", 5, 1, 365),
                    b.Label(autodelete, "LabelDaysOld1"));
    b.CheckWithSpin(*grid, 2, autodelete, b.Check(autodelete, "CheckBox5", 6), b.Spin(autodelete, "SpinEdit2", 7, 1, 365),
                    b.Label(autodelete, "LabelDaysOld2"));
    // Column 3 holds nothing and takes the spare width, which keeps box, spin edit and label next
    // to each other on the left.
    grid->setColumnStretch(3, 1);
    QGroupBox* autosave = b.Group("GroupAutosave");
    auto* saveGrid = new QGridLayout(autosave);
    saveGrid->addWidget(b.Check(autosave, "CheckBox34", 47), 0, 0);
    b.CheckWithSpin(*saveGrid, 1, autosave, b.Check(autosave, "CheckBox36", 48),
                    b.Spin(autosave, "SpinEdit5", 49, 1, 365), b.Label(autosave, "LabelMinutes"));
    saveGrid->setColumnStretch(3, 1);
    b.Finish();
  }
  // 1 User Interface
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    QGroupBox* confirm = b.Group("GroupConfirm");
    auto* confirmColumn = new QVBoxLayout(confirm);
    confirmColumn->addWidget(b.Check(confirm, "CheckBox6", 9));
    confirmColumn->addWidget(b.Check(confirm, "CheckBox33", 87));
    b.Column().addWidget(b.Check(page, "CheckBox31", 85));
    b.Column().addWidget(b.Check(page, "CheckBox32", 86));
    auto* fontRow = new QHBoxLayout;
    QLabel* fontLabel = b.Label(page, "LabelTodoFontSize");
    QSpinBox* fontSize = b.Spin(page, "SpTBXSpinEdit1", 108, 6, 16);
    fontLabel->setBuddy(fontSize);
    fontRow->addWidget(fontLabel);
    fontRow->addWidget(fontSize);
    fontRow->addStretch();
    b.Column().addLayout(fontRow);
    QGroupBox* layout = b.Group("GroupLayout");
    auto* grid = new QGridLayout(layout);
    const std::pair<const char*, const char*> corners[] = {{"LabelTopLeft", "CBTopLeft"},
                                                           {"LabelTopRight", "CBTopRight"},
                                                           {"LabelBottomLeft", "CBBottomLeft"},
                                                           {"LabelBottomRight", "CBBottomRight"}};
    // The tags run on from 65 in the order of `corners`, giving 65 to 68. Reordering the array
    // would tie the boxes to other settings.
    int tag = 65;
    for (int i = 0; i < 4; ++i) {
      QLabel* label = b.Label(layout, corners[i].first);
      QComboBox* box = b.Combo(layout, corners[i].second, tag++, 5);
      label->setBuddy(box);
      // Each corner takes two grid rows, the label above its box. For i = 3, (3 / 2) * 2 = 2 and 3
      // % 2 = 1, so the label is at row 2, column 1 and the box at row 3, column 1.
      grid->addWidget(label, (i / 2) * 2, i % 2);
      grid->addWidget(box, (i / 2) * 2 + 1, i % 2);
    }
    b.Finish();
  }
  // 2 Database shortcuts
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    auto* grid = new QGridLayout;
    // The edits' names follow the program's form, which numbered them out of order.
    const int editNumbers[12] = {1, 2, 3, 4, 8, 7, 6, 5, 12, 11, 10, 9};
    // The tag follows the key, while the name follows editNumbers. For i = 4 the label is Ctrl+F5,
    // the tag 74 and the edit FilenameEdit8. To get from an edit to its key, use the tag, not the
    // number in the name.
    for (int i = 0; i < 12; ++i) {
      auto* label = new QLabel(QStringLiteral("Ctrl+F%1").arg(i + 1), page);
      label->setObjectName(QStringLiteral("LabelCtrlF%1").arg(i + 1));
      const QByteArray name = QStringLiteral("FilenameEdit%1").arg(editNumbers[i]).toLatin1();
      auto* edit = b.Make<QLineEdit>(page, name.constData(), 70 + i);
      edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
      // The button is named after its edit, such as FilenameEdit8Browse. UpdateStrings relies on
      // both the shared start and the "Browse" ending to choose the hint.
      auto* browse = b.Make<QToolButton>(page, (name + "Browse").constData(), 0);
      browse->setText(QStringLiteral("..."));
      label->setBuddy(edit);
      grid->addWidget(label, i, 0);
      grid->addWidget(edit, i, 1);
      grid->addWidget(browse, i, 2);
    }
    b.Column().addLayout(grid);
    b.Finish();
  }
  // 3 To-do
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    auto* grid = new QGridLayout;
    int row = 0;
    // Spans the three columns that the row of CheckBox8 uses for box, spin edit and label.
    grid->addWidget(b.Check(page, "CheckBox7", 10), row++, 0, 1, 3);
    auto* priority = b.Check(page, "CheckBox24", 17);
    priority->setContentsMargins(16, 0, 0, 0);
    grid->addWidget(priority, row++, 0, 1, 3);
    b.CheckWithSpin(*grid, row++, page, b.Check(page, "CheckBox8", 11), b.Spin(page, "SpinEdit3", 12, 1, 365),
                    b.Label(page, "LabelCriticalDays"));
    // The order of the pairs is the order on the page. Names and tags don't run in parallel:
    // SpTBXCheckBox2 has tag 106 and comes after SpTBXCheckBox4 with 105.
    for (const auto& [name, tagNumber] : {std::pair{"CheckBox9", 14}, std::pair{"CheckBox10", 15},
                                          std::pair{"CheckBox11", 16}, std::pair{"CheckBox35", 18},
                                          std::pair{"SpTBXCheckBox1", 103}, std::pair{"SpTBXCheckBox3", 104},
                                          std::pair{"SpTBXCheckBox4", 105}, std::pair{"SpTBXCheckBox2", 106},
                                          std::pair{"SpTBXCheckBox5", 107}}) {
      grid->addWidget(b.Check(page, name, tagNumber), row++, 0, 1, 3);
    }
    // In no layout and explicitly hidden, so it stays invisible when the page is shown. It still
    // has its name and tag 19, so it can be found like any other tagged control.
    QCheckBox* hidden = b.Check(page, "CheckBox38", 19);
    hidden->hide();
    QComboBox* taskColor = b.Combo(page, "SpTBXComboBox1", 102, 3);
    grid->addWidget(taskColor, row++, 0, 1, 2);
    grid->setColumnStretch(3, 1);
    b.Column().addLayout(grid);
    b.Finish();
  }
  // 4 Schedule
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    auto* grid = new QGridLayout;
    const std::tuple<const char*, const char*, int> rows[] = {
        {"LabelBeginTime", "ComboBox1", 20},  {"LabelEndTime", "ComboBox2", 21},  {"LabelWorkBegin", "ComboBox3", 22},
        {"LabelWorkEnd", "ComboBox4", 23},    {"LabelBreakBegin", "ComboBox6", 28}, {"LabelBreakEnd", "ComboBox7", 29},
        {"LabelFirstDay", "ComboBox5", 24},   {"LabelCalendarLayout", "ComboBox8", 60}};
    int row = 0;
    // These boxes start without entries. FillDayAndTimeLists fills the six time boxes and the day
    // box, and must do so before an index can be selected in them; ComboBox8 gets its two entries
    // just below.
    for (const auto& [labelName, boxName, tagNumber] : rows) {
      QLabel* label = b.Label(page, labelName);
      QComboBox* box = b.Combo(page, boxName, tagNumber);
      label->setBuddy(box);
      grid->addWidget(label, row, 0);
      grid->addWidget(box, row++, 1);
    }
    // The search starts at the dialog, so the page stack must already be among the dialog's
    // descendants when MakePages runs; otherwise findChild returns null here.
    for (int i = 0; i < 2; ++i) findChild<QComboBox*>(QStringLiteral("ComboBox8"))->addItem(QString());
    const std::tuple<const char*, const char*, int> swatches[] = {{"LabelWorkColor", "Shape1", 26},
                                                                  {"LabelNonworkColor", "Shape2", 27}};
    for (const auto& [labelName, swatchName, tagNumber] : swatches) {
      QLabel* label = b.Label(page, labelName);
      auto* swatch = b.Make<TColorSwatch>(page, swatchName, tagNumber);
      label->setBuddy(swatch);
      grid->addWidget(label, row, 0);
      // Left alignment keeps the swatch at its own width instead of stretching it over the column.
      // `row` runs on from the loop above, so the swatches stand below the boxes.
      grid->addWidget(swatch, row++, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(2, 1);
    b.Column().addLayout(grid);
    b.Column().addWidget(b.Check(page, "CheckBox12", 25));
    b.Column().addWidget(b.Check(page, "CheckBox27", 35));
    b.Column().addWidget(b.Check(page, "CheckBox21", 39));
    b.Finish();
  }
  // 5 Contacts
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    auto* form = new QFormLayout;
    // Makes the edits fill the width under every style; the default policy is left to the style,
    // and some keep fields at their size hint.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const std::tuple<const char*, const char*, int> rows[] = {{"LabelUserField1", "zqTBXComboBox1", 92},
                                                              {"LabelUserField2", "zqTBXEdit1", 93},
                                                              {"LabelUserField3", "zqTBXEdit2", 94},
                                                              {"LabelUserField4", "zqTBXEdit3", 95}};
    for (const auto& [labelName, editName, tagNumber] : rows) {
      QLabel* label = b.Label(page, labelName);
      auto* edit = b.Make<QLineEdit>(page, editName, tagNumber);
      label->setBuddy(edit);
      form->addRow(label, edit);
    }
    b.Column().addLayout(form);
    b.Finish();
  }
  // 6 Quick Notes
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    b.Column().addWidget(b.Check(page, "CheckBox13", 30));
    b.Column().addWidget(b.Check(page, "CheckBox25", 33));
    b.Column().addWidget(b.Check(page, "CheckBox37", 34));
    b.Column().addWidget(b.Label(page, "LabelFont"));
    auto* sampleRow = new QHBoxLayout;
    auto* panel = b.Make<QFrame>(page, "Panel2", 0);
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    QLabel* sample = b.Label(panel, "Label15");
    sample->setWordWrap(true);
    // Room for three lines in the font at the time of building, so the frame doesn't collapse
    // while the label is still empty.
    sample->setMinimumHeight(sample->fontMetrics().height() * 3);
    panelLayout->addWidget(sample);
    sampleRow->addWidget(panel, 1);
    sampleRow->addWidget(b.Make<QPushButton>(page, "Button5", 31), 0, Qt::AlignTop);
    b.Column().addLayout(sampleRow);
    b.Finish();
  }
  // 7 Reminder
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    b.Column().addWidget(b.Check(page, "CheckBox14", 40));
    QLabel* label = b.Label(page, "LabelSoundFile");
    b.Column().addWidget(label);
    auto* row = new QHBoxLayout;
    auto* edit = b.Make<QLineEdit>(page, "Edit1", 41);
    label->setBuddy(edit);
    auto* choose = b.Make<QToolButton>(page, "SpeedButton1", 0);
    choose->setText(QStringLiteral("..."));
    auto* play = b.Make<QToolButton>(page, "SpeedButton2", 0);
    // A symbol, like the dots on the button before it, so it needs no translation.
    play->setText(QStringLiteral("\u25B6"));
    row->addWidget(edit, 1);
    row->addWidget(choose);
    row->addWidget(play);
    b.Column().addLayout(row);
    b.Column().addWidget(b.Check(page, "CheckBox15", 42));
    b.Finish();
  }
  // 8 Global Shortcuts
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    QLabel* note = b.Label(page, "LabelWayland");
    // Wrapping keeps a long sentence from setting the minimum width of the whole dialog.
    note->setWordWrap(true);
    b.Column().addWidget(note);
    auto* grid = new QGridLayout;
    const std::tuple<const char*, int, const char*> rows[] = {{"CheckBox16", 50, "HotKey1"},
                                                              {"CheckBox17", 52, "HotKey2"},
                                                              {"CheckBox18", 54, "HotKey3"},
                                                              {"CheckBox19", 56, "HotKey4"},
                                                              {"SpTBXCheckBox7", 58, "HotKey5"}};
    int row = 0;
    for (const auto& [boxName, tagNumber, keyName] : rows) {
      grid->addWidget(b.Check(page, boxName, tagNumber), row, 0);
      // The key edit's tag is the box's tag plus one: CheckBox16 has 50 and HotKey1 has 51. The
      // table lists only the box's tag, so the number after each must stay free for the key.
      auto* key = b.Make<THotKeyEdit>(page, keyName, tagNumber + 1);
      key->setMinimumWidth(key->fontMetrics().averageCharWidth() * 22);
      grid->addWidget(key, row++, 1);
    }
    grid->setColumnStretch(2, 1);
    b.Column().addLayout(grid);
    b.Finish();
  }
  // 9 Security
  {
    TPageBuilder b(*m_pages);
    QWidget* page = &b.Page();
    // Made without Make, because this constructor takes the parent first and the count second,
    // while Make passes the parent last. Name and tag are therefore set by hand.
    auto* group = new TOptionsRadioGroup(page, 2);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    group->setProperty(kTagProperty, 61);
    for (int i = 0; i < 2; ++i) group->Item(i)->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
    b.Column().addWidget(group);
    auto* grid = new QGridLayout;
    grid->addWidget(b.Check(page, "CheckBox23", 63), 0, 0, 1, 2);
    QLabel* timeoutLabel = b.Label(page, "LabelMinimizeTimeout");
    QSpinBox* timeout = b.Spin(page, "SpinEdit4", 64, 1, 999);
    timeoutLabel->setBuddy(timeout);
    grid->addWidget(timeoutLabel, 1, 0);
    grid->addWidget(timeout, 1, 1);
    grid->setColumnStretch(2, 1);
    b.Column().addLayout(grid);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(b.Make<QPushButton>(page, "Button6", 0));
    buttonRow->addStretch();
    b.Column().addLayout(buttonRow);
    b.Finish();
  }
}

// May be run again: the day names are rebuilt with the chosen entry kept, while time boxes that
// are already filled are left as they are.
void TfrmOptions::FillDayAndTimeLists() {
  const QLocale locale;
  auto& days = Control<QComboBox>("ComboBox5");
  // Must be read before clear(), which drops the selection. On the first run the box is empty and
  // this is -1, so setting it back below leaves no day selected, although adding the first entry
  // had selected it.
  const int dayIndex = days.currentIndex();
  days.clear();
  // QLocale counts Monday as 1 and Sunday as 7, but the list starts with Sunday: entry 0 is
  // Sunday, 1 is Monday and 6 is Saturday.
  days.addItem(locale.dayName(7, QLocale::LongFormat));
  for (int day = 1; day <= 6; ++day) days.addItem(locale.dayName(day, QLocale::LongFormat));
  days.setCurrentIndex(dayIndex);
  for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox6", "ComboBox7"}) {
    auto& box = Control<QComboBox>(name);
    // 49 entries are the 48 half hours of a day plus its end. Skipping a filled box avoids adding
    // them twice and keeps its selection.
    if (box.count() == 49) continue;
    for (int i = 0; i <= 48; ++i) {
      // Entry 48 is the end of the day, written as midnight.
      const QTime time = QTime(0, 0).addSecs(i * 30 * 60);
      // The index counts half hours: entry 17 is 17 * 1800 = 30600 seconds, or 08:30. At entry 48
      // the 86400 seconds wrap round to 00:00, so it reads the same as entry 0 and only the index
      // tells them apart.
      box.addItem(locale.toString(time, QLocale::ShortFormat));
    }
  }
}

// Works in two steps: captions and hints found by object name for every named descendant, then the
// texts that need their own rule, such as list entries and page names. It changes texts in place
// and leaves selections alone, so it can be run again with other texts.
void TfrmOptions::UpdateStrings() {
  const TLocalizedTexts& texts = Texts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  const QString captionSuffix = QStringLiteral(".Caption");
  const QString hintSuffix = QStringLiteral(".Hint");
  for (QWidget* widget : findChildren<QWidget*>()) {
    const QString name = widget->objectName();
    if (name.isEmpty()) continue;
    // A control without a caption entry keeps the text it was built with, such as the dots of the
    // browse buttons.
    if (texts.Contains(name + captionSuffix)) {
      const QString caption = texts.Text(name + captionSuffix);
      // QAbstractButton covers check boxes, radio buttons, push buttons and tool buttons alike.
      // Widgets of other kinds get no caption even if an entry exists.
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(caption);
      } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(caption);
      } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(caption.trimmed());
      }
    }
    if (texts.Contains(name + hintSuffix)) widget->setToolTip(texts.Text(name + hintSuffix));
    // The twelve edits share one hint and their browse buttons another. This comes after the
    // lookup by name, so the shared hint wins.
    if (name.startsWith(QLatin1String("FilenameEdit")))
      widget->setToolTip(texts.Text(name.endsWith(QLatin1String("Browse")) ? QStringLiteral("FilenameEditBrowse.Hint")
                                                                            : QStringLiteral("FilenameEdit.Hint")));
  }
  // Entry i gets the text named prefix plus i, so a box with five entries and the prefix "Pane"
  // needs Pane0 to Pane4. Replacing an entry's text keeps the selected index.
  auto fillEntries = [&texts](QComboBox& box, const char* prefix) {
    for (int i = 0; i < box.count(); ++i) box.setItemText(i, texts.Text(QLatin1String(prefix) + QString::number(i)));
  };
  for (const char* name : {"CBTopLeft", "CBTopRight", "CBBottomLeft", "CBBottomRight"})
    fillEntries(Control<QComboBox>(name), "Pane");
  fillEntries(Control<QComboBox>("SpTBXComboBox1"), "TaskColor");
  fillEntries(Control<QComboBox>("ComboBox8"), "Layout");
  // TOptionsRadioGroup has no Q_OBJECT macro, so findChild matches by QGroupBox and by name; no
  // other group box in the dialog may be called RadioGroup1.
  auto& group = Control<TOptionsRadioGroup>("RadioGroup1");
  for (int i = 0; i < 2; ++i) group.Item(i)->setText(texts.Text(QStringLiteral("UsePassword%1").arg(i)));
  Control<QLabel>("LabelWayland").setText(texts.Text(26));
  // The list's page names and hints.
  constexpr int kCaptions[kPageCount] = {0, 1, 5, 18, 19, 20, 21, 22, 23, 24};
  // Both tables are indexed by page and hold text numbers, so they must follow the order of the
  // blocks in MakePages. Page 2 uses text 5 for its name and its hint.
  constexpr int kHints[kPageCount] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int page = 0; page < kPageCount && page < m_list->count(); ++page) {
    m_list->item(page)->setText(texts.Text(kCaptions[page]));
    m_list->item(page)->setToolTip(texts.Text(kHints[page]));
  }
  m_list->setToolTip(texts.Text(QStringLiteral("ListView1.Hint")));
  // The list is as wide as its longest name in bold (a changed page), and
  // shows every page without scrolling.
  QFont bold = m_list->font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int width = 0;
  // Measures the names just set above, so it must come after them. The width starts from 0 each
  // time, which lets the list get narrower again when the names become shorter.
  for (int page = 0; page < m_list->count(); ++page)
    width = std::max(width, metrics.horizontalAdvance(m_list->item(page)->text()));
  const int frame = 2 * m_list->frameWidth();
  m_list->setFixedWidth(std::max(width + frame + metrics.averageCharWidth() * 3, m_list->minimumSizeHint().width()));
  // Row 0 stands for all rows. sizeHintForRow gives -1 for an empty list, and the font height then
  // serves as the lower bound. With rows of 20 pixels and a frame of 1 on each side, the result is
  // 20 * 10 + 2 = 202.
  m_list->setMinimumHeight(std::max(m_list->sizeHintForRow(0), metrics.height()) * kPageCount + frame);
  // No Contains test here: each of the four needs its object name set beforehand and a caption
  // entry under that name.
  for (QPushButton* button : {m_ok, m_cancel, m_apply, m_help})
    button->setText(texts.Text(button->objectName() + captionSuffix));
  // Comes last because this caption depends on whether the data file has a password, and must
  // replace whatever the loop over the names may have set.
  UpdatePasswordCaption();
}

}  // namespace zelvane
