// Arithmetic of TVSXVariant, in place on the left operand. Integer results
// are computed in unsigned 64-bit arithmetic and cut to the type's width, so
// overflow wraps by definition and never reaches undefined behaviour.
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>

#include "engine/sql/values/common_type.h"
#include "engine/sql/values/variant.h"
#include "engine/storage/base/engine_error.h"
#include "engine/storage/base/sql_types.h"
#include "platform/exception.h"

namespace vsx {
namespace {

constexpr std::int32_t kEmptyDate = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMSecsPerDay = 86400000;

enum class Op { Add, Multiply, Divide };

bool IsIntegerType(std::uint8_t t) noexcept {
  return t >= btShortint && t <= btCardinal;
}
bool IsSignedIntegerType(std::uint8_t t) noexcept {
  return t >= btShortint && t <= btLargeint;
}
bool IsFloatType(std::uint8_t t) noexcept {
  return (t >= btSingle && t <= btExtended) || t == btCurrency;
}

// The class library's messages for the arithmetic errors of the processor.
[[noreturn]] void RaiseDivByZero() {
  throw platform::Exception("Division by zero");
}
[[noreturn]] void RaiseIntOverflow() {
  throw platform::Exception("Integer overflow");
}

std::int64_t IntegerOp(Op op, std::uint8_t type, std::int64_t a, std::int64_t b) {
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  switch (op) {
    case Op::Add:
      return static_cast<std::int64_t>(ua + ub);
    case Op::Multiply:
      return static_cast<std::int64_t>(ua * ub);
    case Op::Divide:
      break;
  }
  if (b == 0) RaiseDivByZero();
  if (!IsSignedIntegerType(type) && type != btDate && type != btTime) {
    return static_cast<std::int64_t>(ua / ub);  // zero-extended operands
  }
  // The 8- and 16-bit types divide in 32 bits and wrap when stored; the
  // processor's 32- and 64-bit division of the lowest value by -1 overflows.
  if (b == -1) {
    if (type == btLargeint && a == std::numeric_limits<std::int64_t>::min()) RaiseIntOverflow();
    if ((type == btInteger || type == btDate || type == btTime) && a == kEmptyDate) RaiseIntOverflow();
    return static_cast<std::int64_t>(0 - ua);
  }
  return a / b;
}

template <class F>
F FloatOp(Op op, F a, F b) {
  switch (op) {
    case Op::Add:
      return a + b;
    case Op::Multiply:
      return a * b;
    case Op::Divide:
      break;
  }
  if (b == 0) {
    if (a == 0 || std::isnan(a)) throw platform::Exception("Invalid floating point operation");
    throw platform::Exception("Floating point division by zero");
  }
  const F result = a / b;
  if (std::isinf(result) && std::isfinite(a)) throw platform::Exception("Floating point overflow");
  return result;
}

long double FloatOpOfType(Op op, std::uint8_t type, long double a, long double b) {
  switch (type) {
    case btSingle:
      return FloatOp<float>(op, static_cast<float>(a), static_cast<float>(b));
    case btExtended:
      return FloatOp<long double>(op, a, b);
    default:
      return FloatOp<double>(op, static_cast<double>(a), static_cast<double>(b));
  }
}

// Dates and times combine separately; a Time outside one day moves whole
// days into the Date in either direction, so the result's Time lies in
// 0..86399999. An empty date counts as day 0 (a TIME taken as a DATETIME has
// one) and stays empty when both were empty and no day was carried.
TVSXTimeStamp TimeStampOp(Op op, const TVSXTimeStamp& a, const TVSXTimeStamp& b) {
  const bool bothEmpty = a.Date == kEmptyDate && b.Date == kEmptyDate;
  const std::int64_t dateA = a.Date == kEmptyDate ? 0 : a.Date;
  const std::int64_t dateB = b.Date == kEmptyDate ? 0 : b.Date;
  std::int64_t date = IntegerOp(op, btLargeint, dateA, dateB);
  std::int64_t time = IntegerOp(op, btLargeint, a.Time, b.Time);
  std::int64_t carry = time / kMSecsPerDay;
  time %= kMSecsPerDay;
  if (time < 0) {
    time += kMSecsPerDay;
    --carry;
  }
  date = static_cast<std::int64_t>(static_cast<std::uint64_t>(date) + static_cast<std::uint64_t>(carry));
  TVSXTimeStamp result;
  result.Date = bothEmpty && carry == 0 && op == Op::Add
                    ? kEmptyDate
                    : static_cast<std::int32_t>(static_cast<std::uint32_t>(date));
  result.Time = static_cast<std::int32_t>(time);
  return result;
}

const char* OperatorText(Op op) {
  switch (op) {
    case Op::Add:
      return "+";
    case Op::Multiply:
      return "*";
    default:
      return "/";
  }
}

int NotNumericCode(Op op) {
  switch (op) {
    case Op::Add:
      return 30124;
    case Op::Multiply:
      return 30126;
    default:
      return 30127;
  }
}

}  // namespace

class TVSXVariantArithmetic {
 public:
  static void Apply(TVSXVariant& self, const TVSXVariant& other, Op op) {
    const std::uint8_t common = CommonBaseType(self.m_dataType, other.m_dataType, false);
    self.ConvertTo(common);
    TVSXValueBytes scratch;
    const std::byte* right = other.ValueAs(common, scratch);
    TVSXValueBytes result;
    if (op == Op::Add && (common == btChar || common == btString)) {
      std::string text(AnsiTextOf(self.m_data, self.m_size));
      text += AnsiTextOf(right, scratch.Size() >= 0 ? scratch.Size() : other.m_size);
      result.AssignAnsi(text);
    } else if (op == Op::Add && (common == btWideChar || common == btWideString)) {
      std::u16string text = WideTextOf(self.m_data, self.m_size);
      text += WideTextOf(right, scratch.Size() >= 0 ? scratch.Size() : other.m_size);
      result.AssignWide(text);
    } else if (IsIntegerType(common) || common == btDate || common == btTime) {
      const std::int64_t value =
          IntegerOp(op, common, LoadIntegerValue(common, self.m_data), LoadIntegerValue(common, right));
      StoreIntegerValue(common, result.Allocate(GetBaseTypeDataSize(common, 0)), value);
    } else if (IsFloatType(common)) {
      const long double value =
          FloatOpOfType(op, common, LoadFloatValue(common, self.m_data), LoadFloatValue(common, right));
      StoreFloatValue(common, result.Allocate(GetBaseTypeDataSize(common, 0)), value);
    } else if (common == btDateTime) {
      StoreTimeStamp(result.Allocate(8), TimeStampOp(op, LoadTimeStamp(self.m_data), LoadTimeStamp(right)));
    } else if (common == btLogical) {
      const bool value =
          LoadIntegerValue(btLogical, self.m_data) != 0 || LoadIntegerValue(btLogical, right) != 0;
      StoreIntegerValue(btLogical, result.Allocate(2), value ? -1 : 0);
    } else {
      throw EVSXException::CreateFmt(NotNumericCode(op), "Not numeric argument in numeric operator '%s'",
                                     {OperatorText(op)});
    }
    self.TakeOwned(result, common);
  }
};

void TVSXVariant::Add(const TVSXVariant& other) {
  if (other.IsNull()) {
    if (!IsString()) SetNull();
    return;
  }
  if (IsNull()) {
    if (IsString()) Assign(other, true);
    return;
  }
  TVSXVariantArithmetic::Apply(*this, other, Op::Add);
}

void TVSXVariant::Multiply(const TVSXVariant& other) {
  if (other.IsNull()) {
    SetNull();
    return;
  }
  if (IsNull()) return;
  TVSXVariantArithmetic::Apply(*this, other, Op::Multiply);
}

void TVSXVariant::Divide(const TVSXVariant& other) {
  if (other.IsNull()) {
    SetNull();
    return;
  }
  if (IsNull()) return;
  try {
    TVSXVariantArithmetic::Apply(*this, other, Op::Divide);
  } catch (const EVSXException&) {
    throw;
  } catch (const std::exception& e) {
    throw EVSXException::CreateFmt(30128, "Division error: %s", {std::string(e.what())});
  }
}

void TVSXVariant::Negate() {
  if (IsNull()) return;
  if (!IsNumericBaseType(m_dataType) && m_dataType != btDate && m_dataType != btLogical) {
    throw EVSXException::CreateFmt(30123, "Cannot invert value with not numeric type '%s'",
                                   {BaseTypeName(m_dataType)});
  }
  TVSXValueBytes result;
  std::byte* at = result.Allocate(GetBaseTypeDataSize(m_dataType, 0));
  switch (m_dataType) {
    case btInteger:
    case btLargeint:
    case btDate: {
      const std::int64_t value = LoadIntegerValue(m_dataType, m_data);
      const std::int64_t lowest =
          m_dataType == btLargeint ? std::numeric_limits<std::int64_t>::min() : kEmptyDate;
      if (value == lowest) RaiseIntOverflow();
      StoreIntegerValue(m_dataType, at, -value);
      break;
    }
    case btShortint:
    case btSmallint:
    case btByte:
    case btWord:
    case btCardinal:
      // Two's complement in the type's width: -128 stays -128, BYTE 5 gives 251.
      StoreIntegerValue(
          m_dataType, at,
          static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(LoadIntegerValue(m_dataType, m_data))));
      break;
    case btSingle:
    case btFloat:
    case btExtended:
    case btCurrency:
      StoreFloatValue(m_dataType, at, -LoadFloatValue(m_dataType, m_data));
      break;
    default:
      StoreIntegerValue(btLogical, at, LoadIntegerValue(btLogical, m_data) != 0 ? 0 : -1);
      break;
  }
  TakeOwned(result, m_dataType);
}

}  // namespace vsx
