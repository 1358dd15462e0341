/*
 * Moves a dialog's geometry to and from the shared settings, under keys made of its name and a
 * suffix. Restoring settles the size before the place, because the clamping to the screen uses the
 * final width and height.
 */
#include "ui/controls/form_bounds.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "data/settings/program_settings.h"
#include "ui/controls/centring.h"

namespace zelvane {

namespace {

int Setting(const QString& name) {
  return Settings().Values().GetValue(name).toInt();
}

}  // namespace

void RestoreFormBounds(QWidget& form, const QString& name) {
  const int width = Setting(name + QStringLiteral("Width"));
  const int height = Setting(name + QStringLiteral("Height"));
  if (width != 0 && height != 0) form.resize(width, height);
  form.resize(form.size().expandedTo(form.minimumSize()));

  const int left = Setting(name + QStringLiteral("Left"));
  if (left == 0) {
    CenterOnScreen(form);
    return;
  }
  const QScreen* screen = ProgramScreen();
  QPoint place(left, Setting(name + QStringLiteral("Top")));
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    // On an area from 0 to 1919, a form 400 wide saved at 1800 moves to 1520. The max is applied
    // last, so a form wider than the area keeps its left edge on screen.
    place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - form.width())));
    place.setY(std::max(area.top(), std::min(place.y(), area.bottom() + 1 - form.height())));
  }
  form.move(place);
}

void SaveFormBounds(const QWidget& form, const QString& name) {
  TKeyValues& values = Settings().Values();
  values.SetValue(name + QStringLiteral("Left"), form.pos().x());
  values.SetValue(name + QStringLiteral("Top"), form.pos().y());
  values.SetValue(name + QStringLiteral("Width"), form.width());
  values.SetValue(name + QStringLiteral("Height"), form.height());
}

}  // namespace zelvane
