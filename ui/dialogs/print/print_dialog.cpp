// The print dialog's form: its controls, their layout and texts. What the
// controls do is in print_dialog_actions.cpp.
#include "ui/dialogs/print/print_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/shared/user_formats.h"
#include "ui/controls/button_size.h"
#include "ui/controls/themed_spin_edit.h"
#include "ui/dialogs/print/print_texts.h"

namespace zelvane {
namespace {

// The object name is more than a label for debugging: SetCaption and SetItems build their text
// keys from it, so renaming a control here cuts it off from its texts.
template <class T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = Named(new QLabel(parent), name);
  // Qt would otherwise guess the format, and a text that looks like markup would be rendered as
  // rich text instead of shown as written.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QDateEdit* MakeDatePicker(QWidget* parent, const char* name) {
  auto* picker = Named(new QDateEdit(parent), name);
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(UserFormats().ShortDateFormat);
  // The style gives the edit inside one dot less than the edit needs.
  picker->setMinimumHeight(picker->sizeHint().height() + 1);
  return picker;
}

// Radio buttons that exclude each other only among themselves, made in
// their box (a control made elsewhere and moved in stays hidden until the
// next events, and the form would be sized without it).
QWidget* RadioColumn(QWidget* parent, std::initializer_list<std::pair<QRadioButton**, const char*>> buttons) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  // Each entry pairs the address of a member with an object name. The new button is stored through
  // that address, so the members are set once this returns, and the order of the list is the order
  // on screen.
  for (const auto& [slot, name] : buttons) {
    *slot = Named(new QRadioButton(box), name);
    column->addWidget(*slot);
  }
  return box;
}

// "From" and "To" with their pickers, one pair a row.
QGridLayout* DateRows(QLabel* fromLabel, QDateEdit* from, QLabel* toLabel, QDateEdit* to) {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->addWidget(fromLabel, 0, 0);
  grid->addWidget(from, 0, 1);
  grid->addWidget(toLabel, 1, 0);
  grid->addWidget(to, 1, 1);
  grid->setColumnStretch(1, 1);
  return grid;
}

// Looks up "<object name>.Caption" and "<object name>.Hint", for example "Label9.Caption". Where a
// key is absent the widget keeps the text or tool tip it has. Check boxes, radio buttons, push
// buttons and tool buttons are all reached through QAbstractButton; a caption for another kind of
// widget, such as a tab page, has no effect here.
void SetCaption(QWidget* widget, const TLocalizedTexts& texts) {
  const QString name = widget->objectName();
  const QString caption = name + QStringLiteral(".Caption");
  const QString hint = name + QStringLiteral(".Hint");
  if (texts.Contains(caption)) {
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(texts.Text(caption));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(texts.Text(caption));
    if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(texts.Text(caption));
  }
  if (texts.Contains(hint)) widget->setToolTip(texts.Text(hint));
}

// Entries are added only up to `count` and then renamed in place, so a change of language keeps
// the user's selection. Keys run from 0, for example "ComboBox1.Items.0".
void SetItems(QComboBox* box, const TLocalizedTexts& texts, int count) {
  const QString prefix = box->objectName() + QStringLiteral(".Items.");
  while (box->count() < count) box->addItem(QString());
  for (int i = 0; i < count; ++i) box->setItemText(i, texts.Text(prefix + QString::number(i)));
}

}  // namespace

TfrmPrint::TfrmPrint(const TPrintSources& sources, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_sources(sources) {
  setObjectName(QStringLiteral("frmPrint"));

  // The tool bar along the top.
  m_label3 = MakeLabel(this, "Label3");
  m_edit1 = Named(new QLineEdit(this), "Edit1");
  m_edit1->setReadOnly(true);
  m_edit1->setMinimumWidth(140);
  m_toolButton8 = Named(new QToolButton(this), "ToolButton8");
  m_toolButton8->setText(QStringLiteral("..."));
  m_label13 = MakeLabel(this, "Label13");
  m_comboBox2 = Named(new QComboBox(this), "ComboBox2");
  // The index is the size less 6: 6 points is entry 0, 10 points entry 4 and 14 points entry 8.
  for (int size = 6; size <= 14; ++size) m_comboBox2->addItem(QString::number(size));
  m_label4 = MakeLabel(this, "Label4");
  m_spinEdit1 = Named(new TzqTBXSpinEdit(this), "SpinEdit1");
  m_spinEdit1->SetMinValue(1);
  m_spinEdit1->SetMaxValue(999);
  m_spinEdit1->SetValue(1);
  // Room for "999" and its button; the printer's name takes what is left.
  m_spinEdit1->setMaximumWidth(m_spinEdit1->minimumSizeHint().width() +
                               m_spinEdit1->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
  auto* toolBar = new QHBoxLayout;
  toolBar->setSpacing(2);
  toolBar->addWidget(m_label3);
  toolBar->addWidget(m_edit1, 1);
  toolBar->addWidget(m_toolButton8);
  toolBar->addWidget(m_label13);
  toolBar->addWidget(m_comboBox2);
  toolBar->addWidget(m_label4);
  toolBar->addWidget(m_spinEdit1);

  m_pageControl1 = Named(new QTabWidget(this), "PageControl1");
  m_pageControl1->tabBar()->setExpanding(true);
  // The order of the pages must match TTab (0 to 3), as the tab's index identifies the report. The
  // titles are empty here and filled in by UpdateStrings. addTab makes the tab widget the parent
  // of each page, which is why the pages are created without one.
  m_pageControl1->addTab(MakeTodoTab(), QString());
  m_pageControl1->addTab(MakeScheduleTab(), QString());
  m_pageControl1->addTab(MakeContactsTab(), QString());
  m_pageControl1->addTab(MakeNotesTab(), QString());

  m_button3 = Named(new QPushButton(this), "Button3");
  m_button1 = Named(new QPushButton(this), "Button1");
  m_button2 = Named(new QPushButton(this), "Button2");
  m_button4 = Named(new QPushButton(this), "Button4");
  m_button1->setDefault(true);
  // In a dialog an auto-default button becomes the default while it has the focus. With this off
  // for the other three, Enter still presses Button1 when one of them is focused.
  for (QPushButton* button : {m_button3, m_button1, m_button2, m_button4}) button->setAutoDefault(false);
  m_button1->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_button3);
  buttons->addStretch(1);
  buttons->addWidget(m_button1);
  buttons->addWidget(m_button2);
  buttons->addWidget(m_button4);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->setSpacing(6);
  column->addLayout(toolBar);
  column->addWidget(m_pageControl1, 1);
  column->addLayout(buttons);

  connect(m_toolButton8, &QToolButton::clicked, this, [this] { ToolButton8Click(); });
  // Connected after the tabs were added, because adding the first tab already changes the current
  // index and would run the handler on a half-built form.
  connect(m_pageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  // Chosen by the user only: choosing in code runs nothing.
  connect(m_reportType, &QComboBox::activated, this, [this] { SpTBXComboBox1Change(); });
  connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(m_button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(m_button2, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_button4, &QPushButton::clicked, this, [this] { Button4Click(); });

  // Both this and the direct call need every control to exist, since UpdateStrings reaches into
  // all the tabs. The direct call gives the form its first texts; the observer repeats it when the
  // language changes.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
  // Has to follow UpdateStrings: the report type box and ComboBox1 have no entries until SetItems
  // has added them, so there would be nothing to select.
  ApplyDefaults();
  ShowPrinterName();
  // UpdateStrings has already fitted the window once; this fits it again with the defaults and the
  // printer's name in place.
  FitContents();
}

TfrmPrint::~TfrmPrint() = default;

// Builds the page as a stack of two: the options at index 0 and the explanation panel at index 1.
// The label and the report type box stay outside the stack, so the user can still choose another
// type while the panel covers the options.
QWidget* TfrmPrint::MakeTodoTab() {
  auto* tab = Named(new QWidget, "TabSheet1");
  m_label9 = MakeLabel(tab, "Label9");
  m_reportType = Named(new QComboBox(tab), "SpTBXComboBox1");

  // Made without a parent; the stack below takes it over, as it does Panel1.
  auto* options = new QWidget;
  QWidget* which = RadioColumn(options, {{&m_radioButton4, "RadioButton4"},
                                         {&m_todoFiltered, "SpTBXRadioButton1"},
                                         {&m_radioButton5, "RadioButton5"},
                                         {&m_radioButton6, "RadioButton6"}});
  m_label5 = MakeLabel(options, "Label5");
  m_label6 = MakeLabel(options, "Label6");
  m_tasksDTP1 = MakeDatePicker(options, "TasksDTP1");
  m_tasksDTP2 = MakeDatePicker(options, "TasksDTP2");
  m_comboBox1 = Named(new QComboBox(options), "ComboBox1");
  auto* left = new QVBoxLayout;
  left->addWidget(which);
  left->addLayout(DateRows(m_label5, m_tasksDTP1, m_label6, m_tasksDTP2));
  left->addWidget(m_comboBox1);
  left->addStretch(1);

  // Qt's Tab key order follows the order of creation, so the boxes are created in the same order
  // in which they are laid out below.
  m_checkBox3 = Named(new QCheckBox(options), "CheckBox3");
  m_checkBox8 = Named(new QCheckBox(options), "CheckBox8");
  m_checkBox1 = Named(new QCheckBox(options), "CheckBox1");
  m_checkBox4 = Named(new QCheckBox(options), "CheckBox4");
  m_checkBox2 = Named(new QCheckBox(options), "CheckBox2");
  m_summariesOnly = Named(new QCheckBox(options), "SpTBXCheckBox1");
  m_radioGroup1 = Named(new QGroupBox(options), "RadioGroup1");
  // These two have the group box as their parent, so choosing one leaves the column of radio
  // buttons on the left alone. Their texts come from the "RadioGroup1.Items" keys, which
  // UpdateStrings sets directly.
  m_groupByCategory = Named(new QRadioButton(m_radioGroup1), "RadioGroup1Item0");
  m_groupByAssignee = Named(new QRadioButton(m_radioGroup1), "RadioGroup1Item1");
  auto* groupColumn = new QVBoxLayout(m_radioGroup1);
  groupColumn->setSpacing(2);
  groupColumn->addWidget(m_groupByCategory);
  groupColumn->addWidget(m_groupByAssignee);
  auto* right = new QVBoxLayout;
  right->setSpacing(2);
  for (QCheckBox* box : {m_checkBox3, m_checkBox8, m_checkBox1, m_checkBox4, m_checkBox2, m_summariesOnly}) {
    right->addWidget(box);
  }
  right->addWidget(m_radioGroup1);
  right->addStretch(1);

  auto* optionColumns = new QHBoxLayout(options);
  optionColumns->setContentsMargins(0, 0, 0, 0);
  optionColumns->addLayout(left, 1);
  optionColumns->addSpacing(12);
  optionColumns->addLayout(right, 1);

  // The explanation of report type 3, shown over the options.
  m_panel1 = Named(new QFrame, "Panel1");
  m_panel1->setFrameShape(QFrame::StyledPanel);
  m_label10 = MakeLabel(m_panel1, "Label10");
  m_label10->setAlignment(Qt::AlignCenter);
  m_label10->setWordWrap(true);
  auto* panelLayout = new QVBoxLayout(m_panel1);
  panelLayout->addWidget(m_label10);

  m_todoStack = new QStackedWidget(tab);
  m_todoStack->addWidget(options);
  m_todoStack->addWidget(m_panel1);

  auto* grid = new QGridLayout(tab);
  grid->addWidget(m_label9, 0, 0);
  grid->addWidget(m_reportType, 0, 1);
  // Spans both columns under the label and the report type box; the stretch on row 1 gives the
  // stack the spare height.
  grid->addWidget(m_todoStack, 1, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(1, 1);

  // toggled fires when the button is chosen and again when another in its column replaces it, so
  // one handler both enables and disables the date range.
  connect(m_radioButton6, &QRadioButton::toggled, this, [this](bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_label5, m_label6, m_tasksDTP1, m_tasksDTP2}) w->setEnabled(on);
  });
  return tab;
}

QWidget* TfrmPrint::MakeScheduleTab() {
  auto* tab = Named(new QWidget, "TabSheet2");
  // The two buttons sit in a box of their own, which keeps their choice apart from those of the
  // other tabs.
  QWidget* which = RadioColumn(tab, {{&m_scheduleAll, "SpTBXRadioButton5"}, {&m_scheduleFiltered, "SpTBXRadioButton4"}});
  m_label7 = MakeLabel(tab, "Label7");
  m_label8 = MakeLabel(tab, "Label8");
  m_scheduleDTP1 = MakeDatePicker(tab, "ScheduleDTP1");
  m_scheduleDTP2 = MakeDatePicker(tab, "ScheduleDTP2");
  m_checkBox6 = Named(new QCheckBox(tab), "CheckBox6");
  m_checkBox7 = Named(new QCheckBox(tab), "CheckBox7");
  m_checkBox5 = Named(new QCheckBox(tab), "CheckBox5");
  auto* left = new QVBoxLayout;
  left->addWidget(which);
  left->addLayout(DateRows(m_label7, m_scheduleDTP1, m_label8, m_scheduleDTP2));
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  for (QCheckBox* box : {m_checkBox6, m_checkBox7, m_checkBox5}) right->addWidget(box);
  right->addStretch(1);
  auto* columns = new QHBoxLayout(tab);
  columns->addLayout(left, 1);
  columns->addSpacing(12);
  columns->addLayout(right, 1);
  return tab;
}

QWidget* TfrmPrint::MakeContactsTab() {
  auto* tab = Named(new QWidget, "TabSheet3");
  auto* column = new QVBoxLayout(tab);
  // RadioColumn sets both members and returns the box that holds them; the layout takes the box
  // straight away.
  column->addWidget(RadioColumn(tab, {{&m_contactsAll, "SpTBXRadioButton2"}, {&m_contactsSelected, "SpTBXRadioButton3"}}));
  column->addStretch(1);
  return tab;
}

QWidget* TfrmPrint::MakeNotesTab() {
  auto* tab = Named(new QWidget, "TabSheet4");
  QWidget* which = RadioColumn(
      tab, {{&m_radioButton1, "RadioButton1"}, {&m_radioButton2, "RadioButton2"}, {&m_radioButton3, "RadioButton3"}});
  m_label1 = MakeLabel(tab, "Label1");
  m_label2 = MakeLabel(tab, "Label2");
  m_notesDTP1 = MakeDatePicker(tab, "NotesDTP1");
  m_notesDTP2 = MakeDatePicker(tab, "NotesDTP2");
  auto* left = new QVBoxLayout;
  left->addWidget(which);
  left->addLayout(DateRows(m_label1, m_notesDTP1, m_label2, m_notesDTP2));
  left->addStretch(1);
  auto* columns = new QHBoxLayout(tab);
  columns->addLayout(left, 1);
  // An empty right half keeps the options as wide as the left column of the To-do and Schedule
  // tabs, instead of stretching the date pickers across the page.
  columns->addStretch(1);
  // The same rule as on the To-do tab: the date range can be edited only while the last radio
  // button is chosen.
  connect(m_radioButton3, &QRadioButton::toggled, this, [this](bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{m_label1, m_label2, m_notesDTP1, m_notesDTP2}) w->setEnabled(on);
  });
  return tab;
}

// Can run again at any time in the dialog's life, so it replaces texts in place and leaves the
// user's choices as they are.
void TfrmPrint::UpdateStrings() {
  const TLocalizedTexts& texts = PrintTexts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  // The search is recursive and also returns Qt's own inner widgets, such as the edit inside a
  // date picker; SetCaption changes only those whose names have texts.
  for (QWidget* widget : findChildren<QWidget*>()) SetCaption(widget, texts);
  // A tab's title belongs to the tab widget and not to the page, so SetCaption cannot set it. The
  // key is taken from the page's object name, for example "TabSheet1.Caption" for tab 0.
  for (int i = 0; i < 4; ++i) {
    m_pageControl1->setTabText(i, texts.Text(m_pageControl1->widget(i)->objectName() + QStringLiteral(".Caption")));
  }
  // The counts must match the number of "Items" texts for each box: report types 0 to 3, and 0 to
  // 2 for ComboBox1.
  SetItems(m_reportType, texts, 4);
  SetItems(m_comboBox1, texts, 3);
  m_groupByCategory->setText(texts.Text(QStringLiteral("RadioGroup1.Items.0")));
  m_groupByAssignee->setText(texts.Text(QStringLiteral("RadioGroup1.Items.1")));
  // Measured only after the captions are set, because the width a button needs depends on its
  // text.
  const QSize buttonSize = UniformButtonSize({m_button3, m_button1, m_button2, m_button4});
  for (QPushButton* button : {m_button3, m_button1, m_button2, m_button4}) button->setMinimumSize(buttonSize);
  FitContents();
}

// Works from the inside out: the controls are polished and report new sizes, the layouts drop the
// sizes they had cached, and only then is the top layout activated and the window sized. In
// another order the size would come from old hints.
void TfrmPrint::FitContents() {
  // Now, not at the next event: the controls' sizes change when the style
  // polishes them, and nested layouts still hold the old ones.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->ensurePolished();
    child->updateGeometry();
  }
  for (QLayout* nested : findChildren<QLayout*>()) nested->invalidate();
  layout()->activate();
  // A stacked page's hint can fall short of its least size: take both.
  setFixedSize(sizeHint().expandedTo(minimumSizeHint()).expandedTo(kDesignedClientSize));
}

// Gets only the keys that the focused control did not use itself. Keys other than F1 must go on to
// QDialog, which closes the dialog on Escape and presses the default button on Enter.
void TfrmPrint::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    Button4Click();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zelvane
