/*
 * Keeps one process-wide password callback and runs it for a database component, handing over the
 * typed text only when the callback answers true.
 */
#include "engine/sql/components/password_dialog.h"

#include <utility>

#include "engine/sql/components/database.h"
#include "engine/sql/components/database_installed_callback.h"
#include "engine/storage/base/secret_text.h"

namespace vsx {
namespace {

TVSXInstalledCallback<TVSXPasswordRequest>& Request() {
  static TVSXInstalledCallback<TVSXPasswordRequest> request;
  return request;
}

}  // namespace

void InstallPasswordRequest(TVSXPasswordRequest request) {
  Request().Install(std::move(request));
}

bool ShowPasswordDialog(TVSXDatabase& database, std::string_view name) {
  const TVSXPasswordRequest request = Request().Get();
  if (!request) return false;
  std::string typed;
  const bool ok = request(name, typed);
  if (ok) database.SetPassword(typed);
  // The wipe comes after SetPassword has used the text and also covers a cancelled request.
  WipeSecret(typed);
  return ok;
}

}  // namespace vsx
