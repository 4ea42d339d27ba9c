// Small helpers of the user-interface side: phone-number digits for dialling
// and the accessors that move settings rows' values to and from the
// common-UI settings store.
#pragma once
#include <TQ7CommonUiSettings.h>

#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

// The digits of a number written with separators ("+49-(0)30-1112222"):
// "+", the country code and the rest in international form, the rest alone
// in national form. The trunk prefix after the country code (a bracketed
// group or a single 0) is dropped. A number without "+" is kept as it is.
void NormalizePhoneNumber(tq7PWString& result, const wchar* number, bool nationalForm);

// The common-UI settings store the accessors and the settings screens act
// on: the one the top-level screen controller registers when it starts
// (null: none).
void SetCommonUiSettingsStore(tq7Api::ITQ7CommonUiSettings* store);
tq7Api::ITQ7CommonUiSettings* GetCommonUiSettingsStore();

// Direction 1 stores the row's yes/no under the key (the store's answer),
// 0 loads it (true when the store holds none) and returns it, any other
// direction returns the key.
uint32 CommonUiBoolSettingAccessor(uint32 key, mvc::IValue* value, uint32 direction);

// The distance-unit choice (integer setting 48): 0 metres, 1 yards, 2 feet;
// 0 when the store delivers none.
int32 GetDistanceUnitSetting();
