// data/editing/item_edit_session.h
// TItemEditSession: the data side of the task and scheduled-item properties
// dialog. It holds the dialog's edit of one item (the source) inside one
// database transaction of the data module (DM), writes the edits on OK, and
// leaves the data file, the source item and the item list as they were on
// Cancel.
//
// States: open (made) -> finished by ApplyOk (OK) or Cancel; a session that
// ends without either is cancelled by its destructor (an exception left the
// dialog).
// Modes
//  * Own: no transaction was open when the session began, so it starts one;
//    ApplyOk commits it with a flush, Cancel rolls it back (everything the
//    dialog wrote goes: names added through the question, list edits in the
//    pick dialogs, attachment rows, the saved rows).
//  * Joined: a transaction was open (the contact editor's): the session joins
//    it and leaves commit and rollback to its owner. What the dialog writes
//    is noted in Journal() before the write, and Cancel restores those rows,
//    so that the owner's transaction holds what it held before the dialog.
//    Writes the journal cannot note (editing the category or contact lists in
//    a pick dialog) are not offered in this mode (ListsEditable()).
// ApplyOk, as one step that is wholly done or wholly undone:
//  1. the source takes the edits (Assign: all but ID, UID, NextAlarm,
//     LastChanged, TaskOrder) and its attachment count;
//  2. with a scheduling request, a scheduled item is made for the task at
//     that moment (TAppointment::CreateScheduledItem: it joins the list and
//     is saved, and the task links to it);
//  3. the next reminder is worked out and the source is saved into Q_Task;
//  4. attachment rows added while the item had no ID get its ID;
//  5. Own mode: commit with a flush.
//  When any step raises, the rows written by this call are put back (the
//  journal), a scheduled item it made leaves the list and is freed, the
//  source gets every value it had before (its ID included), and the error
//  passes on; the transaction stays open, so the dialog can stay open for
//  another OK or a Cancel. Should the rows not be put back, later ApplyOk
//  calls are refused (ESessionError) and only Cancel is left.
// Invariants
//  1. Until ApplyOk succeeds, neither the source nor the item list holds
//     anything of the edit.
//  2. In Joined mode the session never commits or rolls back.
// Requires: DM set, with its database connected.
// Errors: the engine's exceptions pass on; a refused step is ESessionError.
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "platform/exception.h"

namespace zelvane {

class TAppointment;
class TRowJournal;

class ESessionError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TItemEditSession {
 public:
  enum class TMode { Own, Joined };

  // Starts or joins the transaction and opens the item's attachment rows
  // (Q_Attachment, item type 1; a new item's ID is 0).
  explicit TItemEditSession(TAppointment& source);
  ~TItemEditSession();
  TItemEditSession(const TItemEditSession&) = delete;
  TItemEditSession& operator=(const TItemEditSession&) = delete;

  TMode Mode() const { return m_mode; }
  bool Finished() const { return m_finished; }
  TAppointment& Source() const { return m_source; }
  // Whether a pick dialog may let the user edit the category and contact
  // lists: only when Cancel can take those edits back (Own mode).
  bool ListsEditable() const { return m_mode == TMode::Own; }
  // Where writes made during the dialog note what they change, so that a
  // Cancel in Joined mode can restore it (the attachments frame notes its
  // rows here too).
  TRowJournal& Journal() { return *m_journal; }
  // Called right before the dialog adds a category ("TCategory") or an
  // assignee ("TContact") that the user agreed to add.
  void BeforeNameAdded(const std::string& table);

  struct TOkRequest {
    bool Schedule = false;  // make a scheduled item for the task ...
    double ScheduleAt = 0;  // ... starting at this moment
  };
  // Writes the edits (see above). Returns the scheduled item made, or null.
  TAppointment* ApplyOk(TAppointment& edited, const TOkRequest& request);
  // Own mode: rolls back; Joined mode: restores the noted rows. Memory holds
  // nothing of the edit already (invariant 1). Q_Attachment is opened again
  // for what it showed before the session. Nothing after the session has
  // finished.
  void Cancel();

 private:
  struct TSourceState;
  void UndoStep(std::size_t journalPosition, const TSourceState& before, TAppointment* made) noexcept;
  void ReopenPreviousAttachments() noexcept;

  TAppointment& m_source;
  TMode m_mode = TMode::Own;
  bool m_finished = false;
  bool m_damaged = false;
  std::unique_ptr<TRowJournal> m_journal;
  bool m_attachmentsWereOpen = false;
  int m_attachmentsItemType = 0;
  int m_attachmentsItemID = 0;
};

}  // namespace zelvane
