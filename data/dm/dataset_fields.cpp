/*
 * Builds the field lists of the item and attachment queries. Each function makes a short-lived
 * helper that creates, names and attaches one field per call, so the order of the calls is the
 * order of the fields. Stored columns come first and calculated fields last; the latter are filled
 * by the data module's calculation handlers, which find them by name.
 */
#include "data/dm/dataset_fields.h"

#include <string>

#include "platform/data_access/blob_fields.h"
#include "platform/data_access/boolean_field.h"
#include "platform/data_access/data_set.h"
#include "platform/data_access/date_time_fields.h"
#include "platform/data_access/numeric_fields.h"
#include "platform/data_access/string_fields.h"

namespace zelvane {

namespace {

// Lives only for one function call; the fields it makes outlive it, held by the owner.
class TFieldMaker {
 public:
  TFieldMaker(platform::TDataSet& dataSet, platform::TComponent* owner) : m_dataSet(dataSet), m_owner(owner) {}

  // Name and size are set before the field joins the data set. A size of 0 leaves the class's own
  // default, and the returned reference lets callers set more.
  template <class TFieldClass>
  TFieldClass& Add(const char* name, int size = 0) {
    auto* field = new TFieldClass(m_owner);
    field->SetFieldName(name);
    if (size > 0) field->SetSize(size);
    field->SetDataSet(&m_dataSet);
    return *field;
  }
  void Required(const char* name) { Add<platform::TBooleanField>(name).Required = true; }
  void FormattedMemo(const char* name) { Add<platform::TBlobField>(name).SetBlobType(platform::ftFmtMemo); }
  template <class TFieldClass>
  void Calculated(const char* name) {
    Add<TFieldClass>(name).SetFieldKind(platform::fkCalculated);
  }

 private:
  platform::TDataSet& m_dataSet;
  platform::TComponent* m_owner;
};

}  // namespace

void AddItemFields(platform::TDataSet& dataSet, platform::TComponent* owner) {
  using namespace platform;
  TFieldMaker make(dataSet, owner);
  make.Add<TAutoIncField>("ID");
  make.Add<TStringField>("UID", 150);
  make.Required("Deleted");
  make.Required("IsATask");
  make.Add<TFloatField>("TaskOrder");
  make.Add<TDateTimeField>("DateCreated");
  make.Add<TIntegerField>("Color");
  make.Add<TDateField>("BeginDate");
  make.Add<TBooleanField>("WholeDay");
  make.Add<TWideStringField>("Description", 100);
  make.Add<TIntegerField>("ID_Linked");
  make.Add<TIntegerField>("ID_Parent");
  make.Add<TIntegerField>("Completed");
  make.Add<TIntegerField>("Duration");
  make.Add<TDateTimeField>("NextAlarm");
  make.Add<TIntegerField>("Priority");
  make.Add<TTimeField>("Time");
  make.Add<TDateTimeField>("DateCompleted");
  make.FormattedMemo("Notes");
  make.Required("Recurring");
  make.Add<TMemoField>("RecurringString");
  make.Add<TDateTimeField>("MinTime");
  make.Add<TDateTimeField>("MaxTime");
  make.Required("Remind");
  make.Add<TDateTimeField>("RemindTime");
  make.Add<TIntegerField>("RemindMinBefore");
  make.Add<TDateTimeField>("LastChanged");
  make.Add<TBooleanField>("AlwaysVisible");
  make.Add<TIntegerField>("Status");
  make.Add<TIntegerField>("NrAttachments");
  // SetItemTimes writes these two from WholeDay, BeginDate, Time and Duration, so a renamed field
  // must change there too.
  make.Calculated<TDateTimeField>("CalcBeginTime");
  make.Calculated<TDateTimeField>("CalcEndTime");
}

void AddAttachmentFields(platform::TDataSet& dataSet, platform::TComponent* owner) {
  using namespace platform;
  TFieldMaker make(dataSet, owner);
  make.Add<TAutoIncField>("ID");
  make.Add<TIntegerField>("ItemType");
  make.Add<TIntegerField>("ID_Item");
  make.Add<TWideStringField>("Filename", 255);
  make.Add<TBooleanField>("Embedded");
  // Must stay a TBlobField: Q_AttachmentCalcFields casts to that class without a check to get the
  // size.
  make.Add<TBlobField>("FileContent");
  make.Calculated<TIntegerField>("Size");
}

}  // namespace zelvane
