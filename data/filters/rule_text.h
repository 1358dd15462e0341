// data/filters/rule_text.h
// TFilterRule: one rule row of a filter (field, relation, value) and its text
// form, the form "Filters.ini" stores.
//
// Rule text: the field number, ";", the relation number (-1 for none), then
// by the value control the row shows (filter_fields.h):
//   edit or combo   ";" and the encoded text in double quotes
//   date            ";" and the whole day number (days since 1899-12-30)
//   colour          ";" and the colour number
//   none            nothing more
// e.g. 4;8   17;0;16777215   0;0;"A$20$00b"
//
// Value encoding (EncodeRuleValue), per UTF-16 code unit: '"' becomes '""'
// (the quoting), "$" becomes "$$", a code unit of 32 or below or above 126
// becomes "$LL$HH" (low and high byte in upper-case hexadecimal, "é" is
// "$E9$00"), anything else stays. Characters outside the basic plane travel
// as their two surrogates, so every script survives.
// Decoding (DecodeRuleValue) undoes the "$" forms: "$$" gives "$"; "$" with
// at least five characters after it reads "$LL?HH" (a pair that is not
// hexadecimal counts 0, the character between the pairs is skipped); a "$"
// with fewer than five characters after it is an incomplete escape of a
// damaged text and is taken literally, like every other character.
//
// Reading (ParseRuleText): the text splits at ";" (quoted parts, in double or
// single quotes, stay whole with their quotes; empty pieces are dropped).
// Piece 0 is the field and piece 1 the relation; a piece that is missing or
// no number, or a number outside the lists, chooses nothing (-1). Piece 2 is
// read for the control the field and relation show: an edit's or a combo's
// text is unquoted and decoded; a fixed list then selects the entry with
// exactly that text (ListValue; none when absent, the text is kept); a date
// that is no number is today; a colour that is no number is white.
// Threads: user-interface thread (reads localised value lists).
#pragma once

#include <QString>
#include <optional>
#include <utility>

#include "data/filters/filter_fields.h"
#include "data/shared/colors.h"

namespace zelvane {

struct TFilterValueLists;

QString EncodeRuleValue(const QString& text);
QString DecodeRuleValue(const QString& text);

struct TFilterRule {
  TFilterRule() = default;
  TFilterRule(int field, int relation, QString text = {}, std::optional<int> listValue = std::nullopt)
      : Field(field), Relation(relation), Text(std::move(text)), ListValue(listValue) {}

  int Field = -1;     // -1: no field
  int Relation = -1;  // -1: no relation
  // The edit's or the combo's text; for a fixed list the chosen entry's text.
  QString Text;
  // The chosen entry of a fixed list (ID, priority, status); none when no
  // entry is chosen.
  std::optional<int> ListValue;
  int Day = 0;  // the date control's whole day
  TColor Color = kWhite;

  TFilterKind Kind() const { return FilterFieldKind(Field); }
  TValueControl Control() const { return ValueControlFor(Kind(), Relation); }
  bool operator==(const TFilterRule&) const = default;
};

QString GetRuleText(const TFilterRule& rule);
// `today` is the date control's day when the text gives none.
TFilterRule ParseRuleText(const QString& text, const TFilterValueLists& lists, int today);

}  // namespace zelvane
