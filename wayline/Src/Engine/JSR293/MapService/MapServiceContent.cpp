// The map service's content operations beside the picks and alarms: what
// lies at a place (the street the routing engine matches there, else the
// world map's place and country), the pick's screen rectangle and a new
// list of the picked landmarks, showing a route instruction or a route's
// traffic event, and whether a screen point hits the following car. Each runs with its own service
// current.
#include <cmath>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/LandmarkTexts.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Managers/ViewState.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/WorldMap/WorldData.h"
#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {

enum : int32 { kStreetWaypointIcon = 6008, kCountryRadius = 15000 };
enum : uint32 { kCityField = 9, kCountryNameField = 13, kCountryCodeField = 14 };

int32 RoundHalfAway(double v) { return int32(v < 0 ? v - 0.5 : v + 0.5); }

// Whether the map's roads cover the point at the depth: its tile there is
// on the map and holds roads.
bool IsCoveredByRoads(CQTMapMgr& map, const vec2i& point, uint32 depth) {
  if (!map.IsPositionOnMap(point)) return false;
  const CQTreeNode* n = map.GetNode(map.GetTileId(point, depth), true, false);
  if (!n || !n->IsHeaderRead() || (n->GetStatus() & (kTS_Empty | kTS_NoTile))) return false;
  const bool detailed = n->GetLevelKind() == 2;
  return (detailed ? n->m_detailedBase : n->m_roadBase) != kNoTile && (detailed ? n->m_detailedSize : n->m_roadSize);
}

// The point of the map nearest to a place its roads do not cover, searched
// from the level above the map's depth up to its top level: at each level
// the tiles within the level's tile size of the place, their points of
// every node type; the first level with a point ends the search. -21 when
// a tile's data cannot be loaded, else 0 (found tells whether a point was).
int32 FindNearestMapPoint(CQTMapMgr& map, const vec2i& place, CJSRLandmark& landmark, bool& found) {
  found = false;
  const uint32 depth = map.GetDepth();
  for (int32 level = int32(depth) - 1; level >= 0 && !found; --level) {
    TQ7_ASSERT_TEXT(uint32(level) <= depth, "uiLevel <= m_uiQTreeDepth");
    const int32 r = int32(map.GetTileSize(uint32(level)));
    if (r <= 0) continue;
    const recti around(place.x - r, place.y - r, place.x + r, place.y + r);
    CQTMap::TQTNodeVector nodes;
    if (!map.GetIntRectNodes_Offbrd(around, uint32(level), &nodes, false, false)) continue;
    int64 best = -1;
    for (CQTreeNode* listed : nodes) {
      CQTreeNode* node = listed ? map.GetNode(listed->GetTileId(), true, false) : nullptr;
      if (!node || !node->IsHeaderRead() || node->m_nodeBase == kNoTile || !node->m_nodeSize) continue;
      // Data loaded only for the search goes again after it.
      const bool loaded = node->HasResources();
      if (!loaded && (!node->LoadResources_Offbrd(&map) || !node->GetNodes())) {
        node->ReleaseResources();
        return -21;
      }
      const CNodTileData* points = node->GetNodes();
      if (!points) continue;
      const CNodData* nearest = nullptr;
      for (uint32 type = 0; type < CNodTileData::kTypes; ++type) {
        const CNodData* list = points->GetNodes(type);
        for (uint32 i = 0; list && i < points->GetNodeCount(type); ++i) {
          const double dx = double(list[i].x) - place.x, dy = double(list[i].y) - place.y;
          const int64 d = int64(std::sqrt(dx * dx + dy * dy));
          if (best < 0 || d < best) {
            best = d;
            nearest = &list[i];
          }
        }
      }
      if (nearest) {
        CMapService::FillLandmarkFromPoint(landmark, *nearest, map);
        found = true;
      }
      if (!loaded) node->ReleaseResources();
    }
  }
  return 0;
}

// The world map's place search as this look-up needs it: no result set,
// no country left out, no country names added to the place's.
class CPlaceLookupModel : public CTQ7WwmReader::ISearchModel {
 public:
  std::vector<CTQ7WwmReader::TSearchItem>* GetResults() override { return nullptr; }
  bool WholeWord() override { return false; }
  int32 GetRadius() override { return 0; }
  bool SkipCoveredCountry(uint32) override { return false; }
  bool IsCurrentMapCountry(uint32) override { return false; }
  void GetCountryName(uint32, tq7PWString& name) override { name.Assign(u""); }
};

// The pick radius of the world map's places through the service's camera.
class CCameraPickView : public CTQ7WwmReader::IPickView {
 public:
  CCameraPickView(const C3DCamera& camera, float dpi) : m_camera(camera), m_dpi(dpi) {}
  bool ToScreen(const vec2i& p, vec2& screen) override {
    vec2i s;
    if (!m_camera.TransformToScreen(p, s)) return false;
    screen = vec2(float(s.x), float(s.y));
    return true;
  }
  bool ToMap(const vec2& screen, vec2i& p) override {
    return m_camera.TransformToWorld(vec2i(int32(screen.x), int32(screen.y)), p);
  }
  float ScreenDpi() override { return m_dpi; }
  bool HasCurrentMapInfo() override { return false; }

 private:
  const C3DCamera& m_camera;
  float m_dpi;
};

// The place's name without the country the reader appends (", name").
void PlaceName(const tq7PWString& text, tq7PWString& out) {
  out = text;
  const wchar* t = text.GetString();
  const int32 n = t ? int32(text.GetLength()) : 0;
  for (int32 i = n - 2; i >= 0; --i)
    if (t[i] == u',' && t[i + 1] == u' ') {
      out.Truncate(uint32(i));
      return;
    }
}

}  // namespace

// The landmark of a point of the map: its name, address fields and contacts
// (telephone, e-mail, web), category, icon and place.
void CMapService::FillLandmarkFromPoint(CJSRLandmark& landmark, const CNodData& point, CQTMapMgr& map) {
  TNodeLandmark made;
  point.FillLandmark(made, &map, 0xFF);
  landmark = CJSRLandmark();
  landmark.SetName(made.name);
  if (made.hasAddress) {
    for (uint32 i = 0; i < TNodeDetails::kFields; ++i)
      if (made.address.fields[i][0]) landmark.Address().Field(i).Assign(made.address.fields[i]);
    for (uint32 i = 0; i < made.address.contactCount && i < TNodeDetails::kMaxContacts; ++i)
      landmark.GetContactInfo().AddField(made.address.contacts[i].kind,
                                         tq7ApiImpl::TStringImpl(made.address.contacts[i].value),
                                         tq7ApiImpl::TStringImpl(u""));
  }
  if (made.icon) landmark.SetIconId(uint32(made.icon));
  landmark.SetPosition(made.latitude, made.longitude);
}


int32 CMapService::GetLandmarksAt(tq7Api::IList<tq7Api::ILandmark>*& out, const tq7Api::ICoordinates& pos) {
  out = nullptr;
  if (!m_pContext || !m_pSceneMgr) return -1;
  const double latitude = pos.GetLatitude(), longitude = pos.GetLongitude();
  if (!(std::fabs(latitude) <= 90.0) || !(std::fabs(longitude) <= 180.0)) return -1;
  CMapServiceScope scope(this);
  const vec2i point(RoundHalfAway(longitude * 100000.0), RoundHalfAway(latitude * 100000.0));
  auto* list = new tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>();
  if (!list) return -14;
  out = list;
  CJSRLandmark landmark;

  // On an installed map: the street the routing engine matches at the
  // place, named as a waypoint's landmark.
  CQTMapMgr* map = m_nMapId ? m_pSceneMgr->GetMultiMapMgr().GetMap(m_nMapId) : nullptr;
  if (map && m_pSceneMgr->IsPositionOnMap(map, point) && !IsCoveredByRoads(*map, point, map->GetDepth())) {
    // Away from the roads: the nearest of the map's points around.
    bool found = false;
    if (const int32 failed = FindNearestMapPoint(*map, point, landmark, found)) return failed;
    if (found && list->Add(landmark) == 0 && list->Count() > 0) return 0;
    landmark = CJSRLandmark();
  } else if (map && m_pSceneMgr->IsPositionOnMap(map, point)) {
    if (CRoutingEngine* engine = CRoutingEngine::Create()) {
      bool matched = false;
      CBaseWaypoint waypoint;
      waypoint.SetPosition(point);
      waypoint.SetValue(kStreetWaypointIcon);
      if (engine->Init(map, m_pSceneMgr, m_nMapId, nullptr, nullptr) &&
          engine->SetJSRReader(map, m_nMapId, m_pSceneMgr, false))
        matched = engine->DoMatchForWaypoint(&waypoint, nullptr);
      CRoutingEngine::Destroy(engine);
      if (matched && FillLandmarkFromWaypoint(landmark, waypoint, false) && list->Add(landmark) == 0) return 0;
      landmark = CJSRLandmark();
    }
  }

  // Else the world map's place within the country there.
  CWorldData& world = m_pSceneMgr->GetWorldMap().data;
  CTQ7WwmReader* reader = world.Reader();
  const vec2i truncated(int32(longitude * 100000.0), int32(latitude * 100000.0));
  const int32 country = world.IsOpen() ? world.GetCountryAt(truncated, kCountryRadius) : -1;
  if (country < 1 || country >= 255 || !reader) return 0;
  CMapController* mc = Controller();
  const IEngineRenderer* renderer = m_pEngine ? m_pEngine->GetRenderer() : nullptr;
  if (!mc) return -1;
  CPlaceLookupModel model;
  CCameraPickView view(mc->GetCamera(), renderer ? float(renderer->GetDensityFactor() * 160.0) : 160.0f);
  const double at[2] = {latitude, longitude};
  CTQ7WwmReader::TSearchItem place;
  if (!reader->PickLocation(at, place, true, country, model, view)) return -1;
  tq7PWString name;
  PlaceName(place.text, name);
  landmark.SetName(name.GetString());
  vec2i position = point;
  if (place.longitude >= -180.0) {
    landmark.Address().Field(kCityField).Assign(name.GetString());
    position = vec2i(int32(place.longitude * 100000.0), int32(place.latitude * 100000.0));
  }
  landmark.SetPosition(position.y / 100000.0, position.x / 100000.0);
  tq7PWString countryName, countryCode;
  if (world.GetCountryNameAt(truncated, countryName))
    landmark.Address().Field(kCountryNameField).Assign(countryName.GetString());
  if (world.GetCountryCodeAt(truncated, countryCode, kCountryRadius))
    landmark.Address().Field(kCountryCodeField).Assign(countryCode.GetString());
  landmark.SetIconId(place.icon);
  return list->Add(landmark) == 0 ? 0 : -14;
}

int32 CMapService::GetPickedLandmarkList(tq7Api::IList<tq7Api::ILandmark>*& out) const {
  auto* list = new tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>();
  out = list;
  if (!list) return -14;
  return GetPickedLandmarks(*list);
}

int32 CMapService::GetPickedArea(tq7Api::TScreenRect& out) const {
  const CInfoToolMgr* tool = m_pContext && viewState ? viewState->infoTool : nullptr;
  if (!tool) return -1;
  const recti& r = tool->GetPickedRect();
  const vec2i a = RotatePoint(vec2i(r.left, r.top), true);
  const vec2i b = RotatePoint(vec2i(r.right, r.bottom), true);
  out.x = a.x;
  out.y = a.y;
  out.width = b.x - a.x;
  out.height = b.y - a.y;
  return out.width;
}

bool CMapService::HitTestFollowCar(const vec2i& point) const {
  if (!m_pContext || !m_pSceneMgr) return false;
  const IArrowFollowCar* car = m_pSceneMgr->GetNavigationSys().GetArrow()->GetFollowCar();
  return car && car->HitTest(point.x, point.y);
}

int32 CMapService::InstructionLevel(int32 level) const {
  if (level < 0 || level > kHighestZoomLevel) return -1;
  const int32 lowest = m_Customization.GetMinZoomLevel(), highest = m_Customization.GetMaxZoomLevel();
  const int32 clamped = level < lowest ? lowest : level > highest ? highest : level;
  return clamped + kLevelOffset;
}

void CMapService::ShowRouteInstruction(const tq7Api::IRouteInstruction& instruction, int32 level,
                                       const vec2i& anchor, int32 animation, tq7Api::IProgressListener* listener) {
  if (!m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  const vec2i screen = RotatePoint(anchor, false);
  m_pSceneMgr->GetNavigationSys().ShowRouteDescOnMap(int32(instruction.GetRouteId()), int32(instruction.GetIndex()),
                                                     InstructionLevel(level), &screen, nullptr, animation, listener);
}

void CMapService::ShowRouteInstructionInRect(const tq7Api::IRouteInstruction& instruction, int32 level,
                                             const tq7Api::TScreenRect& area, int32 animation,
                                             tq7Api::IProgressListener* listener) {
  if (!m_pContext || !m_pSceneMgr) return;
  CMapServiceScope scope(this);
  int32 corners[4];
  ToDeviceCorners(area, corners, false);
  const recti rect(corners[0], corners[1], corners[2], corners[3], true);
  m_pSceneMgr->GetNavigationSys().ShowRouteDescOnMap(int32(instruction.GetRouteId()), int32(instruction.GetIndex()),
                                                     InstructionLevel(level), nullptr, &rect, animation, listener);
}

void CMapService::ShowRouteTrafficEvent(const tq7Api::IRouteTrafficEvent& event, int32 level,
                                        const tq7Api::TScreenRect& area, int32 animation,
                                        tq7Api::IProgressListener* listener) {
  if (!m_pContext || !m_pSceneMgr) return;
  // Only the navigation service's events know their route and place.
  const tq7ApiImpl::CTrafficEventImpl* e = dynamic_cast<const tq7ApiImpl::CTrafficEventImpl*>(&event);
  if (!e || e->GetRouteValues()[0] < 0) return;
  CMapServiceScope scope(this);
  int32 corners[4];
  ToDeviceCorners(area, corners, false);
  const recti rect(corners[0], corners[1], corners[2], corners[3], true);
  CNavigationSys::TRouteTrafficEvent shown;
  const int32* values = e->GetRouteValues();
  shown.route = values[0];
  shown.pathLink = values[1];
  shown.angle = float(values[2] * 3.14159265358979323846 / 180.0);
  // The event's middle along the route, else its own position.
  const bool middle = e->m_Middle.x != -1 || e->m_Middle.y != -1;
  shown.longitude = middle ? e->m_Middle.x / 100000.0 : e->GetPosition().GetLongitude();
  shown.latitude = middle ? e->m_Middle.y / 100000.0 : e->GetPosition().GetLatitude();
  // Left, top, right, bottom as the walk wrote them.
  const TRouteTrafficEvent walked = e->GetRouteEvent();
  for (int i = 0; i < 4; ++i) shown.extent[i] = walked.box[i];
  m_pSceneMgr->GetNavigationSys().CenterOnTrafficEvent(shown, InstructionLevel(level), rect, animation, listener);
}
