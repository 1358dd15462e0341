// tests/ui/controls/qt_test_app.h
// The QApplication of the ui test executable: made before the first test and
// destroyed after the last (a GoogleTest environment), titled "Zelvane" as
// the program is. The platform comes from QT_QPA_PLATFORM (CTest sets
// "offscreen", or "xcb" under the Xvfb runs; unset means offscreen) and the
// scale from
// QT_SCALE_FACTOR; CTest names the ratio it expects in ZELVANE_EXPECT_DPR,
// and the environment checks it. Every test file includes this header.
//
// The screen: a small laptop's, kTestScreen logical pixels at every scale.
// Offscreen gets it from a platform configuration written here (its default
// is 800 × 600 device pixels, which at 200 % leaves 400 × 300); the Xvfb runs
// start their server at that size (ui_tests.cmake).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QFile>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::test {

inline constexpr QSize kTestScreen{1366, 768};

// The device-pixel ratio CTest asked for (ZELVANE_EXPECT_DPR), or 0.
inline double ExpectedDevicePixelRatio() {
  return qEnvironmentVariable("ZELVANE_EXPECT_DPR").toDouble();
}

class TQtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_arguments = {"ui_tests"};
    // Offscreen unless a platform is named, also when run by hand.
    if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
        platform.isEmpty() || platform == QLatin1String("offscreen")) {
      m_arguments.push_back("-platform");
      m_arguments.push_back("offscreen:configfile=" + WriteOffscreenConfiguration().toStdString());
    }
    for (std::string& argument : m_arguments) m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    m_argc = static_cast<int>(m_arguments.size());
    m_application = std::make_unique<QApplication>(m_argc, m_argv.data());
    QApplication::setApplicationDisplayName(QStringLiteral("Zelvane"));
    // Every layout check trusts these.
    EXPECT_EQ(QGuiApplication::primaryScreen()->size(), kTestScreen);
    if (const double ratio = ExpectedDevicePixelRatio(); ratio > 0) {
      EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), ratio);
    }
  }
  void TearDown() override { m_application.reset(); }

 private:
  QString WriteOffscreenConfiguration() {
    double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
    if (scale <= 0) scale = 1;
    const QString path = m_folder.filePath(QStringLiteral("offscreen.json"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,)"
                              R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(qRound(kTestScreen.width() * scale))
                   .arg(qRound(kTestScreen.height() * scale))
                   .toUtf8());
    return path;
  }

  QTemporaryDir m_folder;
  std::vector<std::string> m_arguments;
  std::vector<char*> m_argv;
  int m_argc = 0;
  std::unique_ptr<QApplication> m_application;
};

inline ::testing::Environment* const kQtApplication =
    ::testing::AddGlobalTestEnvironment(new TQtApplicationEnvironment);

// True on a real display server (the Xvfb runs), false under offscreen.
inline bool OnRealDisplay() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}


}  // namespace zelvane::test
