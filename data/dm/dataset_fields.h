// data/dm/dataset_fields.h
// The persistent fields of the data module's item and attachment queries:
// made once, before the first open, so that the queries show exactly these
// fields with these types whatever the engine's result holds (a column the
// result lacks, or one of another type, fails the open with the dataset's
// field error instead of reaching the item model).
//
//  * AddItemFields: the 32 fields of Q_Task and Q_App: the 30 columns of
//    TTask in their stored order, then the calculated date-times
//    CalcBeginTime and CalcEndTime. Deleted, IsATask, Recurring and Remind
//    are required.
//  * AddAttachmentFields: ID, ItemType, ID_Item, Filename, Embedded,
//    FileContent and the calculated integer Size.
// Ownership: the fields are owned by owner (freed with it) and belong to the
// dataset.
// Threads: user-interface thread only.
#pragma once

namespace platform {
class TComponent;
class TDataSet;
}  // namespace platform

namespace zelvane {

void AddItemFields(platform::TDataSet& dataSet, platform::TComponent* owner);
void AddAttachmentFields(platform::TDataSet& dataSet, platform::TComponent* owner);

}  // namespace zelvane
