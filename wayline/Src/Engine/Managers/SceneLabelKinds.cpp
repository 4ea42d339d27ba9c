// The label kinds the scene provides: country names, route waypoints and
// the world map's square labels, and the square labels' host.
#include "Engine/Managers/SceneLabelKinds.h"

#include <cmath>
#include <deque>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/MapRes/WorldMap/WwmReader.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/StringRes/LanguageFile.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/LanguageCode.h"

namespace {

// The globe's record of a world-sphere label; null for other layers or
// without the record.
CWorldSphere::TLabel* GlobeRecord(CSceneMgr& scene, const TLabelItemBase& label) {
  if (label.m_nLayer != kLayerSCIT) return nullptr;
  CWorldSphere& sphere = scene.GetWorldMap().sphere;
  std::deque<CWorldSphere::TLabel>& records = sphere.Labels();
  // The label's index is its place in the sphere's record list. The bounds test covers a label
  // that outlives a list which has since become shorter.
  return label.m_nIndex < records.size() ? &records[label.m_nIndex] : nullptr;
}

// A screen coordinate in 16.16 fixed point, held to the int32 range.
int32 Fixed(float v) {
  // The arithmetic runs in double so that large values can be compared before the conversion. 10.5
  // becomes 688128, while 32768 would be one past the largest int32 and is held at 2147483647.
  const double f = std::floor(double(v) * 65536.0 + 0.5);
  return f >= 2147483647.0 ? 2147483647 : f <= -2147483648.0 ? int32(-2147483647 - 1) : int32(f);
}

// The square of a world-map label among the shown loaded squares, and the
// record kind of its label (0 cities, 3 waters); null for other layers.
CSquareData* LabelSquare(CSceneMgr& scene, const TLabelItemBase& label, uint32& kind) {
  // The kind is written only for the two square layers; for other labels the caller's value stays.
  if (label.m_nLayer != kLayerWCIT && label.m_nLayer != kLayerWWAT) return nullptr;
  // For these labels the map id field holds the index of a square, not of a map, which is what the
  // search below compares.
  kind = label.m_nLayer == kLayerWCIT ? 0 : 3;
  for (CSquareData* s : scene.GetWorldMap().data.Visible())
    if (s && s->IsLoaded() && int32(s->GetIndex()) == label.m_nMapId) return s;
  return nullptr;
}

// What a square's label collection asks of the scene: the installed maps'
// countries, the world-map names, the low-altitude test and the label list.
class CSquareLabelHost final : public CSquareData::ILabelHost {
 public:
  CSquareLabelHost(CSceneMgr& scene, CTQ7WwmReader& reader) : m_scene(scene), m_reader(reader) {}
  bool ChecksInstalledMaps() override { return m_scene.GetCurrentMap() != nullptr && m_scene.ShowsMapLayers(); }
  bool HasCountry(int32 country) override {
    // Negative numbers and 255 upwards are turned away first, so the cast to uint8 below cannot
    // change the number.
    if (country < 0 || country > 254) return false;
    CQTMapMgr* map = m_scene.GetCurrentMap();
    const CTQ7MapInfo* info = map ? map->GetMapDB().GetMapInfo() : nullptr;
    // The current map is asked first, and the installed maps are searched only if it does not
    // contain the country.
    if (info && info->HasCountry(uint8(country))) return true;
    CInstalledMapsList* installed = m_scene.GetInstalledMaps();
    if (!installed) return false;
    bool found = false;
    installed->FindMapByCountry(uint32(country), found);
    // Country 189 also counts as present when only 188 is found among the installed maps.
    if (!found && country == 189) installed->FindMapByCountry(188, found);
    return found;
  }
  bool GetString(uint32 offset, bool mainDatabase, wchar* buffer, uint32 capacity) override {
    if (!buffer || capacity == 0) return false;
    // The name is read into a buffer of the reader's full name length and then cut to the caller's
    // capacity, so a short caller buffer is never overrun.
    wchar name[CTQ7WwmReader::kNameUnits];
    // Ending the buffer before the read makes a read that writes nothing come out as an empty
    // string; the ending set after the read bounds the copy loop.
    name[0] = 0;
    const bool ok = m_reader.ReadMultilanguageString(offset, name, mainDatabase, true);
    name[CTQ7WwmReader::kNameUnits - 1] = 0;
    uint32 n = 0;
    // One place is kept for the terminator: a capacity of 4 takes at most 3 characters.
    for (; n + 1 < capacity && name[n]; ++n) buffer[n] = name[n];
    buffer[n] = 0;
    return ok;
  }
  bool IsAtLowAltitude() override {
    CMapController* mc = m_scene.GetMapController();
    return mc && mc->IsBelowLowAltitude();
  }
  // The caller gives the label away in either case: the label manager receives it, or it is
  // deleted here so that it does not leak.
  void AddLabel(TLabelItemBase* label) override {
    if (CLabelMgr* labels = m_scene.GetLabelMgr())
      labels->AddLabel(label);
    else
      delete label;
  }
  // The cache is the reader's own, so its contents outlast this host.
  uint8* CountryCache() override { return m_reader.m_CountryCache; }

 private:
  CSceneMgr& m_scene;
  CTQ7WwmReader& m_reader;
};

}  // namespace

void CSceneMgr::TWorldDataHost::CollectSquareLabels(CSquareData& square, CTQ7WwmReader& reader) {
  // The host exists only during this call, so the square must not keep a pointer to it.
  CSquareLabelHost host(*m_pScene, reader);
  square.CollectLabels(host);
}

void CSceneLabelKinds::CollectWorldLabels(CLabelMgr&) { m_pKindsScene->GetWorldMap().CollectLabels(); }

bool CSceneLabelKinds::IsCountryLabelVisible(const TLabelItemBase& label) {
  // Country names end at style level 71. The cheap level test runs first and spares the anchor
  // test at closer views.
  return GetStyleLevel() < 71 && IsCountryAnchorVisible(label.m_WorldPos);
}

bool CSceneLabelKinds::IsCountryAnchorVisible(const vec2i& position) {
  return CLabelMgr::IsLabelAnchorVisible(position, m_pKindsScene->GetMapController(), m_pKindsScene->IsGlobeMode()) !=
         0;
}

int32 CSceneLabelKinds::GetMapServiceCount() {
  const CJSRServer* server = m_pKindsScene->GetJSRServer();
  return server ? int32(server->GetMapServiceCount()) : 0;
}

int32 CSceneLabelKinds::GetStyleLevel() {
  const CRenderStyleMgr* styles = m_pKindsScene->GetRenderStyleMgr();
  return styles ? styles->GetLevelStep() : 0;
}

bool CSceneLabelKinds::ShowsCityLabels() {
  const CRenderStyleMgr* styles = m_pKindsScene->GetRenderStyleMgr();
  // Without a style manager city labels are shown.
  return !styles || styles->IsZoomValueBelow104();
}

bool CSceneLabelKinds::IsMapLanguageUnknown() {
  TLanguageCode code;
  m_pKindsScene->GetLanguage(code, false);
  // The code qaa belongs to the range that ISO 639 reserves for local use, so it names no real
  // language and can stand for an unknown one.
  return code == TLanguageCode("qaa");
}

void CSceneLabelKinds::GetLocalizedString(uint32 id, tq7PWString& out) {
  const wchar* s = m_pKindsScene->GetUIStrings().GetLocalizedString(id);
  // A missing string empties the output, so that text from an earlier call does not remain in it.
  if (s)
    out.Assign(s);
  else
    out.Empty();
}

const wchar* CSceneLabelKinds::GetPlaceholderText() { return CLanguageFile::PlaceholderText(); }

void CSceneMgr::TGlobeHost::CleanLabels() {
  if (m_pScene->m_pLabelMgr) m_pScene->m_pLabelMgr->ClearLabels(false);
}

void CSceneMgr::TGlobeHost::AddLabel(uint32 index, const tq7PWString& name, int32 population) {
  CLabelMgr* labels = m_pScene->m_pLabelMgr;
  std::deque<CWorldSphere::TLabel>& records = m_pScene->m_worldMap.sphere.Labels();
  // The index must name an existing record and fit the label's 16-bit field; 65534 is the highest
  // accepted.
  if (!labels || index >= records.size() || index >= 0xFFFF) return;
  const CWorldSphere::TLabel& record = records[index];
  TLabelNode* label = new TLabelNode;
  label->m_nLayer = kLayerSCIT;
  label->m_nSubType = 0;
  label->m_nIndex = uint16(index);
  label->m_bCapital = 1;
  // The rank is held to one byte: 300 becomes 255 and -5 becomes 0. A bare cast would turn 300
  // into 44.
  label->m_nRank = uint8(population > 255 ? 255 : population < 0 ? 0 : population);
  label->m_pText = name.GetString();
  // For globe labels the world position field holds screen coordinates in 16.16 fixed point.
  // FollowGlobeLabel has to renew them as the globe moves.
  label->m_WorldPos = vec2i(Fixed(record.sx), Fixed(record.sy));
  labels->AddLabel(label);
}

bool CSceneLabelKinds::FollowGlobeLabel(TLabelItemBase& label) {
  CWorldSphere::TLabel* record = GlobeRecord(*m_pKindsScene, label);
  // False means that the label has no place on the screen now: its record is gone, the globe is
  // not showing or the record is not marked as shown. The old position then stays in the label.
  if (!record || !m_pKindsScene->IsGlobeMode() || !(record->flags & CWorldSphere::kShown)) return false;
  label.m_WorldPos = vec2i(Fixed(record->sx), Fixed(record->sy));
  return true;
}

bool CScenePassHost::WorldToScreen(const vec2i& map, vec2& screen) {
  const CMapController* controller = m_pPassScene->GetMapController();
  vec2i s;
  // The output is written only after a successful transform.
  if (!controller || !controller->GetCamera().TransformToScreen(map, s)) return false;
  screen = vec2(float(s.x), float(s.y));
  return true;
}

bool CScenePassHost::ScreenToWorld(const vec2i& screen, vec2i& map) {
  const CMapController* controller = m_pPassScene->GetMapController();
  return controller && controller->GetCamera().TransformToWorld(vec2(float(screen.x), float(screen.y)), map, 0.f);
}

bool CScenePassHost::GetAreaOutline(const TLabelItemBase& item, const vec2i*& points, int32& count) {
  const TLabelArea* area = dynamic_cast<const TLabelArea*>(&item);
  // The outline is lent, not copied: the pointer leads into the area's own data. Labels of other
  // kinds give null and a count of 0.
  points = area && area->m_pArea ? area->m_pArea->m_pPoints : nullptr;
  count = points ? int32(area->m_pArea->m_numPoints) : 0;
  return points != nullptr;
}

// Camera modes are reduced to two values, 0 for mode zero and 1 for everything else;
// ClipOutlineToView chooses its clip shape by this.
int32 CScenePassHost::GetCameraMode() { return m_pPassScene->IsCameraModeZero() ? 0 : 1; }

bool CScenePassHost::ClipOutlineToView(const vec2i* points, int32 count, tq7std::vector<vec2i>& out) {
  // False means that memory ran out or the view shape is degenerate. An outline wholly outside the
  // view gives true with an empty list, so callers must look at both.
  out.clear();
  const CMapController* mc = m_pPassScene->GetMapController();
  // Without a controller there is nothing to clip against, and the whole outline is passed on.
  if (!mc) return out.assign(points, points + count);
  const CMapController::TViewFootprint& f = mc->GetFootprint();
  recti bounds;
  bounds.SetFromPoints(points, uint32(count));
  // every cut adds at most one point per side of the clip shape
  const int32 capacity = count + 16;
  tq7std::vector<vec2i> a, b;
  if (!a.resize(uint32(capacity)) || !b.resize(uint32(capacity))) return false;
  const vec2i* result = nullptr;
  int32 n = 0;
  // Camera mode 1 clips against the footprint's rectangle; the other mode needs its four-sided
  // shape, given as five points for four edges.
  if (GetCameraMode() == 1) {
    n = tq7PGeometry2D::ClipPolygonToRect(points, count, bounds, a.data(), b.data(), capacity, f.rect, &result, true);
  } else {
    // Two equal neighbouring corners make an edge without direction, for which no inner side can
    // be told.
    for (int32 i = 0; i < 4; ++i)
      if (f.pts[i] == f.pts[i + 1]) return false;  // a degenerate view volume
    vec2i centre(0, 0);
    // Each corner is divided before adding, so four large coordinates cannot overflow the sum. The
    // truncation moves the centre by at most 3 units, which matters little for a side test.
    for (int32 i = 0; i < 4; ++i) centre = vec2i(centre.x + f.pts[i].x / 4, centre.y + f.pts[i].y / 4);
    // The centre lies inside the shape, so the side opposite to it is the outer one. Deriving it
    // this way works whichever way round the corners run.
    const int32 outer = -tq7PGeometry2D::GetSide(f.pts[0], f.pts[1], centre);
    n = tq7PGeometry2D::ClipPolygonToConvex(points, count, bounds, a.data(), b.data(), capacity, f.pts, 5, f.rect,
                                           &result, true, outer);
  }
  // The result may point into one of the two work buffers, so it is copied before they are
  // released. When nothing remains, out stays empty and the answer is true.
  return n <= 0 || !result || out.assign(result, result + n);
}

double CScenePassHost::GetMapScaleValue() { return m_pPassScene->GetMapScale(); }

void CScenePassHost::GetLayerColors(int32 group, int32 index, uint32& text, bool& halo, uint32& haloColor) {
  // The base class sets all three values first; each lookup below replaces its value only if the
  // layer has that property, so a partly defined layer keeps defaults for the rest.
  ILabelPassHost::GetLayerColors(group, index, text, halo, haloColor);
  const CLayerMgr* layers = m_pPassScene->GetLayerMgr();
  if (!layers || group < 0 || index < 0) return;
  const CLayerMgr::ELayerGroup g = CLayerMgr::ELayerGroup(group);
  uint32 c = 0;
  if (layers->GetLayerColor(g, uint32(index), false, c, CLayer::eColor2)) text = c;
  int32 on = 0;
  if (layers->GetLayerIntegerProperty(on, g, uint32(index), CLayer::eInteger1)) halo = on != 0;
  if (layers->GetLayerColor(g, uint32(index), false, c, CLayer::eColor3)) haloColor = c;
}

const wchar* CScenePassHost::ReadNodeName(TLabelNode& node, bool newMap) {
  (void)newMap;  // the name is read under the map's present language every time
  // A map is looked up only for a node that exists and has strings, so a non-null map also proves
  // that the node pointer used below is valid.
  CQTMapMgr* map = node.m_pNode && node.m_pNode->GetStringCount()
                       ? m_pPassScene->GetMultiMapMgr().GetMap(uint32(node.m_nMapId))
                       : nullptr;
  wchar name[TNodeLandmark::kNameSize], detail[TNodeLandmark::kNameSize];
  if (!map || !node.m_pNode->GetNameAndDetail(map, 1, name, detail, TNodeLandmark::kNameSize) || !name[0])
    return nullptr;
  CNodData::ShortenName(name);
  // Shortening can leave nothing of the name, hence a second test for an empty string.
  if (!name[0]) return nullptr;
  // The text is stored in the label node because the local buffer ends with this call. The
  // returned pointer is good only until the node's name is read again or the node is deleted.
  node.m_readName.Assign(name);
  return node.m_readName.GetString();
}

int32 CScenePassHost::GetNodeTextStyle(const TLabelNode& node) { return node.m_pNode ? node.m_pNode->category : -1; }

ILabelPassHost::TBadgeStyle CScenePassHost::GetBadgeStyle(bool selected) {
  TBadgeStyle look;
  const CMapService* service = m_pPassScene->GetCurrentMapService();
  // Without a map service the badge keeps its default look. The corner is the same for selected
  // and unselected badges; colour, size and icon differ.
  if (!service) return look;
  look.textColor = selected ? service->GetSelectedBadgeTextColor() : service->GetBadgeTextColor();
  look.textSize = selected ? service->GetSelectedBadgeTextSize() : service->GetBadgeTextSize();
  look.corner = service->GetBadgeCorner();
  look.icon = selected ? service->GetSelectedBadgeIcon() : service->GetBadgeIcon();
  return look;
}

void CScenePassHost::GetTextStyleColors(int32 style, uint32& text, uint32& outline) {
  const CRenderStyleMgr* styles = m_pPassScene->GetRenderStyleMgr();
  if (!styles) return ILabelPassHost::GetTextStyleColors(style, text, outline);
  text = styles->GetTextStyleColor(style, 0);
  outline = styles->GetTextStyleColor(style, 1);
}

bool CScenePassHost::IsLayerUnderlined(int32 group, int32 index) {
  const CLayerMgr* layers = m_pPassScene->GetLayerMgr();
  // The flag is read only if the layer has the property; a failed lookup ends the test, so an
  // unknown layer is not underlined.
  int32 on = 0;
  return layers && group >= 0 && index >= 0 &&
         layers->GetLayerIntegerProperty(on, CLayerMgr::ELayerGroup(group), uint32(index), CLayer::eInteger0) &&
         on != 0;
}

int32 CScenePassHost::GetStyleLevelValue() {
  const CRenderStyleMgr* styles = m_pPassScene->GetRenderStyleMgr();
  // A negative zoom level counts as not set and falls back to the base class, as does a missing
  // style manager.
  return styles && styles->GetZoomLevel() >= 0 ? styles->GetZoomLevel() : ILabelPassHost::GetStyleLevelValue();
}

float CScenePassHost::GetTextScaleFactor() {
  const CRenderStyleMgr* styles = m_pPassScene->GetRenderStyleMgr();
  return styles ? styles->GetSymbolScale() : 0.0f;
}

bool CScenePassHost::AreLargeIconsOn() {
  const CRenderStyleMgr* styles = m_pPassScene->GetRenderStyleMgr();
  return styles && styles->IsNavigationView();
}

uint32 CScenePassHost::GetAreaCacheColor() { return m_pPassScene->GetColorCache()[CSceneVBOScene::kAreaColours]; }

int32 CScenePassHost::GetAppId() { return int32(tq7Platform::GetAppVariant() & 0xFFFF); }

int32 CScenePassHost::GetDeviceKind() { return GetAppId(); }

bool CScenePassHost::HasUsablePosition() { return m_pPassScene->GetNavigationSys().HasUsablePosition(); }

bool CScenePassHost::IsWorldView() { return m_pPassScene->IsGlobeMode(); }

bool CScenePassHost::IsOnVisibleGlobe(const vec2& screen) {
  const CWorldSphere& sphere = m_pPassScene->GetWorldMap().sphere;
  // The position is rounded to the nearest whole pixel, halves away from zero: 10.5 becomes 11.
  return sphere.IsOnGlobe(vec2i(int32(std::lround(screen.x)), int32(std::lround(screen.y))));
}

bool CScenePassHost::GlobeToScreen(const vec2i& map, vec2& screen) {
  return m_pPassScene->GetWorldMap().sphere.ProjectPoint(map, screen);
}

bool CSceneLabelKinds::IsWorldLabelCollected(const TLabelItemBase& label) {
  // Whether a label has been collected is kept with its source data: globe labels use a flag in
  // the sphere's record, city and water labels use marks in their square.
  if (const CWorldSphere::TLabel* record = GlobeRecord(*m_pKindsScene, label))
    return (record->flags & CWorldSphere::kHanded) != 0;
  uint32 kind = 0;
  CSquareData* square = LabelSquare(*m_pKindsScene, label, kind);
  // A label whose square is no longer shown or loaded counts as not collected.
  return square && square->IsLabelCollected(kind, label.m_nIndex) != 0;
}

void CSceneLabelKinds::SetWorldLabelCollected(TLabelItemBase& label, bool on) {
  if (CWorldSphere::TLabel* record = GlobeRecord(*m_pKindsScene, label)) {
    // Only the handed flag changes; the others, such as the shown flag that FollowGlobeLabel
    // tests, must survive.
    record->flags = on ? record->flags | CWorldSphere::kHanded : record->flags & ~uint32(CWorldSphere::kHanded);
    return;
  }
  uint32 kind = 0;
  CSquareData* square = LabelSquare(*m_pKindsScene, label, kind);
  // With the square gone there is no mark left to change, so the request is dropped.
  if (!square) return;
  if (on)
    square->SetLabelCollected(kind, label.m_nIndex);
  else
    square->ClearLabelCollected(kind, label.m_nIndex);
}

bool CSceneLabelKinds::IsAboveLowAltitude() {
  CMapController* mc = m_pKindsScene->GetMapController();
  // Without a controller the view counts as being above the low altitude, in agreement with
  // IsAtLowAltitude, which then answers false.
  return !mc || !mc->IsBelowLowAltitude();
}

bool CSceneLabelKinds::HasNavigationService() { return m_pKindsScene->GetNavigationService() != nullptr; }

// The navigation service's route of the navigation system's route index.
CRouteDrawingData* CSceneLabelKinds::ShownRoute() {
  CNavigationService* service = m_pKindsScene->GetNavigationService();
  return service ? service->GetRouteDrawingData(m_pKindsScene->GetNavigationSys().GetRouteIndex()) : nullptr;
}

// The navigation service's routes, in its order, that the current map
// service shows (a route of its routes collection with the same index).
void CSceneLabelKinds::GetShownRoutes(tq7std::vector<CRouteDrawingData*>& routes) {
  // The list is emptied before anything can fail, so a missing service or view leaves no routes
  // from an earlier call.
  routes.clear();
  CNavigationService* service = m_pKindsScene->GetNavigationService();
  CMapService* view = m_pKindsScene->GetCurrentMapService();
  tq7ApiImpl::CRoutesCollection* shown = view ? view->GetRoutesCollection() : nullptr;
  if (!service || !shown) return;
  // The outer loop runs over the service's routes and so fixes the order. The inner loop stops at
  // the first match, which keeps a route from being added twice if the collection holds its index
  // more than once.
  for (uint32 id : service->GetRouteDrawingIds())
    for (int32 i = 0; i < shown->GetCount(); ++i) {
      const tq7ApiImpl::CRouteImpl* route = shown->Route(i);
      if (!route || route->GetRouteIndex() != id) continue;
      if (CRouteDrawingData* drawing = service->GetRoute(id)) routes.push_back(drawing);
      break;
    }
}

int32 CSceneLabelKinds::GetRouteKind(const CRouteDrawingData* route) { return route ? route->GetKind() : 0; }

const CRouteDrawingData* CSceneLabelKinds::GetNavigatedRoute() {
  // A route that is set but not being navigated gives null here, although ShownRoute would still
  // return it.
  return m_pKindsScene->GetNavigationSys().IsNavigationActive() ? ShownRoute() : nullptr;
}

bool CSceneLabelKinds::HoldsRoute(const CRouteDrawingData* route) {
  CNavigationService* service = m_pKindsScene->GetNavigationService();
  return service && service->HasRouteDrawing(route);
}

void CRouteWaypointLabels::RemoveWaypointLabels(const void* route) {
  // The cast from an untyped pointer is not checked, so the caller must pass the address of a
  // route drawing. A null route or missing label manager makes the call do nothing.
  if (m_pLabels && route)
    m_pLabels->RemoveWaypointLabels(static_cast<CRouteDrawingData*>(const_cast<void*>(route)), nullptr);
}

void CRouteWaypointLabels::RefreshWaypointLabels(const void* route) {
  if (m_pLabels && route)
    m_pLabels->RefreshWaypointNames(nullptr, static_cast<CRouteDrawingData*>(const_cast<void*>(route)));
}

void CScenePassHost::RaiseRefreshDeadline(int64 untilMs) { m_pPassScene->RaiseLabelRefreshDeadline(untilMs); }

bool CScenePassHost::IsLightHaloView() {
  CMapService* service = m_pPassScene->GetCurrentMapService();
  // Map service view mode 1 is enough by itself; the imagery test is needed only for other modes
  // or without a service.
  return (service && service->GetViewMode() == 1) || IsWorldImageryShown();
}

int32 CScenePassHost::GetViewLevel() {
  const CMapController* mc = m_pPassScene->GetMapController();
  return mc ? mc->GetCurrentLevel() : 0;
}

float CScenePassHost::GetAltitude() {
  const CMapController* mc = m_pPassScene->GetMapController();
  return mc ? mc->GetAltitude() : 0.0f;
}

bool CScenePassHost::IsNavigationStyle() {
  const CRenderStyleMgr* styles = m_pPassScene->GetRenderStyleMgr();
  return styles && styles->IsNavigationView();
}

bool CScenePassHost::GetRoadShape(const TLabelItemBase& item, TRoadShape& shape) {
  // The test relies on the road-name layer codes being consecutive, with kLayerRNRE lowest and
  // kLayerRNRC highest; a code added outside that range would be ignored.
  if (item.m_nLayer < kLayerRNRE || item.m_nLayer > kLayerRNRC) return false;
  const TLabelLink* label = dynamic_cast<const TLabelLink*>(&item);
  const CLink* link = label ? label->m_pLink : nullptr;
  // At least two points are needed to form a line. The shape is filled only after this test and
  // borrows the link's points without copying them.
  if (!link || !link->GetPoints() || link->GetNumPoints() < 2) return false;
  shape.country = link->m_country;
  shape.roadClass = int32(label->m_nNameKind);
  shape.points = link->GetPoints();
  shape.count = link->GetNumPoints();
  return true;
}

int32 CScenePassHost::ClipToView(vec2i* pts, int32 count) {
  const CMapController* mc = m_pPassScene->GetMapController();
  // In camera mode 1 the points come back untouched, since only a tilted view has a near edge to
  // cut at.
  if (!mc || mc->GetCamera().GetMode() == 1 || count < 1) return count;
  const CMapController::TViewFootprint& f = mc->GetFootprint();
  const vec2i &a = f.nearEdge[0], &b = f.nearEdge[1];
  // Without two distinct end points the near edge has no direction, and the shape is dropped
  // whole.
  if (a == b) return 0;
  // the far corners lie on the side kept
  const int32 drop = tq7PGeometry2D::GetSide(a, b, f.pts[1]) == 1 ? 2 : 1;
  tq7std::vector<vec2i> shape;
  // The points are copied because the clipped result is written back into pts, which would
  // otherwise be read and overwritten at once.
  if (!shape.assign(pts, pts + count)) return 0;
  // The caller's array must have room for 2 * count - 1 points, not just count: 5 points in need
  // space for 9.
  const int32 n = tq7PGeometry2D::ClipPolygonByEdge(shape.data(), count, pts, 2 * count - 1, a, b, false, drop);
  // A negative count from the clipper is turned into 0, so the caller sees an empty shape.
  return n < 0 ? 0 : n;
}

bool CScenePassHost::GetLayerIndex(int32 code, int32& index) {
  const CLayerMgr* layers = m_pPassScene->GetLayerMgr();
  int32 group = 0;
  // The index is set to 0 first, so it has a defined value without a layer manager. The group
  // found by the lookup is not passed on.
  index = 0;
  return layers && layers->GetLabelStyleIndex(code, group, index);
}

bool CScenePassHost::GetStyleFont(int32 family, int32 index, float& mm, int32& face) {
  const CRenderStyleMgr* styles = m_pPassScene->GetRenderStyleMgr();
  // Both outputs are cleared before the first possible return, so an unknown family or an index
  // out of range leaves them at 0.
  mm = 0;
  face = 0;
  if (!styles || index < 0) return false;
  using TSize = float (CRenderStyleMgr::*)(int32) const;
  using TFace = uint8 (CRenderStyleMgr::*)(int32) const;
  // Each font family has its own layer count and its own getters for size and face. The getters
  // are handed in as member pointers, so the range check stands in one place before either is
  // called.
  auto take = [&](int32 count, TSize size, TFace style) {
    if (index >= count) return false;
    mm = (styles->*size)(index);
    face = (styles->*style)(index);
    return true;
  };
  switch (family) {
    case eSymbolFont:
      return take(CRenderStyleMgr::eSymbolsLayerAll, &CRenderStyleMgr::GetSymbolTextSize,
                  &CRenderStyleMgr::GetSymbolFontStyle);
    case eCityFont:
      return take(CRenderStyleMgr::eCitiesLayerAll, &CRenderStyleMgr::GetCityTextSize, &CRenderStyleMgr::GetCityFontStyle);
    case ePoiFont:
      return take(CRenderStyleMgr::ePoisLayerAll, &CRenderStyleMgr::GetPoiTextSize, &CRenderStyleMgr::GetPoiFontStyle);
    case eAreaFont:
      return take(CRenderStyleMgr::eAreasLayerAll, &CRenderStyleMgr::GetAreaTextSize, &CRenderStyleMgr::GetAreaFontStyle);
    default:
      return false;
  }
}

bool CScenePassHost::GetScreenElement(int32& x, int32& y, int32& w, int32& h) {
  const CMapService* service = m_pPassScene->GetCurrentMapService();
  // Element 2 is also one of the three that GetAvoidRects keeps clear. The outputs are written
  // only while it is visible.
  if (!service || !service->IsScreenElementVisible(2)) return false;
  int32 area[4];
  service->GetElementArea(2, area);
  x = area[0], y = area[1], w = area[2], h = area[3];
  return true;
}

bool CScenePassHost::IsNavigationColourScheme() { return m_pPassScene->IsNavSchemeActive(); }

bool CScenePassHost::IsWorldImageryShown() { return !m_pPassScene->IsGlobeMode() && m_pPassScene->GetWorldMap().ImageryShown(); }

void CScenePassHost::DrawBeforeLabels() {
  // The static cast relies on the resource registered under this kind being a CLandmarkRes;
  // another type under the same kind would be misread.
  auto* res = static_cast<CLandmarkRes*>(m_pPassScene->GetMapResExtMgr().GetResource(CLandmarkRes::kKind));
  if (!res) return;
  // The frame is begun before the activity test, so an inactive resource is also told of it and
  // only its alerts are left out.
  res->BeginFrameDrawing();
  if (res->IsActive()) res->DrawAlerts();
}

void CSceneLabelKinds::CollectExtensionLabels(CLabelMgr& labels) {
  class TTarget : public IMapResExtLabels {
   public:
    explicit TTarget(CLabelMgr& m) : m_labels(m) {}
    bool AddLabel(CMapResExtItem* item) override {
      TLabelExt* label = new TLabelExt;
      if (!label) return false;
      const CLandmarkItem* landmark = dynamic_cast<const CLandmarkItem*>(item);
      // Landmark items bring their own layer; other extension items share the general extension
      // layer.
      label->m_nLayer = landmark ? landmark->labelClass : kLayerEXTR;
      // Items store map units; multiplying by 32 gives world units, and the flag on the next line
      // marks the position as such.
      label->m_WorldPos = vec2i(item->GetPosition()->x * 32, item->GetPosition()->y * 32);
      label->m_bWorldUnits = 1;
      label->m_pExtItem = item;
      // AddLabel's result is not used, so success is read from the growth of the label list. A
      // label that does not make the list longer is reported as not added.
      const size_t before = m_labels.GetLabels().size();
      m_labels.AddLabel(label);
      return m_labels.GetLabels().size() > before;
    }

   private:
    CLabelMgr& m_labels;
  } target(labels);
  // The target is a local object that passes items on to the label manager, so it may be used only
  // until this call returns.
  m_pKindsScene->GetMapResExtMgr().CollectLabels(&target);
}
