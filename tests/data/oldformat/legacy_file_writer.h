// tests/data/oldformat/legacy_file_writer.h
// A writer of the organiser's old file format, made from the layout the
// reader documents (data/oldformat/legacy_file.h, legacy_tasks.cpp,
// legacy_file_stream.h), for fixtures of every version: one write call per
// value (a String's length and bytes two calls, a section header 40 bytes,
// a reminder 8 or 16), each XORed with the key from its first byte when a
// key is given, and the key trailer at the end.
#pragma once

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/oldformat/legacy_file_stream.h"

namespace zelvane::legacytest {

// The defaults make up a complete task, so a fixture sets just the fields its case is about. The
// fields stand in the order in which Item writes them; the version decides which of them reach the
// bytes.
struct TLegacyItem {
  std::int32_t Parent = -1;
  std::int32_t Link = -1;
  bool IsATask = true;
  double DateCreated = 45000.25;
  double DateCompleted = 45001.5;
  std::int32_t Color = 0x00FF00;
  std::int32_t Priority = 3;
  std::int32_t Completed = 40;
  double BeginDate = 45010.75;  // the time part is dropped on reading
  bool Recurring = false;
  std::int32_t RecurType = 0;
  // Days and Every share one place in the layout: with RecurType 1 the seven flags are written,
  // with another type Every, and before version 1.1 neither.
  std::array<bool, 7> Days{true, false, true, false, true, false, true};
  std::int32_t Every = 2;
  bool NoEndDate = false;
  double EndDate = 45100.5;
  double Time = 0.375;
  std::int64_t Duration = 90;
  bool Flag = true;
  QByteArray Description = "Task";
  QByteArray Project;
  QByteArray Assignee;
  QList<QByteArray> Notes;
  bool Remind = true;
  std::int32_t RemindMinBefore = 30;
  double RemindTime = 45010.5;
  double NextAlarm = 45010.4;
};

struct TLegacyNote {
  double DateTime = 45020.5;
  QByteArray Content = "{\\rtf1 note}";
};

class TLegacyFileWriter {
 public:
  // An empty key means plain bytes and no trailer.
  explicit TLegacyFileWriter(QByteArray key = {}) : m_key(std::move(key)) {}

  // One write call.
  void Write(const void* data, std::size_t size) {
    // Works on a copy, so the caller's data stays as it was when the key is applied.
    QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
    // The index restarts with every call, so the division into calls is part of the format. With a
    // 3-byte key the last byte of a 40-byte header meets key byte 0 (39 % 3), and the next value
    // begins at key byte 0 again, not at 1.
    if (!m_key.isEmpty())
      for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ m_key[i % m_key.size()]);
    m_bytes.append(bytes);
  }
  void Boolean(bool value) {
    const char byte = value ? 1 : 0;
    Write(&byte, 1);
  }
  void Integer(std::int32_t value) { Little(static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)), 4); }
  void Int64(std::int64_t value) { Little(static_cast<std::uint64_t>(value), 8); }
  void Real(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);  // the test's own encoding of an IEEE double
    Little(bits, 8);
  }
  // An empty text is its zero length alone, with no second call.
  void String(const QByteArray& text) {
    Integer(static_cast<std::int32_t>(text.size()));
    if (!text.isEmpty()) Write(text.constData(), static_cast<std::size_t>(text.size()));
  }
  void Strings(const QList<QByteArray>& lines) {
    Integer(static_cast<std::int32_t>(lines.size()));
    for (const QByteArray& line : lines) String(line);
  }
  void Header(const QByteArray& name, double version) {
    std::array<char, 40> header{};
    // Byte 0 holds the name's length, bytes 1 to 31 the name padded with zeros, bytes 32 to 39 the
    // version. "Zelvane" gives 7 and leaves bytes 8 to 31 zero. Names must fit in 31 bytes.
    header[0] = static_cast<char>(name.size());
    std::memcpy(header.data() + 1, name.constData(), static_cast<std::size_t>(std::min<qsizetype>(name.size(), 31)));
    std::uint64_t bits;
    std::memcpy(&bits, &version, 8);
    for (int i = 0; i < 8; ++i) header[static_cast<std::size_t>(32 + i)] = static_cast<char>(bits >> (8 * i));
    Write(header.data(), header.size());
  }

  // Nothing in the bytes names a field, so the order of these calls and their version conditions
  // are the layout itself; a value moved or left out shifts all that follows.
  void Item(double version, const TLegacyItem& item) {
    // The margin keeps a version such as 1.2 from failing its own bound through rounding: 1.2
    // passes a bound of 1.2, 1.1 does not reach 1.199.
    const auto atLeast = [version](double bound) { return version >= bound - 0.001; };
    Integer(item.Parent);
    Integer(item.Link);
    Boolean(item.IsATask);
    if (atLeast(1.2)) Real(item.DateCreated);
    if (atLeast(1.5)) Real(item.DateCompleted);
    if (atLeast(1.2)) Integer(item.Color);
    Integer(item.Priority);
    Integer(item.Completed);
    Real(item.BeginDate);
    Boolean(item.Recurring);
    Integer(item.RecurType);
    if (atLeast(1.1)) {
      // Seven single bytes in one case, one 4-byte integer in the other, so the item's length
      // depends on its RecurType.
      if (item.RecurType == 1) {
        for (bool day : item.Days) Boolean(day);
      } else {
        Integer(item.Every);
      }
    }
    Boolean(item.NoEndDate);
    Real(item.EndDate);
    Real(item.Time);
    Int64(item.Duration);
    Boolean(item.Flag);
    String(item.Description);
    if (atLeast(2.0)) {
      String(item.Project);
      String(item.Assignee);
    }
    Strings(item.Notes);
    // Built as one block, because the key must run through it without a restart: the flag in byte
    // 0, three zero bytes, the minutes in bytes 4 to 7, the time in bytes 8 to 15.
    std::array<char, 16> reminder{};
    reminder[0] = item.Remind ? 1 : 0;
    for (int i = 0; i < 4; ++i) reminder[static_cast<std::size_t>(4 + i)] = static_cast<char>(item.RemindMinBefore >> (8 * i));
    std::uint64_t bits;
    std::memcpy(&bits, &item.RemindTime, 8);
    for (int i = 0; i < 8; ++i) reminder[static_cast<std::size_t>(8 + i)] = static_cast<char>(bits >> (8 * i));
    // Up to version 1.2 the block ends after the minutes, so RemindTime is not stored; a 1.5 file
    // has all 16 bytes.
    Write(reminder.data(), version <= 1.2 + 0.001 ? 8 : 16);
    Real(item.NextAlarm);
  }
  void Tasks(double version, const std::vector<TLegacyItem>& items) {
    Header("Zelvane", version);
    Integer(static_cast<std::int32_t>(items.size()));
    for (const TLegacyItem& item : items) Item(version, item);
  }
  void Notes(double version, const std::vector<TLegacyNote>& notes) {
    Header("Zelvane", version);
    Integer(static_cast<std::int32_t>(notes.size()));
    for (const TLegacyNote& note : notes) {
      Real(note.DateTime);
      String(note.Content);
    }
  }

  // The bytes written, with the key trailer when there is a key.
  QByteArray Finish() const {
    // Appends to a copy, so the writer's own bytes gain no trailer and Finish can be called again.
    QByteArray bytes = m_bytes;
    if (m_key.isEmpty()) return bytes;
    const QByteArray stored = UnscrambleKey(m_key);
    auto integer = [&](std::int32_t v) {
      for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * i)));
    };
    // The trailer goes straight into the result, past Write, and is therefore not XORed. The
    // length stands on both sides of the stored key, so it can be found from the end of the file;
    // a 5-byte key makes a trailer of 4 + 5 + 4 + 3 = 16 bytes.
    integer(static_cast<std::int32_t>(stored.size()));
    bytes.append(stored);
    integer(static_cast<std::int32_t>(stored.size()));
    bytes.append("\x44\x55\x66", 3);
    return bytes;
  }

 private:
  // Least significant byte first, whatever the machine's own order; size may be at most 8, the
  // length of the buffer.
  void Little(std::uint64_t value, int size) {
    char bytes[8];
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    Write(bytes, static_cast<std::size_t>(size));
  }

  QByteArray m_key;
  QByteArray m_bytes;
};

// A data file: the tasks of version `version`, then notes (their own
// version is at most 1.5).
inline QByteArray LegacyDataFile(double version, const std::vector<TLegacyItem>& items,
                                 const std::vector<TLegacyNote>& notes, const QByteArray& key = {}) {
  TLegacyFileWriter writer(key);
  writer.Tasks(version, items);
  writer.Notes(std::min(version, 1.5), notes);
  return writer.Finish();
}

// Differs from a data file by a leading header of its own and an integer before each of the two
// sections. One writer makes all of it, so a key covers the whole file and its trailer comes once,
// at the end.
inline QByteArray LegacyBackupFile(double version, const std::vector<TLegacyItem>& items,
                                   const std::vector<TLegacyNote>& notes, const QByteArray& key = {}) {
  TLegacyFileWriter writer(key);
  writer.Header("Zelvane Backup", 1.5);
  writer.Integer(7);
  writer.Tasks(version, items);
  writer.Integer(7);
  writer.Notes(std::min(version, 1.5), notes);
  return writer.Finish();
}

}  // namespace zelvane::legacytest
