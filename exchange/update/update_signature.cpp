/*
 * Verifies Ed25519 signatures through OpenSSL. ReadSignatureFile brings a signature file's
 * contents to raw bytes, VerifyFileSignature loads the signed file, and VerifySignature does the
 * cryptographic check for both files and byte arrays. An unusable signature file gives an empty
 * array, which the length check in VerifySignature then turns into false.
 */
#include "exchange/update/update_signature.h"

#include <openssl/evp.h>

#include <QFile>
#include <memory>

namespace zelvane {
namespace {

constexpr qsizetype kPublicKeySize = 32;
constexpr qsizetype kSignatureSize = 64;
// The installer is read whole to verify it; anything larger is no installer.
constexpr qint64 kLargestInstaller = 512LL * 1024 * 1024;

// Deleters for unique_ptr, so that every return path of VerifySignature frees the OpenSSL objects.
struct TKeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct TContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

QByteArray MakerPublicKey() {
  return QByteArray::fromHex("5784ee2c83a9e816992e6a5ec8ceaeaeea20bca3c316c0fd43f21daf01a61d44");
}

QByteArray ReadSignatureFile(const QByteArray& contents) {
  // The length tells the forms apart: 64 raw bytes take 88 characters as padded base64, so an
  // encoded signature is never mistaken for a raw one.
  if (contents.size() == kSignatureSize) return contents;
  // Trimming comes first because strict decoding would reject the line break at the end of a text
  // file.
  const QByteArray decoded = QByteArray::fromBase64(contents.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  return decoded.size() == kSignatureSize ? decoded : QByteArray();
}

bool VerifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) {
  if (publicKey.size() != kPublicKeySize || signature.size() != kSignatureSize) return false;
  std::unique_ptr<EVP_PKEY, TKeyFree> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(publicKey.constData()), kPublicKeySize));
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, TContextFree> context(EVP_MD_CTX_new());
  // No digest is named because Ed25519 does its own hashing. It also takes the message in one
  // call, which is why the whole file has to be in memory.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Only 1 means a match; errors may give other non-zero values, so the result must not be used as
  // a bool directly.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                          static_cast<std::size_t>(signature.size()),
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<std::size_t>(message.size())) == 1;
}

bool VerifyFileSignature(const QString& fileName, const QByteArray& signature, const QByteArray& publicKey) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestInstaller) return false;
  return VerifySignature(file.readAll(), signature, publicKey);
}

}  // namespace zelvane
