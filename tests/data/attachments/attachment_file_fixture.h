// tests/data/attachments/attachment_file_fixture.h
// A data file made through the data module (the item files' fixture), a
// folder of ordinary files to attach, and Q_Attachment opened for one item.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <string>

#include "data/attachments/attachment_store.h"
#include "data/dm/data_module.h"
#include "data/shared/folders.h"
#include "engine/sql/components/query.h"
#include "tests/data/items/item_file_fixture.h"

namespace zelvane::attachmenttest {

class AttachmentFileTest : public itemtest::ItemFileTest {
 protected:
  void SetUp() override {
    ItemFileTest::SetUp();
    // Temporary copies go below the program's folder: a private one here.
    SetExeFolderOverride(files.path());
    dm->OpenAttachments(2, 7);
  }
  void TearDown() override {
    SetExeFolderOverride({});
    ItemFileTest::TearDown();
  }

  QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(files.path()).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The stored bytes of row id.
  QByteArray Content(TAttachmentStore& store, std::int32_t id) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(store.ReadContent(id, buffer));
    return bytes;
  }

  QTemporaryDir files;
};

}  // namespace zelvane::attachmenttest
