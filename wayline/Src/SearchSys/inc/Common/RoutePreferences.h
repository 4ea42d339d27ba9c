// The engine's route preferences: the caller's route options (the public
// interface's) and unit system (bound objects), the speed profile by speed
// class, and the packed option mask of the online services.
#pragma once
#include <CommonSettings.h>
#include <RoutePreferencesApi.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// Packing of the bound options for the online services.
class IOffboardPreferenceSerialization {
 public:
  virtual ~IOffboardPreferenceSerialization() {}
  virtual bool Serialize(uint8& bitCount, uint64& mask) = 0;
  virtual bool Deserialize(uint64 mask) = 0;
};

// Road speeds (km/h) by speed class and the two cost factors.
class ISpeedSettings {
 public:
  virtual ~ISpeedSettings() {}
  virtual double GetSpeed(int32 index) const = 0;
  virtual double GetFactor(int32 index) const = 0;
  virtual void SetSpeed(int32 index, double kmh) = 0;
  virtual void SetFactor(int32 index, double value) = 0;
};

struct TRoutePreferences : public IOffboardPreferenceSerialization, public ISpeedSettings, public tq7Alloc {
  enum { kSpeeds = 12, kFactors = 2, kWalkingSpeed = 9, kMaskBits = 11 };
  enum TDistanceUnit { eMetric = 0, eMilesYards = 1, eMilesFeet = 2 };

  TRoutePreferences();
  ~TRoutePreferences() override {}
  // Both need the route-preference object and the common settings bound.
  bool Serialize(uint8& bitCount, uint64& mask) override;
  bool Deserialize(uint64 mask) override;
  // Indexes 0-11 and 0-1 are the caller's to respect.
  double GetSpeed(int32 index) const override { return arrSpeeds[index] * 3.6; }
  void SetSpeed(int32 index, double kmh) override { arrSpeeds[index] = kmh / 3.6; }
  double GetFactor(int32 index) const override { return arrFactors[index]; }
  void SetFactor(int32 index, double value) override { arrFactors[index] = value; }

  tq7Api::ICommonSettings* pCommonSettings = nullptr;
  tq7Api::IRoutePreferences* pOptions = nullptr;
  uint8 bSegments = 1;     // build segments after a successful search
  uint8 nOptionFlag = 0;   // carried in the option mask
  uint8 bDump = 0;         // write route dump files
  double arrSpeeds[kSpeeds];  // metres per second by speed class
  double arrFactors[kFactors];
  bool bOnline = true;     // online-service connection established
  // Route calculation's own: a second option source and the missing-tile rule.
  tq7Api::IRoutePreferences* pOptionsSecond = nullptr;
  uint8 bMissingTileFails = 1;
  // The unit system of the bound common settings (metric when none is bound).
  int32 GetUnitSystem() const { return pCommonSettings ? pCommonSettings->GetUnitSystem() : int32(eMetric); }
};
