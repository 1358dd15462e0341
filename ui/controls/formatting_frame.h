// ui/controls/formatting_frame.h
// TfrmFormatting: the toolbar that edits the character and paragraph
// formatting of one notes editor (a QTextEdit): font name and size, text
// and background colour, bold, italic, underline, alignment, bulleted list,
// undo and redo. A host places it above its editor and calls AttachEditor;
// the frame then shows the attributes at the caret as it moves.
//
// The toolbar (SpTBXDock1 / TBXToolbar1), in order: cmbFontName (every font
// family, each drawn in its own font), cmbFontSize ("6" .. "72"), a
// separator, btnColorButton and btnBackColor (a click applies the palette's
// colour; the drop-down holds "Default", the palette and "More Colors..."),
// a separator, Bold, Italic, Underline, a separator, Left, Center, Right,
// Justify, a separator, Bulleted list. ANumbered has no toolbar item.
//
// Shortcuts: Ctrl+B, Ctrl+I, Ctrl+U, Ctrl+L, Ctrl+E, Ctrl+R, Ctrl+J, Ctrl+Z,
// Ctrl+Y act only while the attached editor has the focus, and then before
// any shortcut of the window (Ctrl+L there is "Edit Contact"); in another
// control of the same window they do nothing to the editor.
// Alignment actions act as radio items, the two list actions as a group of
// their own. A font name is taken only when the list holds it (without
// regard to case; the list's spelling is used); a size only when it is a
// whole number from 1 to kMaxFontSize: 0, decimals and letters are refused
// and the box shows the selection's size again. Text colour "Default" means
// the editor's own colour; background "Default" is white.
// UseDialogBackground: the dock paints a plain background (hosts inside
// dialogs call it before AttachEditor).
// Texts: the table "siLangLinked_frmFormatting"; the frame follows a
// language switch.
// Ownership: the editor is borrowed and must outlive the frame, or the
// frame must be detached first (AttachEditor(nullptr)).
// Threads: user-interface thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "data/texts/language_manager.h"

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMenu;
class QTextCharFormat;
class QTextEdit;
class QToolBar;
class QToolButton;

namespace zelvane {

class TLocalizedTexts;

class TfrmFormatting : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxFontSize = 1638;

  explicit TfrmFormatting(QWidget* parent = nullptr);
  ~TfrmFormatting() override;

  static TLocalizedTexts& Texts();
  void UpdateStrings();

  void AttachEditor(QTextEdit* editor);
  QTextEdit* Editor() const { return m_editor; }
  void UseDialogBackground();
  bool ThemedDock() const { return m_themedDock; }

  // Shows the attributes of the editor's selection.
  void ShowAttributes();
  // What typing into the boxes does (also through their signals).
  bool ApplyFontName(const QString& name);
  bool ApplyFontSize(const QString& text);
  void SetTextColor(const QColor& color);  // invalid: the editor's own colour
  void SetBackColor(const QColor& color);
  QColor TextPaletteColor() const { return m_textColor; }
  QColor BackPaletteColor() const { return m_backColor; }

  QToolBar& TBXToolbar1() { return *m_toolbar; }
  QFontComboBox& cmbFontName() { return *m_fontName; }
  QComboBox& cmbFontSize() { return *m_fontSize; }
  QToolButton& btnColorButton() { return *m_colorButton; }
  QToolButton& btnBackColor() { return *m_backButton; }
  QAction* ABold = nullptr;
  QAction* AItalic = nullptr;
  QAction* AUnderline = nullptr;
  QAction* ALeft = nullptr;
  QAction* ACenter = nullptr;
  QAction* ARight = nullptr;
  QAction* AJustify = nullptr;
  QAction* AUndo = nullptr;
  QAction* ARedo = nullptr;
  QAction* ABullet = nullptr;
  QAction* ANumbered = nullptr;
  QAction* ClrDefault = nullptr;
  QAction* MoreColors = nullptr;
  QAction* BkClrDefault = nullptr;
  QAction* BkMoreColor = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const QKeySequence& keys, bool checkable);
  QMenu* MakeColorMenu(bool background);
  void ApplyStyle(QAction* action);
  void ApplyAlignment(QAction* action);
  void ApplyList(QAction* action);
  void MergeFormat(const QTextCharFormat& format);
  void RedrawColorButtons();
  QAction* ActionForKey(const QKeySequence& keys) const;

  QPointer<QTextEdit> m_editor;
  QToolBar* m_toolbar;
  QFontComboBox* m_fontName;
  QComboBox* m_fontSize;
  QToolButton* m_colorButton;
  QToolButton* m_backButton;
  QActionGroup* m_alignGroup;
  QColor m_textColor;  // invalid: the editor's own ("Default")
  QColor m_backColor;
  bool m_themedDock = true;
  bool m_showing = false;
  std::vector<QMetaObject::Connection> m_editorLinks;
  TLanguageObserverLink m_languageLink;
};

}  // namespace zelvane
