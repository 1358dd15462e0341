// platform/data_access/data_set_types.h
// The small types of the class library's data access: dataset states, data
// events, record navigation results, bookmark flags, options and the event
// signatures that datasets, fields and data sources share.
// Threads: constant data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class TDataSet;
class TField;
class TObject;
class EDatabaseError;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening,
};

// dsEdit, dsInsert and dsSetKey: a record is being changed.
constexpr bool IsEditMode(TDataSetState state) noexcept {
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

// What a dataset tells its data sources and links. The accompanying Info is
// a TField* for deFieldChange, deRecordChange and deFocusControl (nullptr for
// "the whole record"), the scroll distance for deDataSetScroll, 0 or 1
// (dataset active) for deDisabledStateChange, and 0 otherwise.
enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange,
};

// The record buffers a dataset keeps. Their layout belongs to the derived
// dataset (AllocRecordBuffer); the base class passes them around unopened.
using TRecordBuffer = std::byte*;

// A bookmark: BookmarkSize bytes that a derived dataset gives and reads back,
// or none (empty). It passes as a pointer to its bytes, nullptr for none, to
// the dataset's bookmark slots.
class TBookmark {
 public:
  TBookmark() = default;
  explicit TBookmark(std::size_t size) : m_bytes(size) {}
  bool Empty() const noexcept { return m_bytes.empty(); }
  std::size_t Size() const noexcept { return m_bytes.size(); }
  std::byte* Data() noexcept { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  const std::byte* Data() const noexcept { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  operator const std::byte*() const noexcept { return Data(); }
  friend bool operator==(const TBookmark&, const TBookmark&) = default;

 private:
  std::vector<std::byte> m_bytes;
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };

enum TResyncModeFlag : unsigned { rmExact = 1, rmCenter = 2 };
using TResyncMode = unsigned;

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

enum TFieldAttribute : unsigned {
  faHiddenCol = 1,
  faReadonly = 2,
  faRequired = 4,
  faLink = 8,
  faUnNamed = 16,
  faFixed = 32,
};
using TFieldAttributes = unsigned;

enum TIndexOption : unsigned {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32,
};
using TIndexOptions = unsigned;

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
using TUpdateRecordEvent = std::function<void(TDataSet& dataSet, TUpdateKind kind, TUpdateAction& action)>;
using TFieldNotifyEvent = std::function<void(TField& field)>;
using TFieldGetTextEvent = std::function<void(TField& field, std::string& text, bool displayText)>;
using TFieldSetTextEvent = std::function<void(TField& field, const std::string& text)>;
using TDataChangeEvent = std::function<void(TObject* sender, TField* field)>;

}  // namespace platform
