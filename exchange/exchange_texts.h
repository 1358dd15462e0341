// exchange/exchange_texts.h
// The main window's texts that the exports and the calendar import show or
// write (column names of the CSV exports, file filters, questions, counts),
// by their "IDS_" number in the main window's text table "siLang".
//
// The exchange layer lies below the main window, whose table holds the
// translations; the window puts its table in front with
// SetExchangeTextProvider. MainWindowExchangeText never throws: a provider
// that gives an empty text (a missing translation), or none registered,
// falls back to the built-in English text; an unknown number gives "".
// Threads: user-interface thread only (the provider is not guarded).
#pragma once

#include <QString>
#include <functional>
#include <map>

namespace zelvane {

using TExchangeTextProvider = std::function<QString(int ids)>;

QString MainWindowExchangeText(int ids);
QString BuiltInExchangeText(int ids);
// Every built-in text by its number: the window's table takes them in, so a
// translation of "siLang" reaches the exchange texts too.
const std::map<int, const char*>& BuiltInExchangeTexts();
// An empty function puts the built-in texts back.
void SetExchangeTextProvider(TExchangeTextProvider provider);

}  // namespace zelvane
