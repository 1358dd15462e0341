/*
 * Asks what to do about a data file that could not be opened, through a modal dialog whose result
 * is the code of the link clicked. The constructor builds the widgets once; UpdateStrings fills in
 * their texts and refits the size, first at construction and again at language changes.
 * ShowOpenTasks keeps the dialog on the stack and returns what exec() gives.
 */
#include "ui/main/open_tasks.h"

#include <QCloseEvent>
#include <QCommandLinkButton>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/controls/application.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_fit.h"
#include "ui/main/main_window_texts.h"

namespace zelvane {

namespace {

// The order must match TChoice, as index i becomes result 100 + i: "CreateNew" at index 2 gives
// 102. The names also form the object names and the text keys.
constexpr const char* kButtonNames[] = {"TryAgain", "OpenOther", "CreateNew", "Terminate"};
// Wide enough for the usual path on one line; longer ones wrap.
constexpr int kInstructionWidth = 420;

// The name may wrap after each folder separator (a zero-width space there).
QString WrappableName(const QString& fileName) {
  // Converted first, because the replacement below looks for the native separator.
  QString shown = QDir::toNativeSeparators(fileName);
  shown.replace(QDir::separator(), QString(QDir::separator()) + QChar(0x200B));
  return shown;
}

}  // namespace

TfrmOpenTasks::TfrmOpenTasks(const QString& fileName) : m_fileName(fileName) {
  setObjectName(QStringLiteral("OpenTasks"));
  setModal(true);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  m_icon = new QLabel(this);
  m_icon->setObjectName(QStringLiteral("IconImage"));
  const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                        .pixmap(QSize(extent, extent), devicePixelRatioF()));
  m_icon->setFixedSize(extent, extent);
  m_instruction = new QLabel(this);
  m_instruction->setObjectName(QStringLiteral("Instruction"));
  // Left to detect the format, QLabel could render a file name containing tags instead of showing
  // it.
  m_instruction->setTextFormat(Qt::PlainText);
  m_instruction->setWordWrap(true);
  m_instruction->setMinimumWidth(kInstructionWidth);
  auto* right = new QVBoxLayout;
  right->addWidget(m_instruction);
  right->addSpacing(8);
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    auto* button = new QCommandLinkButton(this);
    button->setObjectName(QString::fromLatin1(kButtonNames[i]) + QStringLiteral("Button"));
    const int choice = TryAgain + static_cast<int>(i);
    connect(button, &QCommandLinkButton::clicked, this, [this, choice] { done(choice); });
    right->addWidget(button);
    m_buttons[i] = button;
  }
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(m_icon, 0, Qt::AlignTop);
  layout->addLayout(right, 1);
  // UpdateStrings touches every widget, so both the observer and the first call come after they
  // are built.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

void TfrmOpenTasks::UpdateStrings() {
  const TLocalizedTexts& texts = MainWindowTexts();
  setWindowTitle(texts.Text(QStringLiteral("OpenTasks.Title")));
  m_instruction->setText(texts.Text(163) + QLatin1Char('\n') + WrappableName(m_fileName));
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i]->setText(texts.Text(QStringLiteral("OpenTasks.") + QString::fromLatin1(kButtonNames[i])));
    // A command link's height for a given width can be less than its hint,
    // which cuts its text's descenders: it keeps at least the hint.
    m_buttons[i]->setMinimumHeight(m_buttons[i]->sizeHint().height());
  }
  // Clears any minimum left from longer texts, so the dialog can shrink after a language change.
  setMinimumSize(0, 0);
  FitDialogToContents(*this, QSize(0, 0));
}

// Together with the empty reject(), this leaves the links' done() as the way out of exec().
void TfrmOpenTasks::closeEvent(QCloseEvent* event) { event->ignore(); }

int ShowOpenTasks(const QString& fileName) {
  TfrmOpenTasks dialog(fileName);
  CenterOnMainWindow(dialog);
  return dialog.exec();
}

}  // namespace zelvane
