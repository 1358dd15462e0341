// The invariants of TVSXPageManager (page_manager.h), checked over its lists.
#include <set>
#include <stdexcept>
#include <string>

#include "engine/storage/base/invariants.h"
#include "engine/storage/file/page_manager.h"

namespace vsx {
namespace {

[[noreturn]] void Broken(int number, const std::string& what) {
  BrokenInvariant("page cache", number, what);
}

std::string PageText(const TVSXPage& page) {
  return "page " + std::to_string(page.PageNo());
}

void CheckList(const TVSXSortedPageList& list, const std::string& name) {
  try {
    list.CheckInvariants();
  } catch (const std::logic_error& e) {
    Broken(1, name + ": " + e.what());
  }
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const TVSXPage& page = list[i];
    if (page.UseCount() < 0 || page.ReadPins() < 0)
      Broken(3, name + ": " + PageText(page) + " has a negative use or read-pin count");
    if (!page.GetBuffer()) Broken(4, name + ": " + PageText(page) + " has no buffer");
  }
}

}  // namespace

void TVSXPageManager::CheckPage(const TVSXPage& page) const {
  const std::string name = PageText(page);
  if (!page.GetBuffer()) Broken(4, name + " has no buffer");
  if (page.UseCount() < 0 || page.ReadPins() < 0) Broken(3, name + " has a negative use or read-pin count");
  const TVSXSortedPageList* list = page.List();
  if (page.ReadAhead().Set && (page.Pinned() || list != &m_sharedCache))
    Broken(6, name + " is handed out or changed still marked as read ahead");
  if (list == nullptr) {
    if (!page.Pinned()) Broken(3, "detached " + name + " is unpinned");
    return;
  }
  if (list->Find(page.PageNo()) != &page) Broken(1, name + " is not listed under its number");
  if (list == &m_sharedCache) {
    if (page.Modified() && page.UseCount() == 0) Broken(5, "shared cache: " + name + " is modified but not pinned");
    return;
  }
  for (const auto& session : m_sessions) {
    if (&session->ChangedPages != list) continue;
    if (!page.Modified() || page.SessionID() != session->SessionID)
      Broken(2, name + " is not modified or belongs to session " + std::to_string(page.SessionID()));
    return;
  }
  Broken(2, name + " sits in the list of no session");
}

void TVSXPageManager::CheckSessionDone(std::int32_t sessionID) const {
  std::int32_t entries = 0;
  for (const auto& session : m_sessions) {
    if (session->SessionID != sessionID) continue;
    ++entries;
    if (session->ChangedPages.Count() != 0 || session->AddedPages.Count() != 0 || session->RemovedPages.Count() != 0)
      Broken(2, "session " + std::to_string(sessionID) + " keeps pages after its changes were applied or discarded");
  }
  if (entries > 1) Broken(2, "session " + std::to_string(sessionID) + " has two entries");
}

void TVSXPageManager::CheckInvariants() const {
  CheckList(m_sharedCache, "shared cache");
  for (std::int32_t i = 0; i < m_sharedCache.Count(); ++i) {
    const TVSXPage& page = m_sharedCache[i];
    if (page.Modified() && page.UseCount() == 0)
      Broken(5, "shared cache: " + PageText(page) + " is modified but not pinned");
    if (page.ReadAhead().Set && (page.Pinned() || page.Modified()))
      Broken(6, "shared cache: " + PageText(page) + " is handed out or changed still marked as read ahead");
  }
  std::set<std::int32_t> sessionIDs;
  for (const auto& session : m_sessions) {
    const std::string name = "session " + std::to_string(session->SessionID);
    if (!sessionIDs.insert(session->SessionID).second) Broken(2, name + " has two entries");
    CheckList(session->ChangedPages, name);
    for (std::int32_t i = 0; i < session->ChangedPages.Count(); ++i)
      if (session->ChangedPages[i].ReadAhead().Set)
        Broken(6, name + ": " + PageText(session->ChangedPages[i]) + " is changed still marked as read ahead");
    for (std::int32_t i = 0; i < session->ChangedPages.Count(); ++i) {
      const TVSXPage& page = session->ChangedPages[i];
      if (!page.Modified() || page.SessionID() != session->SessionID)
        Broken(2, name + ": " + PageText(page) + " is not modified or belongs to session " +
                      std::to_string(page.SessionID()));
    }
  }
  for (const auto& page : m_detached) {
    if (!page->Pinned() || page->List() != nullptr)
      Broken(3, "detached " + PageText(*page) + " is unpinned or still listed");
  }
}

}  // namespace vsx
