/*
 * Runs a plug-in's command and stands between the plug-in and the program's objects. A command
 * opens with BeginPluginCall, which records the live objects; during it handles are resolved
 * against that record and changed objects are collected; EndPluginCall saves them together and
 * refreshes the window. Handles are numbers, not addresses, and stay known from one command to the
 * next, so a number can be led to the new object after the lists are reloaded. Lists, boxes and
 * texts handed out live in blocks freed when the command is over.
 */
#include "exchange/plugins/plugin_host.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "data/dm/data_module.h"
#include "data/items/appointment_list.h"
#include "data/items/item_store.h"
#include "data/items/note_list.h"
#include "engine/sql/components/query.h"
#include "exchange/plugins/plugin_window.h"

namespace zelvane {

namespace {

// Handles start far above small integers and step by 16, so that a number a
// plug-in makes up (0, 1, an index) is never a handle.
constexpr std::uintptr_t kFirstHandle = 0x5A1000;
constexpr std::uintptr_t kHandleStep = 16;

QString ErrorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

// The letter goes in front of a key, so that equal keys of different kinds stay apart: the note
// with ID 7 is "N7", a task with UID "7" is "T7".
char KindLetter(TPluginItemKind kind) {
  switch (kind) {
    case TPluginItemKind::Task:
      return 'T';
    case TPluginItemKind::Scheduled:
      return 'S';
    case TPluginItemKind::Note:
      return 'N';
  }
  return '?';
}

}  // namespace

TPluginHost::TPluginHost() : m_nextHandle(kFirstHandle) {}
TPluginHost::~TPluginHost() = default;

TPluginHost& PluginHost() {
  static TPluginHost host;
  return host;
}

// The list is asked from the window each time and not kept, so a closed or replaced window cannot
// leave an old pointer here.
TAppointmentList* TPluginHost::Appointments() const {
  TPluginWindow* window = PluginWindow();
  return window != nullptr ? window->PluginAppointments() : nullptr;
}

TNoteList* TPluginHost::QuickNotes() const {
  TPluginWindow* window = PluginWindow();
  return window != nullptr ? window->PluginQuickNotes() : nullptr;
}

// --- The command ---------------------------------------------------------------

void TPluginHost::RunCommand(const std::function<void()>& start) {
  if (m_inCall) return;  // a command from inside a command's start
  BeginPluginCall();
  try {
    start();
  } catch (const std::exception& error) {
    NoteError(ErrorText(error));
  } catch (...) {
    NoteError(QStringLiteral("The plug-in's command failed."));
  }
  // Saving and refreshing may note errors of their own, so the error is taken only after this.
  EndPluginCall();
  // From here on the pointers the plug-in got from list and value routines are invalid.
  FreePluginBlocks();
  const QString error = TakeError();
  if (!error.isEmpty() && PluginWindow() != nullptr) PluginWindow()->ShowPluginError(error);
}

// Resets what belongs to one command and records the objects that exist now. The handle tables are
// left alone, which is why a plug-in may keep a handle between commands.
void TPluginHost::BeginPluginCall() {
  FreePluginBlocks();
  m_touchedItems.clear();
  m_touchedNotes.clear();
  m_touched.clear();
  m_refreshDue = false;
  m_error.clear();
  m_live.clear();
  m_liveByUid.clear();
  // The UID index is built only when a lookup needs it; many commands never do.
  m_liveByUidMade = false;
  if (TAppointmentList* items = Appointments()) {
    m_live.reserve(static_cast<std::size_t>(items->Count()) + 16);
    for (TAppointment* item : *items) m_live.insert(item);
  }
  if (TNoteList* notes = QuickNotes()) {
    for (TNote* note : *notes) m_live.insert(note);
  }
  // Set last, so no routine is served before the live set is complete.
  m_inCall = true;
}

void TPluginHost::EndPluginCall() {
  if (!m_inCall) return;
  // Worked out before the touched lists are emptied. Deletions leave nothing to save, so they
  // count through m_refreshDue.
  const bool anything = TouchedCount() > 0 || m_refreshDue;
  bool saved = true;
  try {
    SaveTouched();
  } catch (const std::exception& error) {
    NoteError(ErrorText(error));
    saved = false;
  } catch (...) {
    NoteError(QStringLiteral("The plug-in's changes could not be saved."));
    saved = false;
  }
  // Saved notes have their IDs now: their handles are keyed by them.
  for (TNote* note : m_touchedNotes) {
    if (auto it = m_byObject.find(note); it != m_byObject.end()) {
      THandle& handle = m_handles[it->second];
      m_byKey.erase(QLatin1Char(KindLetter(handle.Kind)) + handle.Key);
      // A new note goes from an empty key to its ID: with ID 12 its handle is now found under
      // "N12", and the number the plug-in holds stays the same.
      handle.Key = KeyOf(*note);
      if (!handle.Key.isEmpty()) m_byKey[QLatin1Char('N') + handle.Key] = it->second;
    }
  }
  m_touchedItems.clear();
  m_touchedNotes.clear();
  m_touched.clear();
  // Ends the command before the refresh, which may free objects; with the live set emptied too, no
  // handle can lead to them.
  m_inCall = false;
  m_live.clear();
  m_liveByUid.clear();
  // A failed save was rolled back: the refresh reads the lists back from the
  // file, so that memory shows what the file holds.
  if ((anything || !saved) && PluginWindow() != nullptr) {
    try {
      PluginWindow()->RefreshAfterPlugin();
    } catch (const std::exception& error) {
      NoteError(ErrorText(error));
    } catch (...) {
      NoteError(QStringLiteral("The views could not be refreshed."));
    }
  }
  m_refreshDue = false;
}

void TPluginHost::SaveTouched() {
  if (m_touchedItems.empty() && m_touchedNotes.empty()) return;
  TAppointmentList* items = Appointments();
  // Notes may have been touched while there is no appointment list; the data module's store then
  // carries the save.
  TItemStore& store = items != nullptr ? items->Store() : DataModuleItemStore();
  // All items and notes are written as one unit, so an error in one undoes the others.
  store.AsOne([&] {
    for (TAppointment* item : m_touchedItems) store.SaveTask(*item);
    if (DM != nullptr && DM->Q_Note != nullptr && DM->Q_Note->Active()) {
      for (TNote* note : m_touchedNotes) note->SaveToDataset(*DM->Q_Note);
    }
  });
}

void TPluginHost::FreePluginBlocks() {
  m_blocks.clear();
}

void TPluginHost::NoteError(const QString& text) {
  // The first error is kept, as later ones are often its results. Empty text is replaced because
  // RunCommand takes an empty string to mean no error.
  if (m_error.isEmpty()) m_error = text.isEmpty() ? QStringLiteral("The plug-in's command failed.") : text;
}

QString TPluginHost::TakeError() {
  return std::exchange(m_error, QString());
}

// --- Handles ---------------------------------------------------------------------

QString TPluginHost::KeyOf(const TAppointment& item) {
  return item.UID;
}

QString TPluginHost::KeyOf(const TNote& note) {
  // An ID of 0 marks a note not saved yet, which has no key to be found by.
  return note.ID() != 0 ? QString::number(note.ID()) : QString();
}

// Gives an object its handle, the same number each time as long as kind and key stay the same. The
// key is tried first, then the address, and only then is a new number made.
void* TPluginHost::HandleFor(TPluginItemKind kind, void* object, const QString& key) {
  if (object == nullptr) return nullptr;
  const QString fullKey = QLatin1Char(KindLetter(kind)) + key;
  if (!key.isEmpty()) {
    if (auto it = m_byKey.find(fullKey); it != m_byKey.end()) {
      THandle& handle = m_handles[it->second];
      // The same row now lives in another object, as after a reload. The handle is pointed at the
      // new one, so the plug-in's number stays good.
      if (handle.Object != object) {
        m_byObject.erase(handle.Object);
        handle.Object = object;
        m_byObject[object] = it->second;
      }
      return reinterpret_cast<void*>(it->second);
    }
  }
  if (auto it = m_byObject.find(object); it != m_byObject.end()) {
    THandle& handle = m_handles[it->second];
    if (handle.Kind == kind && handle.Key == key) return reinterpret_cast<void*>(it->second);
    // Another object at a freed one's address: the old handle stays with
    // the old key, the new object gets a handle of its own.
    m_byObject.erase(it);
  }
  const std::uintptr_t number = m_nextHandle;
  // Numbers only go up and are not used again, so a handle of a deleted object cannot come to mean
  // a newer one.
  m_nextHandle += kHandleStep;
  m_handles.emplace(number, THandle{kind, object, key});
  m_byObject[object] = number;
  // An object without a key is left out, or two unsaved notes would share one entry and one
  // handle.
  if (!key.isEmpty()) m_byKey[fullKey] = number;
  return reinterpret_cast<void*>(number);
}

void* TPluginHost::HandleOf(TAppointment* item) {
  if (item == nullptr) return nullptr;
  // The kind is read from the item now: a task turned into a scheduled item gets a new handle
  // here, and ItemOf refuses the old one.
  return HandleFor(item->IsATask ? TPluginItemKind::Task : TPluginItemKind::Scheduled, item, KeyOf(*item));
}

void* TPluginHost::HandleOf(TNote* note) {
  if (note == nullptr) return nullptr;
  return HandleFor(TPluginItemKind::Note, note, KeyOf(*note));
}

// Leads a handle back to its object, or to null. The recorded address is used if it is live and
// its key still fits; otherwise the object is searched by key and the handle is pointed at it.
void* TPluginHost::Resolve(void* handleValue, bool note, TPluginItemKind kind) {
  if (!m_inCall || handleValue == nullptr) return nullptr;
  const auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(handleValue));
  if (it == m_handles.end()) return nullptr;
  THandle& handle = it->second;
  if (handle.Kind != kind) return nullptr;
  // Only objects in the live set are ever read, so a freed one never is.
  if (m_live.count(handle.Object) != 0) {
    const QString key = note ? KeyOf(*static_cast<TNote*>(handle.Object))
                             : KeyOf(*static_cast<TAppointment*>(handle.Object));
    // The key is compared because a new object may sit at a freed one's address. A handle without
    // a key has nothing to compare and is accepted on the address alone.
    if (key == handle.Key || handle.Key.isEmpty()) return handle.Object;
  }
  if (handle.Key.isEmpty()) return nullptr;
  // The object was freed and its row read again (a reload): find it by key.
  void* found = nullptr;
  if (note) {
    if (TNoteList* notes = QuickNotes()) found = notes->FindByID(handle.Key.toInt());
  } else if (TAppointmentList* items = Appointments()) {
    if (!m_liveByUidMade) {
      // Of several items with the same UID, emplace keeps the first.
      for (TAppointment* item : *items) m_liveByUid.emplace(item->UID, item);
      m_liveByUidMade = true;
    }
    if (auto byUid = m_liveByUid.find(handle.Key); byUid != m_liveByUid.end()) found = byUid->second;
  }
  // An object found by key must also be in the live set, which holds what was there at the start
  // plus what joined since.
  if (found == nullptr || m_live.count(found) == 0) return nullptr;
  m_byObject.erase(handle.Object);
  handle.Object = found;
  m_byObject[found] = it->first;
  return found;
}

TAppointment* TPluginHost::ItemOf(void* handle, TPluginItemKind kind) {
  // The result is cast to TAppointment, so a note must never get that far.
  if (kind == TPluginItemKind::Note) return nullptr;
  auto* item = static_cast<TAppointment*>(Resolve(handle, false, kind));
  // A task turned into a scheduled item (or back) answers to its new kind only.
  if (item != nullptr && item->IsATask != (kind == TPluginItemKind::Task)) return nullptr;
  return item;
}

TNote* TPluginHost::NoteOf(void* handle) {
  return static_cast<TNote*>(Resolve(handle, true, TPluginItemKind::Note));
}

void TPluginHost::ItemJoined(TAppointment* item) {
  m_live.insert(item);
  // If the index is not built yet, nothing is lost: it is made from the list, which already holds
  // the item.
  if (m_liveByUidMade) m_liveByUid.emplace(item->UID, item);
}

void TPluginHost::NoteJoined(TNote* note) {
  m_live.insert(note);
}

// Removes each trace of an object about to be deleted: live set, pending save and handle. A
// touched object left behind would be saved through a dead pointer.
void TPluginHost::Forget(void* object) {
  m_live.erase(object);
  if (m_touched.erase(object) != 0) {
    m_touchedItems.erase(std::remove(m_touchedItems.begin(), m_touchedItems.end(), object), m_touchedItems.end());
    m_touchedNotes.erase(std::remove(m_touchedNotes.begin(), m_touchedNotes.end(), object), m_touchedNotes.end());
  }
  if (auto it = m_byObject.find(object); it != m_byObject.end()) {
    const THandle& handle = m_handles[it->second];
    // The key is read through a reference into m_handles, so this line must come before the entry
    // is erased.
    if (!handle.Key.isEmpty()) m_byKey.erase(QLatin1Char(KindLetter(handle.Kind)) + handle.Key);
    m_handles.erase(it->second);
    m_byObject.erase(it);
  }
}

void TPluginHost::ItemsLeaving(const std::vector<TAppointment*>& items) {
  for (TAppointment* item : items) {
    if (m_liveByUidMade) {
      // The entry may belong to another item with the same UID; then it stays.
      if (auto it = m_liveByUid.find(item->UID); it != m_liveByUid.end() && it->second == item) m_liveByUid.erase(it);
    }
    Forget(item);
  }
  m_refreshDue = true;
  if (TPluginWindow* window = PluginWindow()) window->ItemsLeaving(items);
}

void TPluginHost::NoteLeaving(TNote* note) {
  Forget(note);
  m_refreshDue = true;
  if (TPluginWindow* window = PluginWindow()) window->NoteLeaving(note);
}

// For an item whose UID has changed: the handle keeps its number and moves to the new key. A task
// going from "A" to "B" loses the entry "TA" and gains "TB". An item never handed out has no
// handle to move.
void TPluginHost::Rekey(TAppointment* item) {
  const auto it = m_byObject.find(item);
  if (it == m_byObject.end()) return;
  THandle& handle = m_handles[it->second];
  if (!handle.Key.isEmpty()) m_byKey.erase(QLatin1Char(KindLetter(handle.Kind)) + handle.Key);
  handle.Key = KeyOf(*item);
  if (!handle.Key.isEmpty()) m_byKey[QLatin1Char(KindLetter(handle.Kind)) + handle.Key] = it->second;
  if (m_liveByUidMade) m_liveByUid.emplace(item->UID, item);
}

// --- Touched objects ---------------------------------------------------------------

void TPluginHost::MarkPluginItem(TAppointment* item) {
  // Null means that something changed with no object to save, so only a refresh is asked for.
  if (item == nullptr) {
    m_refreshDue = true;
    return;
  }
  // The insert succeeds only the first time, so an object changed often is saved once, in the
  // order of first changes.
  if (m_touched.insert(item).second) m_touchedItems.push_back(item);
}

void TPluginHost::MarkPluginItem(TNote* note) {
  if (note == nullptr) {
    m_refreshDue = true;
    return;
  }
  if (m_touched.insert(note).second) m_touchedNotes.push_back(note);
}

// --- Blocks -------------------------------------------------------------------------

ZelvaneListNode* TPluginHost::MakeList(const std::vector<void*>& handles) {
  if (handles.empty()) return nullptr;
  auto block = std::make_unique<std::uint8_t[]>(handles.size() * sizeof(ZelvaneListNode));
  auto* nodes = reinterpret_cast<ZelvaneListNode*>(block.get());
  for (std::size_t i = 0; i < handles.size(); ++i) {
    nodes[i].Item = handles[i];
    nodes[i].Next = i + 1 < handles.size() ? &nodes[i + 1] : nullptr;
  }
  // Moving the unique_ptr hands over ownership but leaves the memory where it is, so `nodes` stays
  // valid.
  m_blocks.push_back(std::move(block));
  return nodes;
}

// Puts a number into memory the host owns, so that a property routine can return it as a pointer.
std::int64_t* TPluginHost::IntegerBox(std::int64_t value) {
  auto block = std::make_unique<std::uint8_t[]>(sizeof(std::int64_t));
  std::memcpy(block.get(), &value, sizeof value);
  auto* box = reinterpret_cast<std::int64_t*>(block.get());
  m_blocks.push_back(std::move(block));
  return box;
}

double* TPluginHost::DoubleBox(double value) {
  auto block = std::make_unique<std::uint8_t[]>(sizeof(double));
  std::memcpy(block.get(), &value, sizeof value);
  auto* box = reinterpret_cast<double*>(block.get());
  m_blocks.push_back(std::move(block));
  return box;
}

char* TPluginHost::AnsiText(const QByteArray& bytes) {
  // One byte more than the text, for the closing zero a C reader needs.
  auto block = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(bytes.size()) + 1);
  std::memcpy(block.get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
  block[static_cast<std::size_t>(bytes.size())] = 0;
  auto* text = reinterpret_cast<char*>(block.get());
  m_blocks.push_back(std::move(block));
  return text;
}

char16_t* TPluginHost::WideText(const QString& text) {
  const std::size_t units = static_cast<std::size_t>(text.size());
  // Sizes are in UTF-16 units of two bytes: "ab" takes 3 units, 6 bytes, with its closing zero. A
  // character outside the basic plane counts as two units.
  auto block = std::make_unique<std::uint8_t[]>((units + 1) * sizeof(char16_t));
  std::memcpy(block.get(), text.utf16(), units * sizeof(char16_t));
  std::memset(block.get() + units * sizeof(char16_t), 0, sizeof(char16_t));
  auto* wide = reinterpret_cast<char16_t*>(block.get());
  m_blocks.push_back(std::move(block));
  return wide;
}

}  // namespace zelvane
