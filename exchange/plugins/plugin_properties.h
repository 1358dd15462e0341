// exchange/plugins/plugin_properties.h
// The property tables behind routines 1106/1107, 1206/1207 and 1305/1306:
// each name with what a read hands out (a box or text in the host's blocks)
// and what a write takes (the same form, zelvane_plugin.h), with the range
// of values a write accepts. Names compare without regard to case; a name
// is read for at most ZELVANE_PLUGIN_TEXT_SIZE bytes.
//
// Reads give null for a name not in the item's table (or an out-of-range
// "RECURRING.DAYS" index). Writes of an unknown or read-only name, or of a
// value out of range, change nothing but still mark the object touched. A
// text longer than its column keeps ("DESCRIPTION", "UID", a new name in
// "CATEGORIES" or "ASSIGNEES") raises EItemError and changes nothing.
// Errors of the item model (a rule text that cannot be read) propagate.
// Threads: user-interface thread only, inside a plug-in command.
#pragma once

#include <cstdint>

namespace zelvane {

class TAppointment;
class TNote;
class TPluginHost;

void* GetItemProperty(TPluginHost& host, TAppointment& item, const char* name, std::int32_t index);
void SetItemProperty(TPluginHost& host, TAppointment& item, const char* name, const void* value, std::int32_t index);
void* GetNoteProperty(TPluginHost& host, TNote& note, const char* name);
void SetNoteProperty(TPluginHost& host, TNote& note, const char* name, const void* value);

}  // namespace zelvane
