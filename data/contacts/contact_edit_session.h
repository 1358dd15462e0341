// data/contacts/contact_edit_session.h
// TContactEditSession: the data side of the contact editor: one edit of a
// TContact inside one transaction of the data module's database, so that
// the contact, its attachment rows and the task links deleted in the editor
// are committed or rolled back together.
//
// States: open (made: the contact query's controls disabled, the transaction
// started) -> finished by ApplyOk or Cancel; the destructor cancels a session
// still open (an exception left the editor) and always ends it (below).
//  * ApplyOk(contact): saves the contact through Q_Contact (a new one gets
//    its ID), gives every attachment row of Q_Attachment added while the
//    contact was new (ID_Item 0) the contact's ID, refreshes Q_TaskContact
//    when links were deleted, and commits with a flush. Then the items the
//    program holds drop the links deleted in the editor, so that saving one
//    of them later does not write a link back. When a step raises, the
//    session stays open (the editor may try OK again or cancel).
//  * Cancel: rolls back. The tasks edited from the editor (NoteTaskEdited)
//    changed inside the transaction and in memory; the task query is then
//    refreshed, so the program's items are read again from the data file.
//  * The end (either way): the contact query is reopened on the row it
//    stood on (by UID) with its after-scroll handler put aside, its controls
//    are enabled, and the handler runs once, so the main window's current
//    contact is read again.
// Links: DeleteLink and DeleteAllLinks delete rows of TTaskContact inside
// the transaction (Cancel brings them back) and note them.
// Requires: DM set, its database connected and not inside a transaction
// (StartTransaction raises "Database is already within a transaction").
// Threads: user-interface thread only.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace zelvane {

class TContact;
class TDM;

class TContactEditSession {
 public:
  explicit TContactEditSession(TDM& dm);
  ~TContactEditSession();
  TContactEditSession(const TContactEditSession&) = delete;
  TContactEditSession& operator=(const TContactEditSession&) = delete;

  bool Finished() const { return m_finished; }
  void ApplyOk(TContact& contact);
  void Cancel() noexcept;

  // false when the link does not exist.
  bool DeleteLink(std::int32_t contactID, std::int32_t taskID);
  // The number of links deleted.
  int DeleteAllLinks(std::int32_t contactID);
  bool LinksChanged() const { return m_linksChanged; }
  void NoteTaskEdited(std::int32_t taskID) { m_editedTasks.insert(taskID); }

 private:
  void End() noexcept;

  TDM& m_dm;
  bool m_finished = false;
  bool m_ended = false;
  bool m_linksChanged = false;
  // (contact, task); task 0 stands for every task of the contact.
  std::vector<std::pair<std::int32_t, std::int32_t>> m_deletedLinks;
  std::set<std::int32_t> m_editedTasks;
};

}  // namespace zelvane
