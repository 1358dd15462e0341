// data/texts/data_texts.h
// The data module's texts that the shared routines show (duration units, the
// relative day names, yes and no, reminder lead times), by their "IDS_"
// number, read from the data module's text table siLang_DM, so they follow a
// language switch. SetDataModuleTextProvider puts another source in front
// (tests, embedders).
//
// Contract: DataModuleText never throws; a provider that gives an empty text
// (a missing translation) falls back to the built-in English text, and an
// unknown number gives an empty text.
// Threads: user-interface thread only (the provider is not guarded).
#pragma once

#include <QString>
#include <functional>

namespace zelvane {

using TDataTextProvider = std::function<QString(int ids)>;

QString DataModuleText(int ids);
QString BuiltInDataModuleText(int ids);
// An empty function restores the built-in texts.
void SetDataModuleTextProvider(TDataTextProvider provider);

// The duration unit names (IDS_2 to IDS_6 and IDS_51), as the duration
// routines read them.
struct TDurationUnitNames {
  QString Minute;       // IDS_2 "minute"
  QString Hour;         // IDS_3 "hour"
  QString Day;          // IDS_4 "day"
  QString Week;         // IDS_5 "week"
  QString MinuteShort;  // IDS_6 "min"
  QString Letters;      // IDS_51 "mhdw"
};
TDurationUnitNames DurationUnitNames();

}  // namespace zelvane
