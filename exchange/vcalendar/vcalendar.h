// exchange/vcalendar/vcalendar.h
// TvCalendarMy: a calendar file in memory, the list of its events, read from
// and written to vCalendar 1.0 text. The same reader and writer serve files
// named ".ics" and ".vcs"; what is written is always vCalendar 1.0
// (vcal_writer.h), and the reader also takes the iCalendar 2.0 files other
// calendar programs export (vcal_reader.h).
//
// Properties: vEvents (owned; SetvEvents copies another collection's events),
// ProdID (the PRODID line, when not empty), TimeZone (the TZ line, when not
// empty), Version (always "1.0.0.0", the fixed number 16777216 read high byte
// first; setting it has no effect).
//
//  * LoadFromFile: empties vEvents, then ReadFromFile.
//  * ReadFromFile: appends the file's events. Either every event of the file
//    is appended or, when reading fails, none. Log gets what the reader read
//    in a way the file may not have meant (an unknown time zone) and what it
//    left out; Sources where each event came from (vcal_reader.h). The reader's errors
//    are raised again with the file's name in front. ReadProdID gets the
//    file's PRODID value (empty when it has none), so that a caller can tell
//    the organiser's own files from other programs'.
//  * SaveToFile: writes all events; the old file stays whole until the new
//    one is complete (vcal_file.h).
// Errors: platform::EOSError for a file that cannot be opened, created,
// written or put in place; platform::EConvertError for a date that is no
// date; EVCalendarError for a file beyond the reader's limits.
// Threads: one owner at a time.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/vcalendar/vcal_reader.h"
#include "exchange/vcalendar/vevent.h"
#include "platform/component.h"

namespace zelvane {

class TvCalendarMy : public platform::TComponent {
 public:
  explicit TvCalendarMy(platform::TComponent* owner);
  std::string ClassName() const override { return "TvCalendarMy"; }

  TvEventCollection& vEvents() noexcept { return m_events; }
  const TvEventCollection& vEvents() const noexcept { return m_events; }
  void SetvEvents(const TvEventCollection& events) { m_events.Assign(events); }

  QString ProdID;
  QString TimeZone;
  QStringList Log;
  // Where in the file each event of vEvents came from, in the same order.
  std::vector<TvEventSource> Sources;
  QString ReadProdID;  // PRODID of the last file read
  QString Version() const;
  void SetVersion(const QString&) {}

  void LoadFromFile(const QString& fileName);
  void ReadFromFile(const QString& fileName);
  void SaveToFile(const QString& fileName) const;

 private:
  TvEventCollection m_events{this};
};

}  // namespace zelvane
