// ui/dialogs/tray_hint.h
// TfrmTrayHint, ShowTrayHint and CloseTrayHint: the notification-area
// pop-up. A small borderless window listing today's date, today's tasks and
// scheduled items (with overdue open tasks) and the reminders still due
// today (data/reminders/tray_hint_entries.h). Each entry is a link: a click
// restores the main window, goes to the item and closes the pop-up; a click
// anywhere else restores the main window and closes it.
//
// Placement: beside the icon when its place is known (`iconArea` not empty:
// above it, or below when the icon is at the top of the screen), else in the
// bottom-right corner of the work area.
// At most one pop-up exists: ShowTrayHint while one is open changes nothing.
// The pop-up names items by ID; the actions receive the ID.
// Texts: the table "siLangLinked_frmTrayHint".
// Threads: user-interface thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace zelvane {

class TAppointmentList;
struct TTrayHintEntry;

struct TTrayHintActions {
  std::function<void()> Restore;
  std::function<void(std::int32_t id)> GoToTask;
  std::function<void(std::int32_t id)> GoToScheduledItem;
};

class TfrmTrayHint : public QWidget {
  Q_OBJECT

 public:
  TfrmTrayHint(const TAppointmentList& items, const TAppointmentList& alarmQueue, TTrayHintActions actions);
  ~TfrmTrayHint() override;
  void PlaceNear(const QRect& iconArea);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* AddEntries(const char* name, const std::vector<TTrayHintEntry>& entries);
  void ClickEntry(QObject* label);
  void ClickBackground();

  TTrayHintActions m_actions;
};

// The open pop-up, or null.
TfrmTrayHint* OpenTrayHint();
void ShowTrayHint(const TAppointmentList& items, const TAppointmentList& alarmQueue, const QRect& iconArea,
                  TTrayHintActions actions);
// Closes the pop-up and returns true when one is open (the main window
// stops its hover timer around it).
bool CloseTrayHint();

}  // namespace zelvane
