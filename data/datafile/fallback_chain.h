// data/datafile/fallback_chain.h
// TFallbackChain: the files the main window tries, one after another, when
// the data file it was asked to open fails once the program has started
// (at start-up the user chooses instead). In order:
//  1. the file used before the failed one, when it exists;
//  2. "Default.zlv" in the default data folder;
//  3. "Default1.zlv", "Default2.zlv" and so on in that folder.
// Each name is offered at most once (the failed file counts as tried), so
// files that keep failing can never send the chain round in a circle. A
// candidate that does not exist is to be made first (Create): the chain
// ends at the latest with the first numbered name that is free.
// Names compare as absolute, cleaned paths.
// Threads: any; one chain per switch.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zelvane {

struct TFallbackCandidate {
  QString FileName;
  bool Create = false;  // does not exist: make a new data file under the name
};

class TFallbackChain {
 public:
  using TExists = std::function<bool(const QString& fileName)>;

  // dataFolder: the default data folder, ending with "/".
  TFallbackChain(const QString& failedFile, const QString& previousFile, const QString& dataFolder);

  // The next candidate, which then counts as tried.
  TFallbackCandidate Next(const TExists& exists);
  // Names offered so far, the failed file first.
  const QStringList& Tried() const { return m_tried; }

 private:
  bool WasTried(const QString& fileName) const;
  TFallbackCandidate Offer(const QString& fileName, bool exists);

  QString m_previousFile;
  QString m_dataFolder;
  QStringList m_tried;
  int m_number = 0;  // of the next numbered default; 0 stands for "Default.zlv"
};

// The name of the n-th default data file in dataFolder: "Default.zlv" for 0,
// else "Default" + n + ".zlv".
QString DefaultDataFileName(const QString& dataFolder, int n = 0);

}  // namespace zelvane
