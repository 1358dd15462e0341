// exchange/update/update_signature.h
// The check a downloaded installer must pass before the desktop is asked to
// open it: an Ed25519 signature over the file's bytes, made with the maker's
// key, whose public half is built into the program (kMakerPublicKey).
// The signature file (the download's address + ".sig") holds the 64-byte
// signature, raw or as base64 text.
// Threads: pure functions.
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvane {

// The maker's Ed25519 public key (32 bytes).
QByteArray MakerPublicKey();

// The 64 signature bytes of a signature file's contents, empty when it
// holds none.
QByteArray ReadSignatureFile(const QByteArray& contents);

// True only when signature is a valid Ed25519 signature of the file's bytes
// for publicKey; any error (unreadable file, wrong sizes) is false.
bool VerifyFileSignature(const QString& fileName, const QByteArray& signature, const QByteArray& publicKey);
bool VerifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);

}  // namespace zelvane
