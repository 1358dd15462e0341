#include "ui/dialogs/progress_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStringList>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "data/texts/localized_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_fit.h"

namespace zelvane {
namespace {

// Room kept between the window and the screen's edges, for its frame.
constexpr int kScreenGap = 48;

// The one open window. One left open when the program ends is freed with
// the application while it still exists; after that it can only be dropped.
struct TOpenWindow {
  std::unique_ptr<TF_ProgressDialog> Window;
  ~TOpenWindow() {
    if (QCoreApplication::instance() == nullptr) static_cast<void>(Window.release());
  }
};

std::unique_ptr<TF_ProgressDialog>& OpenWindow() {
  static TOpenWindow open;
  return open.Window;
}

}  // namespace

TLocalizedTexts& TF_ProgressDialog::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_F_ProgressDialog"),
                               {
                                   {"Caption", "  Please wait ..."},
                                   {"Button1.Caption", "Cancel"},
                               });
  return texts;
}

TF_ProgressDialog::TF_ProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("F_ProgressDialog"));
  setModal(false);
  m_label1 = new QLabel(this);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_label1->setTextFormat(Qt::PlainText);
  m_progressBar1 = new QProgressBar(this);
  m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  m_progressBar1->setTextVisible(false);
  m_button1 = new QPushButton(this);
  m_button1->setObjectName(QStringLiteral("Button1"));
  connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(); });

  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  buttonRow->addWidget(m_button1);
  buttonRow->addStretch();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(6);
  column->addWidget(m_label1);
  column->addWidget(m_progressBar1);
  column->addLayout(buttonRow);

  SetMax(0);
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  setWindowTitle(Texts().Text(QStringLiteral("Caption")));
  UpdateStrings();
}

void TF_ProgressDialog::UpdateStrings() {
  m_button1->setText(Texts().Text(QStringLiteral("Button1.Caption")));
  m_button1->setMinimumSize(UniformButtonSize({m_button1}));
  FitDialogToContents(*this, kDesignedClientSize);
}


void TF_ProgressDialog::SetMax(int max) {
  m_max = std::max(max, 0);
  m_position = std::min(m_position, m_max);
  // A range of 0 to 0 would make the bar a busy indicator: show an empty bar.
  m_progressBar1->setRange(0, std::max(m_max, 1));
  m_progressBar1->setValue(m_position);
}

void TF_ProgressDialog::SetPosition(int position) {
  m_position = std::clamp(position, 0, m_max);
  m_progressBar1->setValue(m_position);
}

void TF_ProgressDialog::SetMessage(const QString& message) {
  m_message = message;
  // A line wider than the screen allows is shortened in the middle (a path
  // keeps its start and its file name); the whole text is the tooltip.
  int widest = 4 * kDesignedClientSize.width();
  if (const QScreen* screen = ProgramScreen(); screen != nullptr) {
    widest = std::max(kDesignedClientSize.width(), screen->availableGeometry().width() - 2 * kScreenGap);
  }
  const QFontMetrics metrics = m_label1->fontMetrics();
  QStringList lines = message.split(u'\n');
  bool shortened = false;
  for (QString& line : lines) {
    if (metrics.horizontalAdvance(line) <= widest) continue;
    line = metrics.elidedText(line, Qt::ElideMiddle, widest);
    shortened = true;
  }
  m_label1->setText(lines.join(u'\n'));
  m_label1->setToolTip(shortened ? message : QString());
  FitDialogToContents(*this, kDesignedClientSize);
}

void TF_ProgressDialog::Button1Click() {
  m_cancelled = true;
}

void TF_ProgressDialog::reject() {
  // Escape: the same as Cancel where the caller offers it; never a close.
  if (m_button1->isVisibleTo(this)) m_button1->click();
}

void TF_ProgressDialog::closeEvent(QCloseEvent* event) {
  // Only CloseProgressDialog ends the window; the caller still reports to it.
  event->ignore();
}

void ShowProgressDialog(const QString& caption, const QString& message, int max, bool canCancel) {
  CloseProgressDialog();
  auto window = std::make_unique<TF_ProgressDialog>();
  window->setWindowTitle(caption);
  window->Button1().setVisible(canCancel);
  window->SetMessage(message);
  window->SetMax(max);
  CenterOnMainWindow(*window);
  window->show();
  OpenWindow() = std::move(window);
  ProcessMessages();
}

void CloseProgressDialog() {
  if (std::unique_ptr<TF_ProgressDialog> window = std::move(OpenWindow())) window->hide();
}

void SetProgressMessage(const QString& message) {
  if (TF_ProgressDialog* window = ProgressDialog()) {
    window->SetMessage(message);
    ProcessMessages();
  }
}

void SetProgressMax(int max) {
  if (TF_ProgressDialog* window = ProgressDialog()) {
    window->SetMax(max);
    ProcessMessages();
  }
}

void StepProgress() {
  if (TF_ProgressDialog* window = ProgressDialog()) {
    if (window->Position() < window->Max()) window->SetPosition(window->Position() + 1);
    ProcessMessages();
  }
}

void SetProgressPosition(int position) {
  if (TF_ProgressDialog* window = ProgressDialog()) {
    window->SetPosition(position);
    ProcessMessages();
  }
}

bool ProgressCancelled() {
  const TF_ProgressDialog* window = ProgressDialog();
  return window == nullptr || window->Cancelled();
}

TF_ProgressDialog* ProgressDialog() {
  return OpenWindow().get();
}

}  // namespace zelvane
