// Countries and map coverage without a map view: the built-in country
// table, the world map of the scene, the installed maps and the interface's
// strings. No state of its own; the services manager keeps one.
#pragma once
#include <MapDetailsApi.h>

#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

class CMapDetails : public tq7Api::IMapDetails, public tq7Alloc {
 public:
  enum : uint32 { kFirstStatusText = 956, kStatusFormat = 971, kLastStatusIndex = 14 };
  enum : uint32 { kOnlineIcon = 30000, kDownloadIcon = 30001 };

  int GetMapStatus(const tq7Api::ICoordinates& position) override;
  int GetCountryMapStatus(const tq7Api::IString& iso3) override;
  void GetCountryName(tq7Api::IString& out, const tq7Api::ICoordinates& position) override;
  void GetCountryIso3(tq7Api::IString& out, const tq7Api::ICoordinates& position) override;
  int GetCountryMapValue(int* out, const tq7Api::IString& iso3) override;
  int GetCountryName(tq7Api::IString& out, const tq7Api::IString& iso3) override;
  int GetCountryFlag(tq7Api::IIcon& out, const tq7Api::IString& iso3) override;
  int GetCountryBoundingBox(tq7Api::IRectangleGeographicArea& out, const tq7Api::IString& iso3) override;
  int GetCountryIso3FromMcc(tq7Api::IString& out, int mcc) override;
  int GetSunriseSunset(tq7Api::ITime& sunrise, tq7Api::ITime& sunset, const tq7Api::ICoordinates& position,
                       const tq7Api::ITime* date) override;
  int CorrectNationalDatum(tq7Api::ICoordinates& position) override;
  int GetInstalledMapIds(tq7Api::IList<int>& out) override;
  int GetStatusText(tq7Api::IString& out, unsigned index) override;
  int FormatStatusText(tq7Api::IString& out, unsigned index) override;
  int GetStatusIcon(tq7Api::IIcon& out, unsigned index) override;
  int GetMapInfoText(tq7Api::IString& out) override;

  // The flag icon of a three-letter code (case as given), 0 when none.
  static uint32 FlagIconId(const char* iso3);
  // The alpha-3 code of a mobile country code, null when none.
  static const char* Iso3FromMcc(int32 mcc);
};

}  // namespace tq7ApiImpl
