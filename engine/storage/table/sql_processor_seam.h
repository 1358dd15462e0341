// engine/storage/table/sql_processor_seam.h
// The session's SQL processor (TVSXLocalSQLProcessor) belongs to the SQL
// layer, above storage. A local session only has to hand one out, bound to
// itself, to the query component that runs statements over it; this seam
// declares that much. The SQL layer installs its maker at engine start-up
// (as the expression factory, sql_seam.h).
//
//  * TVSXSessionSQLProcessor: the processor as storage sees it, an object the
//    caller owns; the SQL layer's TVSXLocalSQLProcessor derives from it.
//  * InstallSQLProcessorMaker(Maker): null removes it.
//  * TVSXLocalSession::CreateSQLProcessor (local_session.h) calls the maker;
//    without one it raises 20350 "SQL statements are not available: no SQL
//    processor is installed".
// Threads: installed before any session exists; read without a lock.
#pragma once

#include <memory>

namespace vsx {

class TVSXLocalSession;

class TVSXSessionSQLProcessor {
 public:
  virtual ~TVSXSessionSQLProcessor() = default;
};

// The processor must not outlive the session it is bound to.
using TVSXSQLProcessorMaker = std::unique_ptr<TVSXSessionSQLProcessor> (*)(TVSXLocalSession& session);

void InstallSQLProcessorMaker(TVSXSQLProcessorMaker maker) noexcept;
TVSXSQLProcessorMaker InstalledSQLProcessorMaker() noexcept;

}  // namespace vsx
