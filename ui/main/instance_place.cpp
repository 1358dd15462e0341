/*
 * Picks the private folder for the organiser's socket and lock file and builds their full names.
 * InstancePlace tries the candidate folders in order, and InstancePlaceIn turns a candidate into a
 * place or rejects it.
 */
#include "ui/main/instance_place.h"

#include <QDir>
#include <QFile>

#include "platform/private_folder.h"
#include "platform/socket_peer.h"

namespace zelvane {

namespace {

// sun_path holds 108 bytes with the terminating zero.
constexpr qsizetype kMaxSocketPathBytes = 107;

bool IsPrivate(const QString& folder) {
  return platform::CheckPrivateFolder(QFile::encodeName(folder).toStdString()) ==
         platform::TPrivateFolderState::Private;
}

}  // namespace

std::optional<TInstancePlace> InstancePlaceIn(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  if (platform::MakePrivateFolder(QFile::encodeName(clean).toStdString()) !=
      platform::TPrivateFolderState::Private) {
    return std::nullopt;
  }
  TInstancePlace place{clean, clean + QStringLiteral("/instance.socket"),
                       clean + QStringLiteral("/instance.lock")};
  // The limit counts encoded bytes, not characters: "/instance.socket" takes 16, which leaves 91
  // for the folder.
  if (QFile::encodeName(place.SocketName).size() > kMaxSocketPathBytes) return std::nullopt;
  return place;
}

std::optional<TInstancePlace> InstancePlace() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (QDir::isAbsolutePath(runtime) && IsPrivate(runtime)) {
    // A refusal here, a path too long included, falls through to the temporary folder.
    if (auto place = InstancePlaceIn(runtime + QStringLiteral("/zelvane"))) return place;
  }
  return InstancePlaceIn(QDir::tempPath() + QStringLiteral("/zelvane-") +
                         QString::number(platform::CurrentUserId()));
}

}  // namespace zelvane
