// ui/controls/text_links.h
// Links in a notes editor (QTextEdit), as a rich edit control shows them:
// an anchor of the text, or a web or mail address typed as plain text
// ("http://...", "https://...", "www....", "mailto:...", and other
// "scheme://..." forms, which the opener then refuses with a message).
//
// LinkAt: the link under a point of the editor's viewport, or an empty URL.
// TTextLinkClicks: watches an editor's viewport: the pointing hand over a
// link, and a left click on one (press and release on the same link, no
// text selected by dragging) hands the link to OnClick. The editor keeps
// its own handling of the click (the caret moves there).
// Threads: user-interface thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QUrl>
#include <functional>

class QTextEdit;

namespace zelvane {

QUrl LinkAt(const QTextEdit& editor, const QPoint& viewportPos);

class TTextLinkClicks : public QObject {
 public:
  TTextLinkClicks(QTextEdit& editor, std::function<void(const QUrl&)> onClick);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTextEdit& m_editor;
  QObject* m_viewport;
  std::function<void(const QUrl&)> m_onClick;
  QUrl m_pressed;
  bool m_handCursor = false;
};

}  // namespace zelvane
