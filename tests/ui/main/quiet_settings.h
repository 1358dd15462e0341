// tests/ui/main/quiet_settings.h
// The settings a test's window or program starts with unless it tests one of
// them: no first-start question, no tip of the day, no automatic backup at
// start-up (its countdown would stand in front of the window whenever a
// file's backup falls due) and no daily update check (it would reach for the
// network, and with something to say open its window). A test of one of
// these writes its own value for it, which stays.
// WithQuietSettings adds each quiet value the text does not set to the
// text's own section of that name: the program reads only the first section
// of a name, so a second "[\General]" would go unread.
#pragma once

#include <QByteArray>
#include <QList>

namespace zelvane::test {

inline QByteArray WithQuietSettings(const QByteArray& text) {
  struct TQuiet {
    const char* Section;
    const char* Key;
    const char* Value;
  };
  static constexpr TQuiet kQuiet[] = {
      {"[\\Unsorted]", "FirstStart", "0"},
      {"[\\Unsorted]", "BackupOnStartup", "0"},
      {"[\\Tips]", "ShowTipOfTheDay", "0"},
      {"[\\General]", "AutoCheck", "0"},
      // The program's splash would hold every start for 3 s.
      {"[\\General]", "ShowSplashScreen", "0"},
  };
  QList<QByteArray> lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  for (const TQuiet& quiet : kQuiet) {
    const QByteArray section = QByteArray(quiet.Section).toLower();
    const QByteArray key = QByteArray(quiet.Key).toLower();
    qsizetype header = -1;
    bool set = false;
    for (qsizetype i = 0; i < lines.size() && !set; ++i) {
      const QByteArray line = lines[i].trimmed().toLower();
      if (line.startsWith('[')) {
        if (header >= 0) break;  // past the section
        if (line == section) header = i;
      } else if (header >= 0 && line.startsWith(key) && line.mid(key.size()).trimmed().startsWith('=')) {
        set = true;
      }
    }
    if (set) continue;
    const QByteArray entry = QByteArray(quiet.Key) + '=' + quiet.Value;
    if (header >= 0) {
      lines.insert(header + 1, entry);
    } else {
      lines << quiet.Section << entry;
    }
  }
  return lines.join('\n') + '\n';
}

// The quiet settings alone.
inline const QByteArray kQuietSettings = WithQuietSettings({});

}  // namespace zelvane::test
