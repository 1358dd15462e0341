// data/window/toolbar_layout.h
// The main window's toolbar layout and the customised shortcuts, as kept in
// "Toolbars.ini" under "\Toolbars", in a form a person can read and edit:
//
//   [\Toolbars]
//   Order=TBMain,TBTodo,TBSchedule,TBQuickNotes,TBContacts
//   LargeImages=0       (1: every toolbar shows large icons)
//   [\Toolbars\TBMain]
//   Visible=1
//   Area=Top            (Top, Bottom, Left or Right)
//   Break=0             (1: the toolbar starts a new row)
//   TextMode=0          (0 selective text on right, 1 no text labels,
//                        2 show text labels, 3 text only)
//   Items=ANewDB,AOpenDB,-,APrint   (command names; "-" a separator)
//   [\Toolbars\Shortcuts]
//   APrint=16464        (shortcut_codes.h; 0 removes the command's own)
//
// ReadToolbarLayout gives nullopt for a missing section and for a damaged
// one (an order naming no toolbar, an unknown area or text mode, a toolbar
// listed without its section, a name twice; a LargeImages that is no
// Boolean): the window then takes its
// defaults whole. A toolbar the order does not name keeps its default.
#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "data/settings/ini_file.h"

namespace zelvane {

inline const QString kToolbarSeparator = QStringLiteral("-");

struct TToolbarState {
  QString Name;
  bool Visible = true;
  QString Area = QStringLiteral("Top");
  bool Break = false;
  int TextMode = 0;
  QStringList Items;
  bool operator==(const TToolbarState&) const = default;
};

struct TToolbarLayout {
  std::vector<TToolbarState> Toolbars;  // in order
  std::map<QString, int> Shortcuts;     // command name -> stored shortcut
  bool LargeImages = false;             // the customiser's icon option, for all
  bool operator==(const TToolbarLayout&) const = default;

  const TToolbarState* Find(const QString& name) const;
};

std::optional<TToolbarLayout> ReadToolbarLayout(const TIniFile& file);
void WriteToolbarLayout(TIniFile& file, const TToolbarLayout& layout);

}  // namespace zelvane
