/*
 * Draws and runs the dialog that links the program's import fields to the columns of a CSV file.
 * The button handlers change the shared links model, whose three item models feed the lists, so
 * the lists are never filled by hand. Two delegates paint the rows. After a change the handlers
 * work out again which buttons are enabled, because a link can come or go while the selection
 * stays as it is. EditCsvFieldLinks runs the form modally.
 */
#include "ui/dialogs/import_csv.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "data/texts/localized_texts.h"
#include "exchange/csv/csv_field_links_model.h"
#include "exchange/csv/csv_import_fields.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/dialog_fit.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/themed_button.h"

namespace zelvane {

namespace {

// The row's background and text colour: the highlight colours when
// selected, else the window colours.
void PaintRowBackground(QPainter& painter, const QStyleOptionViewItem& option) {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  // The delegates do not call the base class to paint, so this fill is the whole background of the
  // row.
  painter.fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
}

constexpr int kTextMargin = 2;

// ListBox1 and ListBox2: a linked internal field in silver, struck through.
class TFieldDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    PaintRowBackground(*painter, option);
    QFont font = option.font;
    // Comes after the background so that silver replaces the highlight text colour too. A model
    // with no data for this role gives an invalid QVariant, which reads as false, and the row is
    // drawn plain.
    if (index.data(TCsvFieldLinksModel::LinkedRole).toBool()) {
      painter->setPen(QColor(0xC0, 0xC0, 0xC0));
      font.setStrikeOut(true);
    }
    painter->setFont(font);
    const QRect text = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const QString shown = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                        text.width());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
  }
};

// ListBox3: the internal caption left of "=", the column name right of it.
class TLinkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    PaintRowBackground(*painter, option);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    const QRect row = option.rect;
    const QString equals = QStringLiteral("=");
    const int equalsWidth = metrics.horizontalAdvance(equals);
    // Both sides get the same width, so "=" stays in the middle whatever the texts are. For a row
    // from 0 to 299 and a sign 8 wide, side is 146 - 10 = 136: left covers 2 to 135, right covers
    // 164 to 297, and middle takes the 28 pixels between them. The max calls keep the side widths
    // from going negative in a very narrow row.
    const int side = std::max(0, (row.width() - equalsWidth) / 2 - 10);
    const QRect left(row.left() + kTextMargin, row.top(), std::max(0, side - kTextMargin), row.height());
    const QRect right(row.right() + 1 - side, row.top(), std::max(0, side - kTextMargin), row.height());
    const QRect middle(left.right() + 1, row.top(), right.left() - left.right() - 1, row.height());
    const auto flags = Qt::AlignVCenter | Qt::TextSingleLine;
    auto draw = [&](const QRect& area, int role) {
      painter->drawText(area, Qt::AlignLeft | flags,
                        metrics.elidedText(index.data(role).toString(), Qt::ElideRight, area.width()));
    };
    draw(left, TCsvFieldLinksModel::InternalCaptionRole);
    painter->drawText(middle, Qt::AlignHCenter | flags, equals);
    draw(right, TCsvFieldLinksModel::ExternalNameRole);
    painter->restore();
  }
};

// setModel and setItemDelegate take no ownership: the model must outlive the list, and the
// delegate needs an owner of its own, here the form. Uniform sizes let the view measure one row
// for all, so the rows must share one height.
QListView* MakeList(QWidget* parent, const char* name, QAbstractItemModel& model, QStyledItemDelegate* delegate) {
  auto* list = new QListView(parent);
  list->setObjectName(QLatin1String(name));
  list->setModel(&model);
  list->setItemDelegate(delegate);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setUniformItemSizes(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return list;
}

TzqTBXButton* MakeButton(QWidget* parent, const char* name) {
  auto* button = new TzqTBXButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setFocusPolicy(Qt::StrongFocus);
  return button;
}

}  // namespace

TfrmImportCSV::TfrmImportCSV(TCsvFieldLinksModel& links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_links(links) {
  setObjectName(QStringLiteral("frmImportCSV"));
  m_label1 = new QLabel(this);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_label2 = new QLabel(this);
  m_label2->setObjectName(QStringLiteral("Label2"));
  auto* fieldDelegate = new TFieldDelegate(this);
  m_listBox1 = MakeList(this, "ListBox1", links.InternalFields(), fieldDelegate);
  m_listBox2 = MakeList(this, "ListBox2", links.ExternalFields(), fieldDelegate);
  m_listBox3 = MakeList(this, "ListBox3", links.LinkList(), new TLinkDelegate(this));
  m_label1->setBuddy(m_listBox1);
  m_label2->setBuddy(m_listBox2);
  m_speedButton1 = MakeButton(this, "SpeedButton1");
  m_speedButton3 = MakeButton(this, "SpeedButton3");
  m_speedButton2 = MakeButton(this, "SpeedButton2");
  // Nothing is selected yet, so there is nothing to link or remove; SpeedButton3 needs no
  // selection and stays enabled.
  m_speedButton1->setEnabled(false);
  m_speedButton2->setEnabled(false);
  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  m_button1 = buttons.Ok;
  m_button2 = buttons.Cancel;

  // A view gets its selection model in setModel, so these connections must follow MakeList, and a
  // later setModel would leave them on the old selection model. Both field lists share one handler
  // because adding a link depends on both selections.
  for (QListView* list : {m_listBox1, m_listBox2}) {
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListBox1Click(); });
  }
  connect(m_listBox3->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { ListBox3Click(); });
  // A row removed from under the selection changes it without a click.
  connect(&links.LinkList(), &QAbstractItemModel::rowsRemoved, this, [this] { ListBox3Click(); });
  connect(m_speedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(m_speedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(m_speedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->addWidget(m_label1, 0, 0);
  fields->addWidget(m_label2, 0, 1);
  fields->addWidget(m_listBox1, 1, 0);
  fields->addWidget(m_listBox2, 1, 1);
  fields->setColumnStretch(0, 1);
  fields->setColumnStretch(1, 1);
  fields->setRowStretch(1, 3);
  auto* linkButtons = new QHBoxLayout;
  linkButtons->addWidget(m_speedButton1);
  linkButtons->addWidget(m_speedButton3);
  linkButtons->addStretch(1);
  linkButtons->addWidget(m_speedButton2);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(8);
  column->addLayout(fields, 3);
  column->addLayout(linkButtons);
  column->addWidget(m_listBox3, 2);
  column->addLayout(buttons.Row);

  setTabOrder(m_listBox1, m_listBox2);
  setTabOrder(m_listBox2, m_speedButton1);
  setTabOrder(m_speedButton1, m_speedButton3);
  setTabOrder(m_speedButton3, m_speedButton2);
  setTabOrder(m_speedButton2, m_listBox3);
  setTabOrder(m_listBox3, m_button1);
  setTabOrder(m_button1, m_button2);
  m_listBox1->setFocus();
  // Registered after the widgets exist, because the callback touches them. The labels and buttons
  // have no captions of this form's table yet, so UpdateStrings must also run once directly.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

void TfrmImportCSV::UpdateStrings() {
  const TLocalizedTexts& texts = ImportCsvTexts();
  auto text = [&texts](const char* key) { return texts.Text(QLatin1String(key)); };
  setWindowTitle(CsvImportCaption(m_links.Links().Mode()));
  m_label1->setText(text("Label1.Caption"));
  m_label2->setText(text("Label2.Caption"));
  const std::pair<TzqTBXButton*, const char*> speedButtons[] = {
      {m_speedButton1, "SpeedButton1"}, {m_speedButton2, "SpeedButton2"}, {m_speedButton3, "SpeedButton3"}};
  for (const auto& [button, name] : speedButtons) {
    button->SetCaption(texts.Text(QLatin1String(name) + QStringLiteral(".Caption")));
    button->setToolTip(texts.Text(QLatin1String(name) + QStringLiteral(".Hint")));
  }
  SetUniformButtonSize({m_speedButton1, m_speedButton2, m_speedButton3});
  m_button1->setText(text("Button1.Caption"));
  m_button2->setText(text("Button2.Caption"));
  SetUniformButtonSize({m_button1, m_button2});
  // Captions of the internal fields follow the language too.
  for (QListView* list : {m_listBox1, m_listBox3}) list->viewport()->update();
  // Last, since the new captions and button sizes decide how much room the contents need.
  FitDialogToContents(*this, kDesignedClientSize);
}

int TfrmImportCSV::SelectedRow(const QListView& list) const {
  const QModelIndexList selected = list.selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.constFirst().row();
}

// A negative row clears the selection and the current item. Otherwise setCurrentIndex also selects
// the row, as the lists are in single selection mode, and a changed selection runs the list's
// handler.
void TfrmImportCSV::SelectRow(QListView& list, int row) {
  if (row < 0) {
    list.selectionModel()->clear();
    return;
  }
  list.setCurrentIndex(list.model()->index(row, 0));
}

// Runs on a selection change in either field list and after the links change. A list without a
// selection passes -1, so CanAddLink has to judge that value too.
void TfrmImportCSV::ListBox1Click() {
  m_speedButton1->setEnabled(m_links.CanAddLink(SelectedRow(*m_listBox1), SelectedRow(*m_listBox2)));
}

void TfrmImportCSV::ListBox3Click() { m_speedButton2->setEnabled(SelectedRow(*m_listBox3) >= 0); }

// The selection stays on the field just linked, so no selection signal comes and the button must
// be refreshed here.
void TfrmImportCSV::SpeedButton1Click() {
  m_links.AddLink(SelectedRow(*m_listBox1), SelectedRow(*m_listBox2));
  ListBox1Click();
}

// RemoveLink returns the row to select next. Add link is refreshed as well, because the internal
// field still selected above may be the one just freed, and no signal from the field lists would
// tell.
void TfrmImportCSV::SpeedButton2Click() {
  const int row = SelectedRow(*m_listBox3);
  if (row < 0) return;
  SelectRow(*m_listBox3, m_links.RemoveLink(row));
  ListBox1Click();
  ListBox3Click();
}

void TfrmImportCSV::SpeedButton3Click() {
  m_links.AutoConnect();
  ListBox1Click();
}

void TfrmImportCSV::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    ShowHelpTopic(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

// The handlers edit the model directly while the dialog is up, and nothing here takes those edits
// back on Cancel: after false, the model still holds the links as the user left them.
bool EditCsvFieldLinks(TCsvFieldLinksModel& links) {
  TfrmImportCSV form(links);
  CenterOnMainWindow(form);
  return form.exec() == QDialog::Accepted;
}

}  // namespace zelvane
