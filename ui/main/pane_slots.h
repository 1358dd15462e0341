// ui/main/pane_slots.h
// The main window's four pane slots and what fills them: the to-do tree,
// the schedule, the quick notes and the contact cards. Each slot is a panel
// named as the program names it ("pnlTodo", "pnlSchedule", "pnlNotes",
// "pnlContacts") holding one TMainPane.
//
// Until a pane's own view exists, its slot holds a placeholder: a label
// with the pane's name and how many of its entries the data file loaded
// ("To-do: 12 tasks"). A view takes the slot with SetPane, which frees the
// pane it replaces; the window then tells every pane, in the order
// to-do, schedule, contacts, notes:
//   DataFileClosing  before the item lists are emptied (LoadDataFile, and
//                    before the window goes): drop pointers into them;
//   DataFileLoaded   the lists hold the new file's items (also after a
//                    reload of the task list through the data module);
//   ApplySettings    the settings were applied (ApplySettings);
//   SaveState        the window saves everything (SaveAll).
// Layout: the slots sit in the quarters of two columns (Columns, Quarter);
// the pane layout moves them between quarters and shows or hides them.
// Numbering: TPaneKind follows the zoom panes ("ZoomPane": 1 to-do,
// 2 schedule, 3 contacts, 4 notes).
// Ownership: the slots own their panes; a pane's widget lives in its slot's
// panel. Threads: user-interface thread only.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>

class QSplitter;
class QWidget;

namespace zelvane {

enum class TPaneKind { Todo = 1, Schedule = 2, Contacts = 3, Notes = 4 };

class TMainPane {
 public:
  virtual ~TMainPane() = default;
  virtual QWidget& Widget() = 0;
  virtual void DataFileClosing() {}
  virtual void DataFileLoaded() {}
  virtual void ApplySettings() {}
  virtual void SaveState() {}
};

class TPaneSlots {
 public:
  // How many entries of a pane the data file loaded, for the placeholders.
  using TCounter = std::function<int(TPaneKind)>;

  // Makes the slot panels in a splitter layout inside `parent` (the
  // window's central widget), each with its placeholder.
  TPaneSlots(QWidget& parent, TCounter counter);
  ~TPaneSlots();
  TPaneSlots(const TPaneSlots&) = delete;
  TPaneSlots& operator=(const TPaneSlots&) = delete;

  QWidget& Root();
  // The layout's parts: the splitter of the two columns ("pnlLeft",
  // "pnlRight"), each column a vertical splitter of its two quarters, and
  // the quarters by tag (1 "pnlTopLeft", 2 "pnlTopRight", 3
  // "pnlBottomLeft", 4 "pnlBottomRight"), each holding at most one slot.
  QSplitter& Columns();
  QSplitter& Column(bool left);
  QWidget& Quarter(int tag);
  QWidget& Slot(TPaneKind kind);
  TMainPane& Pane(TPaneKind kind);
  void SetPane(TPaneKind kind, std::unique_ptr<TMainPane> pane);

  // Tell every pane, in the order of the header.
  void DataFileClosing();
  void DataFileLoaded();
  void ApplySettings();
  void SaveState();

  static QString SlotName(TPaneKind kind);

 private:
  static std::size_t Index(TPaneKind kind) { return static_cast<std::size_t>(kind) - 1; }
  template <class Call>
  void ForEach(Call call);

  QSplitter* m_root;
  std::array<QSplitter*, 2> m_columns{};
  std::array<QWidget*, 4> m_quarters{};
  std::array<QWidget*, 4> m_slots{};
  std::array<std::unique_ptr<TMainPane>, 4> m_panes;
  TCounter m_counter;
};

// The text of a placeholder: the pane's caption and its count
// ("To-do: 1 task", "Schedule: 3 scheduled items"...).
QString PanePlaceholderText(TPaneKind kind, int count);

}  // namespace zelvane
