/*
 * Shows the installed HTML help in a window with its own contents, back and forward buttons.
 * ShowTopic opens a page by number, and LinkClicked decides about each clicked link, since the
 * browser is told not to follow links itself. Both work from m_folder, the canonical help folder,
 * which is the base for page names and the boundary for links.
 */
#include "ui/dialogs/help_window.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "data/shared/folders.h"
#include "ui/controls/open_link.h"
#include "ui/dialogs/frame_texts.h"

namespace zelvane {

QString HelpFolder() { return QDir(GetExeFolder()).filePath(QStringLiteral("help")); }

// The index page stands for the whole help, because ShowTopic falls back to it for a topic without
// a page.
bool HelpInstalled(const QString& folder) {
  return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("index.html")));
}

// The canonical path has symbolic links and ".." resolved, so LinkClicked can compare it with
// other canonical paths as plain text.
THelpWindow::THelpWindow(const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Window), m_folder(QDir(folder).canonicalPath()) {
  setObjectName(QStringLiteral("HelpWindow"));
  const TLocalizedTexts& texts = FrameTexts();
  setWindowTitle(texts.Text(QStringLiteral("Help.Caption")));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  auto* contents = new QPushButton(texts.Text(QStringLiteral("Help.Contents")), this);
  contents->setObjectName(QStringLiteral("ContentsButton"));
  auto* back = new QPushButton(texts.Text(QStringLiteral("Help.Back")), this);
  back->setObjectName(QStringLiteral("BackButton"));
  auto* forward = new QPushButton(texts.Text(QStringLiteral("Help.Forward")), this);
  forward->setObjectName(QStringLiteral("ForwardButton"));
  bar->addWidget(contents);
  bar->addWidget(back);
  bar->addWidget(forward);
  bar->addStretch(1);
  layout->addLayout(bar);
  Browser = new QTextBrowser(this);
  Browser->setObjectName(QStringLiteral("HelpBrowser"));
  // With this off, a click only emits anchorClicked. Otherwise the browser would load the target
  // itself, past the checks in LinkClicked.
  Browser->setOpenLinks(false);
  Browser->setOpenExternalLinks(false);
  Browser->setSearchPaths({m_folder});
  layout->addWidget(Browser, 1);
  connect(Browser, &QTextBrowser::anchorClicked, this, &THelpWindow::LinkClicked);
  connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(0); });
  connect(back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
  connect(forward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
  connect(Browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
  // The two signals fire only when the history changes, so the buttons start disabled by hand.
  back->setEnabled(false);
  forward->setEnabled(false);
  resize(640, 520);
}

// Topic 1 opens 1.html if that file exists, else index.html; topic 0 goes straight to the index.
// The result is false, with the page left as it was, only when the help has no index.
bool THelpWindow::ShowTopic(int context) {
  if (!HelpInstalled(m_folder)) return false;
  const QString page = QDir(m_folder).filePath(QStringLiteral("%1.html").arg(context));
  Browser->setSource(QUrl::fromLocalFile(context != 0 && QFileInfo::exists(page)
                                             ? page
                                             : QDir(m_folder).filePath(QStringLiteral("index.html"))));
  return true;
}

void THelpWindow::LinkClicked(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
    OpenLink(url);
    return;
  }
  // A page of the help: resolved against the page shown, kept in the folder.
  const QUrl target = Browser->source().resolved(url);
  if (!target.isLocalFile()) return;
  // Resolves ".." and symbolic links, and gives an empty string for a file that does not exist, so
  // a dead link does nothing.
  const QString file = QFileInfo(target.toLocalFile()).canonicalFilePath();
  // The added slash makes the match end at a folder name: with the folder /app/help, a file in
  // /app/help2 is refused.
  if (file.isEmpty() || !file.startsWith(m_folder + QLatin1Char('/'))) return;
  if (!file.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) &&
      !file.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive)) {
    return;
  }
  // The address is rebuilt from the checked path, which has no fragment, so the fragment is copied
  // over. A link to 2.html#top thus still scrolls to its anchor.
  QUrl page = QUrl::fromLocalFile(file);
  page.setFragment(target.fragment());
  Browser->setSource(page);
}

}  // namespace zelvane
