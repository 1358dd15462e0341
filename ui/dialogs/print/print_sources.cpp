/*
 * Builds what the print dialog can use when the main window supplies none: the task tree, from the
 * item list alone, and a picture for each priority. TaskTreeInListOrder finds the top tasks and
 * walks down through their subtasks with an explicit stack, or in the flat view just filters the
 * list. PriorityPicture asks the supplied function first and falls back on DefaultPriorityImage.
 */
#include "ui/dialogs/print/print_sources.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <array>

#include "data/items/appointment_list.h"

namespace zelvane {

QImage TPrintSources::PriorityPicture(int priority) const {
  QImage image = PriorityImage ? PriorityImage(priority) : QImage();
  return image.isNull() ? DefaultPriorityImage(priority) : image;
}

std::vector<TTaskNode> TaskTreeInListOrder(const TAppointmentList& list, bool flatView) {
  std::vector<TTaskNode> nodes;
  auto byPosition = [&list](const TAppointment* a, const TAppointment* b) {
    return list.IndexOf(a) < list.IndexOf(b);
  };
  auto subtasks = [&list, &byPosition](const TAppointment* item) {
    std::vector<TAppointment*> tasks;
    for (TAppointment* child : list.Children(item)) {
      if (child->IsATask) tasks.push_back(child);
    }
    std::sort(tasks.begin(), tasks.end(), byPosition);
    return tasks;
  };
  if (flatView) {
    for (TAppointment* item : list) {
      if (item->IsATask && !item->HasSubtasks()) nodes.push_back({item, 0, false});
    }
    return nodes;
  }
  // Depth first without recursion: a deep tree cannot exhaust the stack.
  std::vector<std::pair<TAppointment*, int>> pending;
  for (auto it = list.end(); it != list.begin();) {
    TAppointment* item = *--it;
    if (!item->IsATask) continue;
    const TAppointment* parent = item->GetParent();
    // A task starts a tree when its parent is missing, is no task or is not in the list; otherwise
    // it would never be reached.
    if (parent == nullptr || !parent->IsATask || !parent->InList()) pending.emplace_back(item, 0);
  }
  while (!pending.empty()) {
    const auto [item, level] = pending.back();
    pending.pop_back();
    nodes.push_back({item, level, false});
    const std::vector<TAppointment*> children = subtasks(item);
    // Pushed last to first, since the stack gives back the last one pushed: children A and B come
    // out as A, then B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, level + 1);
  }
  return nodes;
}

namespace {

// Expects p from 0 to 8: the hue p * 240 / 8 is 0 for 0, 120 for 4 and 240 for 8.
QImage DrawPriorityImage(int p) {
  QImage image(16, 16, QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // From red (highest) through amber and green to blue (lowest).
  const QColor colour = QColor::fromHsv(p * 240 / 8, 220, 230);
  painter.setPen(colour.darker(150));
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
  return image;
}

}  // namespace

QImage DefaultPriorityImage(int priority) {
  // Made once: the same image each time (a printer keeps one copy of it).
  static const std::array<QImage, 9> images = [] {
    std::array<QImage, 9> made;
    for (int p = 0; p < 9; ++p) made[static_cast<std::size_t>(p)] = DrawPriorityImage(p);
    return made;
  }();
  return images[static_cast<std::size_t>(std::clamp(priority, 0, 8))];
}

}  // namespace zelvane
