/*
 * Runs a chain of asynchronous transfers in which each finished handler starts the next step. A
 * download goes from the capped signature fetch to the streamed file, then to verification and the
 * rename. m_reply marks the current transfer: handlers of finished replies compare against it, so
 * a replaced or cancelled one ends silently. m_part exists only while a partial file is open or
 * being checked, and both Fail and Cancel delete that file.
 */
#include "exchange/update/update_client.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include "exchange/update/update_page.h"
#include "exchange/update/update_signature.h"

namespace zelvane {
namespace {

bool IsHttps(const QUrl& url) { return url.isValid() && url.scheme() == QLatin1String("https"); }

}  // namespace

TUpdateClient::TUpdateClient(TUpdateConfig config, QObject* parent) : QObject(parent), m_config(std::move(config)) {}

TUpdateClient::~TUpdateClient() { Cancel(); }

QNetworkReply* TUpdateClient::Get(const QUrl& url) {
  QNetworkRequest request(url);
  // Under this policy Qt holds each redirect until redirectAllowed is emitted, which gives the
  // handler below its chance to refuse the target.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  request.setTransferTimeout(m_config.TimeoutMs);
  if (!m_config.ExtraCaCertificates.isEmpty()) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(m_config.ExtraCaCertificates);
    request.setSslConfiguration(ssl);
  }
  QNetworkReply* reply = m_network.get(request);
  // Every hop stays on HTTPS.
  connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
    if (IsHttps(target)) {
      emit reply->redirectAllowed();
    } else {
      reply->abort();
    }
  });
  m_reply = reply;
  return reply;
}

// Drops the partial file before emitting, so a receiver of Failed finds none left and may start
// another transfer.
void TUpdateClient::Fail(TUpdateError error, const QString& detail) {
  if (m_part) {
    m_part->close();
    m_part->remove();
    m_part.reset();
  }
  emit Failed(error, detail);
}

void TUpdateClient::FetchPage() {
  Cancel();
  if (!IsHttps(m_config.PageUrl)) {
    Fail(TUpdateError::Refused, QStringLiteral("The update address is not an https address"));
    return;
  }
  GetCapped(m_config.PageUrl, kPageLimit, [this](const QByteArray& page) { emit PageRead(ReadMetaValues(page)); });
}

void TUpdateClient::GetCapped(const QUrl& url, qint64 limit, std::function<void(const QByteArray&)> done) {
  m_buffer.clear();
  QNetworkReply* reply = Get(url);
  connect(reply, &QNetworkReply::readyRead, this, [this, reply, limit] {
    m_buffer += reply->readAll();
    // Exactly limit bytes still pass; for a signature, 4096 are accepted and 4097 abort. The abort
    // leads to the finished handler, which reports the failure.
    if (m_buffer.size() > limit) reply->abort();
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply, limit, done = std::move(done)] {
    reply->deleteLater();
    if (m_reply != reply) return;
    // Cleared before done runs, because done may start the next transfer and set m_reply anew.
    m_reply.clear();
    m_buffer += reply->readAll();
    if (reply->error() != QNetworkReply::NoError || m_buffer.size() > limit) {
      Fail(TUpdateError::Network, reply->errorString());
      return;
    }
    done(m_buffer);
  });
}

void TUpdateClient::Download(const QUrl& url, const QString& targetFile) {
  Cancel();
  if (!IsHttps(url)) {
    Fail(TUpdateError::Refused, QStringLiteral("The download address is not an https address"));
    return;
  }
  m_downloadUrl = url;
  m_target = targetFile;
  QUrl signatureUrl = url;
  // Only the path changes, so a query stays behind it: /a/app.run?v=2 becomes /a/app.run.sig?v=2.
  signatureUrl.setPath(url.path() + QStringLiteral(".sig"));
  GetCapped(signatureUrl, kSignatureLimit, [this](const QByteArray& contents) {
    m_signature = ReadSignatureFile(contents);
    if (m_signature.isEmpty()) {
      Fail(TUpdateError::BadSignature, QStringLiteral("The download has no signature"));
      return;
    }
    DownloadFile();
  });
}

void TUpdateClient::DownloadFile() {
  QDir().mkpath(QFileInfo(m_target).absolutePath());
  m_part = std::make_unique<QFile>(m_target + QStringLiteral(".part"));
  if (!m_part->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    const QString detail = m_part->errorString();
    // Without this reset, Fail would try to delete a file that was never opened here.
    m_part.reset();
    Fail(TUpdateError::File, detail);
    return;
  }
  QNetworkReply* reply = Get(m_downloadUrl);
  connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
    if (m_part && m_part->write(reply->readAll()) < 0) reply->abort();
  });
  connect(reply, &QNetworkReply::downloadProgress, this, &TUpdateClient::Progress);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    if (m_reply != reply) return;
    m_reply.clear();
    if (m_part) m_part->write(reply->readAll());
    if (reply->error() != QNetworkReply::NoError) {
      Fail(TUpdateError::Network, reply->errorString());
      return;
    }
    FinishDownload();
  });
}

void TUpdateClient::FinishDownload() {
  if (!m_part->flush()) {
    Fail(TUpdateError::File, m_part->errorString());
    return;
  }
  // Verification reads the file by name, so the buffered bytes must be flushed and the file closed
  // first.
  m_part->close();
  if (!VerifyFileSignature(m_part->fileName(), m_signature, m_config.PublicKey)) {
    Fail(TUpdateError::BadSignature, QStringLiteral("The download's signature is not the maker's"));
    return;
  }
  // QFile::rename does not overwrite, so an existing target has to go first.
  QFile::remove(m_target);
  if (!m_part->rename(m_target)) {
    Fail(TUpdateError::File, m_part->errorString());
    return;
  }
  // After the rename m_part names the target itself; letting go of it keeps a later Cancel from
  // deleting the finished download.
  m_part.reset();
  emit Downloaded(m_target);
}

void TUpdateClient::Cancel() {
  if (QNetworkReply* reply = m_reply.data()) {
    // abort emits finished synchronously; with m_reply already empty, that handler returns without
    // reporting Failed.
    m_reply.clear();
    reply->abort();
    reply->deleteLater();
  }
  if (m_part) {
    m_part->close();
    m_part->remove();
    m_part.reset();
  }
}

}  // namespace zelvane
