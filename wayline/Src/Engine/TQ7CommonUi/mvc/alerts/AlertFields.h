// The settings of an alert: text entries "<key><value>" of the landmark's
// extra texts (keys end with " = ", for example "alert_enabled = "). The
// first non-empty entry that begins with the key (case-sensitive) is the
// field; later entries with the same key are never read. Every read copes
// with a null landmark: the value is then empty, false or 0.
#pragma once
#include <ApiList.h>
#include <ApiString.h>
#include <LandmarkApi.h>

#include "Engine/TQ7CommonUi/mvc/alerts/AlertLines.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace mvc {

// The value after the key (no trimming); empty when missing.
void GetAlertField(tq7PWString& out, const tq7Api::ILandmark* landmark, const wchar* key);
tq7PWString GetAlertField(const tq7Api::ILandmark* landmark, const wchar* key);
// The field's leading integer is not 0 (a missing or non-numeric field is false).
bool GetAlertFlag(const tq7Api::ILandmark* landmark, const wchar* key);
// The field as a number: 0 when missing, not a number or not finite.
double GetAlertNumber(const tq7Api::ILandmark* landmark, const wchar* key);
int64 GetAlertInteger64(const tq7Api::ILandmark* landmark, const wchar* key);
// Replaces the first entry that begins with the key by key + value, or
// appends it; every other entry keeps its place.
void SetAlertField(tq7Api::ILandmark& landmark, const wchar* key, const wchar* value);
void SetAlertField(tq7Api::ILandmark& landmark, const wchar* key, const tq7PWString& value);

// Splits an address text at each comma or semicolon (the shortest text up to
// the next separator or the end; spaces next to a separator stay part of the
// address). False for an empty text or when nothing was found; with validate
// every address must be a valid e-mail address (the common UI's check).
bool SplitEmailAddresses(const tq7Api::IString& text, tq7Api::IList<tq7Api::IString>& out, bool validate);

}  // namespace mvc
