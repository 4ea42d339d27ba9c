/*
 * Every typed read and write takes the same path: KeyFor checks the id against the accessor's
 * kind, finds its key and selects the section, then the service is called with that key. A refused
 * read returns false and leaves out untouched; a read that reaches the service returns true even
 * if the value is only the default. A write succeeds only when the service answers 1. Lists use
 * the string calls, split and joined on the way.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"
#include "Platform/Periphery/ApiString.h"

namespace tq7CommonUi {

namespace {

// The key of an id its group takes, in the default section; null otherwise.
const char* KeyFor(tq7Api::ISettingsService& file, SettingKind kind, int32 id, bool write) {
  if (!Accepts(kind, id, write)) return nullptr;
  const char* key = KeyOf(id);
  if (!key || !key[0]) return nullptr;
  // The section is state of the service object, so it is selected again before each access; a
  // refused id returns earlier and leaves it alone.
  file.SetDefaultSection();
  return key;
}

}  // namespace

std::string Utf8Text(const tq7Api::IString& s) {
  tq7PAString narrow(s.GetBuffer());
  // The result is copied into a std::string before narrow is destroyed; a null buffer gives an
  // empty text.
  return narrow.GetString() ? narrow.GetString() : "";
}

bool ReadBool(tq7Api::ISettingsService& file, int32 id, bool& out) {
  const char* key = KeyFor(file, SettingKind::Bool, id, false);
  if (!key) return false;
  out = file.GetBoolValue(tq7ApiImpl::TStringImpl(key), DefaultOf(id).b);
  return true;
}

bool ReadInt(tq7Api::ISettingsService& file, int32 id, int32& out) {
  const char* key = KeyFor(file, SettingKind::Int, id, false);
  if (!key) return false;
  out = file.GetIntValue(tq7ApiImpl::TStringImpl(key), DefaultOf(id).i);
  return true;
}

bool ReadDouble(tq7Api::ISettingsService& file, int32 id, double& out) {
  const char* key = KeyFor(file, SettingKind::Double, id, false);
  if (!key) return false;
  out = file.GetDoubleValue(tq7ApiImpl::TStringImpl(key), DefaultOf(id).d);
  return true;
}

bool ReadString(tq7Api::ISettingsService& file, int32 id, std::string& out, const char* def) {
  const char* key = KeyFor(file, SettingKind::String, id, false);
  if (!key) return false;
  tq7ApiImpl::TStringImpl text;
  // Only a null def falls back to the table, so passing "" makes a missing value read as empty.
  file.GetStringValue(tq7ApiImpl::TStringImpl(key), tq7ApiImpl::TStringImpl(def ? def : DefaultOf(id).s), text);
  out = Utf8Text(text);
  return true;
}

bool ReadList(tq7Api::ISettingsService& file, int32 id, std::vector<std::string>& out) {
  // (99 is made from the sounds, not stored.)
  const char* key = id == 99 ? nullptr : KeyFor(file, SettingKind::StringList, id, false);
  if (!key) return false;
  tq7ApiImpl::TStringImpl text;
  // The default here is the empty text, not the table's entry.
  file.GetStringValue(tq7ApiImpl::TStringImpl(key), tq7ApiImpl::TStringImpl(""), text);
  out = SplitList(Utf8Text(text));
  return true;
}

bool WriteBool(tq7Api::ISettingsService& file, int32 id, bool value) {
  const char* key = KeyFor(file, SettingKind::Bool, id, true);
  // The && keeps a null key from reaching the service.
  return key && file.SetBoolValue(tq7ApiImpl::TStringImpl(key), value) == 1;
}

bool WriteInt(tq7Api::ISettingsService& file, int32 id, int32 value) {
  const char* key = KeyFor(file, SettingKind::Int, id, true);
  return key && file.SetIntValue(tq7ApiImpl::TStringImpl(key), value) == 1;
}

bool WriteDouble(tq7Api::ISettingsService& file, int32 id, double value) {
  const char* key = KeyFor(file, SettingKind::Double, id, true);
  return key && file.SetDoubleValue(tq7ApiImpl::TStringImpl(key), value) == 1;
}

bool WriteString(tq7Api::ISettingsService& file, int32 id, const std::string& value) {
  const char* key = KeyFor(file, SettingKind::String, id, true);
  return key &&
         file.SetStringValue(tq7ApiImpl::TStringImpl(key), tq7ApiImpl::TStringImpl(OneLine(value).c_str())) == 1;
}

bool WriteList(tq7Api::ISettingsService& file, int32 id, const std::vector<std::string>& items) {
  const char* key = KeyFor(file, SettingKind::StringList, id, true);
  // The joined temporary lives until the call returns, so its c_str() stays valid.
  return key &&
         file.SetStringValue(tq7ApiImpl::TStringImpl(key), tq7ApiImpl::TStringImpl(JoinList(items).c_str())) == 1;
}

// No setter above calls Close, so callers can group several writes before this.
void SaveFile(tq7Api::ISettingsService& file) { file.Close(); }

}  // namespace tq7CommonUi
