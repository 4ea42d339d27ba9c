/*
 * Reduces phone numbers to dialling digits and passes settings between value objects and one
 * shared store pointer. The accessors reach the store through that file-wide pointer, so it must
 * be set first; while it is null, loads give their defaults and stores report 0.
 */
#include "Engine/StringRes/CommonUiAccessors.h"

namespace {

bool IsDigit(wchar c) { return c >= u'0' && c <= u'9'; }

const wchar* Find(const wchar* s, wchar c) {
  for (; *s; ++s)
    if (*s == c) return s;
  return nullptr;
}

tq7Api::ITQ7CommonUiSettings* g_store = nullptr;

tq7Api::ITQ7CommonUiSettings* Store() { return g_store; }

const uint32 kDistanceUnitKey = 48;

}  // namespace

void SetCommonUiSettingsStore(tq7Api::ITQ7CommonUiSettings* store) { g_store = store; }
tq7Api::ITQ7CommonUiSettings* GetCommonUiSettingsStore() { return g_store; }

// For "+49-(0)30-1112222" the result is "+49301112222", or "301112222" in national form. The
// number must not point into result, which is emptied before the number is read.
void NormalizePhoneNumber(tq7PWString& result, const wchar* number, bool nationalForm) {
  result.Empty();
  if (!number) return;
  const wchar* plus = Find(number, u'+');
  if (!plus) {
    result = number;
    return;
  }
  if (!nationalForm) result.AppendChar(u'+');
  const wchar* p = plus + 1;
  // The country code: an optional bracketed group, then up to the first '-'.
  if (*p == u'(') {
    for (++p; *p && *p != u')'; ++p)
      if (!nationalForm && IsDigit(*p)) result.AppendChar(*p);
    if (*p == u')') ++p;
  }
  for (; *p && *p != u'-'; ++p)
    if (!nationalForm && IsDigit(*p)) result.AppendChar(*p);
  // Without a '-' the whole rest was taken as country code, so nothing is left to append.
  if (!*p) return;
  // The trunk prefix: a bracketed group or a single 0; any other digit belongs to the number.
  while (*p && !IsDigit(*p) && *p != u'(') ++p;
  if (!*p) return;
  if (*p == u'(') {
    const wchar* close = Find(p + 1, u')');
    if (!close) return;
    p = close + 1;
  } else if (*p == u'0') {
    // One 0 is dropped: "+49-030-1" gives "+49301".
    ++p;
  }
  for (; *p; ++p)
    if (IsDigit(*p)) result.AppendChar(*p);
}

uint32 CommonUiBoolSettingAccessor(uint32 key, mvc::IValue* value, uint32 direction) {
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (direction == 1) {
    if (!value || !store) return 0;
    return store->SetBool(int(key), value->getValueAsBoolean()) ? 1 : 0;
  }
  if (direction == 0) {
    // This default is what a load returns without a store; a null value still gets the answer
    // through the return value.
    bool setting = true;
    if (store) store->GetBool(int(key), setting);
    if (value) value->setValueAsBoolean(setting);
    return setting ? 1 : 0;
  }
  return key;
}

int32 GetDistanceUnitSetting() {
  int32 unit = 0;
  tq7Api::ITQ7CommonUiSettings* store = Store();
  if (!store || !store->GetInt(int(kDistanceUnitKey), unit)) return 0;
  return unit;
}
