/*
 * Creates actions and tool buttons whose object names serve as keys into the localized texts, with
 * ".Caption" or ".Hint" appended. SetActionTexts finds the actions again by those names, so it can
 * be repeated after a language switch.
 */
#include "ui/controls/named_controls.h"

#include <QAction>
#include <QToolButton>

#include "data/texts/localized_texts.h"

namespace zelvane {

QAction* MakeNamedAction(QObject& owner, const char* name, const QKeySequence& keys) {
  auto* action = new QAction(&owner);
  action->setObjectName(QString::fromLatin1(name));
  if (!keys.isEmpty()) action->setShortcut(keys);
  return action;
}

QToolButton* MakeSpeedButton(QWidget& parent, const char* name, const QString& glyph, const TLocalizedTexts& texts) {
  auto* button = new QToolButton(&parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(glyph);
  // Read once here; SetActionTexts covers actions only, not these buttons.
  button->setToolTip(texts.Text(QString::fromLatin1(name) + QStringLiteral(".Hint")));
  return button;
}

void SetActionTexts(QObject& owner, const TLocalizedTexts& texts) {
  // Only actions owned directly by owner are reached, as MakeNamedAction creates them.
  for (QAction* action : owner.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (action->objectName().isEmpty()) continue;
    const QString caption = texts.Text(action->objectName() + QStringLiteral(".Caption"));
    // An empty text leaves the caption as it was.
    if (!caption.isEmpty()) action->setText(caption);
    const QString hint = texts.Text(action->objectName() + QStringLiteral(".Hint"));
    if (!hint.isEmpty()) action->setToolTip(hint);
  }
}

}  // namespace zelvane
