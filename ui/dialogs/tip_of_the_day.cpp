/*
 * Builds the tip window in code and runs it modally. ShowTipsDialog loads the tips, constructs the
 * dialog, waits in exec and then copies the check box state and the next start index back to the
 * caller. In between, the buttons move the cursor and ShowTip puts the tip at its index into the
 * label, so the cursor alone decides what is shown.
 */
#include "ui/dialogs/tip_of_the_day.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/shared/folders.h"
#include "ui/dialogs/frame_texts.h"

namespace zelvane {

TTipOfTheDay::TTipOfTheDay(const QStringList& tips, bool showOnStartup, int tipIndex, QWidget* parent)
    : QDialog(parent), m_tips(tips), m_cursor(static_cast<int>(tips.size()), tipIndex) {
  setObjectName(QStringLiteral("TipOfTheDay"));
  const TLocalizedTexts& texts = FrameTexts();
  setWindowTitle(texts.Text(QStringLiteral("Tips.Caption")));
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  QPalette info = panel->palette();
  info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
  info.setColor(QPalette::WindowText, info.color(QPalette::ToolTipText));
  panel->setPalette(info);
  // A child widget shows its parent's background unless it fills its own; without this the panel's
  // tool-tip colour would not appear. The strip below needs the same.
  panel->setAutoFillBackground(true);
  auto* row = new QHBoxLayout(panel);
  auto* strip = new QWidget(panel);
  strip->setFixedWidth(40);
  QPalette stripPalette = strip->palette();
  stripPalette.setColor(QPalette::Window, QColor(0x2E, 0x7D, 0x5B));
  strip->setPalette(stripPalette);
  strip->setAutoFillBackground(true);
  row->addWidget(strip);
  auto* text = new QVBoxLayout;
  auto* title = new QLabel(texts.Text(QStringLiteral("Tips.DidYouKnow")), panel);
  title->setObjectName(QStringLiteral("Label1"));
  QFont big = title->font();
  big.setPointSize(16);
  big.setBold(true);
  title->setFont(big);
  text->addWidget(title);
  Label2 = new QLabel(panel);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setWordWrap(true);
  // Plain text keeps angle brackets or ampersands in a tip from being read as markup.
  Label2->setTextFormat(Qt::PlainText);
  Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont tipFont = Label2->font();
  tipFont.setPointSize(10);
  Label2->setFont(tipFont);
  text->addWidget(Label2, 1);
  row->addLayout(text, 1);
  layout->addWidget(panel, 1);
  auto* buttons = new QHBoxLayout;
  CheckBox1 = new QCheckBox(texts.Text(QStringLiteral("Tips.ShowOnStartup")), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  CheckBox1->setChecked(showOnStartup);
  buttons->addWidget(CheckBox1, 1);
  PreviousButton = new QPushButton(texts.Text(QStringLiteral("Tips.Previous")), this);
  PreviousButton->setObjectName(QStringLiteral("PreviousButton"));
  NextButton = new QPushButton(texts.Text(QStringLiteral("Tips.Next")), this);
  NextButton->setObjectName(QStringLiteral("NextButton"));
  CloseButton = new QPushButton(texts.Text(QStringLiteral("Tips.Close")), this);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  for (QPushButton* button : {PreviousButton, NextButton, CloseButton}) {
    // Push buttons in a QDialog are auto-default, so Enter would press one of them; with this off,
    // Enter presses none.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  layout->addLayout(buttons);
  connect(PreviousButton, &QPushButton::clicked, this, [this] {
    m_cursor.Previous();
    ShowTip();
  });
  connect(NextButton, &QPushButton::clicked, this, [this] {
    m_cursor.Next();
    ShowTip();
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  // Needs Label2, so it must follow the label's creation; it shows the starting tip before any
  // click.
  ShowTip();
  setMinimumSize(396, 256);
  // Room for five lines, measured after the font is set so that the 10 point size counts.
  Label2->setMinimumHeight(Label2->fontMetrics().lineSpacing() * 5);
}

bool TTipOfTheDay::ShowOnStartup() const { return CheckBox1->isChecked(); }

// QStringList::value gives an empty string for an index outside the list, so an empty tip list
// shows a blank label.
void TTipOfTheDay::ShowTip() { Label2->setText(m_tips.value(m_cursor.Index())); }

bool ShowTipsDialog(bool& showOnStartup, int& tipIndex, QWidget* parent, const QString& tipsFile) {
  const QString file = tipsFile.isEmpty() ? QDir(GetExeFolder()).filePath(FrameTexts().Text(QStringLiteral("Tips.File")))
                                          : tipsFile;
  const std::optional<QStringList> tips = LoadTips(file);
  if (!tips) return false;
  TTipOfTheDay dialog(*tips, showOnStartup, tipIndex, parent);
  dialog.exec();
  // The result of exec is not looked at: closing by button or by Escape stores both values alike.
  showOnStartup = dialog.ShowOnStartup();
  tipIndex = dialog.NextTipIndex();
  return true;
}

}  // namespace zelvane
