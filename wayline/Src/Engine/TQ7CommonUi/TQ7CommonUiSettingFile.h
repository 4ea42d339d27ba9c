// The settings of the table in "Settings.ini", through the engine's settings
// service: each id's key in the "[DEFAULT]" section, its built-in default
// when the file has no value, the typed forms of the service ("true"/"false",
// "%i", "%.6f"), texts and lists kept one line each. Every operation refuses
// (false) an id its group's accessors refuse and an id without a key.
#pragma once
#include <SettingsService.h>

#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

namespace tq7CommonUi {

bool ReadBool(tq7Api::ISettingsService& file, int32 id, bool& out);
bool ReadInt(tq7Api::ISettingsService& file, int32 id, int32& out);
bool ReadDouble(tq7Api::ISettingsService& file, int32 id, double& out);
// def replaces the table's default when given.
bool ReadString(tq7Api::ISettingsService& file, int32 id, std::string& out, const char* def = nullptr);
// The lists 96-98: their stored text split into items (none by default).
bool ReadList(tq7Api::ISettingsService& file, int32 id, std::vector<std::string>& out);

// Writing also refuses 57 (kept by the store) and 99 (not stored).
bool WriteBool(tq7Api::ISettingsService& file, int32 id, bool value);
bool WriteInt(tq7Api::ISettingsService& file, int32 id, int32 value);
bool WriteDouble(tq7Api::ISettingsService& file, int32 id, double value);
// Line breaks become blanks (the service refuses them).
bool WriteString(tq7Api::ISettingsService& file, int32 id, const std::string& value);
// The items joined with the separator (see JoinList).
bool WriteList(tq7Api::ISettingsService& file, int32 id, const std::vector<std::string>& items);

// The UTF-8 text of an interface string.
std::string Utf8Text(const tq7Api::IString& s);

// Writes what was changed to the file now.
void SaveFile(tq7Api::ISettingsService& file);

}  // namespace tq7CommonUi
