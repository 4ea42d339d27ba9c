// The world-map city search as a searchable of the combined search (kind 4),
// its result set of cities ordered by distance from the reference position,
// and the plain result set the online local search fills.
//
// The world map's reader fills the model's result vector (the city record:
// text, latitude and longitude in degrees, class in `code`: 255 around a
// point, 0 by name; icon 6028); the model inserts each one into its result
// set by distance.
#pragma once
#include <SearchPreferences.h>

#include <vector>

#include "Engine/ApiImpl/Search.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Platform/Periphery/ApiList.h"

// The cities of one world-map search, closest to the reference position
// first.
class CWorldMapSearchResultSet : public ISearchResultSet, public tq7Alloc {
 public:
  typedef tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> TCityList;
  CWorldMapSearchResultSet() {}
  ~CWorldMapSearchResultSet() override { Clear(); }
  CWorldMapSearchResultSet(const CWorldMapSearchResultSet&) = delete;
  CWorldMapSearchResultSet& operator=(const CWorldMapSearchResultSet&) = delete;

  int32 Count() const override { return m_CityList ? m_CityList->Count() : 0; }
  const CJSRLandmark* GetAt(int32 index) override;
  // Copies the whole landmark (the flags are not looked at).
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;
  // Deletes the city list.
  void Clear();
  // Inserts the city after every closer one (and before those as far or
  // farther); prefs null measures from nowhere (every city at distance 0).
  bool InsertCity(const CTQ7WwmReader::TSearchItem& city, const tq7Api::ISearchPreferences* prefs);

 private:
  TCityList* m_CityList = nullptr;
  std::vector<double> m_distances;
};

class CEngine;

// The world map's city search.
class CWorldMapLocationsSearchModel : public ISearchLocationDataset, public CTQ7WwmReader::ISearchModel, public tq7Alloc {
 public:
  enum : uint32 { kNoMap = 0x7FFFFFFF };
  // reader: a world map reader (null: no world map); prefs: the creating
  // search object's preferences, whose reference position the distances
  // are measured from. Neither is owned. No country is left out.
  CWorldMapLocationsSearchModel(CTQ7WwmReader* reader, const tq7Api::ISearchPreferences* prefs);
  // The search of a geocoding object: the engine's scene world map (read at
  // each start), on the map of the search (kNoMap: none). A search by name
  // leaves out the cities of a country that map covers when there are no
  // preferences, or when they ask for world cities without the map's
  // addresses; a search around a point leaves out the cities of the
  // countries the current map lists.
  CWorldMapLocationsSearchModel(CEngine* engine, const tq7Api::ISearchPreferences* prefs, uint32 mapId);
  ~CWorldMapLocationsSearchModel() override { delete m_pResultSet; }
  CWorldMapLocationsSearchModel(const CWorldMapLocationsSearchModel&) = delete;
  CWorldMapLocationsSearchModel& operator=(const CWorldMapLocationsSearchModel&) = delete;

  // The most cities a search by name gives (-1: no limit).
  int32 maxResults = -1;
  uint32 GetMapId() const { return m_mapId; }

  // ISearchLocationDataset
  int32 GetKind() const override { return kKindWorldCities; }
  ISearchResultSet* GetResultSet() override { return m_pResultSet; }
  void SetRadius(int32 radius) override { m_radius = radius; }
  void SetPosition(const vec2i& p) override { m_position = p; }
  void AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString* text) override;
  void AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener, int32 mask) override;

  // CTQ7WwmReader::ISearchModel
  std::vector<CTQ7WwmReader::TSearchItem>* GetResults() override { return &m_found; }
  bool WholeWord() override { return false; }
  int32 GetRadius() override { return m_radius; }
  bool SkipCoveredCountry(uint32 country) override;
  bool IsCurrentMapCountry(uint32 country) override;
  // The country table's localised name; none for an index of no country.
  void GetCountryName(uint32 country, tq7PWString& name) override;

 private:
  void TakeFound(bool limit);
  CTQ7WwmReader* Reader() const;

  CEngine* m_pEngine = nullptr;
  uint32 m_mapId = kNoMap;
  CTQ7WwmReader* m_pReader;
  const tq7Api::ISearchPreferences* m_pPreferences;
  CWorldMapSearchResultSet* m_pResultSet;
  std::vector<CTQ7WwmReader::TSearchItem> m_found;
  int32 m_radius = 0;
  vec2i m_position{-1, -1};
};

// A result set of landmark copies in the order added (the online local
// search's).
class CSearchResultSet : public ISearchResultSet, public tq7Alloc {
 public:
  int32 Count() const override { return m_results.Count(); }
  const CJSRLandmark* GetAt(int32 index) override;
  // Copies the whole landmark at a valid index (the flags are not looked at).
  void CopyAt(int32 index, CJSRLandmark* out, uint32 fillFlags) override;
  void Clear() { m_results.Clear(); }
  // False when the copy cannot be made.
  bool Add(const CJSRLandmark& landmark) { return m_results.Add(landmark) == 0; }

 private:
  tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> m_results;
};

namespace world_cities {
// A city record's landmark: name, icon 6028, class, position.
void FillCity(const CTQ7WwmReader::TSearchItem& city, CJSRLandmark& out);
}  // namespace world_cities
