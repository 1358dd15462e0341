// tests/exchange/update/update_test_support.h
// What the update tests share: an Ed25519 key pair of the test's own (the
// program trusts only the key it is given), and a small HTTPS server on
// 127.0.0.1 with a certificate only the tests trust
// (fixtures/test_server.crt), serving fixed answers by path: a body, a
// status and headers, or nothing at all (a stalled transfer).
#pragma once

#include <openssl/evp.h>

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <memory>

namespace zelvane::updatetest {

// Owns one freshly generated key pair for its lifetime. Two instances hold different keys, so a
// signature made by one does not verify under the public key of the other.
class TTestKey {
 public:
  TTestKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    // m_key is still null here, which makes OpenSSL allocate the key; the destructor frees it.
    EVP_PKEY_keygen(context, &m_key);
    EVP_PKEY_CTX_free(context);
  }
  ~TTestKey() { EVP_PKEY_free(m_key); }
  // The raw pointer has one owner: a copy would make two destructors free the same key.
  TTestKey(const TTestKey&) = delete;
  TTestKey& operator=(const TTestKey&) = delete;

  QByteArray PublicKey() const {
    QByteArray raw(32, '\0');
    // Goes in as the room in the buffer and comes out as the bytes written. A raw Ed25519 public
    // key is 32 bytes, a signature 64.
    std::size_t size = 32;
    EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &size);
    return raw;
  }
  QByteArray Sign(const QByteArray& message) const {
    QByteArray signature(64, '\0');
    std::size_t size = 64;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest stays null, and OpenSSL signs with it only in
    // one EVP_DigestSign call, not in updates.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(message.constData()), static_cast<std::size_t>(message.size()));
    EVP_MD_CTX_free(context);
    return signature;
  }

 private:
  EVP_PKEY* m_key = nullptr;
};

inline QByteArray Fixture(const char* name) {
  QFile file(QStringLiteral(ZELVANE_SOURCE_DIR "/tests/exchange/update/fixtures/") + QString::fromLatin1(name));
  // A file that cannot be opened gives an empty array, so a wrong name shows up only later, as a
  // null certificate or key.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QSslCertificate TestCertificate() { return QSslCertificate(Fixture("test_server.crt"), QSsl::Pem); }

struct TAnswer {
  int Status = 200;
  QByteArray Body;
  QByteArray Headers;  // extra header lines, each ending in "\r\n"
  bool Stall = false;  // accept and never answer
};

// Answers from Qt signals, so the test must run an event loop while a client waits. Requests
// records the path of stalled and unknown requests too.
class TTestHttpsServer {
 public:
  TTestHttpsServer() {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
    ssl.setLocalCertificate(TestCertificate());
    ssl.setPrivateKey(QSslKey(Fixture("test_server.key"), QSsl::Ec, QSsl::Pem));
    m_server.setSslConfiguration(ssl);
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] {
      while (m_server.hasPendingConnections()) {
        // QSslServer creates QSslSocket objects, which is why the static cast from QTcpSocket
        // holds.
        auto* socket = static_cast<QSslSocket*>(m_server.nextPendingConnection());
        // A request may arrive in several pieces; the lambda's shared buffer collects them for
        // this one connection.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
          *buffer += socket->readAll();
          if (!buffer->contains("\r\n\r\n")) return;
          // "GET /a HTTP/1.1" splits into three pieces, of which the second is the path "/a".
          const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
          const QString path = first.size() >= 2 ? QString::fromLatin1(first[1]) : QString();
          Requests << path;
          const TAnswer answer = Answers.value(path, TAnswer{404, "not here", {}, false});
          if (answer.Stall) return;
          socket->write("HTTP/1.1 " + QByteArray::number(answer.Status) + " X\r\nContent-Length: " +
                        QByteArray::number(answer.Body.size()) + "\r\nConnection: close\r\n" + answer.Headers +
                        "\r\n" + answer.Body);
          // Qt sends what is still waiting to be written before it closes the connection.
          socket->disconnectFromHost();
        });
      }
    });
    // Port 0 lets the system pick a free port, which Url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
  }

  QString Url(const QString& path) const {
    // The port is known only while the server listens, so take the address before calling Close().
    return QStringLiteral("https://localhost:%1%2").arg(m_server.serverPort()).arg(path);
  }
  void Close() { m_server.close(); }

  QMap<QString, TAnswer> Answers;
  QStringList Requests;

 private:
  QSslServer m_server;
};

}  // namespace zelvane::updatetest
