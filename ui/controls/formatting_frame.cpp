/*
 * Runs a toolbar that formats the text of one attached QTextEdit. A click or key triggers an
 * action or a setter, which changes the editor; the editor's signals then lead to ShowAttributes,
 * which sets the buttons and boxes to match the text at the cursor. This does not loop, because
 * the actions are connected through triggered, which setChecked does not emit, and the font boxes'
 * editingFinished handlers check m_showing. The shortcuts arrive through an event filter on the
 * editor. AttachEditor moves all of this to another editor, and while none is attached no text is
 * changed.
 */
#include "ui/controls/formatting_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "data/shared/case_fold.h"
#include "data/texts/localized_texts.h"

namespace zelvane {

namespace {

// Suggestions for the size box, not its limits: the box is editable, and ApplyFontSize decides
// whether a typed size is accepted.
const char* const kSizes[] = {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                              "36", "72"};

// The palette of the colour buttons' menus.
const QRgb kPalette[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                         0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
                         0xFF8000, 0x804000, 0x0080FF, 0x8000FF};

// A glyph with a bar of the palette's colour below it, from (3, 15) to
// (18, 18) of a 22-pixel image; no colour draws an empty framed bar.
QIcon ColorIcon(const QString& glyph, const QColor& color, const QPalette& palette, qreal ratio) {
  // The pixmap has real pixels, 44 by 44 at a ratio of 2. Setting its ratio before the painter
  // starts lets the drawing below keep to 22-unit coordinates.
  QPixmap pixmap(QSize(22, 22) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(palette.color(QPalette::ButtonText));
  painter.drawText(QRect(0, 0, 22, 15), Qt::AlignCenter, glyph);
  const QRect bar(3, 15, 16, 4);
  if (color.isValid()) {
    painter.fillRect(bar, color);
    painter.setPen(palette.color(QPalette::Dark));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so 16 by 4 is reduced to 15 by 3 to stay on the filled bar.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
  } else {
    painter.fillRect(bar, palette.color(QPalette::Button));
    painter.setPen(palette.color(QPalette::Shadow));
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
  }
  return QIcon(pixmap);
}

QString TextOfKey(const QString& key) { return TfrmFormatting::Texts().Text(key); }

}  // namespace

// One table, built on first use and shared by all frames. The action keys must match the object
// names given in MakeAction, because UpdateStrings builds them as the name plus ".Hint", for
// example "ABold.Hint".
TLocalizedTexts& TfrmFormatting::Texts() {
  static TLocalizedTexts texts(QStringLiteral("siLangLinked_frmFormatting"),
                               {
                                   {"cmbFontName.Hint", "Font name"},
                                   {"cmbFontSize.Hint", "Font size"},
                                   {"btnColorButton.Hint", "Text color"},
                                   {"btnBackColor.Hint", "Text background"},
                                   {"ClrDefault.Caption", "Default"},
                                   {"ClrDefault.Hint", "Default Color"},
                                   {"MoreColors.Caption", "More Colors..."},
                                   {"BkClrDefault.Caption", "Default"},
                                   {"BkMoreColor.Caption", "More Colors..."},
                                   {"ABold.Hint", "Bold"},
                                   {"AItalic.Hint", "Italic"},
                                   {"AUnderline.Hint", "Underline"},
                                   {"ALeft.Hint", "Left"},
                                   {"ACenter.Hint", "Center"},
                                   {"ARight.Hint", "Right"},
                                   {"AJustify.Hint", "Justify"},
                                   {"AUndo.Hint", "Undo"},
                                   {"ARedo.Hint", "Redo"},
                                   {"ABullet.Hint", "Bulleted list"},
                                   {"ANumbered.Hint", "Numbered list"},
                               });
  return texts;
}

// The two start colours are what the colour buttons apply when clicked before any colour was
// picked: black text, yellow background.
TfrmFormatting::TfrmFormatting(QWidget* parent)
    : QWidget(parent), m_textColor(Qt::black), m_backColor(Qt::yellow) {
  setObjectName(QStringLiteral("frmFormatting"));
  m_toolbar = new QToolBar(this);
  m_toolbar->setObjectName(QStringLiteral("TBXToolbar1"));
  m_toolbar->setIconSize(QSize(16, 16));
  m_toolbar->setFocusPolicy(Qt::NoFocus);

  m_fontName = new QFontComboBox(m_toolbar);
  m_fontName->setObjectName(QStringLiteral("cmbFontName"));
  m_fontName->setEditable(true);
  m_fontName->setMinimumWidth(128);
  m_fontName->setInsertPolicy(QComboBox::NoInsert);
  m_fontSize = new QComboBox(m_toolbar);
  m_fontSize->setObjectName(QStringLiteral("cmbFontSize"));
  m_fontSize->setEditable(true);
  // Without this, QComboBox would add each typed size to its drop-down list.
  m_fontSize->setInsertPolicy(QComboBox::NoInsert);
  m_fontSize->setMaxVisibleItems(10);
  for (const char* size : kSizes) m_fontSize->addItem(QLatin1String(size));
  m_fontSize->setCurrentText(QStringLiteral("10"));
  m_fontSize->setMinimumContentsLength(3);
  m_toolbar->addWidget(m_fontName);
  m_toolbar->addWidget(m_fontSize);
  m_toolbar->addSeparator();

  m_colorButton = new QToolButton(m_toolbar);
  m_colorButton->setObjectName(QStringLiteral("btnColorButton"));
  // The button's face applies the remembered colour again, while its arrow opens the menu.
  // SetTextColor stores each pick, so the next click on the face repeats it.
  m_colorButton->setPopupMode(QToolButton::MenuButtonPopup);
  m_colorButton->setMenu(MakeColorMenu(false));
  connect(m_colorButton, &QToolButton::clicked, this, [this] { SetTextColor(m_textColor); });
  m_backButton = new QToolButton(m_toolbar);
  m_backButton->setObjectName(QStringLiteral("btnBackColor"));
  m_backButton->setPopupMode(QToolButton::MenuButtonPopup);
  m_backButton->setMenu(MakeColorMenu(true));
  connect(m_backButton, &QToolButton::clicked, this, [this] { SetBackColor(m_backColor); });
  m_toolbar->addWidget(m_colorButton);
  m_toolbar->addWidget(m_backButton);
  m_toolbar->addSeparator();

  ABold = MakeAction("ABold", QKeySequence(Qt::CTRL | Qt::Key_B), true);
  AItalic = MakeAction("AItalic", QKeySequence(Qt::CTRL | Qt::Key_I), true);
  AUnderline = MakeAction("AUnderline", QKeySequence(Qt::CTRL | Qt::Key_U), true);
  // ApplyStyle chooses the property by these numbers: 1 is bold, 2 italic, and anything else
  // underline.
  ABold->setData(1);
  AItalic->setData(2);
  AUnderline->setData(3);
  for (QAction* style : {ABold, AItalic, AUnderline}) {
    m_toolbar->addAction(style);
    connect(style, &QAction::triggered, this, [this, style] { ApplyStyle(style); });
  }
  m_toolbar->addSeparator();
  // The group is exclusive, so checking one alignment unchecks the others; ShowAttributes relies
  // on this and sets just one of them.
  m_alignGroup = new QActionGroup(this);
  ALeft = MakeAction("ALeft", QKeySequence(Qt::CTRL | Qt::Key_L), true);
  ACenter = MakeAction("ACenter", QKeySequence(Qt::CTRL | Qt::Key_E), true);
  ARight = MakeAction("ARight", QKeySequence(Qt::CTRL | Qt::Key_R), true);
  AJustify = MakeAction("AJustify", QKeySequence(Qt::CTRL | Qt::Key_J), true);
  int tag = 1;
  // The order here must match kAlignments in ApplyAlignment, which is indexed by the tag minus 1:
  // ARight gets tag 3 and so reads entry 2.
  for (QAction* align : {ALeft, ACenter, ARight, AJustify}) {
    align->setData(tag++);
    m_alignGroup->addAction(align);
    m_toolbar->addAction(align);
    connect(align, &QAction::triggered, this, [this, align] { ApplyAlignment(align); });
  }
  ALeft->setChecked(true);
  m_toolbar->addSeparator();
  ABullet = MakeAction("ABullet", {}, true);
  ANumbered = MakeAction("ANumbered", {}, true);
  ABullet->setData(1);
  ANumbered->setData(2);
  m_toolbar->addAction(ABullet);
  for (QAction* list : {ABullet, ANumbered}) {
    connect(list, &QAction::triggered, this, [this, list] { ApplyList(list); });
  }
  // Undo and redo are not put on this toolbar; the event filter triggers them from the editor's
  // key presses.
  AUndo = MakeAction("AUndo", QKeySequence(Qt::CTRL | Qt::Key_Z), false);
  ARedo = MakeAction("ARedo", QKeySequence(Qt::CTRL | Qt::Key_Y), false);
  connect(AUndo, &QAction::triggered, this, [this] {
    if (m_editor) m_editor->undo();
  });
  connect(ARedo, &QAction::triggered, this, [this] {
    if (m_editor) m_editor->redo();
  });

  // Standard icons where the style has them; the rest show their letter.
  ABold->setIconText(QStringLiteral("B"));
  AItalic->setIconText(QStringLiteral("I"));
  AUnderline->setIconText(QStringLiteral("U"));
  m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QFont boldFont = font();
  boldFont.setBold(true);
  // widgetForAction finds a button once addAction has put the action on the toolbar, so this has
  // to come after the loop above. Each letter is then shown in the style it stands for.
  if (auto* b = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(ABold))) b->setFont(boldFont);
  QFont italicFont = font();
  italicFont.setItalic(true);
  if (auto* i = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(AItalic))) i->setFont(italicFont);
  QFont underlineFont = font();
  underlineFont.setUnderline(true);
  if (auto* u = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(AUnderline))) u->setFont(underlineFont);
  // Tool buttons show the icon text. Since it is set explicitly here, the setText calls in
  // UpdateStrings change the texts without replacing these letters.
  ALeft->setIconText(QStringLiteral("L"));
  ACenter->setIconText(QStringLiteral("C"));
  ARight->setIconText(QStringLiteral("R"));
  AJustify->setIconText(QStringLiteral("J"));
  ABullet->setIconText(QStringLiteral("•"));
  m_colorButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
  m_backButton->setToolButtonStyle(Qt::ToolButtonIconOnly);

  // Sent on Return and also when the box loses the focus, so leaving the box applies its text too.
  // While ShowAttributes is filling the controls, m_showing keeps that text from going back into
  // the editor.
  connect(m_fontName->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (m_showing) return;
    if (!ApplyFontName(m_fontName->currentText())) ShowAttributes();
    if (m_editor) m_editor->setFocus();
  });
  // Qt sends activated for a choice made by the user and not for changes made in code, so
  // m_showing need not be tested here.
  connect(m_fontName, &QComboBox::activated, this, [this](int index) {
    if (!ApplyFontName(m_fontName->itemText(index))) ShowAttributes();
    if (m_editor) m_editor->setFocus();
  });
  connect(m_fontSize->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    if (m_showing) return;
    if (!ApplyFontSize(m_fontSize->currentText())) ShowAttributes();
    if (m_editor) m_editor->setFocus();
  });
  connect(m_fontSize, &QComboBox::activated, this, [this](int index) {
    if (!ApplyFontSize(m_fontSize->itemText(index))) ShowAttributes();
    if (m_editor) m_editor->setFocus();
  });

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_toolbar);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  RedrawColorButtons();
  // The observer repeats UpdateStrings when the language manager calls it; the direct call below
  // fills the texts the first time. Both have to come after the actions and menus are made,
  // because UpdateStrings uses their pointers without a check.
  m_languageLink = TLanguageManager::Instance().AddObserver([this] { UpdateStrings(); });
  UpdateStrings();
}

// Takes the event filter and the connections off the editor while the frame's members still exist.
TfrmFormatting::~TfrmFormatting() { AttachEditor(nullptr); }

// The name serves as the object name and as the stem of the text key. The text itself stays empty
// until UpdateStrings runs, and an empty key sequence means an action without a shortcut.
QAction* TfrmFormatting::MakeAction(const char* name, const QKeySequence& keys, bool checkable) {
  auto* action = new QAction(this);
  action->setObjectName(QLatin1String(name));
  action->setShortcut(keys);
  // The frame's event filter delivers the keys, and only to its editor.
  action->setShortcutContext(Qt::WidgetShortcut);
  action->setCheckable(checkable);
  return action;
}

// Builds either colour menu; background chooses the object names, the setter that is called and
// the pair of members that receive the entries. The captions are left empty for UpdateStrings.
QMenu* TfrmFormatting::MakeColorMenu(bool background) {
  auto* menu = new QMenu(this);
  menu->setObjectName(background ? QStringLiteral("BkColorMenu") : QStringLiteral("ColorMenu"));
  QAction* byDefault = menu->addAction(QString());
  byDefault->setObjectName(background ? QStringLiteral("BkClrDefault") : QStringLiteral("ClrDefault"));
  byDefault->setCheckable(true);
  // Qt toggles the check mark before it sends triggered, and the setter then sets it from the
  // colour. Choosing the default twice in a row therefore leaves it checked.
  connect(byDefault, &QAction::triggered, this, [this, background] {
    if (background) {
      SetBackColor(Qt::white);
    } else {
      SetTextColor(QColor());
    }
  });
  auto* paletteAction = new QWidgetAction(menu);
  auto* grid = new QWidget(menu);
  grid->setObjectName(background ? QStringLiteral("BkColorPalette") : QStringLiteral("ColorPalette"));
  auto* cells = new QGridLayout(grid);
  cells->setContentsMargins(4, 4, 4, 4);
  cells->setSpacing(2);
  int index = 0;
  for (QRgb rgb : kPalette) {
    auto* cell = new QToolButton(grid);
    // The palette values carry no alpha; this QColor constructor ignores it and makes an opaque
    // colour, so 0x000000 is black and not transparent.
    const QColor color(rgb);
    cell->setObjectName(QStringLiteral("Color_%1").arg(color.name().mid(1)));
    cell->setAutoRaise(true);
    QPixmap swatch(14, 14);
    swatch.fill(color);
    cell->setIcon(QIcon(swatch));
    cell->setToolTip(color.name());
    connect(cell, &QToolButton::clicked, this, [this, menu, background, color] {
      // The cells are ordinary widgets inside a QWidgetAction, so a click on one does not close
      // the menu as a click on a normal entry does.
      menu->close();
      if (background) {
        SetBackColor(color);
      } else {
        SetTextColor(color);
      }
    });
    // Five cells to a row: index 7 lands in row 1, column 2.
    cells->addWidget(cell, index / 5, index % 5);
    ++index;
  }
  paletteAction->setDefaultWidget(grid);
  menu->addAction(paletteAction);
  QAction* more = menu->addAction(QString());
  more->setObjectName(background ? QStringLiteral("BkMoreColor") : QStringLiteral("MoreColors"));
  connect(more, &QAction::triggered, this, [this, background] {
    // The text colour may be invalid, meaning the default, and then the dialog starts at black.
    // The background needs no such test, because SetBackColor replaces an invalid colour with
    // white.
    const QColor start = background ? m_backColor : (m_textColor.isValid() ? m_textColor : QColor(Qt::black));
    const QColor chosen = QColorDialog::getColor(start, this);
    // A cancelled dialog returns an invalid colour. Passed on, it would reset the text or
    // background to its default instead of changing nothing.
    if (!chosen.isValid()) return;
    if (background) {
      SetBackColor(chosen);
    } else {
      SetTextColor(chosen);
    }
  });
  if (background) {
    BkClrDefault = byDefault;
    BkMoreColor = more;
  } else {
    ClrDefault = byDefault;
    MoreColors = more;
  }
  return menu;
}

void TfrmFormatting::UpdateStrings() {
  m_fontName->setToolTip(TextOfKey(QStringLiteral("cmbFontName.Hint")));
  m_fontSize->setToolTip(TextOfKey(QStringLiteral("cmbFontSize.Hint")));
  m_colorButton->setToolTip(TextOfKey(QStringLiteral("btnColorButton.Hint")));
  m_backButton->setToolTip(TextOfKey(QStringLiteral("btnBackColor.Hint")));
  ClrDefault->setText(TextOfKey(QStringLiteral("ClrDefault.Caption")));
  ClrDefault->setToolTip(TextOfKey(QStringLiteral("ClrDefault.Hint")));
  MoreColors->setText(TextOfKey(QStringLiteral("MoreColors.Caption")));
  BkClrDefault->setText(TextOfKey(QStringLiteral("BkClrDefault.Caption")));
  BkMoreColor->setText(TextOfKey(QStringLiteral("BkMoreColor.Caption")));
  for (QAction* action : {ABold, AItalic, AUnderline, ALeft, ACenter, ARight, AJustify, AUndo, ARedo, ABullet,
                          ANumbered}) {
    action->setText(TextOfKey(action->objectName() + QStringLiteral(".Hint")));
    QString hint = action->text();
    // The shortcut is added to the tool tip and not to the text, giving for example "Bold
    // (Ctrl+B)"; the list actions have no keys and show the bare text.
    if (!action->shortcut().isEmpty()) {
      hint += QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')');
    }
    action->setToolTip(hint);
  }
}

// Switches the frame to another editor, or to none. The old editor's connections and filter are
// removed while m_editor still points to it; otherwise its cursor moves would go on refreshing
// these controls. With a null editor the frame is disabled.
void TfrmFormatting::AttachEditor(QTextEdit* editor) {
  if (m_editor == editor) return;
  for (const QMetaObject::Connection& link : m_editorLinks) disconnect(link);
  m_editorLinks.clear();
  if (m_editor) m_editor->removeEventFilter(this);
  m_editor = editor;
  setEnabled(editor != nullptr);
  if (editor == nullptr) return;
  editor->installEventFilter(this);
  m_editorLinks.push_back(connect(editor, &QTextEdit::currentCharFormatChanged, this, [this] { ShowAttributes(); }));
  m_editorLinks.push_back(connect(editor, &QTextEdit::cursorPositionChanged, this, [this] { ShowAttributes(); }));
  // Qt has dropped the connections of a destroyed editor by itself, so just the list of them is
  // emptied.
  m_editorLinks.push_back(connect(editor, &QObject::destroyed, this, [this] { m_editorLinks.clear(); }));
  ShowAttributes();
}

void TfrmFormatting::UseDialogBackground() {
  m_themedDock = false;
  update();
}

void TfrmFormatting::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // A themed dock takes the theme's raised surface; inside a dialog, the
  // plain button face.
  painter.fillRect(rect(), m_themedDock ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
  QWidget::paintEvent(event);
}

// Copies the format at the cursor into the controls. Checking an action here sends toggled but not
// triggered, so none of the apply methods runs and the text stays as it is.
void TfrmFormatting::ShowAttributes() {
  if (!m_editor) return;
  m_showing = true;
  const QTextCursor cursor = m_editor->textCursor();
  const QTextCharFormat format = m_editor->currentCharFormat();
  const QFont font = format.font();
  const QStringList families = format.fontFamilies().toStringList();
  // Text without a family of its own reports an empty list and is shown with the document's
  // default font.
  const QString family = families.isEmpty() ? m_editor->document()->defaultFont().family() : families.front();
  // A box that has the focus is left alone, so a signal from the editor does not overwrite what
  // the user is typing.
  if (!m_fontName->hasFocus()) m_fontName->setEditText(family);
  // fontPointSize is 0 when the text sets no size, and the document's default is used. The box
  // shows whole points: 10.5 appears as 11.
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : m_editor->document()->defaultFont().pointSizeF();
  if (!m_fontSize->hasFocus()) m_fontSize->setEditText(QString::number(qRound(points)));
  // Weights above bold count as bold too, while a semi-bold text leaves the button unchecked.
  ABold->setChecked(format.fontWeight() >= QFont::Bold);
  AItalic->setChecked(format.fontItalic());
  AUnderline->setChecked(format.fontUnderline());
  const Qt::Alignment alignment = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  if (alignment & Qt::AlignRight) {
    ARight->setChecked(true);
  } else if (alignment & Qt::AlignHCenter) {
    ACenter->setChecked(true);
  } else if (alignment & Qt::AlignJustify) {
    AJustify->setChecked(true);
  } else {
    // Reached for left and also for a paragraph that sets no horizontal alignment.
    ALeft->setChecked(true);
  }
  const QTextList* list = cursor.currentList();
  const bool numbered = list != nullptr && list->format().style() == QTextListFormat::ListDecimal;
  ABullet->setChecked(list != nullptr);
  ANumbered->setChecked(numbered);
  m_showing = false;
}

// Changes just the properties set in format, so making a selection bold keeps its colours and
// fonts. Without a selection it takes effect on the text typed next.
void TfrmFormatting::MergeFormat(const QTextCharFormat& format) {
  if (!m_editor) return;
  m_editor->mergeCurrentCharFormat(format);
}

void TfrmFormatting::ApplyStyle(QAction* action) {
  if (!m_editor) return;
  // Puts the focus back in the editor so that typing can go on after a click on the toolbar.
  if (m_editor->isEnabled()) m_editor->setFocus();
  QTextCharFormat format;
  // By the time triggered arrives the action has already toggled, so its check mark is the state
  // wanted, not the one before.
  const bool on = action->isChecked();
  switch (action->data().toInt()) {
    case 1:
      format.setFontWeight(on ? QFont::Bold : QFont::Normal);
      break;
    case 2:
      format.setFontItalic(on);
      break;
    default:
      format.setFontUnderline(on);
      break;
  }
  MergeFormat(format);
}

void TfrmFormatting::ApplyAlignment(QAction* action) {
  if (!m_editor) return;
  if (m_editor->isEnabled()) m_editor->setFocus();
  action->setChecked(true);
  // AlignAbsolute keeps left and right as they are in right-to-left paragraphs, where Qt would
  // otherwise mirror them.
  static const Qt::Alignment kAlignments[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter, Qt::AlignRight | Qt::AlignAbsolute,
                                              Qt::AlignJustify};
  // The clamp keeps the index between 0 and 3; an action without a tag reads as 0 and would align
  // left.
  m_editor->setAlignment(kAlignments[std::clamp(action->data().toInt(), 1, 4) - 1]);
}

void TfrmFormatting::ApplyList(QAction* action) {
  if (!m_editor) return;
  if (m_editor->isEnabled()) m_editor->setFocus();
  // The two list actions share one state: checking one unchecks the other.
  if (action == ABullet && ABullet->isChecked()) ANumbered->setChecked(false);
  if (action == ANumbered && ANumbered->isChecked()) ABullet->setChecked(false);
  QTextCursor cursor = m_editor->textCursor();
  // The edit block makes leaving the old list and starting the new one a single undo step.
  cursor.beginEditBlock();
  if (cursor.currentList() != nullptr) {
    // Off the list first; a new style starts a list of its own.
    const QTextBlock first = m_editor->document()->findBlock(cursor.selectionStart());
    const QTextBlock last = m_editor->document()->findBlock(cursor.selectionEnd());
    // Visits each block the selection touches. Without a selection, first and last are the same
    // block and the loop ends after one pass.
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
      if (QTextList* of = block.textList()) of->remove(block);
      // Read after the removal, because remove changes the block's format and can leave it with
      // the list's indent, which is then set back to 0.
      QTextBlockFormat plain = block.blockFormat();
      plain.setIndent(0);
      QTextCursor(block).setBlockFormat(plain);
      if (block == last) break;
    }
  }
  if (ABullet->isChecked() || ANumbered->isChecked()) {
    QTextListFormat format;
    format.setStyle(ABullet->isChecked() ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
    // Takes in the blocks of the selection, or the cursor's own block when nothing is selected.
    cursor.createList(format);
  }
  cursor.endEditBlock();
  ShowAttributes();
}

// Accepts a family that the font database knows, compared in folded form, and then writes the
// database's spelling into the box. An empty or unknown name returns false and leaves the text's
// format alone.
bool TfrmFormatting::ApplyFontName(const QString& name) {
  const QString wanted = FoldCase(name.trimmed());
  if (wanted.isEmpty()) return false;
  for (const QString& family : QFontDatabase::families()) {
    if (FoldCase(family) != wanted) continue;
    m_fontName->setEditText(family);
    QTextCharFormat format;
    format.setFontFamilies({family});
    MergeFormat(format);
    return true;
  }
  return false;
}

bool TfrmFormatting::ApplyFontSize(const QString& text) {
  bool ok = false;
  const QString trimmed = text.trimmed();
  // toInt fails on an empty text and on "10.5" but accepts "+12", which is why a leading plus is
  // tested separately.
  const int size = trimmed.toInt(&ok);
  // A whole, positive number of points: a size of 0 shows no text at all.
  if (!ok || size < 1 || size > kMaxFontSize || trimmed.startsWith(u'+')) return false;
  QTextCharFormat format;
  format.setFontPointSize(size);
  MergeFormat(format);
  return true;
}

// An invalid colour stands for the default text colour. The colour is remembered and the icon
// redrawn before the editor is looked at, so both happen even when none is attached.
void TfrmFormatting::SetTextColor(const QColor& color) {
  m_textColor = color;
  // Black and an invalid colour both check the default entry, but black is written into the text
  // as a colour, while an invalid one removes the foreground.
  ClrDefault->setChecked(!color.isValid() || color == QColor(Qt::black));
  RedrawColorButtons();
  if (!m_editor) return;
  if (m_editor->isEnabled()) m_editor->setFocus();
  if (color.isValid()) {
    QTextCharFormat format;
    format.setForeground(color);
    MergeFormat(format);
    return;
  }
  // A merge can add or replace a property but not remove one, so the foreground is cleared in a
  // full copy of the format and that copy is set.
  QTextCursor cursor = m_editor->textCursor();
  QTextCharFormat format = m_editor->currentCharFormat();
  format.clearForeground();
  if (cursor.hasSelection()) {
    cursor.setCharFormat(format);
  } else {
    m_editor->setCurrentCharFormat(format);
  }
}

void TfrmFormatting::SetBackColor(const QColor& color) {
  // Keeps m_backColor valid, so the icon has a colour to fill its bar with and the colour dialog a
  // start value.
  m_backColor = color.isValid() ? color : QColor(Qt::white);
  BkClrDefault->setChecked(m_backColor == QColor(Qt::white));
  RedrawColorButtons();
  if (!m_editor) return;
  if (m_editor->isEnabled()) m_editor->setFocus();
  QTextCursor cursor = m_editor->textCursor();
  // Starts from the full format for the same reason as in SetTextColor: the white case has to
  // remove a property.
  QTextCharFormat format = m_editor->currentCharFormat();
  if (m_backColor == QColor(Qt::white)) {
    // White is the page: no background of its own.
    format.clearBackground();
  } else {
    format.setBackground(m_backColor);
  }
  // The cursor's format change reaches a selection; with none, the format is kept for the text
  // typed next.
  if (cursor.hasSelection()) {
    cursor.setCharFormat(format);
  } else {
    m_editor->setCurrentCharFormat(format);
  }
}

void TfrmFormatting::RedrawColorButtons() {
  // The icons are pixmaps made for one ratio and palette, so they have to be drawn again when a
  // colour or the look changes.
  const qreal ratio = devicePixelRatioF();
  m_colorButton->setIcon(ColorIcon(QStringLiteral("A"), m_textColor, palette(), ratio));
  m_backButton->setIcon(ColorIcon(QStringLiteral("ab"), m_backColor, palette(), ratio));
}

QAction* TfrmFormatting::ActionForKey(const QKeySequence& keys) const {
  // The two list actions are left out because they have no shortcut. A disabled action is passed
  // over, and its keys then go to the editor as usual.
  for (QAction* action : {ABold, AItalic, AUnderline, ALeft, ACenter, ARight, AJustify, AUndo, ARedo}) {
    if (action->isEnabled() && action->shortcut() == keys) return action;
  }
  return nullptr;
}

// A shortcut comes in two steps. Qt first sends ShortcutOverride, and accepting it makes the key
// arrive as a normal KeyPress instead of firing a shortcut of the window; that KeyPress then
// triggers the action. In a read-only editor both events pass through untouched.
bool TfrmFormatting::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_editor) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence keys(key->keyCombination());
    if (QAction* action = ActionForKey(keys); action != nullptr && !m_editor->isReadOnly()) {
      if (event->type() == QEvent::ShortcutOverride) {
        // Ours while the editor has the focus, before the window's own.
        event->accept();
        return true;
      }
      // trigger toggles a checkable action and sends triggered, just as a click does. Returning
      // true keeps the key from QTextEdit, whose own handling of Ctrl+Z would undo a second time.
      action->trigger();
      return true;
    }
  }
  // The editor's font and style changes serve as the sign that the look has changed; the event
  // itself still goes on to the editor.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) RedrawColorButtons();
  return QWidget::eventFilter(watched, event);
}

}  // namespace zelvane
