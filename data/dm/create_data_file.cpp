// Creating a new data file: the file, then the organiser's tables in it.
#include <QFile>
#include <QFileInfo>
#include <string>

#include "data/dm/data_module.h"
#include "data/texts/data_module_texts.h"
#include "engine/sql/components/database.h"
#include "engine/sql/components/query.h"
#include "platform/code_page.h"
#include "platform/data_access/database_error.h"

namespace zelvane {

namespace {

constexpr std::int32_t kNewFilePageSize = 4096;
constexpr std::int32_t kNewFilePagesPerExtent = 8;

[[noreturn]] void RaiseFileExists(const QString& fileName) {
  throw platform::EDatabaseError(siLang_DM().Text(QStringLiteral("strErrFileExists")).replace(QStringLiteral("%s"), fileName).toStdString());
}

}  // namespace

void TDM::CreateDataFile(const QString& fileName, const QString& password, std::uint8_t cipher) {
  DB->Close();
  // The engine's create empties a file that is there: claim the name first,
  // so that neither an existing file nor one made meanwhile is replaced.
  if (QFileInfo::exists(fileName)) RaiseFileExists(fileName);
  QFile claim(fileName);
  const bool claimed = claim.open(QIODevice::WriteOnly | QIODevice::NewOnly);
  if (!claimed && QFileInfo::exists(fileName)) RaiseFileExists(fileName);
  claim.close();
  // Unclaimed (a folder that cannot be written): the engine's create raises
  // its own error below.

  DB->SetDatabaseFileName(QFile::encodeName(fileName).toStdString());
  DB->PageSize = kNewFilePageSize;
  DB->PagesPerExtent = kNewFilePagesPerExtent;
  DB->SetMaxConnections(vsx::TVSXDatabase::kDefaultMaxConnections);
  DB->CryptoAlgorithm = cipher;
  DB->SetPassword(platform::Utf16ToCp1252(password.toStdU16String()));
  try {
    DB->CreateDatabase();
    DB->Open();
    Q_CreateTables->ExecSQL();
  } catch (...) {
    // No half-made file stays behind.
    try {
      DB->Close();
    } catch (...) {
    }
    if (claimed) QFile::remove(fileName);
    throw;
  }
}

}  // namespace zelvane
