/*
 * Converts a filter rule to its stored text and back. GetRuleText and ParseRuleText both let the
 * value control, which follows from field and relation, decide the form of the third piece, so
 * their two switches must change together. Edit and combo texts go through EncodeRuleValue on the
 * way out and, once unquoted, through DecodeRuleValue on the way in. Pieces that cannot be read
 * fall back to defaults instead of failing.
 */
#include "data/filters/rule_text.h"

#include <QStringList>

#include "data/filters/value_lists.h"
#include "data/shared/text_routines.h"

namespace zelvane {

namespace {

constexpr char16_t kEscape = u'$';

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// Two hexadecimal digits at `at`; 0 when either is none.
int HexPair(const QString& text, qsizetype at) {
  // There is no bounds check here: DecodeRuleValue calls this only with at least five characters
  // after the "$", so its last read, at i + 5, exists.
  const int high = HexDigit(text[at]);
  const int low = HexDigit(text[at + 1]);
  return high < 0 || low < 0 ? 0 : high * 16 + low;
}

// A piece too large for an int counts as no number, like a missing one; blanks around the digits
// are ignored.
std::optional<int> Number(const QStringList& pieces, int index) {
  if (index >= pieces.size()) return std::nullopt;
  bool ok = false;
  const int value = pieces[index].trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

QString EncodeRuleValue(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'"') {
      out += QStringLiteral("\"\"");
    } else if (u == kEscape) {
      out += QStringLiteral("$$");
    } else if (u <= 32 || u > 126) {
      // The low byte comes first: U+20AC gives "$AC$20". A ";" (59) is not escaped, so only the
      // quotes that GetRuleText adds keep it from splitting the value.
      out += QStringLiteral("$%1$%2")
                 .arg(u & 0xFF, 2, 16, QLatin1Char('0'))
                 .arg(u >> 8, 2, 16, QLatin1Char('0'))
                 .toUpper();
    } else {
      out += c;
    }
  }
  return out;
}

QString DecodeRuleValue(const QString& text) {
  QString out;
  out.reserve(text.size());
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c != kEscape) {
      out += c;
      ++i;
    } else if (i + 1 < n && text[i + 1] == kEscape) {
      // This case is tested before the hexadecimal one, so "$$41" gives "$41" and its digits stay
      // plain text.
      out += c;
      i += 2;
    } else if (n - i - 1 >= 5) {
      const int low = HexPair(text, i + 1);
      const int high = HexPair(text, i + 4);
      out += QChar(static_cast<char16_t>(low | (high << 8)));
      i += 6;
    } else {
      // An incomplete escape: too short to hold a character.
      out += c;
      ++i;
    }
  }
  return out;
}

QString GetRuleText(const TFilterRule& rule) {
  QString text = QString::number(rule.Field) + QLatin1Char(';') + QString::number(rule.Relation);
  switch (rule.Control()) {
    case TValueControl::Edit:
    case TValueControl::Combo:
      text += QStringLiteral(";\"") + EncodeRuleValue(rule.Text) + QLatin1Char('"');
      break;
    case TValueControl::Date:
      text += QLatin1Char(';') + QString::number(rule.Day);
      break;
    case TValueControl::Color:
      text += QLatin1Char(';') + QString::number(rule.Color);
      break;
    case TValueControl::None:
      break;
  }
  return text;
}

TFilterRule ParseRuleText(const QString& text, const TFilterValueLists& lists, int today) {
  QStringList pieces;
  ExtractWideFields(QStringLiteral(";"), QString(), text, pieces);
  // An empty edit text is stored as two quote characters, so its piece is not empty and stays in
  // place as piece 2.
  pieces.removeAll(QString());

  TFilterRule rule;
  rule.Day = today;
  const int field = Number(pieces, 0).value_or(-1);
  if (!IsFilterField(field)) return rule;
  // The order matters: Kind() reads Field and Control() reads Relation too, so each must be set
  // before the step that depends on it.
  rule.Field = field;
  const int relation = Number(pieces, 1).value_or(-1);
  rule.Relation = IsRelationOf(rule.Kind(), relation) ? relation : -1;

  const bool hasValue = pieces.size() > 2;
  const QString value = hasValue ? pieces[2] : QString();
  switch (rule.Control()) {
    case TValueControl::Edit:
      rule.Text = DecodeRuleValue(UnquoteCsvField(value));
      break;
    case TValueControl::Combo:
      rule.Text = DecodeRuleValue(UnquoteCsvField(value));
      if (ValueComboIsList(rule.Kind()) && !rule.Text.isEmpty()) {
        // GetRuleText does not write ListValue, so it is found again from the text.
        rule.ListValue = FindValueByText(ValueListFor(rule.Kind(), lists), rule.Text);
      }
      break;
    case TValueControl::Date:
      rule.Day = Number(pieces, 2).value_or(today);
      break;
    case TValueControl::Color:
      rule.Color = Number(pieces, 2).value_or(kWhite);
      break;
    case TValueControl::None:
      break;
  }
  return rule;
}

}  // namespace zelvane
