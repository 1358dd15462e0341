/*
 * Switches the program's single language manager between the built-in English texts and small .sil
 * files written to a temporary folder, and checks what the text tables then return. SetLanguage
 * takes a language name and a folder, reloads the live tables, runs the observers after them and
 * returns the language that really took effect, which is English when the name gives no usable
 * file. The manager outlives each test, so the fixture goes back to English at the end. The last
 * tests need no files and check the choice by locale and the wording of built-in texts.
 */
#include "data/language_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/data_module_texts.h"
#include "data/localized_texts.h"
#include "tests/data/qstring_printer.h"

namespace zelvane {
namespace {

class LanguageManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    // The language files go one level below the temporary root, which leaves room for a file
    // outside the language folder.
    ASSERT_TRUE(QDir(m_root.path()).mkpath("bin"));
    m_folder = m_root.filePath("bin");
    // The file leaves out some keys, has one key the program does not know (IDS_999) and has a
    // text that ends in a space, which must survive loading.
    Write("German.sil",
          "[siLang_DM]\nIDS_8=Heute\nIDS_58=Gesperrt. \nIDS_999=not built in\n"
          "[siLangLinked_frmTest]\nIDS_0=Neu\nstrTitle=Titel\n");
  }
  // Without this, the German texts would stay in the shared tables for the next test.
  void TearDown() override { Manager().SetLanguage(kEnglishLanguage, m_folder); }

  // An empty folder stands for the language folder.
  void Write(const QString& name, const QByteArray& content, const QString& folder = {}) {
    QFile file(QDir(folder.isEmpty() ? m_folder : folder).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  static TLanguageManager& Manager() { return TLanguageManager::Instance(); }

  QTemporaryDir m_root;
  QString m_folder;
};

TEST_F(LanguageManagerTest, SwitchReloadsEveryTableWithEnglishForMissingKeys) {
  // Constructing a table is enough for the manager to know it. IDS_1 has no German text, so it
  // must stay "Open" after the switch.
  TLocalizedTexts form("siLangLinked_frmTest", {{"IDS_0", "New"}, {"IDS_1", "Open"}, {"strTitle", "Title"}});
  EXPECT_EQ(Manager().SetLanguage("German", m_folder), "German");
  EXPECT_EQ(Manager().Language(), "German");
  // A number is short for the key with that number: 8 reads IDS_8.
  EXPECT_EQ(siLang_DM().Text(8), "Heute");
  EXPECT_EQ(siLang_DM().Text("IDS_58"), "Gesperrt. ");
  EXPECT_EQ(siLang_DM().Text(9), "Yesterday");
  EXPECT_EQ(siLang_DM().Text(999), "");  // a translation adds no keys
  EXPECT_FALSE(siLang_DM().Contains("IDS_999"));
  EXPECT_EQ(form.Text(0), "Neu");
  EXPECT_EQ(form.Text(1), "Open");
  EXPECT_EQ(form.Text("strTitle"), "Titel");
  // English gives the built-in text whatever language is set.
  EXPECT_EQ(form.English("strTitle"), "Title");

  EXPECT_EQ(Manager().SetLanguage("English", m_folder), "English");
  EXPECT_EQ(siLang_DM().Text(8), "Today");
  EXPECT_EQ(form.Text(0), "New");
}

// A table that did not exist during the switch picks up the current language when it is
// constructed.
TEST_F(LanguageManagerTest, TableMadeAfterSwitchIsTranslated) {
  Manager().SetLanguage("German", m_folder);
  auto form = std::make_unique<TLocalizedTexts>(
      "siLangLinked_frmTest", std::initializer_list<TLocalizedTexts::TEntry>{{"IDS_0", "New"}});
  EXPECT_EQ(form->Text(0), "Neu");
  form.reset();  // unregisters: the next switch must not touch it
  EXPECT_EQ(Manager().SetLanguage("English", m_folder), "English");
}

struct TFallbackCase {
  const char* name;
  QString language;
};

class LanguageFallbackTest : public LanguageManagerTest,
                             public ::testing::WithParamInterface<TFallbackCase> {};

// Names that must not load a file fall back to the built-in English texts,
// however the previous language was set.
TEST_P(LanguageFallbackTest, GivesEnglish) {
  // A loadable file really exists one level up, so "../Evil" would show "evil" if the name were
  // taken as a path.
  Write("Evil.sil", "[siLang_DM]\nIDS_8=evil\n", m_root.path());
  // Starting from German makes the fallback visible: the text has to change from "Heute" back to
  // "Today", not merely stay English.
  Manager().SetLanguage("German", m_folder);
  ASSERT_EQ(siLang_DM().Text(8), "Heute");
  EXPECT_EQ(Manager().SetLanguage(GetParam().language, m_folder), "English");
  EXPECT_EQ(Manager().Language(), "English");
  EXPECT_EQ(siLang_DM().Text(8), "Today");
}

const TFallbackCase kFallbackCases[] = {
    {"MissingFile", "French"},
    {"Empty", ""},
    {"ParentFolder", "../Evil"},
    {"Backslash", "..\\Evil"},
    {"DotDot", ".."},
    {"Absolute", "/tmp/German"},
    {"English", "English"},
    {"EnglishCase", "english"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LanguageFallbackTest, ::testing::ValuesIn(kFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LanguageManagerTest, ObserversRunAfterTablesAndStopWhenLinkDropped) {
  int calls = 0;
  QString seen;
  // The link keeps the observer registered; resetting it ends the calls.
  TLanguageObserverLink first = Manager().AddObserver([&] {
    ++calls;
    // Reading a text inside the observer shows that the tables were already reloaded when it ran.
    seen = siLang_DM().Text(8);
  });
  TLanguageObserverLink second;
  TLanguageObserverLink selfDropping;
  // This observer drops its own link and a later one while the manager is still going through
  // them, which the manager has to survive. The links are declared first because the lambda refers
  // to both.
  selfDropping = Manager().AddObserver([&] {
    ++calls;
    selfDropping.Reset();
    second.Reset();  // dropped before its turn: never runs
  });
  second = Manager().AddObserver([&] { calls += 100; });

  Manager().SetLanguage("German", m_folder);
  // One call each from the first two observers; the third would have added 100.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(seen, "Heute");
  first.Reset();
  Manager().SetLanguage("English", m_folder);
  // No link is left by now, so the second switch adds nothing.
  EXPECT_EQ(calls, 2);
}

TEST_F(LanguageManagerTest, AvailableLanguagesListsTranslationFiles) {
  // An empty file is listed too, as the names come from the files' names and not their content.
  // English needs no file and is listed even for a missing folder.
  Write("Serbian.sil", "");
  Write("notes.txt", "");
  EXPECT_EQ(TLanguageManager::AvailableLanguages(m_folder), QStringList({"English", "German", "Serbian"}));
  EXPECT_EQ(TLanguageManager::AvailableLanguages(m_root.filePath("none")), QStringList({"English"}));
}

TEST_F(LanguageManagerTest, EnglishTemplateLoadsAsATranslationUnchanged) {
  // Outer spaces and a line break are the texts most easily lost in a file of one entry per line.
  TLocalizedTexts form("siLangLinked_frmTest", {{"IDS_0", " padded "}, {"strTitle", "Line\nbreak"}});
  Write("Copy.sil", Manager().EnglishTemplate());
  // Getting "Copy" back shows that the template was loaded; a fallback would return "English" and
  // make the comparisons below meaningless.
  EXPECT_EQ(Manager().SetLanguage("Copy", m_folder), "Copy");
  for (const auto& [key, english] : siLang_DM().EnglishTexts())
    EXPECT_EQ(siLang_DM().Text(key), english) << key.toStdString();
  EXPECT_EQ(form.Text(0), " padded ");
  EXPECT_EQ(form.Text("strTitle"), "Line\nbreak");
}

// A locale without a translation in the table, such as Czech, starts in English.
TEST(LanguageDefaults, FirstStartLanguageByLocale) {
  const std::pair<QLocale::Language, const char*> cases[] = {
      {QLocale::German, "German"},   {QLocale::Spanish, "Spanish"}, {QLocale::French, "French"},
      {QLocale::Italian, "Italian"}, {QLocale::Dutch, "Dutch"},     {QLocale::Portuguese, "Portuguese"},
      {QLocale::Serbian, "Serbian"}, {QLocale::Czech, "English"},   {QLocale::English, "English"},
  };
  for (const auto& [language, name] : cases) {
    EXPECT_EQ(TLanguageManager::DefaultLanguageFor(QLocale(language)), name) << name;
  }
}

TEST(DataModuleTexts, BuiltInEnglishAsQuoted) {
  const TLocalizedTexts& texts = siLang_DM();
  EXPECT_EQ(texts.Name(), "siLang_DM");
  EXPECT_EQ(texts.English("IDS_51"), "mhdw");
  EXPECT_EQ(texts.English("IDS_6"), "min");
  EXPECT_EQ(texts.English("strWideString"), "Active");
  // The question is stored in two parts, and IDS_61 comes before IDS_60.
  EXPECT_EQ(texts.English("IDS_61") + texts.English("IDS_60"),
            "The table you are trying to edit is locked by another user. Do you want to try again?");
  EXPECT_EQ(texts.English("strErrExclusive"),
            "It's currently not possible to open file exclusively - someone else is using it at this moment\n"
            "Please try again later.");
  EXPECT_EQ(texts.English("IDS_10"), "Contact \"%s\" does not exist. Do you want to add it now?");
}

}  // namespace
}  // namespace zelvane
