// The wire format between a starting program and the running organiser:
// golden bytes both ways, and every way a request can be wrong.
#include "ui/main/instance_protocol.h"

#include <gtest/gtest.h>

#include "tests/ui/controls/qt_test_app.h"

namespace zelvane {
namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals only mark the
// field borders.
QByteArray Hex(const char* hex) {
  return QByteArray::fromHex(hex);
}

// A request is a 12-byte header and a payload: four fixed bytes, version and message in 16 bits
// each, payload length in 32, numbers little-endian. In the last case 4a00 is message 74 and
// 08000000 announces the 8 bytes of /d/x.zlv.
TEST(InstanceProtocol, RequestsHaveTheDocumentedBytes) {
  const struct {
    TInstanceRequest request;
    QByteArray bytes;
  } cases[] = {
      {{TInstanceMessage::Probe, {}}, Hex("5a4c5651 0100 0000 00000000")},
      {{TInstanceMessage::Show, {}}, Hex("5a4c5651 0100 6704 00000000")},
      {{TInstanceMessage::Quit, {}}, Hex("5a4c5651 0100 6804 00000000")},
      {{TInstanceMessage::OpenFile, "/d/x.zlv"}, Hex("5a4c5651 0100 4a00 08000000") + "/d/x.zlv"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeInstanceRequest(c.request), c.bytes) << int(c.request.Message);
    const TRequestReading reading = DecodeInstanceRequest(c.bytes);
    EXPECT_EQ(reading.State, TRequestState::Complete);
    EXPECT_EQ(reading.Request, c.request);
    EXPECT_EQ(reading.Message, static_cast<std::uint16_t>(c.request.Message));
  }
  // The literal is split because a hex escape swallows every hex digit after it: in one piece, the
  // c of "ches" would become part of the escape.
  const QString unicode = QString::fromUtf8(
      "/home/\xc3\xa9va/T\xc3\xa2"
      "ches.zlv");
  const auto encoded = EncodeInstanceRequest({TInstanceMessage::OpenFile, unicode});
  ASSERT_TRUE(encoded);
  EXPECT_EQ(DecodeInstanceRequest(*encoded).Request.FileName, unicode);
}

// A reply has 10 bytes: four fixed ones, then version, message and status in 16 bits each; 6804 is
// 0x0468, the 1128 of the struct. Version 3 still decodes, so a refusal that names another version
// can be read.
TEST(InstanceProtocol, RepliesHaveTheDocumentedBytes) {
  const TInstanceReply accepted{1, 1128, TInstanceReplyStatus::Accepted};
  EXPECT_EQ(EncodeInstanceReply(accepted), Hex("5a4c5641 0100 6804 0000"));
  EXPECT_EQ(DecodeInstanceReply(Hex("5a4c5641 0100 6804 0000")), accepted);
  EXPECT_EQ(DecodeInstanceReply(Hex("5a4c5641 0300 0000 0200")),
            (TInstanceReply{3, 0, TInstanceReplyStatus::UnsupportedVersion}));
  EXPECT_EQ(DecodeInstanceReply(Hex("5a4c5641 0100 6804 00")), std::nullopt);    // short
  EXPECT_EQ(DecodeInstanceReply(Hex("5a4c5651 0100 6804 0000")), std::nullopt);  // a request
  EXPECT_EQ(DecodeInstanceReply(Hex("5a4c5641 0100 6804 0300")), std::nullopt);  // unknown status
}

// A stream socket may deliver a request in pieces, so a correct beginning must not count as
// malformed. Here 12 header bytes and a 14-byte path make 26, and prefixes of 0 to 25 bytes are
// tried.
TEST(InstanceProtocol, EveryPrefixOfARequestWaitsForMore) {
  const QByteArray whole = *EncodeInstanceRequest({TInstanceMessage::OpenFile, "/data/work.zlv"});
  for (qsizetype length = 0; length < whole.size(); ++length) {
    EXPECT_EQ(DecodeInstanceRequest(whole.first(length)).State, TRequestState::Incomplete) << length;
  }
}

TEST(InstanceProtocol, WrongRequestsAreToldApart) {
  const QByteArray probe = Hex("5a4c5651 0100 0000 00000000");
  // One slash and 4095 letters make 4096 bytes, the most a path may have.
  const QByteArray longest = *EncodeInstanceRequest({TInstanceMessage::OpenFile, "/" + QString(4095, 'a')});
  // A fault counts as soon as the bytes show it: one wrong first byte is enough, and version 2 is
  // refused after 6 bytes. The lengths 0x1001 (4097) and 0xffffffff come without a payload, so
  // they must be refused from the header alone instead of waiting for more.
  const struct {
    const char* what;
    QByteArray bytes;
    TRequestState state;
  } cases[] = {
      {"garbage", QByteArray("GET / HTTP/1.1\r\n"), TRequestState::Malformed},
      {"wrong first byte", Hex("00"), TRequestState::Malformed},
      {"the reply's magic", Hex("5a4c5641 0100 0000 00000000"), TRequestState::Malformed},
      {"a later version", Hex("5a4c5651 0200"), TRequestState::UnsupportedVersion},
      {"version 0", Hex("5a4c5651 0000 0000 00000000"), TRequestState::UnsupportedVersion},
      {"unknown message", Hex("5a4c5651 0100 6904 00000000"), TRequestState::Malformed},
      {"show with a payload", Hex("5a4c5651 0100 6704 01000000 2f"), TRequestState::Malformed},
      {"open without a path", Hex("5a4c5651 0100 4a00 00000000"), TRequestState::Malformed},
      {"path over 4 KB", Hex("5a4c5651 0100 4a00 01100000"), TRequestState::Malformed},
      {"length near 4 GB", Hex("5a4c5651 0100 4a00 ffffffff"), TRequestState::Malformed},
      {"relative path", Hex("5a4c5651 0100 4a00 05000000") + "a.zlv", TRequestState::Malformed},
      {"zero byte in the path", Hex("5a4c5651 0100 4a00 04000000 2f61002f"), TRequestState::Malformed},
      {"path the local encoding cannot carry", Hex("5a4c5651 0100 4a00 04000000 2f74e164"), TRequestState::Malformed},
      {"a second request after the first", probe + probe, TRequestState::Malformed},
      {"one byte too many", probe + "x", TRequestState::Malformed},
      {"the longest path", longest, TRequestState::Complete},
      {"one past the longest", longest + "a", TRequestState::Malformed},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeInstanceRequest(c.bytes).State, c.state) << c.what;
  // The message is named in the reply once it could be read.
  EXPECT_EQ(DecodeInstanceRequest(Hex("5a4c5651 0100 4a00 00000000")).Message, 74);
}

// The encoder applies the decoder's path rules, so a bad path is noticed before anything is sent.
// A slash and 4096 letters are 4097 bytes and refused; one letter fewer fits.
TEST(InstanceProtocol, OnlyWritableRequestsAreEncoded) {
  EXPECT_EQ(EncodeInstanceRequest({TInstanceMessage::OpenFile, {}}), std::nullopt);
  EXPECT_EQ(EncodeInstanceRequest({TInstanceMessage::OpenFile, "relative.zlv"}), std::nullopt);
  EXPECT_EQ(EncodeInstanceRequest({TInstanceMessage::OpenFile, "/" + QString(4096, 'a')}), std::nullopt);
  EXPECT_NE(EncodeInstanceRequest({TInstanceMessage::OpenFile, "/" + QString(4095, 'a')}), std::nullopt);
}

}  // namespace
}  // namespace zelvane
