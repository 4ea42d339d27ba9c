// Questions about countries and map coverage asked without a map view:
// whether map data exist at a place or for a country, the country at a
// place, country names, codes, flags and boxes, the country of a mobile
// country code, sunrise and sunset, the installed map ids and the status
// texts and icons of the maps. Results: 0, -11 not found or not available,
// -15 bad argument, -1 an engine part is missing.
#pragma once
#include "ApiList.h"
#include "ApiString.h"
#include "Coordinates.h"
#include "GeographicArea.h"

namespace tq7Api {

class IIcon;
class ITime;

class IMapDetails {
 public:
  // Map status of a place: 0 map data present, 1 data online, 2 data to
  // download, 3 no installed map covers it.
  enum { eMapPresent = 0, eMapOnline = 1, eMapNotLoaded = 2, eNoMap = 3 };
  virtual ~IMapDetails() {}                                                                    // 0, 1
  virtual int GetMapStatus(const ICoordinates& position) = 0;                                 // 2
  virtual int GetCountryMapStatus(const IString& iso3) = 0;                                   // 3
  virtual void GetCountryName(IString& out, const ICoordinates& position) = 0;                // 4
  virtual void GetCountryIso3(IString& out, const ICoordinates& position) = 0;                // 5
  virtual int GetCountryMapValue(int* out, const IString& iso3) = 0;                          // 6
  virtual int GetCountryName(IString& out, const IString& iso3) = 0;                          // 7
  virtual int GetCountryFlag(IIcon& out, const IString& iso3) = 0;                            // 8
  virtual int GetCountryBoundingBox(IRectangleGeographicArea& out, const IString& iso3) = 0;  // 9
  virtual int GetCountryIso3FromMcc(IString& out, int mcc) = 0;                               // 10
  virtual int GetSunriseSunset(ITime& sunrise, ITime& sunset, const ICoordinates& position,
                               const ITime* date) = 0;                                        // 11
  virtual int CorrectNationalDatum(ICoordinates& position) = 0;                               // 12
  virtual int GetInstalledMapIds(IList<int>& out) = 0;                                        // 13
  virtual int GetStatusText(IString& out, unsigned index) = 0;                                // 14
  virtual int FormatStatusText(IString& out, unsigned index) = 0;                             // 15
  virtual int GetStatusIcon(IIcon& out, unsigned index) = 0;                                  // 16
  virtual int GetMapInfoText(IString& out) = 0;                                               // 17
};

}  // namespace tq7Api
