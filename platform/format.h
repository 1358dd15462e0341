// platform/format.h
// Format: the class library's printf-like formatter, with every argument
// checked against its placeholder at run time.
//
// Pattern syntax: "%" ["index:"] ["-"] [width] ["." precision] type, where width
// and precision may be "*" (taken from the next integer argument) and type is
// one of d u x (integers), e f g n m (floating point), s (text), p (pointer),
// c (character); "%%" is a percent sign. As in the class library, precision on
// d/u/x is a minimum digit count ("%.5d" of 7 is "00007"), width pads with
// blanks on the left ("-" on the right), and "%s" precision cuts the text.
//
// Contract: a placeholder whose argument is missing or of the wrong kind (text
// for %d, a number for %s...) throws EConvertError; nothing reaches a C
// formatter with a mismatched type. Integers may go to d/u/x only; floating
// point to e/f/g/n/m only.
// Threads: pure function; the decimal separator is '.'.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// One argument of Format: an integer, a floating-point value, text, a
// character or a pointer. Constructible implicitly from the usual C++ types,
// so call sites read Format("%d of %s", {count, name}).
class FormatArg {
 public:
  struct Pointer {
    const void* value;
  };
  using Value = std::variant<std::int64_t, std::uint64_t, double, std::string, char, Pointer>;

  FormatArg(int v) : m_value(std::int64_t{v}) {}
  FormatArg(long v) : m_value(std::int64_t{v}) {}
  FormatArg(long long v) : m_value(std::int64_t{v}) {}
  FormatArg(unsigned v) : m_value(std::uint64_t{v}) {}
  FormatArg(unsigned long v) : m_value(std::uint64_t{v}) {}
  FormatArg(unsigned long long v) : m_value(std::uint64_t{v}) {}
  FormatArg(double v) : m_value(v) {}
  FormatArg(char v) : m_value(v) {}
  FormatArg(const char* v) : m_value(std::string(v ? v : "")) {}
  FormatArg(std::string v) : m_value(std::move(v)) {}
  FormatArg(std::string_view v) : m_value(std::string(v)) {}
  FormatArg(const void* v) : m_value(Pointer{v}) {}

  const Value& value() const noexcept { return m_value; }

 private:
  Value m_value;
};

std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

}  // namespace platform
