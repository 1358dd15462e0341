/*
 * Asks whether closing the program should minimize it or exit, and hands the answer back as a
 * number. Each button's tag serves as both the stored choice and the dialog's result code, and
 * AskCloseAction reads the choice after the modal loop. It can save the answer as the CloseAction
 * setting, and it turns Cancel into an exception, so callers must expect EAbort as well as a
 * return value.
 */
#include "ui/dialogs/close_action.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/settings/program_settings.h"
#include "platform/exception.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"

namespace zelvane {
namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}

}  // namespace

// CustomizeWindowHint turns the default title bar extras off, so only the title itself is asked
// for.
TfrmCloseAction::TfrmCloseAction(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("frmCloseAction"));
  setWindowTitle(QStringLiteral("Close Zelvane"));
  m_label1 = new QLabel(QStringLiteral("What do you want to do?"), this);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_button1 = MakeButton(this, "Button1", QStringLiteral("&Minimize"));
  m_button2 = MakeButton(this, "Button2", QStringLiteral("E&xit"));
  m_button3 = MakeButton(this, "Button3", QStringLiteral("&Cancel"));
  m_alwaysCheckBox = new QCheckBox(QStringLiteral("Always do the same"), this);
  m_alwaysCheckBox->setObjectName(QStringLiteral("SpTBXCheckBox1"));

  const QSize buttonSize = UniformButtonSize({m_button1, m_button2, m_button3});
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  for (QPushButton* button : {m_button1, m_button2, m_button3}) {
    button->setMinimumSize(buttonSize);
    buttons->addWidget(button);
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->addWidget(m_label1);
  column->addLayout(buttons);
  column->addWidget(m_alwaysCheckBox);

  m_button1->setDefault(true);
  m_button1->setFocus();
  connect(m_button1, &QPushButton::clicked, this, [this] { Button1Click(Minimize); });
  connect(m_button2, &QPushButton::clicked, this, [this] { Button1Click(Exit); });
  connect(m_button3, &QPushButton::clicked, this, [this] { Button1Click(Cancel); });

  setFixedSize(sizeHint().expandedTo(kDesignedClientSize));
}

bool TfrmCloseAction::AlwaysDoTheSame() const {
  return m_alwaysCheckBox->isChecked();
}

void TfrmCloseAction::Button1Click(int tag) {
  m_choice = tag;
  done(tag);
}

// Closing through QDialog's own reject path ends here and is kept apart from the Cancel button: it
// reports NoChoice.
void TfrmCloseAction::reject() {
  m_choice = NoChoice;
  done(NoChoice);
}

void TfrmCloseAction::keyPressEvent(QKeyEvent* event) {
  // Button3 is the cancel button: Escape presses it.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // QDialog itself would answer Escape with reject and so NoChoice; clicking the button yields
    // Cancel instead.
    m_button3->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

int AskCloseAction() {
  int result = TfrmCloseAction::NoChoice;
  bool always = false;
  {
    // The inner block destroys the form before the setting is written or EAbort is thrown.
    TfrmCloseAction form;
    CenterOnMainWindow(form);
    form.exec();
    result = form.Choice();
    always = form.AlwaysDoTheSame();
  }
  // The test relies on the order of the constants: Minimize and Exit need values below Cancel to
  // be remembered.
  if (result < TfrmCloseAction::Cancel && always) {
    Settings().Values().SetValue(QStringLiteral("CloseAction"), result);
  }
  if (result == TfrmCloseAction::Cancel) throw platform::EAbort();
  return result;
}

}  // namespace zelvane
