// The scene's side of the flat world map: what its world data ask of the
// scene, and the view the world data are culled with.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Camera/ViewFrustum.h"
#include "Engine/Graphics/SurfaceRenderer.h"
#include "Engine/Managers/Engine.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

namespace {
// The renderer's texturing and blending state bits, and the texture owners
// of the satellite squares and the world map's squares.
const uint32 kTextureState = 32, kBlendState = 256;
const int32 kSatelliteTextures = 12, kWorldTextures = 13;

// Turns a state of the scene's renderer on or off.
void SetRendererState(IEngineRenderer* r, uint32 state, bool on) {
  // Without a renderer the request is dropped, not kept for later.
  if (!r) return;
  if (on)
    r->EnableState(state);
  else
    r->DisableState(state);
}

// A 16-bit (5-6-5) image's top-left width x height pixels as a texture of
// the renderer (rows handed over without the image's padding).
uint32 LoadImageTexture(IEngineRenderer* r, const tq7POffscreen& image, uint32 width, uint32 height, int32 owner) {
  // The size may not exceed the image's, or the row copy below would read past its pixels. The
  // depth test matters as well, since two bytes a pixel are assumed from here on.
  if (!r || !image.HasBits() || image.GetColorDepth() != 16 || width == 0 || height == 0 ||
      width > uint32(image.GetWidth()) || height > uint32(image.GetHeight()))
    return ISatTextures::kNoTexture;
  ITextureAtlasHost::TTextureParam param;
  param.width = int32(width);
  param.height = int32(height);
  param.format = 0x3100;
  const size_t row = size_t(width) * 2;
  std::vector<uint8> packed(row * height);
  // Source and target advance by different steps: at width 3 and a line size of 8 bytes, rows are
  // read from 0, 8 and 16 but written to 0, 6 and 12.
  for (uint32 y = 0; y < height; ++y)
    std::memcpy(&packed[row * y], image.GetBits() + size_t(y) * size_t(image.GetLineSize()), row);
  return r->GetAtlasHost()->LoadTexture(param, packed.data(), owner);
}
}  // namespace

// Brings the world data in line with the current map, then culls them. The refresh runs when the
// map id differs from the one remembered in m_worldDataHost, so frames on the same map go straight
// to the culling.
bool CSceneMgr::CullWorldData() {
  // A new detailed map brings its covered squares; the culling then
  // reloads the squares whose cover changed.
  CQTMapMgr* map = GetCurrentMap();
  // -1 stands for no map, so that losing the map also counts as a change and takes its database
  // and covered squares out again.
  const int32 id = map ? int32(map->GetMapId()) : -1;
  if (id != m_worldDataHost.coveredMapId) {
    m_worldDataHost.coveredMapId = id;
    // the squares the map covers read its own world-map database (none:
    // the world file alone); the country queries use the reader under the
    // scene's lock
    m_lock.Lock();
    // The stream is exchanged before the squares are rebuilt, so that the rebuild already finds
    // the new map's database. The lock covers the exchange alone and is released before the
    // rebuild.
    m_worldMap.data.SetSecondaryStream(m_worldDataHost.SecondaryWorldStream());
    m_lock.Unlock();
    m_worldMap.data.RebuildCoveredSquares();
  }
  bool changed = true;
  // The caller gets the culling's own result; what is left in changed is not passed on.
  return m_worldMap.Culling(changed);
}

int32 CSceneMgr::TWorldDataHost::CoveringMapId() {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  // Hidden map layers count as no covering map here, whereas CullWorldData compares the id of the
  // current map whether its layers are shown or not.
  return map && m_pScene->m_bShowMapLayers ? int32(map->GetMapId()) : -1;
}

tq7PStream* CSceneMgr::TWorldDataHost::SecondaryWorldStream() {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  // Stays null without a current map, which CullWorldData passes on as no secondary stream.
  tq7PBinMem* header = nullptr;
  if (map) m_pScene->GetMultiMapMgr().GetMapData(map->GetMapId(), &header, nullptr);
  return header;
}

void CSceneMgr::TWorldDataHost::DropWorldLabels() {
  if (m_pScene->m_pLabelMgr) m_pScene->m_pLabelMgr->RemoveWorldLabels();
}

// Copies the level's squares into m_covered and hands out that buffer. The pointer holds until the
// next call, which refills the same vector, and writing through it does not touch the map info's
// own list.
uint16* CSceneMgr::TWorldDataHost::CoveredSquares(uint32 level, uint32& count) {
  m_covered.clear();
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  const CTQ7MapInfo* info = map ? map->GetMapDB().GetMapInfo() : nullptr;
  // A level past the map's last one is no error: it leaves the list empty and gives a count of 0.
  if (info && level < info->GetSquareLevelCount()) {
    const uint16* squares = info->GetSquares(level);
    if (squares) m_covered.assign(squares, squares + info->GetSquareCount(level));
  }
  count = uint32(m_covered.size());
  // An empty list is reported as null, because data() of an empty vector need not be null.
  return m_covered.empty() ? nullptr : m_covered.data();
}

void CSceneMgr::TWorldDataHost::GetResourceBase(tq7PWString& path) {
  if (tq7PSystem::GetAppResBasePath(path, tq7PSystem::ertRootA, false) == tq7PSystem::ertNone) path.Empty();
}

uint32 CSceneMgr::TWorldDataHost::AppVariant() {
  return tq7Platform::GetAppVariant();
}

bool CSceneMgr::TWorldDataHost::BelowFlatColourAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  // Without a controller the view counts as low: this test then says true and AtGlobeAltitude says
  // false.
  return !mc || mc->IsBelowWorldDetailAltitude();
}

bool CSceneMgr::TWorldDataHost::AtGlobeAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsAboveAltitudeThreshold();
}

void CSceneMgr::TWorldDataHost::SetLongitudeWrap(bool on) {
  // Sets the flag on the camera itself. LongitudeWrapSetting below asks the controller instead of
  // reading this flag back.
  if (CMapController* mc = m_pScene->GetMapController()) mc->GetCamera().m_wraps = on;
}

bool CSceneMgr::TWorldDataHost::LongitudeWrapSetting() {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsWrapAround();
}

TLanguageCode CSceneMgr::TWorldDataHost::MapLanguage() {
  TLanguageCode code;
  m_pScene->GetLanguage(code, false);
  return code;
}

// The failure goes to the calling thread's error record, with the world
// data's source file.
void CSceneMgr::TWorldDataHost::RecordEngineError(int32 type, const char* source) {
  TQ7_LOG(TQ7_LOG_ERROR, "Engine error %d in %s", type, source);
  tq7PWString file;
  file.AssignUTF8(source ? source : "");
  TQ7_RAISE(type, 0, file.GetString());
}

bool CSceneMgr::TWorldDataHost::IsPointVisible(const vec2i& p) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsPointVisible(p);
}

bool CSceneMgr::TWorldDataHost::ToScreen(const vec2i& p, vec2& screen) {
  CMapController* mc = m_pScene->GetMapController();
  vec2i s;
  // On failure screen keeps its old value, so callers must look at the result first. The transform
  // gives whole pixels, so the floats carry no fraction.
  if (!mc || !mc->GetCamera().TransformToScreen(p, s)) return false;
  screen = vec2(float(s.x), float(s.y));
  return true;
}

void CSceneMgr::TWorldDataHost::SetColour(uint32 rgba) {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) r->SetColor(rgba, 1);
}

uint32 CSceneMgr::TWorldDataHost::LayerColour(const char* layer) {
  const std::string name = layer ? layer : "";
  // Three layer names map to indexes of the area layers. Another name, or null, gives -1 and ends
  // in opaque white, as does a missing layer manager or a failed colour lookup.
  const int32 index = name == "BGND" ? 0 : name == "W030" ? 9 : name == "BRD3" ? 14 : -1;
  uint32 c = 0;
  if (index < 0 || !m_pScene->m_pLayerMgr ||
      !m_pScene->m_pLayerMgr->GetLayerColor(CLayerMgr::eAreas, uint32(index), false, c, CLayer::eColor1))
    return 0xFFFFFFFFu;
  return c;
}

void CSceneMgr::TWorldDataHost::SetBlending(bool on) { SetRendererState(m_pScene->GetRenderer(), kBlendState, on); }

void CSceneMgr::TWorldDataHost::SetTexturing(bool on) {
  SetRendererState(m_pScene->GetRenderer(), kTextureState, on);
}

// Negative sizes are raised to 0 before the cast, which would otherwise make them huge;
// LoadImageTexture then refuses the 0.
int32 CSceneMgr::TWorldDataHost::CreateTexture(const tq7POffscreen& bitmap) {
  const uint32 id = LoadImageTexture(m_pScene->GetRenderer(), bitmap, uint32(std::max(0, bitmap.GetWidth())),
                                     uint32(std::max(0, bitmap.GetHeight())), kWorldTextures);
  // Ids are signed on the world data's side, so one above 0x7FFFFFFF cannot be represented and is
  // reported as kNoTexture.
  return id == ISatTextures::kNoTexture || id > 0x7FFFFFFFu ? kNoTexture : int32(id);
}

void CSceneMgr::TWorldDataHost::BindTexture(int32 id) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (r && id != kNoTexture) r->GetAtlasHost()->SetActiveTexture(uint32(id));
}

void CSceneMgr::TWorldDataHost::DeleteTexture(int32 id) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r || id == kNoTexture) return;
  uint32 texture = uint32(id);
  r->GetAtlasHost()->DeleteTexture(texture);
}

// Chooses among three shapes: a line when not filled, triangles when there are at least three
// indexes, and otherwise a fan around the first point. A line ignores the indexes.
void CSceneMgr::TWorldDataHost::DrawArea(const vec2i* points, uint32 n, const uint16* indexes, uint32 nIndexes,
                                          const vec2* uv, bool filled) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r || !points || n == 0) return;
  if (!filled) {
    r->DrawGroundShape(IEngineRenderer::eGroundLine, points, n, nullptr, 0, uv);
  } else if (indexes && nIndexes >= 3) {
    r->DrawGroundShape(IEngineRenderer::eGroundTriangles, points, n, indexes, nIndexes, uv);
  } else {
    // a ring: its closing point left out of the fan
    const uint32 m = n > 1 && points[0] == points[n - 1] ? n - 1 : n;
    // A ring of 5 points whose last repeats the first is drawn as a fan of 4; an open ring keeps
    // all its points, and a single point is left as it is.
    r->DrawGroundShape(IEngineRenderer::eGroundFan, points, m, nullptr, 0, uv);
  }
}

void CSceneMgr::TWorldDataHost::DrawStrip(const vec2i* points, const vec2* uv, uint32 n) {
  if (IEngineRenderer* r = m_pScene->GetRenderer())
    r->DrawGroundShape(IEngineRenderer::eGroundStrip, points, n, nullptr, 0, uv);
}

void CSceneMgr::TGlobeHost::SetEngineError(int32 code) {
  // The status object may not exist yet or any more, in which case the code is dropped.
  if (CStaticData::Exists() && CStaticData::GetEngineStatus()) CStaticData::GetEngineStatus()->SetErrorCode(code);
}

float CSceneMgr::TGlobeHost::GlobeAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetGlobeAltitude() : 0.0f;
}

float CSceneMgr::TGlobeHost::Altitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetAltitude() : 0.0f;
}

float CSceneMgr::TGlobeHost::MaxAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  // the camera's highest position (its height limit)
  return mc ? mc->GetCamera().GetPositionLimit(4) : 0.0f;
}

void CSceneMgr::TGlobeHost::HalfAngles(float& up, float& down) {
  CMapController* mc = m_pScene->GetMapController();
  // The frustum can be missing even with a controller, so both are tested and the angles fall back
  // to 0.
  const CViewFrustum* f = mc ? mc->GetCamera().GetFrustum() : nullptr;
  up = f ? f->GetUp() : 0.0f;
  down = f ? f->GetDown() : 0.0f;
}

void CSceneMgr::TGlobeHost::HalfAngleTangents(float& left, float& right, float& up, float& down) {
  CMapController* mc = m_pScene->GetMapController();
  const CViewFrustum* f = mc ? mc->GetCamera().GetFrustum() : nullptr;
  // These are the frustum's tangents, not the angles that HalfAngles gives. Without a frustum all
  // four are 0, so a caller that divides by them has to check.
  left = f ? f->GetTanLeft() : 0.0f;
  right = f ? f->GetTanRight() : 0.0f;
  up = f ? f->GetTanUp() : 0.0f;
  down = f ? f->GetTanDown() : 0.0f;
}

float CSceneMgr::TGlobeHost::RotationAngle() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetCamera().GetAngle(C3DCamera::eAxeY) : 0.0f;
}


vec2i CSceneMgr::TGlobeHost::CameraPosition() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetPosition() : vec2i(0, 0);
}

vec3 CSceneMgr::TGlobeHost::LightDirection() {
  CSurfaceRenderer* surfaces = m_pScene->GetSurfaceRenderer();
  // This fallback is already in the globe's frame and skips the turning and mirroring below.
  if (!surfaces) return vec3(0, 0, -1);
  // The sun's light as it falls at the centre of the globe view (east, up
  // and north there), turned into the globe's frame (z the north axis, y
  // through longitude 0 on the equator).
  const vec3& sun = surfaces->GetSunDirection();
  const vec2i& centre = m_pScene->GetGlobePosition();
  const double kDeg = 3.14159265358979323846 / 180.0;
  // The globe position holds degrees times 100000, so 5200000 is 52 degrees; x is the longitude
  // and y the latitude.
  const double lon = centre.x / 100000.0 * kDeg, lat = centre.y / 100000.0 * kDeg;
  const float sl = float(std::sin(lon)), cl = float(std::cos(lon)), sp = float(std::sin(lat)), cp = float(std::cos(lat));
  // The three axes of the view's centre, written in the globe's frame. At longitude 0, latitude 0
  // they are (1, 0, 0), (0, 1, 0) and (0, 0, 1), so the light keeps its components; at longitude
  // 90 on the equator up becomes (1, 0, 0) and east (0, -1, 0).
  const vec3 east(cl, -sl, 0.0f), up(cp * sl, cp * cl, sp), north(-sp * sl, -sp * cl, cp);
  const vec3 light = east * sun.x + up * sun.y + north * sun.z;
  // The renderer takes a light with x mirrored (its map frame); the globe's
  // vertices are not.
  return vec3(-light.x, light.y, light.z);
}

recti CSceneMgr::TGlobeHost::Viewport() {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r) return recti(0, 0, 0, 0);
  return r->GetViewportRect();
}

bool CSceneMgr::StartImagery() {
  const bool ok = m_worldMap.StartImagery(&m_satelliteHost, m_onlineDataStorage.GetPath().GetString());
  // Registration depends on the satellite object existing after the start, not on ok, so the cache
  // can be registered even when the start reports failure.
  if (m_worldMap.satellite) m_onlineDataStorage.RegisterStorage(&m_worldMap.satellite->Cache());
  return ok;
}

// The map services look again at the area whose squares were stored.
bool CSceneMgr::TSatelliteHost::BroadcastChangedArea(const recti& area) {
  if (CJSRServer* server = m_pScene->GetJSRServer()) server->BroadcastToMapServices(&area, false, 0);
  // True even without a server, when there is nobody to tell.
  return true;
}

int32 CSceneMgr::TSatelliteHost::FreeViewOperation() {
  CMapController* mc = m_pScene->GetMapController();
  // DownloadsAllowed compares this with 1, so the two values must stay in step with that test.
  return mc && mc->IsFreeViewMode() ? 1 : 0;
}

recti CSceneMgr::TSatelliteHost::ViewRect() {
  recti view;
  if (CMapController* mc = m_pScene->GetMapController()) mc->GetVisibleRect(view, false);
  return view;
}

bool CSceneMgr::TSatelliteHost::FlatView() {
  CMapController* mc = m_pScene->GetMapController();
  // No controller counts as flat. HorizonTestOff gives the same answer, so that the horizon test
  // is off when BeyondHorizon has no controller to ask.
  return !mc || mc->IsFlatView();
}

void CSceneMgr::TSatelliteHost::Footprint(vec2i points[5]) {
  CMapController* mc = m_pScene->GetMapController();
  // Fills all five points in either case, so that the caller's array is not left uninitialised.
  for (int32 i = 0; i < 5; ++i) points[i] = mc ? mc->GetFootprint().pts[i] : vec2i(0, 0);
}

float CSceneMgr::TSatelliteHost::OrientationAngle() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetCamera().GetAngleDegrees(C3DCamera::eAxeX) : 0.0f;
}

int32 CSceneMgr::TSatelliteHost::ZoomLevelIndex() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetLevel() : 0;
}

bool CSceneMgr::TSatelliteHost::HorizonTestOff() {
  CMapController* mc = m_pScene->GetMapController();
  return !mc || mc->IsFlatView();
}

bool CSceneMgr::TSatelliteHost::BeyondHorizon(const recti& r, int32 line) {
  CMapController* mc = m_pScene->GetMapController();
  // (the level lines of the tilted view are numbered from 1)
  return mc && mc->IsRectBeyondHorizon(line, r, 0, false);
}

float CSceneMgr::TSatelliteHost::Pitch() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetTiltAngle() : 0.0f;
}

vec3 CSceneMgr::TSatelliteHost::CameraEye() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetCamera().GetPositionF() : vec3(0, 0, 0);
}

bool CSceneMgr::TSatelliteHost::IsRectVisible(const recti& r) {
  CMapController* mc = m_pScene->GetMapController();
  // Nothing is visible without a controller, the opposite of CSceneVBOScene::IsRectVisible, which
  // then shows everything.
  return mc && mc->IsRectVisible(r, false);
}

bool CSceneMgr::TSatelliteHost::OnlineSwitchOn() {
  CEngine* engine = m_pScene->GetEngine();
  return engine && engine->GetCommonSettings().GetAllowOffboardServices();
}

int32 CSceneMgr::TSatelliteHost::OnlineState() {
  CEngine* engine = m_pScene->GetEngine();
  HTTPOffboard* online = engine ? engine->GetOffboard() : nullptr;
  // The separate value keeps a missing service apart from the states a service can report, so that
  // DownloadsAllowed fails its test for kConnected.
  return online ? int32(online->GetState()) : kNoService;
}

bool CSceneMgr::TSatelliteHost::DownloadsAllowed() {
  CEngine* engine = m_pScene->GetEngine();
  // All conditions must hold together: an engine that is not suspended, a connected service, the
  // switch on and no free view in progress. The engine is tested first, since the next call goes
  // through its pointer.
  return engine && !engine->IsSuspended() && OnlineState() == kConnected && OnlineSwitchOn() &&
         FreeViewOperation() != 1;
}

bool CSceneMgr::TSatelliteHost::DownloadSquares(const TReqTilesList& keys) {
  CEngine* engine = m_pScene->GetEngine();
  HTTPOffboard* online = engine ? engine->GetOffboard() : nullptr;
  // False when there is no engine or service to take the keys, or when the service itself refuses
  // them. The transfer is counted in the scene's statistics.
  return online && online->DownloadSatellite(keys, &m_pScene->GetTransferStatistics());
}

void CSceneMgr::TSatelliteHost::CancelSatelliteTransfers() {
  CEngine* engine = m_pScene->GetEngine();
  if (HTTPOffboard* online = engine ? engine->GetOffboard() : nullptr) online->CancelSatellite();
}

void CSceneMgr::TSatelliteHost::DeleteTexture(uint32 id) {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) r->GetAtlasHost()->DeleteTexture(id);
}

void CSceneMgr::TSatelliteHost::SetFilledTriangles() {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) r->SetFillMode(1);
}

void CSceneMgr::TSatelliteHost::SetTexturing(bool on) {
  SetRendererState(m_pScene->GetRenderer(), kTextureState, on);
}

uint32 CSceneMgr::TSatelliteHost::LoadTexture(const tq7POffscreen& image, uint32 width, uint32 height) {
  // The decoded squares are 16-bit (5-6-5) images of the size given.
  return LoadImageTexture(m_pScene->GetRenderer(), image, width, height, kSatelliteTextures);
}

void CSceneMgr::TSatelliteHost::SetActiveTexture(uint32 id) {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) r->GetAtlasHost()->SetActiveTexture(id);
}

void CSceneMgr::TSatelliteHost::DrawQuad(const vec3 vertices[4], const vec2* uv, uint32 colour) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r) return;
  // Four corners packed as x, y, z one after another: corner 2 fills places 6 to 8.
  int32 points[12];
  for (int32 i = 0; i < 4; ++i) {
    // The cast cuts towards zero: 12.9 becomes 12 and -12.9 becomes -12.
    points[3 * i] = int32(vertices[i].x);
    points[3 * i + 1] = int32(vertices[i].y);
    points[3 * i + 2] = int32(vertices[i].z);
  }
  // The quad call carries no colour of its own, so the colour has to be set before it.
  r->SetColor(colour, 1);
  r->DrawGroundQuad(points, uv);
}

void CSceneMgr::TWorldMapHost::LevelThresholds(float& altitude, float& nearAltitude, float& farAltitude,
                                               bool& fullNear) {
  CMapController* mc = m_pScene->GetMapController();
  // Without a controller the altitude and both thresholds are 0 and fullNear is false, so all
  // outputs are set in any case.
  altitude = mc ? mc->GetAltitude() : 0.f;
  nearAltitude = mc ? mc->WorldDetailAltitude() : 0.f;
  farAltitude = mc ? mc->FarAltitude() : 0.f;
  // A flat camera takes the whole near threshold.
  fullNear = mc && mc->GetCamera().IsFlatMode();
}

recti CSceneMgr::TWorldMapHost::ViewRect(int32 variant) {
  recti view;
  CMapController* mc = m_pScene->GetMapController();
  // Any variant other than 0 is passed on as true, the flag that TSatelliteHost::ViewRect leaves
  // false.
  if (mc) mc->GetVisibleRect(view, variant != 0);
  return view;
}

void CSceneMgr::TWorldMapHost::CleanLabels() {
  if (m_pScene->m_pLabelMgr) m_pScene->m_pLabelMgr->ClearLabels();
}

// The stored position; else the vehicle's while the position source has a
// fix, else the map centre.
vec2i CSceneMgr::TWorldMapHost::CountryPosition(bool useStoredPosition) {
  if (useStoredPosition) return m_pScene->m_cursorPosition;
  vec2i vehicle;
  // The fix's position counts only when the call returns true; otherwise vehicle is ignored and
  // the map centre is used.
  if (m_pScene->m_vehicleFix.GetFixedPosition(vehicle)) return vehicle;
  return m_pScene->m_ptMapCentre;
}

bool CSceneMgr::TWorldMapHost::IsPositionOnMap(const vec2i& position) {
  return m_pScene->IsPositionOnMap(nullptr, position);
}

int32 CSceneMgr::TWorldMapHost::FindMapByCountry(uint32 country) {
  bool found = false;
  const int32 index = m_pScene->m_pInstalledMaps ? m_pScene->m_pInstalledMaps->FindMapByCountry(country, found) : -1;
  // The found flag decides, not the index: whatever index comes with a failed search is replaced
  // by -1. Without installed maps found stays false and the result is the same.
  return found ? index : -1;
}
