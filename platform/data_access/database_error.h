// platform/data_access/database_error.h
// EDatabaseError: the class library's error of data access (datasets,
// fields, definitions, parameters, data links), and the texts it uses.
//
// DatabaseError(message, component) raises it; a component with a name puts
// that name in front ("Q_Task: Field 'X' not found"), as the class library
// does, so the user sees which dataset failed.
// Threads: pure functions and constant texts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/exception.h"
#include "platform/format.h"

namespace platform {

// Gives data access one exception type, two functions that raise it and the message texts they are
// called with. Texts without placeholders go to DatabaseError as they are; those with %s or %g are
// patterns for DatabaseErrorFmt, and the arguments at each call must match them in number and
// order.
class TComponent;

// Adds nothing to Exception but its own type, so a handler can catch data access errors apart from
// others.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Callers rely on this not returning: TField::SetDataSet, for one, goes on to change its links
// only because a failed check has left the method.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
// The component's name is joined on after formatting, so a percent sign in it is not read as a
// placeholder.
[[noreturn]] void DatabaseErrorFmt(std::string_view pattern, std::initializer_list<FormatArg> args,
                                   const TComponent* component = nullptr);

// The class library's texts.
namespace db_text {
inline constexpr const char* kDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* kDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* kDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* kDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* kRecordNotFound = "Record not found";
inline constexpr const char* kFieldNotFound = "Field '%s' not found";
inline constexpr const char* kFieldNameMissing = "Field name missing";
inline constexpr const char* kDuplicateFieldName = "Duplicate field name '%s'";
// The second placeholder is the type asked for, as in "Cannot access field 'X' as type Integer".
inline constexpr const char* kFieldAccessError = "Cannot access field '%s' as type %s";
// Takes four arguments: value, field name, minimum, maximum. TField::RangeError passes them in
// this order, which differs from that of its own parameters.
inline constexpr const char* kFieldRangeError = "%g is not a valid value for field '%s'. The allowed range is %g to %g";
inline constexpr const char* kInvalidIntegerValue = "'%s' is not a valid integer value for field '%s'";
inline constexpr const char* kInvalidFloatValue = "'%s' is not a valid floating point value for field '%s'";
inline constexpr const char* kInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* kInvalidDateValue = "'%s' is not a valid date and time for field '%s'";
inline constexpr const char* kFieldTypeMismatch = "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* kFieldRequired = "Field '%s' must have a value";
// TField::SetData raises it for a ReadOnly data field while the dataset is in dsEdit or dsInsert.
inline constexpr const char* kFieldReadOnly = "Field '%s' cannot be modified";
// Raised without a component, since there is no dataset whose name could go in front.
inline constexpr const char* kDataSetMissing = "Field '%s' has no dataset";
inline constexpr const char* kInvalidFieldSize = "Invalid field size";
inline constexpr const char* kInvalidVarByteArray = "Invalid variant type or size for field '%s'";
inline constexpr const char* kUnsupportedFieldType = "Field '%s' is of an unsupported type";
// TField::Bind raises it when a lookup field lacks its lookup dataset, its key fields, the lookup
// key fields or the result field.
inline constexpr const char* kLookupInfoError = "Lookup information for field '%s' is incomplete";
inline constexpr const char* kFieldIndexError = "Field index out of range";
inline constexpr const char* kNoIndexForFields = "No index for fields '%s'";
inline constexpr const char* kIndexNotFound = "Index '%s' not found";
inline constexpr const char* kDuplicateIndexName = "Duplicate index name '%s'";
inline constexpr const char* kParameterNotFound = "Parameter '%s' not found";
inline constexpr const char* kCircularDataLink = "Circular datalinks are not allowed";
inline constexpr const char* kFieldDefNotFound = "Field definition '%s' not found";
inline constexpr const char* kTextTrue = "True";
inline constexpr const char* kTextFalse = "False";
}  // namespace db_text

}  // namespace platform
