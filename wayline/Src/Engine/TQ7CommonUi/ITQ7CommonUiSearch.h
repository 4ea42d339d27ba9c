// The common UI's search service as the screens see it: the guided address
// levels (country, state, city, street, house number or crossing), the
// searches around a place, the route's destination and along the route,
// the postal-code and reverse-geocoding searches, and the one listener that
// hears their ends. CTQ7CommonUiSearch implements it.
#pragma once
#include <ApiString.h>
#include <Coordinates.h>
#include <LandmarkApi.h>

#include "Icon/IconHandles.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {

// How the search service reports to a screen.
class ITQ7CommonUISearchListener {
 public:
  virtual ~ITQ7CommonUISearchListener() {}
  virtual void OnSearchStarted(bool value) = 0;
  virtual void OnSearchProgress(int value) = 0;
  virtual void OnFreeTextSearchFinished(int code, const IString* text) = 0;
  virtual void OnCountrySearchFinished(int code, const IString* text) = 0;
  virtual void OnStateSearchFinished(int code, const IString* text) = 0;
  virtual void OnCitySearchFinished(int code, const IString* text) = 0;
  virtual void OnStreetSearchFinished(int code, const IString* text) = 0;
  virtual void OnHouseNumberSearchFinished(int code, const IString* text) = 0;
  virtual void OnCrossingSearchFinished(int code, const IString* text) = 0;
  virtual void OnAddressSearchFinished(int code, const IString* text) = 0;
  virtual void OnPostalCodesSearchFinished(int code, const IString* text) = 0;
  virtual void OnReverseGeocodeSearchFinished(int code, const IString* text) = 0;
  virtual void OnSearchError(int code, const IString* text) = 0;
};

// Results are 0 (accepted; the end comes through the listener) or a
// negative code (-35: answered from the loaded list, no end follows).
class ITQ7CommonUiSearch {
 public:
  // The guided points-of-interest search (its own operations are the
  // helper's).
  class IPOISearchHelper {
   public:
    virtual ~IPOISearchHelper() {}
  };

  virtual ~ITQ7CommonUiSearch() {}
  virtual void SetSearchListener(ITQ7CommonUISearchListener* listener) = 0;
  virtual ITQ7CommonUiSearch* CreateSearch() = 0;
  virtual void ReleaseSearch(ITQ7CommonUiSearch* search) = 0;

  virtual int32 SearchAround(const IString* text, const ILandmark* centre) = 0;
  virtual int32 SearchPOIsAround(int32 category, const ILandmark* centre) = 0;
  virtual int32 SearchAllPOIsAround(const ILandmark* centre) = 0;
  virtual int32 GetAroundResultCount(int32 list) const = 0;
  virtual int32 GetCurrentSearchKind() const = 0;
  virtual bool GetAroundResult(ILandmark& out, int32 list, int32 index) = 0;
  virtual bool GetAroundResultTitle(int32 list, IString& out) = 0;
  virtual bool GetAroundResultDistance(IString& value, IString& unit, int32 list, int32 index) = 0;

  virtual int32 Search(const IAddressInfo& address, bool keep) = 0;
  virtual bool IsSearchAvailable() = 0;

  virtual int32 SearchPostalCodeCountry(const IString* filter) = 0;
  virtual int32 GetPostalCodeCountryCount() const = 0;
  virtual bool SelectPostalCodeCountry(int32 index) = 0;
  virtual bool GetPostalCodeCountry(int32 index, CIconContainer& icon, IString& name) = 0;
  virtual bool GetSelectedPostalCodeCountry(CIconContainer& icon, IString& name) = 0;
  virtual const IString* GetPostalCodeCountryFilter() const = 0;
  virtual int32 GetPostalCodeCount() const = 0;
  virtual bool GetPostalCode(ILandmark& out, int32 index) = 0;
  virtual int32 SearchPostalCodes(const IString* filter) = 0;
  virtual int32 ReverseGeocode(const ICoordinates& point, int32 value) = 0;
  virtual bool GetReverseGeocodeResult(ILandmark& out) = 0;
  virtual bool MakeLandmarkFromCoordinateTexts(const IString& latitude, const IString& longitude, ILandmark& out) = 0;

  virtual int32 SearchCountry(const IString* filter) = 0;
  virtual int32 GetCountryCount() const = 0;
  virtual bool SelectCountry(int32 index) = 0;
  virtual bool GetCountry(int32 index, CIconContainer& icon, IString& name) = 0;
  virtual bool GetSelectedCountry(CIconContainer& icon, IString& name) = 0;
  virtual const IString* GetCountryFilter() const = 0;

  virtual int32 SearchState(const IString* filter) = 0;
  virtual int32 GetStateCount() const = 0;
  virtual bool SelectState(int32 index) = 0;
  virtual bool GetStateName(IString& out, int32 index) = 0;
  virtual bool GetStateIcon(CIconContainer& icon, int32 index) = 0;
  virtual bool GetSelectedStateName(IString& out) = 0;
  virtual const IString* GetStateFilter() const = 0;
  virtual bool HasStates() const = 0;
  virtual void UpdateStateSupport() = 0;

  virtual int32 SearchCity(const IString* filter) = 0;
  virtual int32 GetCityCount() const = 0;
  virtual bool SelectCity(int32 index) = 0;
  virtual bool GetCityName(IString& out, int32 index) = 0;
  virtual bool GetCityIcon(CIconContainer& icon, int32 index) = 0;
  virtual bool GetSelectedCityName(IString& out) = 0;
  virtual const IString* GetCityFilter() const = 0;

  virtual int32 SearchStreet(const IString* filter) = 0;
  virtual int32 GetStreetCount() const = 0;
  virtual bool SelectStreet(int32 index) = 0;
  virtual bool GetStreetName(IString& out, int32 index) = 0;
  virtual bool GetSelectedStreetName(IString& out) = 0;
  virtual const IString* GetStreetFilter() const = 0;

  virtual int32 SearchHouseNumber(const IString* filter) = 0;
  virtual int32 GetHouseNumberCount() const = 0;
  virtual bool SelectHouseNumber(int32 index) = 0;
  // Address field 6 of the entry: 1, or 0 outside the list.
  virtual int32 GetHouseNumberName(IString& out, int32 index) = 0;
  virtual bool GetSelectedHouseNumber(IString& out) = 0;
  virtual const IString* GetHouseNumberFilter() const = 0;

  virtual int32 SearchCrossing(const IString* filter) = 0;
  virtual int32 GetCrossingCount() const = 0;
  virtual bool SelectCrossing(int32 index) = 0;
  virtual bool GetCrossingName(IString& out, int32 index) = 0;
  virtual bool GetSelectedCrossingName(IString& out) = 0;
  virtual const IString* GetCrossingFilter() const = 0;

  virtual void CancelSearch(bool notify) = 0;

  virtual bool GetSelectedState(ILandmark& out) const = 0;
  virtual bool GetSelectedCity(ILandmark& out) const = 0;
  virtual bool GetSelectedStreet(ILandmark& out) const = 0;
  virtual bool GetSelectedCrossingLandmark(ILandmark& out) const = 0;
  virtual bool GetSelectedHouseNumberLandmark(ILandmark& out) const = 0;

  virtual void EnableSearchAlongRoute(bool on) = 0;
  virtual bool IsSearchAlongRouteEnabled() const = 0;
  virtual bool HasActiveRoute() = 0;
  virtual void SetOnlineSearch(bool on) = 0;
  virtual bool IsOnlineSearch() = 0;
  // 0 no country, 1 a country with installed maps, 2 known but its maps not
  // installed; -1 without the map details.
  virtual int32 SetCountry(const IString* iso) = 0;
  virtual IPOISearchHelper* GetPOISearchHelper() = 0;
  virtual void MapListChanged() = 0;
  virtual void OnTimer() = 0;
};

}  // namespace tq7Api
