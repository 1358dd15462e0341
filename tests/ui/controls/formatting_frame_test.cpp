// The formatting toolbar on a notes editor, used with keys as a person does:
// its shortcuts act only while its editor has the focus, and before the
// window's own; sizes that are no whole positive number are refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "tests/ui/controls/qt_test_app.h"
#include "ui/controls/formatting_frame.h"

namespace zelvane {
namespace {

// The paragraph's horizontal alignment (left may come as absolute left).
Qt::Alignment Horizontal(const QTextEdit& editor) {
  return editor.alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
}

class TFormattingWindow {
 public:
  TFormattingWindow() {
    auto* layout = new QVBoxLayout(&window);
    frame = new TfrmFormatting(&window);
    editor = new QTextEdit(&window);
    other = new QLineEdit(&window);
    layout->addWidget(frame);
    layout->addWidget(editor);
    layout->addWidget(other);
    frame->AttachEditor(editor);
    // The window's own command on Ctrl+L ("Edit Contact" in the main window).
    windowAction = new QAction(&window);
    windowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    window.addAction(windowAction);
    QObject::connect(windowAction, &QAction::triggered, [this] { ++windowCommands; });
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~TFormattingWindow() { frame->AttachEditor(nullptr); }

  void Focus(QWidget* widget) {
    widget->setFocus();
    QTest::qWait(10);
    EXPECT_TRUE(widget->hasFocus());
  }

  QWidget window;
  TfrmFormatting* frame;
  QTextEdit* editor;
  QLineEdit* other;
  QAction* windowAction;
  int windowCommands = 0;
};

TEST(FormattingFrameTest, ItsKeysActOnlyWhileItsEditorHasTheFocus) {
  TFormattingWindow w;
  w.Focus(w.editor);
  QTest::keyClicks(w.editor, QStringLiteral("abc"));
  w.editor->selectAll();
  QTest::keyClick(w.editor, Qt::Key_B, Qt::ControlModifier);
  EXPECT_GE(w.editor->textCursor().charFormat().fontWeight(), QFont::Bold);
  EXPECT_TRUE(w.frame->ABold->isChecked());
  // Ctrl+L aligns the paragraph left while the editor has the focus; the
  // window's command of the same key waits.
  QTest::keyClick(w.editor, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(Horizontal(*w.editor), Qt::AlignHCenter);
  QTest::keyClick(w.editor, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(Horizontal(*w.editor), Qt::AlignLeft);
  EXPECT_EQ(w.windowCommands, 0);

  // In another control the keys leave the editor alone.
  w.Focus(w.other);
  QTest::keyClick(w.other, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(w.other, Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(w.other, Qt::Key_L, Qt::ControlModifier);
  EXPECT_GE(w.editor->textCursor().charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(Horizontal(*w.editor), Qt::AlignLeft);
  EXPECT_EQ(w.windowCommands, 1);
}

TEST(FormattingFrameTest, OnlyAWholePositiveSizeIsTaken) {
  TFormattingWindow w;
  w.Focus(w.editor);
  QTest::keyClicks(w.editor, QStringLiteral("text"));
  w.editor->selectAll();
  EXPECT_TRUE(w.frame->ApplyFontSize(QStringLiteral("14")));
  EXPECT_EQ(w.editor->textCursor().charFormat().fontPointSize(), 14);
  for (const char* refused : {"0", "-3", "1.5", "abc", "", "99999"}) {
    EXPECT_FALSE(w.frame->ApplyFontSize(QString::fromLatin1(refused))) << refused;
    EXPECT_EQ(w.editor->textCursor().charFormat().fontPointSize(), 14) << refused;
  }
  // Typed into the box and confirmed with Enter: refused, the box shows the
  // selection's size again.
  QComboBox& size = w.frame->cmbFontSize();
  size.setFocus();
  size.lineEdit()->selectAll();
  QTest::keyClicks(size.lineEdit(), QStringLiteral("0"));
  QTest::keyClick(size.lineEdit(), Qt::Key_Return);
  EXPECT_EQ(size.currentText(), QStringLiteral("14"));
  EXPECT_EQ(w.editor->textCursor().charFormat().fontPointSize(), 14);
}

}  // namespace
}  // namespace zelvane
