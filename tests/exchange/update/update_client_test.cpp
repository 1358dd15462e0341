/*
 * Drives the update client against an HTTPS server run by the test, and checks the signature
 * functions on their own. The fixture's Config points the client at that server and gives it the
 * test certificate and the public half of a test key. Serve or Answers sets what a path returns,
 * then Run starts a request and turns the client's signals into one outcome. Answers must be set
 * before Run, which comes back only when the client has reported or the time is up.
 */
#include "exchange/update/update_client.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "exchange/update/update_page.h"
#include "exchange/update/update_signature.h"
#include "tests/exchange/update/update_test_support.h"

namespace zelvane {
namespace {

using updatetest::TAnswer;
using updatetest::TTestHttpsServer;
using updatetest::TTestKey;

// QCoreApplication keeps references to argc and argv, so they are static and outlive it. An
// instance that exists already is used, since there may be only one; one made here is never
// deleted.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "exchange_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() != nullptr ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
  return *app;
}

class UpdateClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application has to exist before the server and the event loops are used.
    App();
    server = std::make_unique<TTestHttpsServer>();
  }

  TUpdateConfig Config(const QString& path) {
    TUpdateConfig config;
    config.PageUrl = QUrl(server->Url(path));
    config.PublicKey = key.PublicKey();
    config.ExtraCaCertificates = {updatetest::TestCertificate()};
    // Far below the 10 s after which Run gives up, so a silent server ends in the client's own
    // error.
    config.TimeoutMs = 1500;
    return config;
  }

  // An empty page or error means that the signal never came, which is not the same as a page
  // without values. lastReceived stays -1 if no progress was reported.
  struct TOutcome {
    std::optional<QMap<QString, QString>> page;
    QString downloaded;
    std::optional<TUpdateError> error;
    qint64 lastReceived = -1;
  };

  // Runs the client until it reports (at most 10 s).
  TOutcome Run(TUpdateClient& client, const std::function<void()>& start) {
    TOutcome outcome;
    QEventLoop loop;
    // The loop is the context of the connections, so they end with it when Run returns; a later
    // signal can't reach the captured locals.
    QObject::connect(&client, &TUpdateClient::PageRead, &loop, [&](const QMap<QString, QString>& values) {
      outcome.page = values;
      loop.quit();
    });
    QObject::connect(&client, &TUpdateClient::Downloaded, &loop, [&](const QString& file) {
      outcome.downloaded = file;
      loop.quit();
    });
    QObject::connect(&client, &TUpdateClient::Failed, &loop, [&](TUpdateError error, const QString&) {
      outcome.error = error;
      loop.quit();
    });
    QObject::connect(&client, &TUpdateClient::Progress, &loop, [&](qint64 received, qint64) { outcome.lastReceived = received; });
    // This timer sets no field, so running out of time shows as an outcome without page, file or
    // error.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // Started after connecting, or a signal sent during the call would be lost. A quit before exec
    // has no effect, which is why the loop is entered only while no result is there.
    start();
    // A refusal is reported at once, before the loop runs.
    if (!outcome.page && outcome.downloaded.isEmpty() && !outcome.error) loop.exec();
    return outcome;
  }

  // Sends status 200 with no extra headers and without stalling. Serving a path again replaces its
  // answer.
  void Serve(const QString& path, const QByteArray& body) { server->Answers[path] = TAnswer{200, body, {}, false}; }

  TTestKey key;
  std::unique_ptr<TTestHttpsServer> server;
  QTemporaryDir dir;
};

TEST_F(UpdateClientTest, ReadsThePageOverHttps) {
  Serve("/update.htm", R"(<meta name="mxVersion" content="3.1">)");
  TUpdateClient client(Config("/update.htm"));
  const TOutcome outcome = Run(client, [&] { client.FetchPage(); });
  ASSERT_TRUE(outcome.page.has_value());
  EXPECT_EQ(MetaValue(*outcome.page, kMetaVersion), QStringLiteral("3.1"));
}

TEST_F(UpdateClientTest, PlainHttpIsRefusedForThePageAndForRedirects) {
  TUpdateConfig config = Config("/update.htm");
  // Changed before the client is made, since the client gets the configuration in its constructor.
  config.PageUrl.setScheme(QStringLiteral("http"));
  TUpdateClient plain(config);
  EXPECT_EQ(Run(plain, [&] { plain.FetchPage(); }).error, TUpdateError::Refused);

  server->Answers["/moved.htm"] = TAnswer{302, {}, "Location: http://localhost:9/update.htm\r\n", false};
  TUpdateClient redirected(Config("/moved.htm"));
  const TOutcome outcome = Run(redirected, [&] { redirected.FetchPage(); });
  EXPECT_FALSE(outcome.page.has_value());
  // A redirect to plain http ends as Network, not as the Refused of a page address that is plain
  // http from the start.
  EXPECT_EQ(outcome.error, TUpdateError::Network);
}

TEST_F(UpdateClientTest, AnOversizedPageOrAStalledServerEndsInAnError) {
  // Ten bytes over the limit.
  Serve("/huge.htm", QByteArray(kPageLimit + 10, 'x'));
  TUpdateClient huge(Config("/huge.htm"));
  EXPECT_EQ(Run(huge, [&] { huge.FetchPage(); }).error, TUpdateError::Network);

  // The last field makes the server stall, so the error has to come from the 1500 ms timeout.
  server->Answers["/stall.htm"] = TAnswer{200, {}, {}, true};
  TUpdateClient stalled(Config("/stall.htm"));
  EXPECT_EQ(Run(stalled, [&] { stalled.FetchPage(); }).error, TUpdateError::Network);
}

TEST_F(UpdateClientTest, ASignedDownloadLandsVerified) {
  const QByteArray package(200000, 'p');
  Serve("/files/zelvane.deb", package);
  // The signature is looked for under the package's name plus ".sig". It is served as base64 here
  // and as raw bytes in the next test.
  Serve("/files/zelvane.deb.sig", key.Sign(package).toBase64());
  TUpdateClient client(Config("/update.htm"));
  // The test doesn't create the Update folder, so the client has to.
  const QString target = dir.filePath("Update/zelvane.deb");
  const TOutcome outcome = Run(client, [&] { client.Download(QUrl(server->Url("/files/zelvane.deb")), target); });
  ASSERT_EQ(outcome.downloaded, target);
  // The last progress equals the package's 200000 bytes, so fetching the signature must not
  // overwrite it with its own count.
  EXPECT_EQ(outcome.lastReceived, package.size());
  QFile file(target);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), package);
  EXPECT_FALSE(QFile::exists(target + ".part"));
}

TEST_F(UpdateClientTest, ABadOrMissingSignatureLeavesNoFile) {
  const QByteArray package(5000, 'p');
  TTestKey other;
  Serve("/files/bad.deb", package);
  // A well-formed signature of the right bytes, but by a key other than the configured one. The
  // second package gets no signature at all.
  Serve("/files/bad.deb.sig", other.Sign(package));
  Serve("/files/unsigned.deb", package);
  for (const char* name : {"bad.deb", "unsigned.deb"}) {
    TUpdateClient client(Config("/update.htm"));
    const QString target = dir.filePath(QStringLiteral("Update/") + name);
    const TOutcome outcome =
        Run(client, [&] { client.Download(QUrl(server->Url(QStringLiteral("/files/") + name)), target); });
    EXPECT_TRUE(outcome.error.has_value()) << name;
    // Neither the target nor its ".part" may remain, so an unverified package can't be taken for a
    // finished download.
    EXPECT_FALSE(QFile::exists(target)) << name;
    EXPECT_FALSE(QFile::exists(target + ".part")) << name;
  }
}

TEST(UpdateSignature, OnlyTheKeysOwnSignatureOfTheseBytesPasses) {
  TTestKey key;
  const QByteArray message = "installer bytes";
  const QByteArray signature = key.Sign(message);
  EXPECT_TRUE(VerifySignature(message, signature, key.PublicKey()));
  // One byte more in the message, another public key or a shortened signature each have to fail
  // alone, the other arguments being right.
  EXPECT_FALSE(VerifySignature(message + "x", signature, key.PublicKey()));
  EXPECT_FALSE(VerifySignature(message, signature, MakerPublicKey()));
  EXPECT_FALSE(VerifySignature(message, signature.left(63), key.PublicKey()));
  // Base64 with a line end and the raw bytes give the same signature; text that is neither gives
  // an empty result.
  EXPECT_EQ(ReadSignatureFile(signature.toBase64() + "\n"), signature);
  EXPECT_EQ(ReadSignatureFile(signature), signature);
  EXPECT_TRUE(ReadSignatureFile("not a signature").isEmpty());
  EXPECT_EQ(MakerPublicKey().size(), 32);
}

}  // namespace
}  // namespace zelvane
