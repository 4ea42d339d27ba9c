/*
 * Answers what the building and landmark resources ask of the scene, and loads, culls and frees
 * the building records of map tiles. Questions about the camera, layers, route and tiles go to the
 * scene manager's parts, with a fixed default where a part is absent. Landmark icons pass through
 * one shared conversion from request to draw structure, whether they are measured, drawn or named.
 * The buildings loader hangs a record on each tile node it loads and is named as that record's
 * owner, which the tile lookup checks before it hands the record out. Data sets are announced to
 * the buildings resource and must be forgotten there before they are deleted.
 */
#include "Engine/Managers/SceneMapResExt.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/JSRClient.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapVBO.h"
#include "Engine/MapResExt/Buildings.h"
#include "Engine/MapResExt/MapResExtMgr.h"
#include "Engine/Graphics/EngineRenderer.h"
#include "Engine/Landmarks/LandmarkAlerts.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

bool CSceneMapResExt::GetViewRect(recti& rect) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!mc) return false;
  mc->GetVisibleRect(rect, false);
  return true;
}

// Only the two codes in the table are tied to a scene layer. A name not listed counts as visible,
// while a listed one counts as hidden when there is no scene.
bool CSceneMapResExt::IsLayerVisible(const char* name) {
  static const struct {
    const char* code;
    int32 layer;
  } kLayers[] = {{"3DBL", 16}, {"3DOL", 17}};
  for (const auto& l : kLayers)
    if (std::strcmp(l.code, name) == 0) return m_pScene && m_pScene->GetLayerVisibility(3, l.layer, uint32(-1));
  return true;
}

bool CSceneMapResExt::IsTerrainMode() { return m_pScene && (m_pScene->GetSatelliteMode() & 1u) != 0; }

void CSceneMapResExt::GetTerrainHeights(int32& low, int32& high) {
  // Both heights are cleared first, so a caller without terrain data reads 0 and 0.
  low = high = 0;
  const CSatelliteData* terrain = m_pScene ? m_pScene->GetWorldMap().satellite.get() : nullptr;
  if (!terrain) return;
  low = int32(terrain->GetTerrainValueA());
  high = int32(terrain->GetTerrainValueB());
}

bool CSceneMapResExt::ViewPolygonMeets(const recti& r) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  return mc && mc->IsRectInFootprintPolygon(r);
}

// Only the low 16 bits of the variant are kept: 0x00020005 gives 5.
int32 CSceneMapResExt::GetDisplayVariant() { return int32(tq7Platform::GetAppVariant() & 0xFFFF); }

bool CSceneMapResExt::GetUseHardware() {
  // Existence is tested before the static data is asked for its manager. With neither present,
  // hardware use is assumed.
  tq7Api::CServicesManager* manager = CStaticData::Exists() ? CStaticData::GetServicesManager() : nullptr;
  return !manager || manager->GetUseHardware();
}

tq7Api::ILandmarkStoreManager* CSceneMapResExt::TLandmarkDisplay::GetStoreManager() {
  CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
  CJSRClient* client = server ? server->GetClient() : nullptr;
  return client ? &client->GetLandmarkStoreMgr() : nullptr;
}

tq7Api::ILandmarkStoresSelection* CSceneMapResExt::TLandmarkDisplay::GetDisplaySelection() {
  CMapService* service = m_pScene ? m_pScene->GetCurrentMapService() : nullptr;
  return service ? &service->GetLandmarkStores() : nullptr;
}

int32 CSceneMapResExt::TLandmarkDisplay::GetDisplayMode(int32 storeId) {
  CMapService* service = m_pScene ? m_pScene->GetCurrentMapService() : nullptr;
  return service ? service->GetLandmarkDisplayCustomization().GetDisplayMode(storeId) : 0;
}

bool CSceneMapResExt::TLandmarkDisplay::HasMapController() { return m_pScene && m_pScene->GetMapController(); }

bool CSceneMapResExt::TLandmarkDisplay::IsRectVisible(const recti& r) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  return mc && mc->IsRectVisible(r, false);
}

bool CSceneMapResExt::TLandmarkDisplay::IsAboveAltitudeThreshold() {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  return mc && mc->IsAboveAltitudeThreshold();
}

bool CSceneMapResExt::TLandmarkDisplay::IsLandmarkLayerVisible() {
  return m_pScene && m_pScene->GetLayerVisibility(3, 6, uint32(-1));
}

// Fills the draw structure shared by measuring, drawing and naming an icon. It fails without a
// camera or when the point does not project to the screen, and the structure is then only partly
// filled and must not be used.
bool CSceneMapResExt::TLandmarkDisplay::PointOf(const TLandmarkIconRequest& request, TPoiDrawStructure& s,
                                                vec2& screen) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!mc) return false;
  // The draw structure and the camera take 1/32 map units, so a request at x = 100 becomes 3200.
  s.m_x = request.position.x * 32;
  s.m_y = request.position.y * 32;
  if (!mc->GetCamera().TransformToScreenS(vec2i(s.m_x, s.m_y), screen)) return false;
  // The structure keeps a pointer to the caller's variable, so that variable must live as long as
  // the structure is in use; the callers below keep both as locals of one function.
  s.m_pScreenPos = &screen;
  s.m_side = request.mode;
  s.m_bWasShown = 1;
  s.m_iconId = request.icon;
  s.m_badgeNumber = request.number;
  s.m_styleSize = -1;
  s.m_objectId = request.pickNumber;
  s.m_layer = kLayerLMK;
  s.m_bNoCollision = request.force ? 1 : 0;
  return true;
}

// Gets the icon's rectangle by sending it through the same drawing call as a real icon, with
// drawing switched off, so that measured and drawn icons share one placement path. The request is
// built here from the item, whereas the drawing call below receives a finished one.
bool CSceneMapResExt::TLandmarkDisplay::MeasureIcon(const CLandmarkItem& item, rectf& out) {
  CLabelMgr* labels = m_pScene ? m_pScene->GetLabelMgr() : nullptr;
  CLandmarkRes* res = m_pScene ? static_cast<CLandmarkRes*>(m_pScene->GetMapResExtMgr().GetResource(CLandmarkRes::kKind))
                               : nullptr;
  if (!labels || !res) return false;
  TLandmarkIconRequest request;
  res->FillIconRequest(*this, item, false, request);
  TPoiDrawStructure s;
  vec2 screen;
  if (!PointOf(request, s, screen)) return false;
  s.m_bDraw = 0;
  return labels->DrawPoi(s, &out, false, true);
}

bool CSceneMapResExt::TLandmarkDisplay::DrawItemIcon(const TLandmarkIconRequest& request, rectf& out) {
  CLabelMgr* labels = m_pScene ? m_pScene->GetLabelMgr() : nullptr;
  TPoiDrawStructure s;
  vec2 screen;
  // The opacity is set only after the conversion succeeds, as the shared conversion does not carry
  // it over from the request.
  if (!labels || !PointOf(request, s, screen)) return false;
  s.m_alpha = request.opacity;
  return labels->DrawPoi(s, &out, true, true);
}

int32 CSceneMapResExt::TLandmarkDisplay::PlaceItemName(const CLandmarkItem& item, const TLandmarkIconRequest& request,
                                                       const rectf& icon, int32 lastPosition) {
  CLabelMgr* labels = m_pScene ? m_pScene->GetLabelMgr() : nullptr;
  const tq7Api::IString& name = item.GetLandmark().GetName();
  TPoiDrawStructure s;
  vec2 screen;
  // An item with an empty name, or one whose point is not on the screen, gets position 0 and no
  // text is attempted.
  if (!labels || name.GetLength() == 0 || !PointOf(request, s, screen)) return 0;
  // The text's rectangle is required by the call but not passed on; the caller gets only the
  // chosen position.
  rectf placed;
  return labels->DrawPoiText(name.GetBuffer(), s, lastPosition, -1, icon, &placed, 0, false);
}

void CSceneMapResExt::TLandmarkDisplay::ReserveItemIcon(const rectf& icon) {
  if (CLabelMgr* labels = m_pScene ? m_pScene->GetLabelMgr() : nullptr)
    labels->ReserveRect(recti(int32(std::floor(icon.left)), int32(std::floor(icon.top)), int32(std::ceil(icon.right)),
                              int32(std::ceil(icon.bottom))),
                        1);
}

bool CSceneMapResExt::TLandmarkDisplay::IsBeyondHorizon(const vec2i& p) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  // The horizon test applies only below the altitude threshold; above it no point is reported as
  // beyond the horizon.
  return mc && !mc->IsAboveAltitudeThreshold() && mc->GetTileDisplay().IsBeyondHorizon(p, 6);
}

void CSceneMapResExt::TLandmarkDisplay::DrawAlertFan(const vec2i* fan, const vec2* uv, uint32 count, uint32 colour) {
  IEngineRenderer* r = m_pScene ? m_pScene->GetRenderer() : nullptr;
  CLabelMgr* labels = m_pScene ? m_pScene->GetLabelMgr() : nullptr;
  // Three points are the least that make a fan, and 16 is the size of the local array below.
  if (!r || !labels || !fan || count < 3 || count > 16) return;
  const int32 texture = labels->GetIconTextureId(CLandmarkAlerts::kCircleTexture, vec2i(512, 512), false);
  // The texture is fetched before any renderer state is touched, so leaving here needs no
  // clean-up.
  if (texture == -1) return;
  // The ground takes map units: the fan's 1/32 units rounded.
  vec2i points[16];
  // Adding 16 before the shift rounds to the nearest unit: 47 gives 1 and 48 gives 2.
  for (uint32 i = 0; i < count; ++i) points[i] = vec2i((fan[i].x + 16) >> 5, (fan[i].y + 16) >> 5);
  // Drawn on the map's ground between the labels' screen drawing.
  r->SetScreenProjection(0);
  // The state pushed here must be popped on the way out. Colour and projection are set back by
  // hand after the pop, because the labels that follow draw in screen projection with plain white.
  r->PushState();
  r->GetAtlasHost()->SetActiveTexture(uint32(texture));
  r->EnableState(32);
  r->EnableState(256);
  r->SetColor(colour, 1);
  r->DrawGroundShape(IEngineRenderer::eGroundFan, points, count, nullptr, 0, uv);
  r->PopState();
  r->SetColor(0xFFFFFFFFu, 1);
  r->SetScreenProjection(1);
}

// The extension passed in is not looked at: the labels of the extensions are dropped together.
void CSceneMapResExt::DropLabels(IMapResExt*) {
  if (CLabelMgr* labels = m_pScene ? m_pScene->GetLabelMgr() : nullptr) labels->RemoveExtensionLabels();
}

bool CSceneMapResExt::HasCurrentMap() { return m_pScene && m_pScene->GetCurrentMap() != nullptr; }

// Straight-line distance in map units from the eye to a point. The height is the middle argument
// and is compared with the eye's y, while the argument y is compared with its z. With the eye at
// (3200, 1600, 6400), that is (100, 50, 200), the point x 130, height 10, y 200 is 50 away.
float CSceneMapResExt::GetCameraDistance(float x, float height, float y) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!mc) return 0.0f;
  // the eye in map units: camera x east, y up, z north
  const vec3i& eye = mc->GetCamera().GetPosition();
  const double dx = double(x) - eye.x / 32.0, dy = double(y) - eye.z / 32.0, dz = double(height) - eye.y / 32.0;
  return float(std::sqrt(dx * dx + dy * dy + dz * dz));
}

int32 CSceneMapResExt::GetApproxDistance(const vec2i& point) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  return mc ? mc->GetCamera().GetGroundDistance(point) : 0;
}

int32 CSceneMapResExt::GetCameraMode() {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  return mc ? mc->GetCamera().GetMode() : 0;
}

float CSceneMapResExt::GetCameraTilt() {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  // The camera's angle is in radians and is turned into degrees here.
  return mc ? float(mc->GetCamera().GetAngle(C3DCamera::eAxeX) * 57.29577951308232) : 0.0f;
}

int32 CSceneMapResExt::GetControllerLevel() {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  return mc ? mc->GetLevel() : 0;
}

// The limit is the distance from the eye to the ground at the view's centre plus one percent: 1000
// gives 1010. Without a controller there is no limit.
int32 CSceneMapResExt::GetBuildingDistanceLimit() {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  if (!mc) return 0x7FFFFFFF;
  vec2i centre;
  mc->GetViewCentre(centre);
  const double limit = std::round(1.01 * GetCameraDistance(float(centre.x), 0.0f, float(centre.y)));
  // The bound is tested while the value is still a double, since converting one that does not fit
  // an int32 is undefined.
  return limit >= 2147483647.0 ? 0x7FFFFFFF : int32(limit);
}

bool CSceneMapResExt::IsRectVisible(const recti& rect, bool wide) {
  CMapController* mc = m_pScene ? m_pScene->GetMapController() : nullptr;
  // The flag is inverted on its way to the controller: a wide test passes false, as the landmarks'
  // own visibility test above does.
  return mc && mc->IsRectVisible(rect, !wide);
}

// Returns -1 without a navigation service, 0 when no route is followed or the service has no data
// for it, and 1 once the display was refreshed.
int32 CSceneMapResExt::RefreshFollowedRoute() {
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  if (!service) return -1;
  const uint32 route = m_pScene->GetNavigationSys().GetRouteIndex();
  if (route == CNavigationSys::kNoRoute || !service->GetRouteInstanceData(route)) return 0;
  service->RefreshRouteDisplay(route);
  return 1;
}

// Each lock needs its matching unlock below, on the same thread. With no scene both do nothing, so
// the pair stays balanced.
void CSceneMapResExt::LockMapData() {
  if (m_pScene) m_pScene->GetCriticalSection()->Lock();
}

void CSceneMapResExt::UnlockMapData() {
  if (m_pScene) m_pScene->GetCriticalSection()->Unlock();
}

// The stream reads from the block buffer, a member, which is destroyed only after this body has
// run.
CSceneMapResExt::~CSceneMapResExt() { delete m_pBlockStream; }

uint32 CSceneMapResExt::GetVisibleTileCount() {
  CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr;
  return map ? map->GetVisibleTiles().size() : 0;
}

TBuildingNodeData* CSceneMapResExt::GetVisibleTile(uint32 index, uint32& tileId) {
  // The id is 0 for an index out of range. For a tile that exists it is filled in even when null
  // is returned because its buildings are absent or belong to another loader.
  tileId = 0;
  CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr;
  if (!map || index >= map->GetVisibleTiles().size()) return nullptr;
  CQTreeNode* node = map->GetVisibleTiles()[index];
  tileId = node->GetTileId();
  // only the scene's own loader keeps TBuildingNodeData records
  if (!m_pLoader || node->GetBuildingsOwner() != m_pLoader) return nullptr;
  return static_cast<TBuildingNodeData*>(node->GetBuildingData());
}

void CSceneMapResExt::BeginBuildings() {
  if (m_pLandmarks) m_pLandmarks->BeginBuildings();
}

void CSceneMapResExt::EndBuildings() {
  if (m_pLandmarks) m_pLandmarks->EndBuildings();
}

void CSceneMapResExt::DrawModel(CBuildingItem* item, int32) {
  // The type test is what makes the downcast below valid; other building items are ignored here.
  if (!m_pLandmarks || !item || item->GetType() != CBuildingItem::kLandmark) return;
  CBuildings* buildings =
      dynamic_cast<CBuildings*>(m_pScene->GetMapResExtMgr().GetResource(CBuildings::kKind));
  m_pLandmarks->Draw(*static_cast<C3DLandmarkItem_v2*>(item), buildings);
}

void CSceneMapResExt::DrawOutlineBuffers() {
  CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr;
  CSceneVBOScene& vbo = m_pScene->GetVBOScene();
  // The tile list must not be empty, as its raw array and count are handed over in one call.
  if (!map || !vbo.GetVBORenderer() || map->GetVisibleTiles().empty()) return;
  CBuildingsVBO::RenderBuildings(&vbo, map->GetVisibleTiles().data(), int32(map->GetVisibleTiles().size()));
}

// Reads a tile's buildings block into the shared buffer and returns a stream over it. The stream
// stays owned by this object and is valid only until the next call or the destructor, so the
// caller must neither delete nor keep it. Null means there is no block or it could not be read.
tq7PStream* CSceneMapResExt::OpenBuildingsBlock(uint32 tileId, uint64& blockStart) {
  blockStart = 0;
  // The old stream goes first, because resizing the buffer may move the bytes it reads from. The
  // pointer is cleared so that the early returns below leave nothing to delete twice.
  delete m_pBlockStream;
  m_pBlockStream = nullptr;
  CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr;
  CQTreeNode* node = map ? map->FindCachedNode(tileId, false) : nullptr;
  // The tile must already be in the map's cache. A marker of 0xFFFFFFFF or a size of 0 ends the
  // call before any read.
  if (!node || node->m_buildingMarker == 0xFFFFFFFFu || !node->m_buildingSize) return nullptr;
  if (!m_block.resize(node->m_buildingSize)) return nullptr;
  const int32 got = map->GetMapDB().ReadMapData_Offbrd(tileId, m_block.data(), node->m_buildingOffset,
                                                       node->m_buildingSize, kMDT_TileBlock, false,
                                                       CQTMap::IsMainThread(), nullptr);
  // A short read is refused as a whole: 4000 bytes of a 4096-byte block give null, so no parser
  // sees a stale tail.
  if (got <= 0 || uint32(got) != node->m_buildingSize) return nullptr;
  m_pBlockStream = new tq7PBinMem(m_block.data(), m_block.size());
  return m_pBlockStream;
}

bool CSceneBuildingsLoader::LoadBuildings(CQTMapMgr* map, tq7PStream* section, uint32 size, CBuildingDataset*& out) {
  return CBuildingDataset::LoadBuildingsRes(map, section, size, out);
}

CBuildings* CSceneBuildingsLoader::Resource() const {
  // The resource is looked up on each call and not kept, so a resource that comes or goes later is
  // noticed.
  return m_pExtras ? dynamic_cast<CBuildings*>(m_pExtras->GetResource(CBuildings::kKind)) : nullptr;
}

bool CSceneBuildingsLoader::PushCurrent(CBuildingDataset* dataset) {
  CBuildings* buildings = Resource();
  // With no buildings resource there is nobody to tell, and that counts as success.
  return !buildings || buildings->PushDataset(dataset);
}

void CSceneBuildingsLoader::DestroyBuildings(CBuildingDataset* dataset) {
  // The resource must drop its pointer before the data set is deleted, or it would be left
  // pointing at freed memory.
  if (CBuildings* buildings = Resource()) buildings->ForgetDataset(dataset);
  delete dataset;
}

namespace {
// The building data set registered for the map's id in its scene, or null when the map, its scene
// or the data set is absent.
CBuildingDataset* MapDataset(CQTMapMgr* map) {
  CMapScene* scene = map ? map->GetScene() : nullptr;
  CBuildingDataset* dataset = nullptr;
  if (scene) scene->GetMultiMapMgr().GetMapData(map->GetMapId(), nullptr, &dataset);
  return dataset;
}
}  // namespace

// Builds the tile's building record or loads an existing one again in place. Returns 0 on success
// and also for a map without buildings, otherwise one of the node's error codes. A new record is
// attached to the node only once loading and the vertex list have both succeeded.
int32 CSceneBuildingsLoader::LoadTileBuildings(CQTMapMgr* map, CQTreeNode& node, const uint8* block, uint32 size) {
  CBuildingDataset* dataset = MapDataset(map);
  if (!dataset || !m_pScene) return 0;  // a map without buildings
  auto* data = static_cast<TBuildingNodeData*>(node.GetBuildingData());
  const bool fresh = data == nullptr;
  if (fresh) data = new (std::nothrow) TBuildingNodeData();
  if (!data) {
    TQ7_RAISE(CQTreeNode::kTE_Object, 0, u"" __FILE__);
    return CQTreeNode::kTE_Object;
  }
  data->rect = node.GetRect();
  if (!dataset->LoadTileBlock(m_pScene, block, size, *data) || !CBuildingDataset::BuildVertexList(*data)) {
    // A record that was already attached is taken off the node before it is freed, so the node
    // never points at freed memory. A new one was not attached yet.
    if (!fresh) node.SetBuildings(nullptr, nullptr, nullptr);
    CBuildingDataset::FreeNodeData(data);
    delete data;
    return CQTreeNode::kTE_Read;
  }
  // The vertex list is part of the record, so the node's two pointers must be set and cleared
  // together. From here the record lives until it is released or a later reload fails.
  node.SetBuildings(this, data, &data->vertexList);
  return 0;
}

bool CSceneBuildingsLoader::IsTileShownElsewhere(uint32 mapId, const CQTreeNode& tile) {
  CJSRServer* server = CStaticData::Exists() ? CStaticData::GetJSRServer() : nullptr;
  const CJSRClient* client = server ? server->GetClient() : nullptr;
  // Without a client no other map service can be using the tile, so the answer is false.
  return client && client->IsTileUsedByOtherMapService(mapId, &tile);
}

bool CSceneBuildingsLoader::HasTileDataset(CQTMapMgr* map) { return MapDataset(map) != nullptr; }

bool CSceneBuildingsLoader::NeedsTileReload(CQTMapMgr*, CQTreeNode& node) {
  auto* data = static_cast<TBuildingNodeData*>(node.GetBuildingData());
  // A record with a capacity of 0 is not checked for reloading.
  return m_pScene && data && data->capacity && CBuildingDataset::NeedsNodeReload(m_pScene, data);
}

bool CSceneBuildingsLoader::DropTileOutlines(CQTMapMgr*, CQTreeNode& node) {
  auto* data = static_cast<TBuildingNodeData*>(node.GetBuildingData());
  return m_pScene && data && CBuildingDataset::DropOutlines(m_pScene, data);
}

bool CSceneBuildingsLoader::CullTileBuildings(CQTMapMgr* map, CQTreeNode& node) {
  CBuildingDataset* dataset = MapDataset(map);
  auto* data = static_cast<TBuildingNodeData*>(node.GetBuildingData());
  // the tile's buildings changed since its buffers were last built
  const bool changed = node.GetVBOBuildFlag(kVBO_Buildings) != 0;
  // With no data set, record or scene there is nothing to cull and the answer is true; otherwise
  // the data set's own result is returned.
  return !dataset || !data || !m_pScene || dataset->CullNode(m_pScene, data, changed);
}

// The node is cleared before the record is freed, and clearing is harmless for a tile without
// buildings. The record's contents are freed first, then the record itself.
void CSceneBuildingsLoader::ReleaseTileBuildings(CQTreeNode& node) {
  auto* data = static_cast<TBuildingNodeData*>(node.GetBuildingData());
  node.SetBuildings(nullptr, nullptr, nullptr);
  if (!data) return;
  CBuildingDataset::FreeNodeData(data);
  delete data;
}
