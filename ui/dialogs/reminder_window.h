// ui/dialogs/reminder_window.h
// TfrmAlarm and ShowReminder: the reminder window. Borderless, on top of
// other windows, centred, dragged by its title band and labels. It shows an
// item's description, the date line (data/reminders/reminder_answer.h) and
// its notes (links open only for http, https and mailto), plays the
// reminder's sound, and offers Dismiss and Snooze (lead time typed or
// chosen; "from now" or, for scheduled items, "before start").
//
// Contract of ShowReminder(item)
//  * Modal; returns true when dismissed. Snooze, or closing without a choice
//    (Esc, the window closed), moves the reminder: closing snoozes by the
//    lead time shown, from now, so the reminder never comes straight back.
//  * A lead time that cannot be read, or "before start" that falls in the
//    past, is said in a message and the window stays.
//  * The window keeps the item's ID, not the item: it finds the item again in
//    its list when the user answers and when it closes, so an item deleted or
//    reloaded meanwhile is never touched. The item is saved through its
//    list's store (a task into Q_Task, a scheduled item into Q_App).
//  * Every 10 s (RepeatTimer) it asks the desktop to flash the window and,
//    with "PlaySound" and "RepeatIfNoActivity", plays the sound again, until
//    the mouse moves over it.
// Texts: the table "siLangLinked_frmAlarm".
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>

#include "data/reminders/reminder_answer.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTextBrowser;

namespace zelvane {

class TAppointment;
class TAppointmentList;

class TfrmAlarm : public QDialog {
  Q_OBJECT

 public:
  // The item must be in `list` (its owner list) while the window is made.
  TfrmAlarm(TAppointmentList& list, TAppointment& item, QWidget* parent = nullptr);
  ~TfrmAlarm() override;

  bool Dismissed() const { return m_dismissed; }
  bool Answered() const { return m_answered; }
  QTimer& RepeatTimer() { return m_repeat; }
  // Plays the sound at the start and on each repeat (the repeat follows
  // "RepeatIfNoActivity").
  void StartSound();
  // The item, found again by ID; null when it has gone.
  TAppointment* Item() const;

  void Dismiss();
  void Snooze();
  // Closed without a choice (Esc, the window closed): snoozed by the lead shown.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Repeat();
  void StopRepeating();
  void SaveItem(TAppointment& item);

  TAppointmentList& m_list;
  std::int32_t m_id;
  bool m_isTask;
  bool m_dismissed = false;
  bool m_answered = false;
  QString m_soundName;
  QTimer m_repeat;
  QLabel* m_title;
  QLabel* m_description;
  QLabel* m_when;
  QTextBrowser* m_notes;
  QComboBox* m_lead;
  QComboBox* m_from;
  QPushButton* m_dismiss;
  QPushButton* m_snooze;
};

bool ShowReminder(TAppointment& item);

}  // namespace zelvane
