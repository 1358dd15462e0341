#include "data/datafile/fallback_chain.h"

#include <QDir>
#include <QFileInfo>

namespace zelvane {

namespace {

QString SamePathForm(const QString& fileName) {
  return fileName.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

}  // namespace

QString DefaultDataFileName(const QString& dataFolder, int n) {
  return dataFolder + QStringLiteral("Default") + (n == 0 ? QString() : QString::number(n)) +
         QStringLiteral(".zlv");
}

TFallbackChain::TFallbackChain(const QString& failedFile, const QString& previousFile, const QString& dataFolder)
    : m_previousFile(previousFile), m_dataFolder(dataFolder) {
  if (!failedFile.isEmpty()) m_tried.push_back(SamePathForm(failedFile));
}

bool TFallbackChain::WasTried(const QString& fileName) const { return m_tried.contains(SamePathForm(fileName)); }

TFallbackCandidate TFallbackChain::Offer(const QString& fileName, bool exists) {
  m_tried.push_back(SamePathForm(fileName));
  return {fileName, !exists};
}

TFallbackCandidate TFallbackChain::Next(const TExists& exists) {
  if (!m_previousFile.isEmpty()) {
    const QString previous = m_previousFile;
    m_previousFile.clear();
    if (!WasTried(previous) && exists(previous)) return Offer(previous, true);
  }
  // Each numbered default is looked at once; one that does not exist ends
  // the chain, as a new file takes its name.
  for (;;) {
    const QString candidate = DefaultDataFileName(m_dataFolder, m_number++);
    if (WasTried(candidate)) continue;
    return Offer(candidate, exists(candidate));
  }
}

}  // namespace zelvane
