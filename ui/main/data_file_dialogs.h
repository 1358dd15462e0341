// ui/main/data_file_dialogs.h
// The main window's file dialogs: "ODDB" (open a data file), "SDDB" (a new
// name for a data file) and "ODBackup" (an old backup), each modal, owned
// by the main window, and Qt's own rather than the desktop's, so that they
// look and answer alike everywhere (tests answer them too). Filters come
// from the window's text table in the program's form
// ("Zelvane files (*.zlv)|*.zlv|All files (*.*)|*.*"), which QtFilter turns
// into Qt's ("Zelvane files (*.zlv);;All files (*)"). Each returns the
// chosen file's full name, or an empty text on Cancel. Choosing a name that
// exists in SDDB asks first whether to replace it; a name typed without an
// extension gets ".zlv".
// Threads: user-interface thread only.
#pragma once

#include <QString>

#include "ui/controls/file_filter.h"

class QWidget;

namespace zelvane {

QString ChooseDataFileToOpen(QWidget* parent, const QString& title);
QString ChooseDataFileToSave(QWidget* parent, const QString& title, const QString& proposedName);
QString ChooseOldBackup(QWidget* parent);

}  // namespace zelvane
