// ui/main/instance_client.h
// The starting program's side of the local socket (instance_protocol.h):
// one request on a new connection, and its reply awaited for at most
// kInstanceAnswerTime. The calls block (they run before any window exists)
// and need no event loop, only an application object.
//
// FindRunningInstance: whether an organiser answers a probe. A socket a
// crashed organiser left refuses the connection at once; one whose holder
// hangs lets the time run out: either way nobody is found, and this start
// becomes the organiser (instance_server.h takes the socket over). The time
// is the one after which a desktop counts a window as not responding: an
// organiser busy loading a file on a loaded machine is not hung, and a start
// that took it for absent would open a second organiser or lose a quit.
// Threads: any thread with no other use of the socket.
#pragma once

#include <QString>

#include "ui/main/instance_protocol.h"

namespace zelvane {

inline constexpr int kInstanceAnswerTime = 5000;  // milliseconds

// The reply, or nothing when none came in time (or the request cannot be
// written: see EncodeInstanceRequest).
std::optional<TInstanceReply> SendInstanceRequest(const QString& socketName, const TInstanceRequest& request,
                                                  int timeoutMs = kInstanceAnswerTime);
// True when the request was accepted.
bool HandInstanceRequest(const QString& socketName, const TInstanceRequest& request);
bool FindRunningInstance(const QString& socketName);

}  // namespace zelvane
