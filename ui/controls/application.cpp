/*
 * Answers from the running QApplication: title and main window are looked up afresh on each call,
 * and only the tag is kept here, 0 until it is set.
 */
#include "ui/controls/application.h"

#include <QApplication>
#include <QMainWindow>

namespace zelvane {

QString ApplicationTitle() {
  return QGuiApplication::applicationDisplayName();
}

QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(widget) != nullptr) return widget;
  }
  return nullptr;
}

namespace {
int g_applicationTag = 0;
}  // namespace

int ApplicationTag() { return g_applicationTag; }
void SetApplicationTag(int tag) { g_applicationTag = tag; }

void ProcessMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace zelvane
