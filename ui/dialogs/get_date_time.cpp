/*
 * Asks for a single moment with one picker for the day and one for the time. InputDateTime splits
 * the given value over the two pickers, runs the form, and on OK joins the picked parts again in a
 * copy of what was shown. The form only holds the widgets and their texts; UpdateStrings sets
 * those once during construction and again whenever the language changes.
 */
#include "ui/dialogs/get_date_time.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "data/shared/user_formats.h"
#include "data/texts/localized_texts.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"
#include "ui/controls/dialog_buttons.h"
#include "ui/controls/help_topic.h"
#include "ui/controls/dialog_fit.h"

namespace zelvane {

// One table serves all instances and is filled on first use. Its keys have to match those asked
// for in UpdateStrings.
TLocalizedTexts& TfrmGetDateTime::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmGetDateTime"),
                               {
                                   {"Caption", "Enter date and time"},
                                   {"DateTimePicker1.Hint", "Date"},
                                   {"DateTimePicker2.Hint", "Time"},
                                   {"Button1.Caption", "&Ok"},
                                   {"Button2.Caption", "&Cancel"},
                               });
  return texts;
}

TfrmGetDateTime::TfrmGetDateTime(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmGetDateTime"));
  m_dateTimePicker1 = new QDateEdit(this);
  m_dateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
  m_dateTimePicker1->setCalendarPopup(true);
  m_dateTimePicker1->setDisplayFormat(UserFormats().ShortDateFormat);
  m_dateTimePicker1->setDate(QDate::currentDate());
  m_dateTimePicker2 = new QTimeEdit(this);
  m_dateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
  m_dateTimePicker2->setDisplayFormat(UserFormats().ShortTimeFormat);
  const TOkCancelButtons buttons = MakeOkCancelButtons(*this);
  m_button1 = buttons.Ok;
  m_button2 = buttons.Cancel;
  // A shortcut owned by the dialog works whichever of its widgets has the focus, so the pickers
  // need no key handling of their own.
  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [] { ShowHelpTopic(kHelpContext); });

  auto* pickers = new QHBoxLayout;
  pickers->addWidget(m_dateTimePicker1, 1);
  pickers->addWidget(m_dateTimePicker2, 1);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(12);
  column->addLayout(pickers);
  column->addLayout(buttons.Row);

  setTabOrder(m_dateTimePicker1, m_dateTimePicker2);
  setTabOrder(m_dateTimePicker2, m_button1);
  setTabOrder(m_button1, m_button2);
  m_dateTimePicker1->setFocus();
  // Registered and first run after all widgets exist, since UpdateStrings touches both pickers and
  // both buttons. The callback uses this, so its link lives in the dialog.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

void TfrmGetDateTime::UpdateStrings() {
  setWindowTitle(Texts().Text(QStringLiteral("Caption")));
  m_dateTimePicker1->setToolTip(Texts().Text(QStringLiteral("DateTimePicker1.Hint")));
  m_dateTimePicker2->setToolTip(Texts().Text(QStringLiteral("DateTimePicker2.Hint")));
  m_button1->setText(Texts().Text(QStringLiteral("Button1.Caption")));
  m_button2->setText(Texts().Text(QStringLiteral("Button2.Caption")));
  // The buttons are measured with their new texts, and the dialog is then fitted to the result, so
  // this order has to stay.
  SetUniformButtonSize({m_button1, m_button2});
  FitDialogToContents(*this, kDesignedClientSize);
}

bool InputDateTime(QDateTime& value) {
  TfrmGetDateTime form;
  // An invalid value becomes midnight of the local calendar day, marked as UTC. That mark also
  // ends up in the result, because the picked value starts as a copy of this one.
  const QDateTime shown = value.isValid() ? value : QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC);
  form.DateTimePicker1().setDate(shown.date());
  form.DateTimePicker2().setTime(shown.time());
  CenterOnMainWindow(form);
  if (form.exec() != QDialog::Accepted) return false;
  // Starting from the shown value keeps its time spec while the day and time are replaced. A value
  // of 14:30 UTC with 16:00 picked becomes 16:00 UTC; a QDateTime built from just the two parts
  // would be local time.
  QDateTime picked = shown;
  picked.setDate(form.DateTimePicker1().date());
  picked.setTime(form.DateTimePicker2().time());
  value = picked;
  return true;
}

}  // namespace zelvane
