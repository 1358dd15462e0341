// exchange/update/update_client.h
// TUpdateClient: the update check's transfers over Qt Network.
//  * FetchPage reads the update-information page (at most kPageLimit bytes)
//    and reports its META values (update_page.h).
//  * Download fetches the signature (the address + ".sig"), then the file
//    into the target's ".part" beside it, reporting progress; the file is
//    verified (update_signature.h) and only then renamed to the target. A
//    file that fails is deleted and reported as BadSignature.
// Rules: HTTPS only, for the page, the download, the signature and every
// redirect (anything else is refused); a transfer that stalls for
// TimeoutMs ends as a network error. Cancel aborts what runs and reports
// nothing more. One transfer at a time.
// Configuration (the address, the trusted key, extra certificate
// authorities for tests) is set before a transfer.
// Threads: user-interface thread; results come as signals from the event loop.
#pragma once

#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <functional>
#include <memory>

class QFile;
class QNetworkReply;

namespace zelvane {

struct TUpdateConfig {
  QUrl PageUrl;
  QByteArray PublicKey;
  QList<QSslCertificate> ExtraCaCertificates;
  int TimeoutMs = 30000;
};

// The maker's page, unless the settings name another ("UpdateURL" of
// "\Unsorted" in the settings file).
inline const QString kDefaultUpdateURL = QStringLiteral("https://www.morrowtide.com/zelvane/update.htm");
inline constexpr qint64 kPageLimit = 256 * 1024;
inline constexpr qint64 kSignatureLimit = 4096;

enum class TUpdateError { Network, Refused, BadSignature, File };

class TUpdateClient : public QObject {
  Q_OBJECT

 public:
  explicit TUpdateClient(TUpdateConfig config, QObject* parent = nullptr);
  ~TUpdateClient() override;

  const TUpdateConfig& Config() const { return m_config; }
  void FetchPage();
  void Download(const QUrl& url, const QString& targetFile);
  void Cancel();
  bool Busy() const { return !m_reply.isNull(); }

 signals:
  void PageRead(const QMap<QString, QString>& values);
  void Progress(qint64 received, qint64 total);
  void Downloaded(const QString& fileName);
  void Failed(zelvane::TUpdateError error, const QString& detail);

 private:
  QNetworkReply* Get(const QUrl& url);
  // A small transfer read whole, at most limit bytes, then done.
  void GetCapped(const QUrl& url, qint64 limit, std::function<void(const QByteArray&)> done);
  void Fail(TUpdateError error, const QString& detail);
  void DownloadFile();
  void FinishDownload();

  TUpdateConfig m_config;
  QNetworkAccessManager m_network;
  QPointer<QNetworkReply> m_reply;
  QByteArray m_buffer;
  QUrl m_downloadUrl;
  QString m_target;
  QByteArray m_signature;
  std::unique_ptr<QFile> m_part;
};

}  // namespace zelvane
