// tests/exchange/calendar/vcal_file_model.h
// An independent reading of the calendar files the export writes, for
// comparison tests: written from the vCalendar 1.0 form (and the program's
// own fixed choices in it), sharing no code with exchange/vcalendar/.
//
//  * Lines end in CR LF; a bare CR or LF is reported.
//  * Unfolding: a line beginning with a blank continues the one before it,
//    without that one blank (RFC 822 folding); a quoted-printable value
//    ending in "=" (a soft line break) goes on on the next line the same way.
//  * A property is NAME[;PARAM...]:value. Values with ENCODING=QUOTED-
//    PRINTABLE are decoded "=XX" by "=XX"; SUMMARY always carries the
//    program's three sequences "=0D", "=0A", "=3D" (no parameter says so).
//    Bytes are UTF-8 with CHARSET=UTF-8, else Windows-1252.
//  * Date-times are checked strictly: YYYYMMDDTHHMMSS (local, no zone), or
//    YYYYMMDD with VALUE=DATE; durations are ISO 8601 "P[nW][nD][T[nH][nM]
//    [nS]]", read as whole minutes.
// Every departure from the form is collected in Problems, so a test shows
// them all at once.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace zelvane::vcalmodel {

struct Property {
  QString Name;
  QStringList Params;  // upper-cased, as written ("ENCODING=QUOTED-PRINTABLE")
  QString Value;       // decoded
  int Line = 0;        // of its first physical line, from 1
};

struct Event {
  std::vector<Property> Properties;

  const Property* Find(const QString& name) const {
    for (const Property& p : Properties) {
      if (p.Name == name) return &p;
    }
    return nullptr;
  }
  int CountOf(const QString& name) const {
    int n = 0;
    for (const Property& p : Properties) n += p.Name == name ? 1 : 0;
    return n;
  }
  QString Value(const QString& name) const {
    const Property* p = Find(name);
    return p == nullptr ? QString() : p->Value;
  }
  QStringList Names() const {
    QStringList names;
    for (const Property& p : Properties) names << p.Name;
    return names;
  }
};

struct Calendar {
  std::vector<Property> Header;  // the calendar's own properties
  std::vector<Event> Events;
  QStringList Problems;
};

inline QString FromWindows1252(const QByteArray& bytes) {
  // 0x80..0x9F; 0 marks the five codes Windows-1252 leaves unused.
  static const char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  QString text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && b <= 0x9F) {
      text += kHigh[b - 0x80] != 0 ? QChar(kHigh[b - 0x80]) : QChar(0xFFFD);
    } else {
      text += QChar(b);
    }
  }
  return text;
}

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline QByteArray DecodeQuotedPrintable(const QByteArray& value, QStringList& problems, int line) {
  QByteArray out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != '=') {
      out += value[i];
      continue;
    }
    const int hi = i + 1 < value.size() ? HexDigit(value[i + 1]) : -1;
    const int lo = i + 2 < value.size() ? HexDigit(value[i + 2]) : -1;
    if (hi < 0 || lo < 0) {
      problems << QStringLiteral("line %1: '=' not followed by two hex digits").arg(line);
      out += value[i];
      continue;
    }
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// The program's SUMMARY form: only its three sequences are codes.
inline QByteArray DecodeSummary(QByteArray value) {
  return value.replace("=0D", "\r").replace("=0A", "\n").replace("=3D", "=");
}

inline Calendar Read(const QByteArray& bytes) {
  Calendar calendar;
  QStringList& problems = calendar.Problems;
  // Physical lines, each ending in CR LF.
  std::vector<QByteArray> physical;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype crlf = bytes.indexOf("\r\n", start);
    const qsizetype end = crlf < 0 ? bytes.size() : crlf;
    const QByteArray line = bytes.mid(start, end - start);
    if (crlf < 0) problems << QStringLiteral("the last line does not end in CR LF");
    if (line.contains('\r') || line.contains('\n')) {
      problems << QStringLiteral("line %1 holds a bare CR or LF").arg(physical.size() + 1);
    }
    physical.push_back(line);
    start = end + 2;
  }
  // Logical lines.
  struct Logical {
    QByteArray Text;
    int Line;
  };
  std::vector<Logical> logical;
  for (std::size_t i = 0; i < physical.size(); ++i) {
    const QByteArray& line = physical[i];
    const bool folded = !line.isEmpty() && (line[0] == ' ' || line[0] == '\t');
    const bool softBreak = !logical.empty() && logical.back().Text.endsWith('=') &&
                           logical.back().Text.left(logical.back().Text.indexOf(':')).toUpper().contains(
                               "ENCODING=QUOTED-PRINTABLE");
    if (softBreak) {
      logical.back().Text.chop(1);
      logical.back().Text += folded ? line.mid(1) : line;
    } else if (folded && !logical.empty()) {
      logical.back().Text += line.mid(1);
    } else {
      logical.push_back({line, static_cast<int>(i + 1)});
    }
  }
  Event* current = nullptr;
  bool inCalendar = false;
  bool ended = false;
  for (const Logical& l : logical) {
    const qsizetype colon = l.Text.indexOf(':');
    if (colon < 0) {
      problems << QStringLiteral("line %1 has no ':'").arg(l.Line);
      continue;
    }
    const QList<QByteArray> head = l.Text.left(colon).split(';');
    Property p;
    p.Name = QString::fromLatin1(head[0]);
    if (p.Name != p.Name.toUpper() || p.Name.isEmpty()) {
      problems << QStringLiteral("line %1: property name '%2'").arg(l.Line).arg(p.Name);
    }
    for (qsizetype i = 1; i < head.size(); ++i) p.Params << QString::fromLatin1(head[i]).toUpper();
    p.Line = l.Line;
    QByteArray raw = l.Text.mid(colon + 1);
    if (p.Params.contains(QStringLiteral("ENCODING=QUOTED-PRINTABLE"))) {
      raw = DecodeQuotedPrintable(raw, problems, l.Line);
    } else if (p.Name == QStringLiteral("SUMMARY")) {
      raw = DecodeSummary(raw);
    }
    p.Value = p.Params.contains(QStringLiteral("CHARSET=UTF-8")) ? QString::fromUtf8(raw) : FromWindows1252(raw);
    if (ended) problems << QStringLiteral("line %1 after END:VCALENDAR").arg(l.Line);
    if (p.Name == QStringLiteral("BEGIN") && p.Value == QStringLiteral("VCALENDAR")) {
      if (inCalendar) problems << QStringLiteral("line %1: a calendar inside a calendar").arg(l.Line);
      inCalendar = true;
    } else if (p.Name == QStringLiteral("END") && p.Value == QStringLiteral("VCALENDAR")) {
      if (current != nullptr) problems << QStringLiteral("line %1: the calendar ends inside an event").arg(l.Line);
      ended = true;
    } else if (p.Name == QStringLiteral("BEGIN") && p.Value == QStringLiteral("VEVENT")) {
      if (current != nullptr) problems << QStringLiteral("line %1: an event inside an event").arg(l.Line);
      calendar.Events.emplace_back();
      current = &calendar.Events.back();
    } else if (p.Name == QStringLiteral("END") && p.Value == QStringLiteral("VEVENT")) {
      if (current == nullptr) problems << QStringLiteral("line %1: END:VEVENT outside an event").arg(l.Line);
      current = nullptr;
    } else if (!inCalendar) {
      problems << QStringLiteral("line %1 before BEGIN:VCALENDAR").arg(l.Line);
    } else if (current != nullptr) {
      current->Properties.push_back(p);
    } else {
      calendar.Header.push_back(p);
    }
  }
  if (!ended) problems << QStringLiteral("no END:VCALENDAR");
  return calendar;
}

// "YYYYMMDDTHHMMSS" as a local date-time; nullopt (and a problem) otherwise.
inline std::optional<QDateTime> DateTime(const QString& text, QStringList& problems) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) {
    problems << QStringLiteral("date-time '%1' is not YYYYMMDDTHHMMSS").arg(text);
    return std::nullopt;
  }
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!date.isValid() || !time.isValid()) {
    problems << QStringLiteral("date-time '%1' names no real moment").arg(text);
    return std::nullopt;
  }
  return QDateTime(date, time, Qt::UTC);  // zone-free: read as written
}

inline std::optional<QDate> Date(const QString& text, QStringList& problems) {
  static const QRegularExpression form(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
  const QRegularExpressionMatch m = form.match(text);
  const QDate date = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
  if (!date.isValid()) {
    problems << QStringLiteral("date '%1' is not YYYYMMDD").arg(text);
    return std::nullopt;
  }
  return date;
}

// ISO 8601 duration in whole minutes (seconds must be whole minutes).
inline std::optional<long long> DurationMinutes(const QString& text, QStringList& problems) {
  static const QRegularExpression form(
      QStringLiteral("^P(?:(\\d+)W)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)S)?)?$"));
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch() || text == QStringLiteral("P") || text.endsWith(u'T')) {
    problems << QStringLiteral("duration '%1' is not ISO 8601").arg(text);
    return std::nullopt;
  }
  auto n = [&m](int i) { return m.captured(i).isEmpty() ? 0LL : m.captured(i).toLongLong(); };
  const long long seconds = n(5);
  if (seconds % 60 != 0) problems << QStringLiteral("duration '%1' has part of a minute").arg(text);
  return n(1) * 10080 + n(2) * 1440 + n(3) * 60 + n(4) + seconds / 60;
}

// The date-times of an EXDATE value (";" between them, as vCalendar 1.0
// separates list values).
inline std::vector<QDateTime> ExDates(const Property& p, QStringList& problems) {
  std::vector<QDateTime> starts;
  const bool dates = p.Params.contains(QStringLiteral("VALUE=DATE"));
  for (const QString& piece : p.Value.split(u';')) {
    if (dates) {
      if (const auto d = Date(piece, problems)) starts.push_back(QDateTime(*d, QTime(0, 0), Qt::UTC));
    } else if (const auto t = DateTime(piece, problems)) {
      starts.push_back(*t);
    }
  }
  return starts;
}

}  // namespace zelvane::vcalmodel
