#include "SearchSys/inc/Common/RoutePreferences.h"

namespace {
const double kInitialKmh[TRoutePreferences::kSpeeds] = {110, 90, 80, 60, 40, 30, 20, 8, 5, 5, 20, 30};
}

TRoutePreferences::TRoutePreferences() {
  for (int32 i = 0; i < kSpeeds; ++i) arrSpeeds[i] = kInitialKmh[i] / 3.6;
  arrFactors[0] = 0.8;
  arrFactors[1] = 0.5;
}

double TRoutePreferences::GetSpeedKmh(uint32 i) const { return i < kSpeeds ? arrSpeeds[i] * 3.6 : 0.0; }

void TRoutePreferences::SetSpeedKmh(uint32 i, double kmh) {
  if (i < kSpeeds) arrSpeeds[i] = kmh / 3.6;
}

double TRoutePreferences::GetFactor(uint32 i) const { return i < kFactors ? arrFactors[i] : 0.0; }

void TRoutePreferences::SetFactor(uint32 i, double v) {
  if (i < kFactors) arrFactors[i] = v;
}
