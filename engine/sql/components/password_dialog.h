// engine/sql/components/password_dialog.h
// The password dialog a database component shows when its file's password
// is wrong, SilentMode is off and no OnPassword handler is assigned. The
// engine has no screen: the user interface installs the request at start-up
// (ui/dialogs/password_dialog.h). With none installed the request counts as
// cancelled, so the open gives up with the wrong-password error.
//
// Contract of a request: it shows Name (the database component passes an
// empty one), asks for a password with the input masked, and on OK writes
// the typed text into password and answers true; on Cancel it leaves
// password alone and answers false. The typed text is a secret: never
// logged or shown, and wiped by whoever holds a copy once it has been
// handed on (secret_text.h).
// ShowPasswordDialog(database, name) runs the request and, on OK, makes the
// typed text the component's Password (the dialog's OK handler).
// Threads: the user-interface thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vsx {

class TVSXDatabase;

using TVSXPasswordRequest = std::function<bool(std::string_view name, std::string& password)>;

// Null removes the request.
void InstallPasswordRequest(TVSXPasswordRequest request);
bool ShowPasswordDialog(TVSXDatabase& database, std::string_view name);

}  // namespace vsx
