/*
 * Packs the routing options into an 11-bit mask and restores them. Serialize assigns bits by the
 * order of its Append calls, while Deserialize names fixed positions, so a field added or moved in
 * one must be matched in the other. Missing options are written as zeros and skipped on reading.
 */
#include "SearchSys/inc/Common/RoutePreferences.h"

namespace {
const double kInitialKmh[TRoutePreferences::kSpeeds] = {110, 90, 80, 60, 40, 30, 20, 8, 5, 5, 20, 30};

// The value is not masked, so it must fit its width or it spills into later fields.
void Append(uint64& mask, uint8& bitCount, uint64 value, uint8 width) {
  mask |= value << bitCount;
  bitCount = uint8(bitCount + width);
}
}  // namespace

TRoutePreferences::TRoutePreferences() {
  for (int32 i = 0; i < kSpeeds; ++i) arrSpeeds[i] = kInitialKmh[i] / 3.6;
  arrFactors[0] = 0.8;
  arrFactors[1] = 0.5;
}

bool TRoutePreferences::Serialize(uint8& bitCount, uint64& mask) {
  mask = 0;
  bitCount = 0;
  const tq7Api::IRoutePreferences* o = pOptions;
  const int32 units = pCommonSettings ? pCommonSettings->GetUnitSystem() : 0;
  Append(mask, bitCount, o && o->GetDrivingMode() != 0, 1);
  Append(mask, bitCount, o ? uint64(o->GetCarType() & 3) : 0, 2);
  Append(mask, bitCount, o && o->GetAvoidMotorways(), 1);
  Append(mask, bitCount, o && o->GetAvoidTollRoads(), 1);
  Append(mask, bitCount, o && o->GetAvoidFerries(), 1);
  // Two bits hold the unit system: 1 sets the first, 2 sets both, and other values read back as 0.
  Append(mask, bitCount, units == 1 || units == 2, 1);
  Append(mask, bitCount, units == 2, 1);
  Append(mask, bitCount, o && o->GetAvoidTurnAroundInstructions(), 1);
  Append(mask, bitCount, nOptionFlag != 0, 1);
  Append(mask, bitCount, o && o->GetUseTraffic(), 1);
  return true;
}

bool TRoutePreferences::Deserialize(uint64 mask) {
  auto bit = [mask](int32 i) { return uint8((mask >> i) & 1); };
  if (tq7Api::IRoutePreferences* o = pOptions) {
    o->SetDrivingMode(bit(0));
    o->SetCarType(int32((mask >> 1) & 3));
    o->SetAvoidMotorways(bit(3));
    o->SetAvoidTollRoads(bit(4));
    o->SetAvoidFerries(bit(5));
  }
  if (pCommonSettings) pCommonSettings->SetUnitSystem(!bit(6) ? 0 : !bit(7) ? 1 : 2);
  if (pOptions) pOptions->SetAvoidTurnAroundInstructions(bit(8));
  nOptionFlag = bit(9);
  if (pOptions) pOptions->SetUseTraffic(bit(10));
  return true;
}
