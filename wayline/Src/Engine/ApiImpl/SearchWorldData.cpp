/*
 * Searches the cities of the world map and keeps them ordered by distance. A search model hands
 * itself to the reader, which fills m_found through the model's callbacks; TakeFound then tidies
 * each text and inserts the city into the result set. Everything runs inside the AsyncSearch call,
 * so the listener is told before that call returns. The result set holds two parallel sequences,
 * landmarks and distances, which must keep the same length and order. A second, plain result set
 * only gives access to landmarks in the order they were added.
 */
#include "Engine/ApiImpl/SearchWorldData.h"

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/LanguageCode.h"
#include "Platform/System.h"

namespace world_cities {
void FillCity(const CTQ7WwmReader::TSearchItem& city, CJSRLandmark& out) {
  out.SetName(city.text.GetString());
  out.SetDescription(u"");
  out.SetIconId(CTQ7WwmReader::kCityIcon);
  out.resultClass = uint8(city.code);
  tq7ApiImpl::TQualifiedCoordinates c;
  c.GetCoordinates().Set(city.latitude, city.longitude, 0);
  out.SetQualifiedCoordinates(c);
}
}  // namespace world_cities

const CJSRLandmark* CWorldMapSearchResultSet::GetAt(int32 index) {
  if (!m_CityList) {
    TQ7_ASSERT_TEXT(false, "m_CityList");
    return nullptr;
  }
  if (index < 0 || index >= m_CityList->Count()) {
    TQ7_ASSERT_TEXT(false, "a_nIdx < ( int32 )m_CityList->GetCount()");
    return nullptr;
  }
  // The list keeps ownership: the pointer dies with the list in Clear, which each new search
  // calls. Use CopyAt for a landmark that must outlive that.
  return static_cast<const CJSRLandmark*>(static_cast<const TCityList*>(m_CityList)->GetAt(index));
}

void CWorldMapSearchResultSet::CopyAt(int32 index, CJSRLandmark* out, uint32) {
  if (!m_CityList) {
    TQ7_ASSERT_TEXT(false, "m_CityList");
    return;
  }
  if (index < 0 || index >= m_CityList->Count()) {
    TQ7_ASSERT_TEXT(false, "a_nIdx < ( int32 )m_CityList->GetCount()");
    return;
  }
  if (out) out->CopyFrom(*static_cast<const TCityList*>(m_CityList)->GetAt(index));
}

void CWorldMapSearchResultSet::Clear() {
  delete m_CityList;
  m_CityList = nullptr;
  // The distances go with the list, since InsertCity uses them by list index.
  m_distances.clear();
}

// The list is created by the first city, so an empty search leaves it null and Count gives 0.
bool CWorldMapSearchResultSet::InsertCity(const CTQ7WwmReader::TSearchItem& city,
                                          const tq7Api::ISearchPreferences* prefs) {
  const tq7ApiImpl::TCoordinates at(city.latitude, city.longitude, 0);
  const double distance = prefs ? prefs->GetReferencePosition().DistanceTo(at) : 0.0;
  if (!m_CityList && !(m_CityList = new TCityList())) return false;
  // Walks back from the end past every entry that is not closer. With distances 10, 20, 30 a new
  // city at 20 gets index 1, ahead of the older 20. Without preferences all distances are 0, so
  // each city goes to the front.
  int32 index = m_CityList->Count();
  while (index > 0 && !(m_distances[size_t(index - 1)] < distance)) --index;
  CJSRLandmark landmark;
  world_cities::FillCity(city, landmark);
  // The distance is stored only after the landmark went in; a failed insert must leave both
  // sequences equally long.
  if (m_CityList->Insert(landmark, index) != 0) return false;
  // (The list copies through CopyFrom, which keeps the class.)
  m_distances.insert(m_distances.begin() + index, distance);
  return true;
}

CWorldMapLocationsSearchModel::CWorldMapLocationsSearchModel(CTQ7WwmReader* reader,
                                                             const tq7Api::ISearchPreferences* prefs)
    : m_pReader(reader), m_pPreferences(prefs), m_pResultSet(new CWorldMapSearchResultSet()) {}

CWorldMapLocationsSearchModel::CWorldMapLocationsSearchModel(CEngine* engine, const tq7Api::ISearchPreferences* prefs,
                                                             uint32 mapId)
    : m_pEngine(engine), m_mapId(mapId), m_pReader(nullptr), m_pPreferences(prefs),
      m_pResultSet(new CWorldMapSearchResultSet()) {}

// With an engine the reader is looked up at each call, so a scene that appears or goes between
// searches is noticed. Without one, the reader given to the constructor is used.
CTQ7WwmReader* CWorldMapLocationsSearchModel::Reader() const {
  if (!m_pEngine) return m_pReader;
  CSceneMgr* scene = m_pEngine->GetSceneMgr();
  return scene ? scene->GetWorldMap().data.Reader() : nullptr;
}

bool CWorldMapLocationsSearchModel::SkipCoveredCountry(uint32 country) {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CInstalledMapsList* installed = scene ? scene->GetInstalledMaps() : nullptr;
  if (!installed || m_mapId == kNoMap || !installed->IsCountryAvailable(country, m_mapId)) return false;
  // Reached only for a country that the installed maps report as available for m_mapId. With
  // preferences, option 2 must be off and option 3 on for the city to be left out.
  return !m_pPreferences || (!m_pPreferences->GetOption2() && m_pPreferences->GetOption3());
}

bool CWorldMapLocationsSearchModel::IsCurrentMapCountry(uint32 country) {
  CSceneMgr* scene = m_pEngine ? m_pEngine->GetSceneMgr() : nullptr;
  CQTMapMgr* map = scene ? scene->GetCurrentMap() : nullptr;
  const CTQ7MapInfo* info = map ? map->GetMapDB().GetMapInfo() : nullptr;
  // The bound comes before the narrowing to uint8: 256 would otherwise be looked up as country 0.
  return info && country <= 254 && info->HasCountry(uint8(country));
}

void CWorldMapLocationsSearchModel::GetCountryName(uint32 country, tq7PWString& name) {
  if (country >= uint32(kNoCountry)) {
    name.Assign(u"");
    return;
  }
  CountryLocalizedNameFromIndex(int32(country), name);
}

void CWorldMapLocationsSearchModel::TakeFound(bool limit) {
  if (!m_pResultSet) return;
  m_pResultSet->Clear();
  uint32 taken = 0;
  for (CTQ7WwmReader::TSearchItem& city : m_found) {
    // The limit counts inserted cities in the reader's order, before distance matters: with
    // maxResults 5 the first five that go in are kept. Zero keeps none, a negative value all.
    if (limit && maxResults >= 0 && taken >= uint32(maxResults)) break;
    // The reader appends the country name (", name" around a point, " [name]"
    // by name): without one the separators go.
    const wchar* t = city.text.GetString();
    const uint32 n = t ? uint32(city.text.GetLength()) : 0;
    if (n >= 2 && t[n - 2] == u',' && t[n - 1] == u' ') {
      // "Bern, " has 6 characters and is cut to 4; below, "Bern []" goes from 7 to 4. A text with
      // a country name between the brackets stays whole.
      city.text.Truncate(n - 2);
    } else if (n >= 3 && t[n - 3] == u' ' && t[n - 2] == u'[' && t[n - 1] == u']') {
      city.text.Truncate(n - 3);
    }
    if (m_pResultSet->InsertCity(city, m_pPreferences)) ++taken;  // one that cannot be inserted is skipped
  }
  m_found.clear();
}

void CWorldMapLocationsSearchModel::AsyncSearchAround(const vec2i& point, ISearchListener* listener, tq7Api::IString*) {
  m_found.clear();
  if (m_pResultSet) m_pResultSet->Clear();
  // A failure of the world map ends its search with what it found.
  if (CTQ7WwmReader* reader = Reader()) reader->FindLocationsNear(point, *this);
  // No limit here: maxResults applies to searches by name. The order still follows the
  // preferences' reference position, not the point searched around.
  TakeFound(false);
  if (listener) listener->OnSearchFinished(kKindWorldCities);
}

void CWorldMapLocationsSearchModel::AsyncSearchText(const tq7ApiImpl::TStringImpl& text, ISearchListener* listener,
                                                    int32) {
  m_found.clear();
  if (m_pResultSet) m_pResultSet->Clear();
  tq7PWString query;
  query.Assign(text.GetBuffer() ? text.GetBuffer() : u"");
  if (CTQ7WwmReader* reader = Reader()) reader->FindLocationsByName(query, *this);
  TakeFound(true);
  // The listener is also called when there is no reader or nothing was found; it then sees an
  // empty result set.
  if (listener) listener->OnSearchFinished(kKindWorldCities);
}

const CJSRLandmark* CSearchResultSet::GetAt(int32 index) {
  const tq7Api::ILandmark* l = static_cast<const tq7Api::IList<tq7Api::ILandmark>&>(m_results).GetAt(index);
  return static_cast<const CJSRLandmark*>(l);
}

void CSearchResultSet::CopyAt(int32 index, CJSRLandmark* out, uint32) {
  const CJSRLandmark* l = GetAt(index);
  if (l && out) out->CopyFrom(*l);
}
