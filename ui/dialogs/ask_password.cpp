/*
 * Prompts for a password in a small modal dialog and hands the typed text to the caller. The
 * constructor builds and lays out the widgets, then registers for language changes and fills in
 * the texts through UpdateStrings, which runs again on each change. AskForPasswordForm covers the
 * whole life of one prompt: it creates the form, runs it, empties the edit through TakePassword
 * after either answer, and passes the text on only after OK.
 */
#include "ui/dialogs/ask_password.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

#include "data/texts/localized_texts.h"
#include "ui/controls/button_size.h"
#include "ui/controls/centring.h"

namespace zelvane {

namespace {

constexpr int kPictureSize = 32;
constexpr int kEditWidth = 180;

// The form's picture: a padlock, drawn at the screen's pixel ratio.
QPixmap Padlock(qreal ratio) {
  // The bitmap has 32 times ratio device pixels a side, 48 at a ratio of 1.5. Once the ratio is
  // set on it, the painter works in 32 x 32 logical units, so the shapes below need no scaling.
  QPixmap pixmap(QSize(kPictureSize, kPictureSize) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(90, 90, 90), 3));
  // Angles count in sixteenths of a degree, so this is the upper half of the ellipse. It ends at
  // half height, y = 3 + 16 / 2 = 11, where the two straight lines take over.
  painter.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
  painter.drawLine(QPointF(9, 11), QPointF(9, 15));
  painter.drawLine(QPointF(23, 11), QPointF(23, 15));
  painter.setPen(QPen(QColor(120, 90, 20), 1));
  painter.setBrush(QColor(230, 180, 50));
  // Painted after the lines, which reach y = 15, so that the body starting at y = 14 covers their
  // ends.
  painter.drawRoundedRect(QRectF(5, 14, 22, 16), 3, 3);
  painter.setBrush(QColor(90, 60, 10));
  painter.drawEllipse(QRectF(14, 19, 4, 4));
  painter.drawRect(QRectF(15, 22, 2, 4));
  return pixmap;
}

}  // namespace

TLocalizedTexts& TfrmAskPassword::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmAskPassword"),
                               {
                                   {"Caption", "Zelvane"},
                                   {"Label1.Caption", "Enter password"},
                                   {"Button1.Caption", "&Ok"},
                                   {"Button2.Caption", "&Cancel"},
                               });
  return texts;
}

TfrmAskPassword::TfrmAskPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmAskPassword"));
  m_image1 = new QLabel(this);
  m_image1->setObjectName(QStringLiteral("Image1"));
  m_image1->setFixedSize(kPictureSize, kPictureSize);
  m_image1->setPixmap(Padlock(devicePixelRatioF()));
  m_label1 = new QLabel(this);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_label1->setTextFormat(Qt::PlainText);
  m_edit1 = new QLineEdit(this);
  m_edit1->setObjectName(QStringLiteral("Edit1"));
  m_edit1->setEchoMode(QLineEdit::Password);
  // The stored form masks with "*", not the style's bullet.
  m_edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
  m_edit1->setMinimumWidth(kEditWidth);
  m_label1->setBuddy(m_edit1);
  m_button1 = new QPushButton(this);
  m_button1->setObjectName(QStringLiteral("Button1"));
  m_button1->setDefault(true);
  m_button2 = new QPushButton(this);
  m_button2->setObjectName(QStringLiteral("Button2"));
  connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(12);
  grid->addWidget(m_image1, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(m_label1, 0, 1);
  grid->addWidget(m_edit1, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_button1);
  buttons->addWidget(m_button2);
  grid->addLayout(buttons, 2, 0, 1, 2);
  // Ties the dialog to the layout's size hint: it follows longer or shorter texts, and the user
  // cannot resize it.
  grid->setSizeConstraint(QLayout::SetFixedSize);
  setTabOrder(m_edit1, m_button1);
  setTabOrder(m_button1, m_button2);

  // Registered only now because UpdateStrings uses the label and both buttons, which must exist by
  // then.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
  m_edit1->setFocus();
}

void TfrmAskPassword::UpdateStrings() {
  const TLocalizedTexts& texts = Texts();
  setWindowTitle(texts.Text(QStringLiteral("Caption")));
  m_label1->setText(texts.Text(QStringLiteral("Label1.Caption")));
  m_button1->setText(texts.Text(QStringLiteral("Button1.Caption")));
  m_button2->setText(texts.Text(QStringLiteral("Button2.Caption")));
  SetUniformButtonSize({m_button1, m_button2});
  adjustSize();
}

QString TfrmAskPassword::TakePassword() {
  // Read before the clear; the returned string keeps its characters, and a second call returns an
  // empty one.
  QString typed = m_edit1->text();
  m_edit1->clear();
  return typed;
}

bool AskForPasswordForm(QString& password) {
  TfrmAskPassword form;
  form.Edit1().clear();
  // The size is settled before the form is placed, as a later change would leave it off centre.
  form.adjustSize();
  CenterOnMainWindow(form);
  // In front of every window once it shows (exec shows it modal).
  QTimer::singleShot(0, &form, [&form] {
    form.raise();
    form.activateWindow();
  });
  const bool ok = form.exec() == QDialog::Accepted;
  QString typed = form.TakePassword();
  // After Cancel the caller's string stays as it was. After OK the swap leaves the caller's former
  // text in typed.
  if (ok) password.swap(typed);
  typed.fill(QChar(u'\0'));
  return ok;
}

}  // namespace zelvane
