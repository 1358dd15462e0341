// The password of an encrypted data file, asked through the prompt ui/
// registers (here a recording one): a wrong password asks again, Cancel
// fails the open, a password the file's code page cannot hold is refused.
#include <gtest/gtest.h>

#include "tests/data/dm/data_module_fixture.h"
#include "tests/data/dm/recording_prompts.h"

namespace zelvane::dmtest {
namespace {

class DataFilePasswordTest : public DataModuleTest {
 protected:
  // A protected file, closed, with the module knowing no password.
  void Protect(const QString& password) {
    dm->DB->Close();
    dm->CreateDataFile(FileName("secret.zlv"), password);
    dm->DB->Close();
    dm->DB->SetPassword("");
  }
  // The open's error text; empty when it opened.
  std::string OpenError() {
    try {
      dm->DB->Open();
    } catch (const std::exception& error) {
      return error.what();
    }
    return {};
  }

  TRecordingPrompts prompts;
};

TEST_F(DataFilePasswordTest, AWrongPasswordAsksAgainAndTheRightOneOpens) {
  Protect(QStringLiteral("Geheim \u20ac"));  // the euro sign is a byte of the code page
  prompts.Passwords = {QStringLiteral("wrong"), QStringLiteral("Geheim \u20ac")};
  EXPECT_EQ(OpenError(), "");
  EXPECT_TRUE(dm->DB->Connected());
  EXPECT_EQ(prompts.PasswordPrompts, 2);
  dm->RefreshAllDatasets();
  EXPECT_TRUE(dm->Q_Task->Active());
}

TEST_F(DataFilePasswordTest, CancelFailsTheOpen) {
  Protect(QStringLiteral("secret"));
  EXPECT_NE(OpenError(), "");
  EXPECT_FALSE(dm->DB->Connected());
  EXPECT_EQ(prompts.PasswordPrompts, 1);
}

TEST_F(DataFilePasswordTest, WithoutARegisteredPromptTheOpenFails) {
  Protect(QStringLiteral("secret"));
  SetDMPrompts(nullptr);
  EXPECT_NE(OpenError(), "");
  EXPECT_FALSE(dm->DB->Connected());
}

// Written in the code page, Cyrillic letters would all become "?": the
// password of a file protected with "??????" must not open it.
TEST_F(DataFilePasswordTest, APasswordOutsideTheCodePageIsRefusedNotChangedIntoAnother) {
  Protect(QStringLiteral("??????"));
  prompts.Passwords = {QStringLiteral("\u043f\u0430\u0440\u043e\u043b\u044c")};
  EXPECT_NE(OpenError(), "");
  EXPECT_FALSE(dm->DB->Connected());
  ASSERT_EQ(prompts.Boxes.size(), 1);
  EXPECT_TRUE(prompts.Boxes[0].startsWith(QLatin1String("Error The password holds characters")))
      << prompts.Boxes[0].toStdString();
  EXPECT_EQ(prompts.PasswordPrompts, 2) << "asked again after the refusal";
  EXPECT_TRUE(dm->DB->Password().empty());
}

}  // namespace
}  // namespace zelvane::dmtest
