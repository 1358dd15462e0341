// data/dm/schema_script.h
// The organiser's schema: the one script of Q_CreateTables that makes the
// eight tables of a new data file, run as a whole (statements separated by
// ";"), in the order TTask, TCategory, TContact, TNote, TSystem,
// TTaskCategory, TTaskContact, TAttachment.
//
// TTask holds to-do tasks and scheduled items alike (IsATask); TSystem has
// exactly one row, added when the module's T_System first opens; the two
// link tables tie items to categories and to assignee contacts; attachment
// contents are stored compressed with BZIP.
// Threads: a constant.
#pragma once

namespace zelvane {

extern const char* const kCreateTablesScript;

// The statement of the script that makes TAttachment, for files made before
// the table existed.
const char* AttachmentTableScript();

}  // namespace zelvane
