// A fake handheld behind the bridge's entry points (exchange/handheld/
// rapi_bridge.h), built as "libzelvane-rapi.so" for the tests and for a person
// trying the synchronisation without a device (LD_LIBRARY_PATH=<its folder>).
// Never installed.
//
// The device's databases live in the file named by ZELVANE_FAKE_DEVICE (no
// variable: no device connected; no file yet: an empty device with the three
// databases, written at the first change). Text, one entry a line:
//   zelvane-fake-device 1
//   next <next record identifier>
//   db <last change as file time> <name>
//   rec <identifier> <property count> <record bytes in hex>
// ZELVANE_FAKE_DEVICE_DELAY_MS delays the connection; ZELVANE_FAKE_DEVICE_FAIL
// makes "connect", "read" or "write" fail. Read afresh at each connection.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "exchange/handheld/rapi_bridge.h"

namespace {

using namespace zelvane::rapi;

// The property count is kept beside the bytes because a read must hand back both; the bytes
// themselves are stored and returned without being interpreted.
struct Record {
  CEOID oid = 0;
  std::uint16_t count = 0;
  std::vector<std::uint8_t> bytes;
};

// One time stamp covers the whole database, so it tells that something changed but not which
// record.
struct Database {
  std::string name;
  std::uint64_t modified = 0;
  std::vector<Record> records;
};

// Everything the entry points share. A database's place in the list plus one serves as both its
// object identifier and its handle, so the order of the list must not change during a connection.
struct Device {
  std::vector<Database> databases;
  CEOID next = 1001;
  std::vector<std::size_t> positions;  // per database handle (index + 1)
  std::thread connector;
  // Set by the calling thread while the connector thread polls it, hence atomic.
  std::atomic<bool> abort{false};
  bool connected = false;
  // Set by failed reads only, and a later success does not clear it.
  std::uint32_t lastError = 0;
};

// The entry points are plain C functions without a context argument, so they all reach the one
// device through here; it is made at the first call.
Device& State() {
  static Device device;
  return device;
}

// A variable that is not set and one set to nothing both give an empty string.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The variable is read at each call, so a test can switch a failure on after the device is already
// connected. It names one step at a time.
bool Fails(const char* what) { return Env("ZELVANE_FAKE_DEVICE_FAIL") == what; }

std::uint64_t NowFileTime() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // File time counts units of 100 nanoseconds from 1601. The constant is the milliseconds from
  // then to 1970, and each millisecond is 10000 units, so the start of 1970 becomes
  // 116444736000000000.
  return static_cast<std::uint64_t>(ms + 11644473600000LL) * 10000;
}

// Replaces all that was held in memory. Lines of an unknown kind, the heading among them, are
// skipped, and a "rec" line belongs to the last "db" line before it.
void Load(Device& device) {
  device.databases.clear();
  device.next = 1001;
  std::ifstream in(Env("ZELVANE_FAKE_DEVICE"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "next") {
      fields >> device.next;
    } else if (kind == "db") {
      Database database;
      fields >> database.modified;
      // Drops the one blank after the number, so that the name, which may hold blanks itself, does
      // not begin with one.
      fields.get();
      std::getline(fields, database.name);
      device.databases.push_back(database);
    } else if (kind == "rec" && !device.databases.empty()) {
      Record record;
      std::string hex;
      fields >> record.oid >> record.count >> hex;
      // Two digits make a byte, "1f00" giving 0x1F and 0x00; a single digit left at the end is
      // ignored.
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        record.bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
      }
      device.databases.back().records.push_back(record);
    }
  }
  // A file that is missing or names no database lands here. The three databases exist only in
  // memory until a write or delete saves them.
  if (device.databases.empty()) {
    for (const char* name : {"Tasks Database", "Contacts Database", "Appointments Database"}) {
      device.databases.push_back({name, NowFileTime(), {}});
    }
  }
  // Made last, when the number of databases is known: PositionOf needs one entry for each handle.
  device.positions.assign(device.databases.size(), 0);
}

// The text goes to a second file that is then renamed over the first, so the device file itself is
// not half written while the saving goes on.
void Save(const Device& device) {
  const std::string path = Env("ZELVANE_FAKE_DEVICE");
  std::ofstream out(path + ".new", std::ios::trunc);
  out << "zelvane-fake-device 1\nnext " << device.next << '\n';
  static const char* digits = "0123456789abcdef";
  for (const Database& database : device.databases) {
    out << "db " << database.modified << ' ' << database.name << '\n';
    for (const Record& record : database.records) {
      out << "rec " << record.oid << ' ' << record.count << ' ';
      for (std::uint8_t byte : record.bytes) out << digits[byte >> 4] << digits[byte & 15];
      out << '\n';
    }
  }
  // Closed before the rename, so that buffered text has been handed to the file by the time it
  // takes the real name.
  out.close();
  std::rename((path + ".new").c_str(), path.c_str());
}

// Null without a connection or for a handle outside 1 to the number of databases; handle 1 is
// index 0. The pointer holds until the next Load rebuilds the list.
Database* DatabaseOf(CEHANDLE handle) {
  Device& device = State();
  if (!device.connected || handle < 1 || static_cast<std::size_t>(handle) > device.databases.size()) return nullptr;
  return &device.databases[static_cast<std::size_t>(handle - 1)];
}

// Does no check of its own, so call it only with a handle that DatabaseOf has accepted.
std::size_t& PositionOf(CEHANDLE handle) { return State().positions[static_cast<std::size_t>(handle - 1)]; }

// Afterwards no connector runs and the flag is clear for the next attempt. A waiting thread looks
// at the flag every 10 ms, so the join is short even with a long delay set.
void StopConnector(Device& device) {
  device.abort = true;
  if (device.connector.joinable()) device.connector.join();
  device.abort = false;
}

}  // namespace

extern "C" {

// Returns at once with 0 even when no device will come; success shows only later, as a byte
// written to EventFd. The caller's init must stay valid until then or until CeRapiUninit, because
// the thread writes into it.
__attribute__((visibility("default"))) std::int32_t CeRapiInitEx(RAPIINIT* init) {
  Device& device = State();
  // An earlier attempt must have ended before Load changes the lists and a new thread takes its
  // place.
  StopConnector(device);
  const bool present = !Env("ZELVANE_FAKE_DEVICE").empty() && !Fails("connect");
  if (present) Load(device);
  const int delay = std::atoi(Env("ZELVANE_FAKE_DEVICE_DELAY_MS").c_str());
  device.connector = std::thread([init, present, delay, &device] {
    // The delay is slept in steps of 10 ms so that an abort is noticed, which rounds it up: 25
    // becomes 30.
    for (int waited = 0; waited < delay && !device.abort; waited += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Without a device the connection never comes: no event, as with a cable
    // that is not plugged in.
    if (device.abort || !present) return;
    // State and result are set before the byte is written, since a caller waiting on the
    // descriptor may go on as soon as it arrives.
    device.connected = true;
    init->Result = 0;
    const char byte = 1;
    [[maybe_unused]] const auto written = write(init->EventFd, &byte, 1);
  });
  return 0;
}

__attribute__((visibility("default"))) std::int32_t CeRapiUninit() {
  Device& device = State();
  // The thread is stopped first, otherwise it could set connected again after it is cleared here.
  StopConnector(device);
  device.connected = false;
  return 0;
}

__attribute__((visibility("default"))) std::int32_t CeMountDBVol(CEGUID*, const char16_t*, std::uint32_t) {
  return 0;  // no volume file: the object store is used
}

__attribute__((visibility("default"))) std::int32_t CeUnmountDBVol(CEGUID*) { return 1; }

// Looks the database up by its exact name and starts it at the first record. Opening it twice
// gives the same handle, so both users share one position.
__attribute__((visibility("default"))) CEHANDLE CeOpenDatabaseEx(CEGUID*, CEOID* oid, const char16_t* name,
                                                                 std::uint32_t, std::uint32_t, void*) {
  Device& device = State();
  if (!device.connected) return kCeInvalidHandle;
  std::string narrow;
  // Each character is cut to one byte, enough for the ASCII names used here.
  for (const char16_t* c = name; *c != 0; ++c) narrow += static_cast<char>(*c);
  for (std::size_t i = 0; i < device.databases.size(); ++i) {
    if (device.databases[i].name == narrow) {
      *oid = static_cast<CEOID>(i + 1);
      device.positions[i] = 0;
      return static_cast<CEHANDLE>(i + 1);
    }
  }
  return kCeInvalidHandle;
}

__attribute__((visibility("default"))) std::int32_t CeOidGetInfoEx(CEGUID*, CEOID oid, CEOIDINFO* info) {
  // The identifier can be used as a handle because CeOpenDatabaseEx hands out the same number for
  // both.
  const Database* database = DatabaseOf(static_cast<CEHANDLE>(oid));
  if (database == nullptr) return 0;
  info->ObjectType = kCeObjectDatabase;
  info->RecordCount = static_cast<std::uint16_t>(database->records.size());
  std::uint32_t size = 0;
  for (const Record& record : database->records) size += static_cast<std::uint32_t>(record.bytes.size());
  info->Size = size;
  info->LastModified = database->modified;
  return 1;
}

// Moves the position and returns the record's identifier, or returns 0 and leaves the position
// alone if nothing matches.
__attribute__((visibility("default"))) CEOID CeSeekDatabase(CEHANDLE handle, std::uint32_t type,
                                                            std::uint32_t value, std::uint32_t* index) {
  const Database* database = DatabaseOf(handle);
  if (database == nullptr) return 0;
  for (std::size_t i = 0; i < database->records.size(); ++i) {
    // By identifier, value is the identifier; from the beginning, it is the index counted from 0.
    // Other seek types match nothing.
    const bool match = type == kCeSeekByOid ? database->records[i].oid == value
                                            : type == kCeSeekBeginning && i == value;
    if (match) {
      PositionOf(handle) = i;
      if (index != nullptr) *index = static_cast<std::uint32_t>(i);
      return database->records[i].oid;
    }
  }
  return 0;
}

// Reads the record at the current position and moves on, so repeated calls walk through the
// database. After a failure the position is unchanged and CeGetLastError gives the reason.
__attribute__((visibility("default"))) CEOID CeReadRecordProps(CEHANDLE handle, std::uint32_t,
                                                               std::uint16_t* count, std::uint8_t* buffer,
                                                               std::uint32_t* size) {
  const Database* database = DatabaseOf(handle);
  Device& device = State();
  if (database == nullptr || Fails("read")) {
    device.lastError = 5;
    return 0;
  }
  std::size_t& position = PositionOf(handle);
  if (position >= database->records.size()) {
    // A code other than the 5 above, so the end of the records can be told from a failed read.
    device.lastError = 18;
    return 0;
  }
  const Record& record = database->records[position];
  if (record.bytes.size() > *size) {
    *size = static_cast<std::uint32_t>(record.bytes.size());
    // The size needed has been put in *size and the position stays, so the same record can be read
    // again with a larger buffer.
    device.lastError = kCeErrorInsufficientBuffer;
    return 0;
  }
  std::memcpy(buffer, record.bytes.data(), record.bytes.size());
  *size = static_cast<std::uint32_t>(record.bytes.size());
  *count = record.count;
  ++position;
  return record.oid;
}

// Identifier 0 appends a record under the next free number; any other must exist already, or 0 is
// returned. The stored properties are replaced as a whole, not merged with the new ones.
__attribute__((visibility("default"))) CEOID CeWriteRecordProps(CEHANDLE handle, CEOID oid, std::uint16_t count,
                                                                const std::uint8_t* buffer, std::uint32_t size) {
  Database* database = DatabaseOf(handle);
  Device& device = State();
  if (database == nullptr || Fails("write")) return 0;
  Record* target = nullptr;
  if (oid == 0) {
    database->records.push_back({device.next++, 0, {}});
    target = &database->records.back();
  } else {
    for (Record& record : database->records) {
      if (record.oid == oid) target = &record;
    }
    if (target == nullptr) return 0;
  }
  target->count = count;
  target->bytes.assign(buffer, buffer + size);
  const CEOID written = target->oid;
  database->modified = NowFileTime();
  // Saved with every change, since the next connection reads the file again.
  Save(device);
  return written;
}

// Returns 1 if the record was found and removed, otherwise 0. Later records move down one place
// while the position stays, so it then refers to a different record.
__attribute__((visibility("default"))) std::int32_t CeDeleteRecord(CEHANDLE handle, CEOID oid) {
  Database* database = DatabaseOf(handle);
  if (database == nullptr) return 0;
  for (auto it = database->records.begin(); it != database->records.end(); ++it) {
    if (it->oid == oid) {
      database->records.erase(it);
      database->modified = NowFileTime();
      Save(State());
      return 1;
    }
  }
  return 0;
}

__attribute__((visibility("default"))) std::int32_t CeCloseHandle(CEHANDLE) { return 1; }

__attribute__((visibility("default"))) std::uint32_t CeGetLastError() { return State().lastError; }

}  // extern "C"
