/*
 * Keeps a table's index definitions and the index objects opened on them in step while indexes are
 * added, built, emptied, dropped or renamed in their columns. The definitions in m_indexDefs are
 * the lasting record; m_openIndexes holds objects made from them when GetIndex first needs one,
 * and the two are matched by object id. An operation that may move a root page copies it back to
 * the definition before the object goes, because the next GetIndex opens from the definition.
 */
#include "engine/storage/table/index_manager.h"

#include <algorithm>
#include <stdexcept>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/btree/unique_name.h"
#include "engine/storage/table/btree_record_index.h"
#include "engine/storage/table/cursor.h"
#include "engine/storage/table/table_data.h"
#include "platform/collation.h"

namespace vsx {

TVSXBaseIndexManager::TVSXBaseIndexManager(TVSXTableData& tableData)
    : TVSXBaseIndexManager(tableData, nullptr, nullptr) {}

TVSXBaseIndexManager::TVSXBaseIndexManager(TVSXTableData& tableData, TVSXPageManager* pageManager,
                                           TVSXPageManager* temporaryPageManager)
    : m_tableData(tableData),
      m_pageManager(pageManager),
      m_temporaryPageManager(temporaryPageManager),
      m_indexedTable(tableData) {}

TVSXBaseIndexManager::~TVSXBaseIndexManager() {
  CloseAllIndexes();
}

void TVSXBaseIndexManager::LoadFromStream(platform::TStream& stream) {
  // Objects are found by id alone, so one left open from the old list could answer for a new
  // definition with the same id.
  CloseAllIndexes();
  m_indexDefs.LoadFromStream(stream);
}

void TVSXBaseIndexManager::AssignIndexDefs(const TVSXIndexDefs& indexDefs) {
  CloseAllIndexes();
  m_indexDefs.Assign(indexDefs);
}

TVSXPageManager& TVSXBaseIndexManager::GetPageManager(const TVSXIndexDef& indexDef) const {
  // The table's own page manager is asked for on every call, not stored at construction, so the
  // table data may gain it later.
  TVSXPageManager* pages = m_pageManager ? m_pageManager : m_tableData.PageManager();
  if (indexDef.Temporary() && m_temporaryPageManager) pages = m_temporaryPageManager;
  if (!pages) throw std::logic_error("TVSXBaseIndexManager: the table kind gave its indexes no page manager");
  return *pages;
}

std::unique_ptr<TVSXIndex> TVSXBaseIndexManager::NewIndex() {
  return std::make_unique<TVSXBTreeRecordIndex>(*this);
}

TVSXIndexDef& TVSXBaseIndexManager::DefinitionOf(std::int32_t indexID) {
  TVSXIndexDef* def = m_indexDefs.FindByObjectID(indexID);
  if (!def) throw EVSXException(20018, "Index not found");
  return *def;
}

// The reference stays good while further indexes are opened, since the vector holds pointers, but
// ends with CloseIndex or CloseAllIndexes. The object joins the vector only after OpenIndex
// succeeds, so a failed open leaves no entry behind.
TVSXIndex& TVSXBaseIndexManager::GetIndex(std::int32_t indexID) {
  for (const std::unique_ptr<TVSXIndex>& index : m_openIndexes)
    if (index->IndexDef().ObjectID() == indexID) return *index;
  const TVSXIndexDef& def = DefinitionOf(indexID);
  std::unique_ptr<TVSXIndex> index = NewIndex();
  index->OpenIndex(def);
  m_openIndexes.push_back(std::move(index));
  return *m_openIndexes.back();
}

void TVSXBaseIndexManager::CloseIndex(std::int32_t indexID) noexcept {
  std::erase_if(m_openIndexes, [indexID](const std::unique_ptr<TVSXIndex>& index) {
    return index->IndexDef().ObjectID() == indexID;
  });
}

void TVSXBaseIndexManager::CloseAllIndexes() noexcept {
  m_openIndexes.clear();
}

void TVSXBaseIndexManager::SyncRootPage(TVSXIndexDef& def, const TVSXIndex& index) noexcept {
  if (def.RootPage() != index.IndexDef().RootPage()) def.SetRootPage(index.IndexDef().RootPage());
}

// The object built here is gone on return. A later GetIndex opens a new one from def, which is why
// def must have the root page by then.
void TVSXBaseIndexManager::BuildIndex(TVSXCursor* cursor, TVSXIndexDef& def) {
  // A fresh object, not an open one: the open one still describes the pages
  // the definition had before.
  CloseIndex(def.ObjectID());
  std::unique_ptr<TVSXIndex> index = NewIndex();
  index->CreateIndex(cursor, def);
  SyncRootPage(def, *index);
}

// The caller's indexDef stays unchanged; the new id is only in the copy and in the return value.
std::int32_t TVSXBaseIndexManager::AddIndex(TVSXCursor* cursor, const TVSXIndexDef& indexDef) {
  auto def = std::make_unique<TVSXIndexDef>();
  def->Assign(indexDef);
  def->SetObjectID(m_tableData.GetNextObjectID());
  TVSXIndexDef& added = m_indexDefs.Add(std::move(def));
  // Taken before the build because the handler below deletes the definition that added refers to.
  const std::int32_t id = added.ObjectID();
  try {
    BuildIndex(cursor, added);
  } catch (...) {
    m_indexDefs.Delete(m_indexDefs.IndexOfObjectID(id));
    throw;
  }
  return id;
}

// Definitions keep the ids they have. Unlike AddIndex, a failed build removes nothing from the
// list: the error ends the loop, with the earlier indexes built and the later ones not.
void TVSXBaseIndexManager::OpenAllIndexes(TVSXCursor* cursor) {
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) BuildIndex(cursor, m_indexDefs.GetIndexDef(i));
}

std::int32_t TVSXBaseIndexManager::CreateTemporaryIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                                        std::span<const std::string> directions,
                                                        std::span<const std::string> caseOptions) {
  TVSXIndexDef def;
  std::string name = MakeUniqueName("TEMPORARY_INDEX_");
  while (m_indexDefs.IndexOfName(name) != -1) name = MakeUniqueName("TEMPORARY_INDEX_");
  def.SetName(name);
  def.SetTemporary(true);
  def.SetUnique(false);
  def.SetPrimary(false);
  def.SetColumnsFromLists(fieldNames, directions, caseOptions);
  // The owner is what makes FindIndexOnFields pass over this index for other sessions.
  def.SetOwnerSessionID(cursor.SessionID());
  // The stamp matches the rows the build is about to read, so RefreshTemporaryIndexes leaves the
  // index alone until the table changes. With the table at stamp 7, the index starts at 7 and is
  // rebuilt only if the two differ.
  if (const TVSXBaseRecordManager* records = m_tableData.RecordManager()) def.SetChangeCount(records->ChangeStamp());
  return AddIndex(&cursor, def);
}

std::int32_t TVSXBaseIndexManager::FindOrCreateIndex(TVSXCursor& cursor, std::span<const std::string> fieldNames,
                                                     std::span<const std::string> directions,
                                                     std::span<const std::string> caseOptions, bool& created) {
  // Set at once and turned true only after the index exists, so the caller reads false if creation
  // throws.
  created = false;
  const TVSXBaseFieldManager* fields = m_tableData.FieldManager();
  // The search needs the field list to judge case options. Without a field manager it is skipped
  // and a temporary index is made each time.
  if (fields) {
    const std::int32_t found =
        FindIndexOnFields(fieldNames, directions, caseOptions, cursor.SessionID(), fields->FieldDefs());
    if (found != -1) return found;
  }
  const std::int32_t id = CreateTemporaryIndex(cursor, fieldNames, directions, caseOptions);
  created = true;
  return id;
}

// The index is opened if need be, as its pages are freed through the object. An unknown id raises
// 20018 here, before anything has changed. The definition goes last, after the object made from
// it.
void TVSXBaseIndexManager::DropIndex(std::int32_t sessionID, std::int32_t indexID) {
  GetIndex(indexID).DropIndex(sessionID);
  CloseIndex(indexID);
  m_indexDefs.Delete(m_indexDefs.IndexOfObjectID(indexID));
}

void TVSXBaseIndexManager::EmptyIndex(std::int32_t sessionID, std::int32_t indexID) {
  TVSXIndex& index = GetIndex(indexID);
  index.EmptyIndex(sessionID);
  // Must come before CloseIndex, which destroys the object that knows the new root page.
  SyncRootPage(DefinitionOf(indexID), index);
  CloseIndex(indexID);
}

void TVSXBaseIndexManager::EmptyAllIndexes(std::int32_t sessionID) {
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) EmptyIndex(sessionID, m_indexDefs.GetIndexDef(i).ObjectID());
}

// Temporary indexes are renamed as well, and the inner loop does not stop at the first match.
// Renaming "City" to "Town" also changes a column stored as "CITY".
void TVSXBaseIndexManager::RenameColumn(std::string_view oldName, std::string_view newName) {
  const std::string old = platform::AnsiLowerCase(oldName);
  for (std::int32_t i = 0; i < m_indexDefs.GetCount(); ++i) {
    TVSXIndexDef& index = m_indexDefs.GetIndexDef(i);
    for (std::int32_t c = 0; c < index.GetColumnCount(); ++c) {
      TVSXIndexColumn& column = index.GetColumn(c);
      if (platform::AnsiLowerCase(column.FieldName) == old) column.FieldName = ShortStringOf(newName);
    }
  }
}

}  // namespace vsx
