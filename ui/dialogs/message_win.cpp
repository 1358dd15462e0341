/*
 * Builds one modal form with all its controls once, then fits it to each message. Execute calls
 * LayOut, which sets the texts, measures the controls, has LayOutMessage compute the rectangles
 * and applies them; exec then blocks until a button or reject() calls done() with the result. The
 * table of button kinds and the array of buttons share one index, which ties a button to its
 * caption and result. The free functions each use a box of their own, so no state passes from one
 * question to the next.
 */
#include "ui/dialogs/message_win.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "data/shared/text_routines.h"
#include "data/texts/data_module_texts.h"
#include "ui/controls/application.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/click_label.h"
#include "ui/controls/help_topic.h"
#include "ui/dialogs/message_layout.h"

namespace zelvane {
namespace {

struct TButtonKind {
  TMsgDlgBtn Button;
  int Result;  // mrNone: the button does not close the box
  int Ids;     // caption in siLang_DM
  const char* Name;
};

// The layout order.
constexpr std::array<TButtonKind, TMessageWin::kButtonCount> kButtonKinds{{
    {TMsgDlgBtn::mbYes, mrYes, 1, "Yes"},
    {TMsgDlgBtn::mbNo, mrNo, 13, "No"},
    {TMsgDlgBtn::mbOK, mrOk, 16, "OK"},
    {TMsgDlgBtn::mbCancel, mrCancel, 17, "Cancel"},
    {TMsgDlgBtn::mbHelp, mrNone, 18, "Help"},
    {TMsgDlgBtn::mbAbort, mrAbort, 19, "Abort"},
    {TMsgDlgBtn::mbRetry, mrRetry, 20, "Retry"},
    {TMsgDlgBtn::mbIgnore, mrIgnore, 21, "Ignore"},
}};

constexpr int kDontAskIds = 0;
// Room kept between a wrapped message box and the screen's edges, for the
// window frame.
constexpr int kScreenGap = 32;

// The form: closing it any way but by a button is Cancel, F1 opens help.
class TMessageForm : public QDialog {
 public:
  explicit TMessageForm(const TMessageWin& owner) : m_owner(owner) {}
  // QDialog sends both Escape and the title bar's close button through reject(), so this one
  // override covers them. The base version would end with QDialog's own Rejected code instead of
  // mrCancel.
  void reject() override { done(mrCancel); }

 protected:
  // Only F1 without modifiers is taken; other keys must reach QDialog, which handles Enter and
  // Escape.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
      ShowHelpTopic(m_owner.HelpContext());
      return;
    }
    QDialog::keyPressEvent(event);
  }

 private:
  const TMessageWin& m_owner;
};

QStyle::StandardPixmap StandardIconOf(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning:
      return QStyle::SP_MessageBoxWarning;
    case TMsgDlgType::mtError:
      return QStyle::SP_MessageBoxCritical;
    case TMsgDlgType::mtInformation:
      return QStyle::SP_MessageBoxInformation;
    case TMsgDlgType::mtConfirmation:
    case TMsgDlgType::mtCustom:
      break;
  }
  // Confirmation ends here; custom never does, since IconOf answers it with the program's icon
  // first.
  return QStyle::SP_MessageBoxQuestion;
}

QIcon IconOf(const QWidget& form, TMsgDlgType type) {
  if (type == TMsgDlgType::mtCustom) return QApplication::windowIcon();
  return form.style()->standardIcon(StandardIconOf(type), nullptr, &form);
}

}  // namespace

// The form gets *this before the members are set, which works because its constructor only stores
// the reference. All controls are children of the form and are deleted with it, so the raw
// pointers need no clean-up.
TMessageWin::TMessageWin() : m_form(std::make_unique<TMessageForm>(*this)) {
  m_form->setObjectName(QStringLiteral("MessageWin"));
  m_messageLabel = new QLabel(m_form.get());
  m_messageLabel->setObjectName(QStringLiteral("MessageLabel"));
  m_messageLabel->setTextFormat(Qt::PlainText);
  m_messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_iconImage = new QLabel(m_form.get());
  m_iconImage->setObjectName(QStringLiteral("IconImage"));
  m_dontAskCheckBox = new QCheckBox(m_form.get());
  m_dontAskCheckBox->setObjectName(QStringLiteral("DontAskCheckBox"));
  m_dontAskCheckBox->hide();
  m_dontAskLabel = new TClickLabel(m_form.get());
  m_dontAskLabel->setObjectName(QStringLiteral("DontAskLabel"));
  m_dontAskLabel->setTextFormat(Qt::PlainText);
  m_dontAskLabel->hide();
  // The text is a label of its own, not the check box's caption, so a click on it has to be passed
  // on.
  QObject::connect(m_dontAskLabel, &TClickLabel::clicked, m_dontAskCheckBox, &QCheckBox::toggle);

  for (std::size_t k = 0; k < kButtonKinds.size(); ++k) {
    const TButtonKind& kind = kButtonKinds[k];
    auto* button = new QPushButton(m_form.get());
    button->setObjectName(QStringLiteral("Button") + QLatin1String(kind.Name));
    button->hide();
    if (kind.Result == mrNone) {
      // m_helpContext is read at the click, not copied here, because LayOut sets it later.
      QObject::connect(button, &QPushButton::clicked, m_form.get(), [this] { ShowHelpTopic(m_helpContext); });
    } else {
      QObject::connect(button, &QPushButton::clicked, m_form.get(), [this, result = kind.Result] {
        m_form->done(result);
      });
    }
    m_buttons[k] = button;
  }
}

TMessageWin::~TMessageWin() = default;

QPushButton& TMessageWin::Button(TMsgDlgBtn button) {
  for (std::size_t k = 0; k < kButtonKinds.size(); ++k) {
    if (kButtonKinds[k].Button == button) return *m_buttons[k];
  }
  return *m_buttons[0];
}

// Call this before LayOut or Execute: the sizes depend on whether the two controls are hidden, and
// LayOut does not show them itself.
void TMessageWin::ShowDontAsk() {
  m_dontAskCheckBox->show();
  m_dontAskLabel->show();
}

void TMessageWin::LayOut(const QString& message, const QString& caption, int helpContext, TMsgDlgButtons buttons,
                         TMsgDlgType dlgType) {
  QDialog& form = *m_form;
  // The font has to be set before anything is measured, since the size hints below depend on it.
  if (const QWidget* main = MainWindow(); main != nullptr) form.setFont(main->font());
  form.setWindowTitle(caption);
  m_helpContext = helpContext;

  // Texts first: every size below depends on them.
  m_dontAskLabel->setText(siLang_DM().Text(kDontAskIds));
  // The check box has no text of its own, so screen readers need the label's.
  m_dontAskCheckBox->setAccessibleName(m_dontAskLabel->text());
  std::vector<QPushButton*> requested;
  for (std::size_t k = 0; k < kButtonKinds.size(); ++k) {
    m_buttons[k]->setText(siLang_DM().Text(kButtonKinds[k].Ids));
    const bool wanted = buttons.testFlag(kButtonKinds[k].Button);
    m_buttons[k]->setVisible(wanted);
    // Clears the default left by an earlier LayOut on the same form, as another button may be
    // chosen this time.
    m_buttons[k]->setDefault(false);
    if (wanted) requested.push_back(m_buttons[k]);
  }

  const int iconExtent = form.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &form);
  const QSize iconSize(iconExtent, iconExtent);
  m_iconImage->setPixmap(IconOf(form, dlgType).pixmap(iconSize, form.devicePixelRatioF()));
  m_iconImage->setFixedSize(iconSize);

  // The label sizes itself to the text; only a text wider than the screen
  // allows wraps at the widest width that still fits.
  m_messageLabel->setWordWrap(false);
  m_messageLabel->setText(message);
  QSize labelSize = m_messageLabel->sizeHint();
  if (const QScreen* screen = ProgramScreen(); screen != nullptr) {
    // On a screen 1920 wide with a 32 pixel icon the limit is 1920 - 64 - 32 - 32 - 8 = 1784. The
    // floor of 200 keeps the width usable on a very narrow screen.
    const int widest = std::max(
        200, screen->availableGeometry().width() - 2 * kScreenGap - 2 * kMessageMargin - iconExtent - 8);
    if (labelSize.width() > widest) {
      // Wrapping must be on before the height is asked for: without it heightForWidth gives no
      // height for the wrapped text.
      m_messageLabel->setWordWrap(true);
      labelSize = QSize(widest, m_messageLabel->heightForWidth(widest));
    }
  }

  const int box = m_dontAskCheckBox->sizeHint().height();
  TMessageLayoutInput input;
  input.Icon = iconSize;
  input.Label = labelSize;
  // isHidden() rather than isVisible(): the form is not shown yet, so isVisible() would be false
  // even after ShowDontAsk.
  input.ShowCheckBox = !m_dontAskCheckBox->isHidden();
  input.CheckBox = QSize(box, box);
  input.ShowCheckLabel = !m_dontAskLabel->isHidden();
  input.CheckLabel = m_dontAskLabel->sizeHint();
  input.ButtonCount = static_cast<int>(requested.size());
  QSize buttonSize = kStandardButtonSize;
  // All the requested buttons share one size, large enough for the widest and the tallest of them.
  for (const QPushButton* button : requested) buttonSize = buttonSize.expandedTo(button->sizeHint());
  input.Button = buttonSize;

  const TMessageLayout layout = LayOutMessage(input);
  m_iconImage->setGeometry(layout.Icon);
  m_messageLabel->setGeometry(layout.Label);
  if (input.ShowCheckBox) m_dontAskCheckBox->setGeometry(layout.CheckBox);
  if (input.ShowCheckLabel) m_dontAskLabel->setGeometry(layout.CheckLabel);
  // ButtonCount was requested.size(), so both lists have the same length and order.
  for (std::size_t k = 0; k < requested.size(); ++k) requested[k]->setGeometry(layout.Buttons[k]);
  // The size has to be final before the form is centred.
  form.setFixedSize(layout.Client);
  CenterOnScreen(form);

  // The last shown of Yes, OK and Retry takes the focus, and Enter.
  QPushButton* focus = nullptr;
  // A later candidate replaces an earlier one: with Yes and Retry both requested, Retry gets the
  // focus.
  for (const TMsgDlgBtn candidate : {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry}) {
    if (buttons.testFlag(candidate)) focus = &Button(candidate);
  }
  if (focus != nullptr) {
    focus->setDefault(true);
    focus->setFocus();
  }
}

int TMessageWin::Execute(const QString& message, const QString& caption, int helpContext, TMsgDlgButtons buttons,
                         TMsgDlgType dlgType) {
  LayOut(message, caption, helpContext, buttons, dlgType);
  return m_form->exec();
}

int MessageDlg(const QString& message, TMsgDlgType dlgType, TMsgDlgButtons buttons, int helpContext) {
  TMessageWin messageWin;
  return messageWin.Execute(message, ApplicationTitle(), helpContext, buttons, dlgType);
}

void ShowExceptionMessage(const std::exception& error) {
  MessageDlg(DecodeUtf8OrCp1252(QByteArray(error.what())), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

int AskDontAskAgain(const QString& message, bool& dontAsk) {
  TMessageWin messageWin;
  messageWin.ShowDontAsk();
  const int result = messageWin.Execute(message, ApplicationTitle(), 0, TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo,
                                        TMsgDlgType::mtConfirmation);
  // The form outlives exec(), so the state can still be read here. It is passed on whatever the
  // answer was, also after No or Escape; the caller decides whether it counts.
  dontAsk = messageWin.DontAskCheckBox().isChecked();
  return result;
}

}  // namespace zelvane
