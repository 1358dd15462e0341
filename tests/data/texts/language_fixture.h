// tests/data/texts/language_fixture.h
// LanguageRestoringTest: the fixture of every test that switches the
// process-wide language (TLanguageManager). Tests start with the built-in
// English texts, and TearDown sets English again however the test ended (a
// failed ASSERT returns early, past any switch back the test makes itself), so
// no test leaves its language set for the tests that run after it.
#pragma once

#include <gtest/gtest.h>

#include "data/texts/language_manager.h"

namespace zelvane {

class LanguageRestoringTest : public ::testing::Test {
 protected:
  void TearDown() override { TLanguageManager::Instance().SetLanguage(kEnglishLanguage, QString()); }
};

}  // namespace zelvane
