#include "engine/sql/components/password_dialog.h"

#include <mutex>
#include <utility>

#include "engine/sql/components/database.h"
#include "engine/storage/base/secret_text.h"

namespace vsx {
namespace {

std::mutex g_requestLock;
TVSXPasswordRequest g_request;

}  // namespace

void InstallPasswordRequest(TVSXPasswordRequest request) {
  std::lock_guard<std::mutex> lock(g_requestLock);
  g_request = std::move(request);
}

bool ShowPasswordDialog(TVSXDatabase& database, std::string_view name) {
  TVSXPasswordRequest request;
  {
    std::lock_guard<std::mutex> lock(g_requestLock);
    request = g_request;
  }
  if (!request) return false;
  std::string typed;
  const bool ok = request(name, typed);
  if (ok) database.SetPassword(typed);
  WipeSecret(typed);
  return ok;
}

}  // namespace vsx
