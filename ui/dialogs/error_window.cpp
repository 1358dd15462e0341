/*
 * Builds the error report dialog, runs it modally and hands the user's entries back to the caller.
 * ShowErrorReport creates the window from a TErrorRecord, waits for it to end and fills the record
 * from the widgets if the user accepted. The constructor makes and connects the widgets; from then
 * on UpdateSending decides whether Button2 can be pressed. ToggleDetails and the first showEvent
 * change the visibility of Panel1 and then size the window through FittingHeight, since the
 * wrapped labels make its height depend on its width.
 */
#include "ui/dialogs/error_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "data/window/error_report.h"
#include "ui/controls/application.h"
#include "ui/controls/centring.h"
#include "ui/controls/click_label.h"
#include "ui/dialogs/frame_texts.h"

namespace zelvane {

// ShowErrorReport sets this after an accepted, non-anonymous dialog, and the next constructor puts
// it into Edit1.
QString LastReportEmail;
QString LastReportSteps;

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, bool bold, const char* name = nullptr) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr) label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  // Label2 shows an arbitrary error message. With Qt's automatic format detection a text
  // containing angle brackets could be taken for markup and lose part of itself.
  label->setTextFormat(Qt::PlainText);
  if (bold) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

}  // namespace

// Reads the record during construction and keeps no reference to it; ShowErrorReport copies the
// answers back later. The layout owns the order on screen, so a new row belongs at the point where
// it should appear.
TfrmErrorWindow::TfrmErrorWindow(const TErrorRecord& record, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmErrorWindow"));
  const TLocalizedTexts& texts = FrameTexts();
  auto text = [&texts](const char* key) { return texts.Text(QString::fromLatin1(key)); };
  setWindowTitle(ApplicationTitle() + text("Error.Caption"));
  auto* layout = new QVBoxLayout(this);
  auto* header = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  header->addWidget(icon, 0, Qt::AlignTop);
  header->addWidget(MakeLabel(this, text("Error.Header"), false, "Label1"), 1);
  layout->addLayout(header);
  Label2 = MakeLabel(this, record.Message.isEmpty() ? text("Error.Unknown") : record.Message, false, "Label2");
  layout->addWidget(Label2);
  layout->addWidget(MakeLabel(this, text("Error.PleaseSend"), true));
  layout->addWidget(MakeLabel(this, text("Error.Explanation"), false));
  for (const char* point : {"Error.Point1", "Error.Point2", "Error.Point3", "Error.Point4"}) {
    layout->addWidget(MakeLabel(this, text(point), true));
  }
  auto* linkRow = new QHBoxLayout;
  Label9 = new TClickLabel(this);
  Label9->setObjectName(QStringLiteral("Label9"));
  Label9->setText(text("Error.Copy"));
  Label9->setCursor(Qt::PointingHandCursor);
  QFont underlined = Label9->font();
  underlined.setUnderline(true);
  Label9->setFont(underlined);
  QPalette blue = Label9->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  Label9->setPalette(blue);
  linkRow->addWidget(Label9);
  linkRow->addStretch(1);
  Button3 = new QPushButton(text("Error.DetailsClosed"), this);
  Button3->setObjectName(QStringLiteral("Button3"));
  // Push buttons in a QDialog are auto-default, so without this Enter in the address field could
  // open or close the details.
  Button3->setAutoDefault(false);
  linkRow->addWidget(Button3);
  layout->addLayout(linkRow);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  Memo2 = new QPlainTextEdit(Panel1);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setReadOnly(true);
  Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QStringLiteral("Monospace"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setPointSize(8);
  Memo2->setFont(fixed);
  Memo2->setPlainText(record.ReportText);
  Memo2->setFixedHeight(160);
  panelLayout->addWidget(Memo2);
  layout->addWidget(Panel1);
  layout->addWidget(MakeLabel(this, text("Error.Steps"), false));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setFixedHeight(70);
  layout->addWidget(Memo1);
  auto* mailRow = new QHBoxLayout;
  mailRow->addWidget(MakeLabel(this, text("Error.Email"), false));
  Edit1 = new QLineEdit(LastReportEmail, this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  mailRow->addWidget(Edit1, 1);
  layout->addLayout(mailRow);
  CheckBox1 = new QCheckBox(text("Error.Anonymous"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  QFont bold = CheckBox1->font();
  bold.setBold(true);
  CheckBox1->setFont(bold);
  layout->addWidget(CheckBox1);
  layout->addWidget(MakeLabel(this, text("Error.EmailHint"), true));
  CheckBox2 = new QCheckBox(text("Error.Screenshot"), this);
  CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
  layout->addWidget(CheckBox2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  Button2 = new QPushButton(text("Error.Send"), this);
  Button2->setObjectName(QStringLiteral("Button2"));
  Button1 = new QPushButton(text("Error.DontSend"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  layout->addLayout(buttons);

  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  connect(Button3, &QPushButton::clicked, this, &TfrmErrorWindow::ToggleDetails);
  // Takes the text from Memo2, so copying works while Panel1 is hidden too.
  connect(Label9, &TClickLabel::clicked, this, [this] { QApplication::clipboard()->setText(Memo2->toPlainText()); });
  connect(Edit1, &QLineEdit::textChanged, this, &TfrmErrorWindow::UpdateSending);
  // Qt emits clicked for a user's click or click(), not for setChecked, so code that ticks the box
  // with setChecked leaves Edit1 and Button2 as they were.
  connect(CheckBox1, &QCheckBox::clicked, this, &TfrmErrorWindow::UpdateSending);
  // Edit1 got its text before textChanged was connected, so the starting state has to be worked
  // out once here. A remembered plausible address enables Button2 at once.
  UpdateSending();
  setMinimumWidth(541);
}

void TfrmErrorWindow::showEvent(QShowEvent* event) {
  // Collapsed when it opens.
  if (!m_shownOnce) {
    // A later show, such as after the window was hidden, must not collapse details the user has
    // opened.
    m_shownOnce = true;
    Panel1->hide();
    // The order matters: adjustSize settles the width with the panel gone, and FittingHeight then
    // measures the wrapped texts at that width.
    adjustSize();
    resize(width(), FittingHeight());
  }
  QDialog::showEvent(event);
}

// As tall as the texts need at the present width: wrapped texts grow with a
// translation, which a size hint taken at another width misses.
int TfrmErrorWindow::FittingHeight() {
  // Discards cached size hints, so that the panel's present visibility and the present texts are
  // counted.
  layout()->invalidate();
  // The larger value wins: if the wrapped texts need 420 pixels at this width and the minimum is
  // 390, the result is 420.
  return std::max(layout()->totalHeightForWidth(width()), layout()->totalMinimumSize().height());
}

// Asks about the panel relative to the dialog, so the answer does not depend on the dialog itself
// being on screen, as isVisible would.
bool TfrmErrorWindow::DetailsShown() const { return Panel1->isVisibleTo(this); }

void TfrmErrorWindow::ToggleDetails() {
  const TLocalizedTexts& texts = FrameTexts();
  const bool show = !DetailsShown();
  Panel1->setVisible(show);
  Button3->setText(texts.Text(show ? QStringLiteral("Error.DetailsOpen") : QStringLiteral("Error.DetailsClosed")));
  // Measured after setVisible, so the height already includes or drops the panel with its 160
  // pixel memo. The width stays as the user left it.
  ResizeAroundCentre(*this, QSize(width(), FittingHeight()));
}

// An anonymous report needs no address, so the tick alone enables Button2. Edit1 is disabled but
// keeps its text, and unticking the box brings the same address back into the check.
void TfrmErrorWindow::UpdateSending() {
  Edit1->setEnabled(!CheckBox1->isChecked());
  Button2->setEnabled(CheckBox1->isChecked() || IsPlausibleEmail(Edit1->text()));
}

// Blocks until the dialog ends. When the user declines, it returns false with the record and both
// remembered strings unchanged.
bool ShowErrorReport(TErrorRecord& record, QWidget* parent) {
  QApplication::beep();
  TfrmErrorWindow dialog(record, parent);
  if (dialog.exec() != QDialog::Accepted) return false;
  record.Screenshot = dialog.CheckBox2->isChecked();
  record.Steps = dialog.Memo1->toPlainText();
  // Edit1 may still hold an address while the box is ticked, so the box decides, not the text. The
  // remembered address is left alone in that case and is offered again next time.
  record.Email = dialog.CheckBox1->isChecked() ? QString() : dialog.Edit1->text();
  if (!dialog.CheckBox1->isChecked()) LastReportEmail = dialog.Edit1->text();
  LastReportSteps = record.Steps;
  return true;
}

}  // namespace zelvane
