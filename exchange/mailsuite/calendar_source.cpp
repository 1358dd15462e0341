/*
 * Holds one process-wide factory that SetCalendarSourceFactory replaces and ConnectCalendarSource
 * calls; with none set, connecting returns null.
 */
#include "exchange/mailsuite/calendar_source.h"

namespace zelvane {
namespace {

TCalendarSourceFactory& Factory() {
  static TCalendarSourceFactory factory;
  return factory;
}

}  // namespace

void SetCalendarSourceFactory(TCalendarSourceFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<TCalendarSource> ConnectCalendarSource() { return Factory() ? Factory()() : nullptr; }

}  // namespace zelvane
