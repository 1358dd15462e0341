// The task tree's own clipboard and drag format and the texts beside it.
#include "data/task_tree/task_mime.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>

#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

// The numbers include -1, 0 and the largest signed 32-bit value, so that the round trip covers the
// edges of the range.
TTaskTransfer Sample() {
  return {QStringLiteral("0123abcd"), QStringLiteral("/home/ann/Zelvane/Default.zlv"), true, {3, -1, 2147483647, 0}};
}

TEST(TaskMimeTest, TheOwnFormatRoundTripsAndDamageIsRefused) {
  const QByteArray bytes = EncodeTaskTransfer(Sample());
  EXPECT_EQ(DecodeTaskTransfer(bytes), Sample());
  // An empty transfer is valid and decodes to an empty value, which differs from the nullopt given
  // for damaged bytes.
  EXPECT_EQ(DecodeTaskTransfer(EncodeTaskTransfer({})), TTaskTransfer{});

  QByteArray wrongMagic = bytes;
  wrongMagic[0] = 'X';
  QByteArray wrongVersion = bytes;
  wrongVersion[4] = 2;
  QByteArray hugeCount = EncodeTaskTransfer({QStringLiteral("a"), QStringLiteral("b"), false, {}});
  // With an empty list the count is the last thing written, so its four bytes can be swapped for a
  // huge one with no entries behind it.
  hugeCount.chop(4);
  hugeCount.append(QByteArray::fromHex("7fffffff"));
  // The data must end exactly after the last number: one extra byte is refused, and so is a cut of
  // four bytes, which removes one whole number.
  const QByteArray damaged[] = {QByteArray(),       bytes.left(3),  wrongMagic, wrongVersion,
                                bytes.chopped(2),   bytes + "\x01", hugeCount,  bytes.left(bytes.size() - 4)};
  for (const QByteArray& bad : damaged) {
    EXPECT_EQ(DecodeTaskTransfer(bad), std::nullopt) << bad.toHex().toStdString();
  }
}

TEST(TaskMimeTest, OnlyThisRunAndThisFileArePasted) {
  // The caller owns the returned object, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(MakeTaskMimeData(Sample(), {}));
  const TTaskTransfer sample = Sample();
  EXPECT_TRUE(OwnTaskTransfer(data.get(), sample.Instance, sample.DataFile));
  EXPECT_FALSE(OwnTaskTransfer(data.get(), QStringLiteral("another run"), sample.DataFile));
  EXPECT_FALSE(OwnTaskTransfer(data.get(), sample.Instance, QStringLiteral("/tmp/other.zlv")));
  EXPECT_FALSE(OwnTaskTransfer(nullptr, sample.Instance, sample.DataFile));
  QMimeData text;
  // Text that looks like a task number must not pass for the tree's own format.
  text.setText(QStringLiteral("3"));
  EXPECT_FALSE(OwnTaskTransfer(&text, sample.Instance, sample.DataFile));
}

TEST(TaskMimeTest, RowsAsTextForOtherPrograms) {
  TTaskRows rows;
  rows.Headers = {QStringLiteral("Task"), QStringLiteral("Categories")};
  rows.Rows = {{QStringLiteral("Buy \"milk\", eggs"), QStringLiteral("Home")},
               {QStringLiteral("<b>Ärger</b> {x}"), QString()}};
  // A level adds a leading tab in the plain text; the CSV ignores it.
  rows.Levels = {0, 1};
  std::unique_ptr<QMimeData> data(MakeTaskMimeData(Sample(), rows));
  EXPECT_EQ(data->text(), QStringLiteral("Buy \"milk\", eggs\tHome\n\t<b>Ärger</b> {x}\t\n"));
  // The CSV starts with the headers, which the plain text leaves out. A field with a comma or
  // quote is quoted and its inner quotes are doubled; the empty last field leaves a trailing
  // comma.
  EXPECT_EQ(QString::fromUtf8(data->data(QStringLiteral("text/csv"))),
            QStringLiteral("Task,Categories\r\n\"Buy \"\"milk\"\", eggs\",Home\r\n<b>Ärger</b> {x},\r\n"));
  EXPECT_TRUE(data->html().contains(QStringLiteral("<td>&lt;b&gt;Ärger&lt;/b&gt; {x}</td>")));
  const QByteArray rtf = data->data(QStringLiteral("text/rtf"));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  // RTF writes Ä as its code 196, followed by a question mark for readers without Unicode. Braces
  // are escaped because they delimit groups.
  EXPECT_TRUE(rtf.contains("<b>\\u196?rger</b> \\{x\\}\\cell"));
}

}  // namespace
}  // namespace zelvane
