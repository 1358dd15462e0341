#include "engine/storage/file/system_files.h"

#include <string>

#include "engine/storage/base/engine_error.h"
#include "engine/storage/file/internal_db_direct_file.h"

namespace vsx {
namespace {

constexpr int kErrMissingSystemFile = 20330;

std::int32_t StartOf(const TVSXSystemDirectory& directory, std::uint8_t kind, const char* what) {
  const std::int32_t start = directory.Find(kind);
  if (start < 0) {
    throw EVSXException::CreateFmt(kErrMissingSystemFile,
                                   "Invalid database format. The system directory names no %s file",
                                   {std::string(what)});
  }
  return start;
}

}  // namespace

void CreateSystemFiles(TVSXDiskPageManager& pageManager, std::int32_t maxConnections) {
  TVSXInternalDBTransactedAccessFile directoryFile(pageManager, TVSXPageType::FileSystemDirectory);
  TVSXSystemDirectory directory(directoryFile);
  directory.Create();

  std::int32_t sessionsStart = -1;
  {
    TVSXInternalDBDirectAccessFile sessionsFile(pageManager, TVSXPageType::ActiveSessionList);
    sessionsStart = sessionsFile.Create(maxConnections);
  }
  TVSXInternalDBTransactedAccessFile tableListFile(pageManager, TVSXPageType::TableList);
  const std::int32_t tableListStart = TVSXTableListFile(tableListFile).Create();

  directory.Add(kSystemFileActiveSessions, sessionsStart);
  directory.Add(kSystemFileTableList, tableListStart);
  directory.Save();
}

TVSXSystemFiles::TVSXSystemFiles(TVSXDiskPageManager& pageManager)
    : m_directoryFile(pageManager, TVSXPageType::FileSystemDirectory),
      m_tableListFile(pageManager, TVSXPageType::TableList) {
  m_directory.Load();
  auto sessionsFile =
      std::make_unique<TVSXInternalDBDirectAccessFile>(pageManager, TVSXPageType::ActiveSessionList);
  sessionsFile->Open(StartOf(m_directory, kSystemFileActiveSessions, "active-sessions"));
  m_activeSessions.Open(std::move(sessionsFile));
  m_tableList.Open(StartOf(m_directory, kSystemFileTableList, "table list"));
  m_tableList.Load();
}

}  // namespace vsx
