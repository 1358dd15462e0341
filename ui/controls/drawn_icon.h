// ui/controls/drawn_icon.h
// Command pictures drawn as vector shapes (no image files), so a toolbar
// looks right with no desktop icon theme installed and stays sharp at any
// size and pixel ratio: each picture is drawn anew for the size asked.
// A disabled picture is the same drawing in grey, faded.
//
//   DrawnIcon(picture)          the picture as a QIcon
//   ThemedIcon(name, picture)   the desktop theme's icon of that standard
//                               name when the theme has one, else the picture
// Threads: user-interface thread only.
#pragma once

#include <QIcon>
#include <QString>

class QPainter;
class QRectF;

namespace zelvane {

enum class TDrawnPicture {
  NewFile,
  OpenFile,
  Print,
  PrintPreview,
  Find,
  Refresh,
  Options,
  Help,
  NewTask,
  NewSubtask,
  Edit,
  Delete,
  Up,
  Down,
  Previous,
  Next,
  HideCompleted,
  ExpandAll,
  CollapseAll,
  NewAppointment,
  Today,
  OneDay,
  CustomDays,
  Week,
  Month,
  NewNote,
  Save,
  DateTime,
  NewContact,
  SendMail,
  Customize,
};

QIcon DrawnIcon(TDrawnPicture picture);
QIcon ThemedIcon(const QString& themeName, TDrawnPicture picture);
// Draws the picture into rect (any size; the drawing keeps its proportions).
void DrawPicture(QPainter& painter, const QRectF& rect, TDrawnPicture picture, bool disabled = false);

}  // namespace zelvane
