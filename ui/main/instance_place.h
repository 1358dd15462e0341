// ui/main/instance_place.h
// Where the running organiser's local socket lives, one per user: the
// private folder "zelvane" in the user's runtime folder ($XDG_RUNTIME_DIR,
// used only when it is an absolute path to a private folder of this user),
// else the private folder "zelvane-<uid>" in the system's temporary folder.
// The folder is made when missing (mode 0700) and refused when someone else
// could have planted it (platform/private_folder.h): then there is no place,
// and every start runs as an organiser of its own.
// Inside: "instance.socket", and "instance.lock", whose holder owns the
// socket (instance_server.h).
// Threads: any.
#pragma once

#include <QString>
#include <optional>

namespace zelvane {

struct TInstancePlace {
  QString Folder;
  QString SocketName;  // full path, as QLocalServer and QLocalSocket take it
  QString LockFileName;
};

// The place in folder, made private; nothing when it cannot be (or the
// socket's path would not fit a local socket address).
std::optional<TInstancePlace> InstancePlaceIn(const QString& folder);
// The user's place, as described above.
std::optional<TInstancePlace> InstancePlace();

}  // namespace zelvane
