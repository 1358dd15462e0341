// data/items/item_row.h
// How an item's row of TTask is read and written: the columns found once per
// dataset (TItemColumns), so that a reload of many rows looks no field up by
// name per row, and the category and assignee rows of many items read in one
// pass (TItemLinkRows).
// Threads: user-interface thread only.
#pragma once

#include <QString>
#include <cstdint>
#include <unordered_map>
#include <utility>

#include "data/shared/int_array.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/data_set_types.h"

namespace platform {
class TDataSet;
class TField;
}  // namespace platform

namespace zelvane {

// The TTask columns the item model reads and writes; a column the dataset
// lacks raises the dataset's "Field '...' not found".
struct TItemColumns {
  explicit TItemColumns(platform::TDataSet& dataSet);

  platform::TField* ID;
  platform::TField* UID;
  platform::TField* IsATask;
  platform::TField* DateCreated;
  platform::TField* Color;
  platform::TField* BeginDate;
  platform::TField* WholeDay;
  platform::TField* Description;
  platform::TField* ID_Linked;
  platform::TField* ID_Parent;
  platform::TField* Completed;
  platform::TField* Duration;
  platform::TField* NextAlarm;
  platform::TField* Notes;
  platform::TField* Priority;
  platform::TField* Time;
  platform::TField* DateCompleted;
  platform::TField* Recurring;
  platform::TField* RecurringString;
  platform::TField* Remind;
  platform::TField* RemindTime;
  platform::TField* RemindMinBefore;
  platform::TField* LastChanged;
  platform::TField* TaskOrder;
  platform::TField* AlwaysVisible;
  platform::TField* Status;
  platform::TField* NrAttachments;
};

// The value of `column` of every row of a link query (TTaskContact or
// TTaskCategory), grouped by ID_Task in row order; empty for an inactive
// query. The query's position moves.
using TItemLinkRows = std::unordered_map<std::int32_t, TArrayOfInteger>;
TItemLinkRows ReadItemLinkRows(platform::TDataSet& query, const char* column);

// Puts a dataset event aside for as long as it lives (a refresh that must not
// reload the main window, a move that must not change its current contact).
class TDataSetEventAside {
 public:
  explicit TDataSetEventAside(platform::TDataSetNotifyEvent& event) : m_event(event), m_saved(std::move(event)) {
    m_event = nullptr;
  }
  ~TDataSetEventAside() { m_event = std::move(m_saved); }
  TDataSetEventAside(const TDataSetEventAside&) = delete;
  TDataSetEventAside& operator=(const TDataSetEventAside&) = delete;

 private:
  platform::TDataSetNotifyEvent& m_event;
  platform::TDataSetNotifyEvent m_saved;
};

// Runs `each` on every row of `query` from the first, with its data-aware
// controls disabled meanwhile and enabled again however it ends.
template <class Each>
void ForEachRow(platform::TDataSet& query, Each each) {
  struct TEnableAgain {
    platform::TDataSet& query;
    ~TEnableAgain() {
      try {
        query.EnableControls();
      } catch (...) {
        // Nothing to report to here; the controls stay as they are.
      }
    }
  };
  query.DisableControls();
  TEnableAgain enableAgain{query};
  for (query.First(); !query.Eof(); query.Next()) each();
}

// Text columns: 8-bit ones hold Windows-1252.
QString FieldText(const platform::TField& field);
void SetFieldText(platform::TField& field, const QString& text);
QString FieldWideText(const platform::TField& field);
void SetFieldWideText(platform::TField& field, const QString& text);
// The same for callers whose text is not held to the column's length by an
// editor: a text longer than the field keeps raises EItemError
// (strErrTextTooLong) and writes nothing, where a write would cut it.
void SetFieldTextWhole(platform::TField& field, const QString& text);
void SetFieldWideTextWhole(platform::TField& field, const QString& text);
// Raises that error when `text` is longer than `size` characters (0 or less:
// any length fits).
void CheckTextFits(const QString& text, int size);

}  // namespace zelvane
