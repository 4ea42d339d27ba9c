// The scene manager's frames: the redraw mask, the per-frame update, the
// map layers, the screen layer with the watermark, the fades of the
// application map service, the view operations and the screen geometry.
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/InfoToolMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "Platform/Timers.h"

namespace {

const double kPi = 3.14159265358979323846;
// How far (map units) an overlay icon may lie from the followed route to
// be measured along it.
const int32 kOverlayRouteTolerance = 25;
// Tile reads of one frame's culling: passes, tiles a pass.
const int32 kTileReadPasses = 4;
const uint32 kTilesReadPerPass = 64;

// std::lround takes halves away from zero, 2.5 to 3 and -2.5 to -3, so offsets to either side of a
// point stay symmetric.
int32 RoundHalfAway(double v) { return int32(std::lround(v)); }

}  // namespace

// The bits gather in the mask until CullScene clears it: value 1 asks for the full update, value 2
// alone for the navigation frame. The mask is kept even without an engine, in which case the
// result is null.
CEngine* CSceneMgr::SetRedrawFlags(uint32 flags) {
  m_nRedrawMask |= flags;
  if (m_pEngine) m_pEngine->SetRedraw();
  return m_pEngine;
}

void CSceneMgr::SetRedrawFlagsLater(uint32 delayMs, uint32 flags) {
  tq7PEmulTimer::CallLater(delayMs, tq7std::procedure<void>(this, &CSceneMgr::FireRedrawFlags, flags));
}

void CSceneMgr::RefreshCurrentMap() {
  if (GetCurrentMap()) GetCurrentMap()->RequestRefresh();
}

// The culling comes first because it clears the mask. What redraw then reports are the requests
// raised during this update, for instance by a running fade, and the camera's pending bits.
bool CSceneMgr::UpdateScene(bool& redraw, bool& allDataLoaded) {
  CullScene(allDataLoaded);
  CMapController* mc = GetMapController();
  redraw = m_nRedrawMask != 0 || (mc && (mc->GetCamera().GetPendingBits() & 0x2FFF) != 0);
  return true;
}

// Value 1 in the mask runs the full update, value 2 alone just the navigation frame, and neither
// leaves the scene as it is. The three results start as true, so a part that is not culled this
// time counts as loaded. The full update has separate branches for a camera fade of 0, for the
// flat map and for the globe.
bool CSceneMgr::CullScene(bool& allDataLoaded) {
  bool world = true, map = true, overlays = true;
  uint32 mask = m_nRedrawMask;
  m_nRedrawMask &= ~4u;
  CNavigationService* nav = GetNavigationService();
  if (!(mask & 1)) {
    if (mask & 2) {
      m_navSys.UpdateFrame();
      m_pEngine->RequestRedraw(2);
      m_nRedrawMask = 0;
    }
  } else {
    UpdateViewData(false);
    if (m_pEngine->GetCameraFade() == 0) {
      if (!m_worldMap.IsGlobeMode()) {
        if (m_bShowMapLayers) {
          if (CQTMapMgr* current = GetCurrentMap()) {
            uint32* version = current->GetVersionWords();
            // Unequal words ask for a reload. Copying the first word into the second afterwards
            // makes it happen once for a change and not with each frame.
            if (version[0] != version[1]) {
              if (m_pLabelMgr) m_pLabelMgr->ClearLabels();
              current->ReloadTiles();
              version[1] = version[0];
            }
          }
          if (nav) nav->UpdateRouteDrawing();
        }
        m_navSys.UpdateFrame();
      } else {
        m_navSys.UpdateGlobeFrame();
      }
    } else if (!m_worldMap.IsGlobeMode()) {
      world = CullWorldData();
      if (nav) nav->UpdateRouteDrawing();
      if (!m_bShowMapLayers) {
        // With the layers hidden the tiles are not culled here, just asked whether they are in. A
        // scene without a current map has nothing to wait for and counts as loaded.
        map = !(GetCurrentMap() && !GetCurrentMap()->AreVisibleTilesLoaded());
      } else {
        if (GetCurrentMap()) map = CullMapTiles();
        if (m_pMapOverlays) {
          bool flag = true;
          overlays = m_pMapOverlays->Culling(flag, GetMapController());
          m_pMapOverlays->RequestMissingData();
        }
      }
      CMapService* current = GetCurrentMapService();
      // Tiles on hand are not enough while the service still waits for an online answer, so the
      // data is reported as incomplete.
      if (map && m_pEngine->IsOffboardConnected() && current && current->HasPendingOnlineRequest()) map = false;
      m_mapResExtMgr.Culling();
      m_navSys.UpdateFrame();
      m_paths.Prepare();
      if (m_pLabelMgr) m_pLabelMgr->CollectLabels();
      m_horizon.Update();
    } else {
      if (CMapController* mc = GetMapController()) {
        const vec2i& p = mc->GetPosition();
        if (m_pSurfaceRenderer) m_pSurfaceRenderer->UpdateSunDirection(p.y / 100000.0, p.x / 100000.0, 0);
        m_globePosition = p;
      }
      world = CullWorldData();
      if (m_pLabelMgr) m_pLabelMgr->CollectLabels();
      m_navSys.UpdateGlobeFrame();
    }
    m_pEngine->RequestRedraw(1);
    // The mask has to be cleared before the fades advance. Each running fade calls
    // SetRedrawFlags(3) for its next step, and clearing the mask afterwards would wipe that
    // request and leave the fade standing.
    m_nRedrawMask = 0;
    AdvanceShowFade();
    AdvanceTransitionFade();
    AdvanceNightColorTransition();
    AdvanceColorSchemeFade();
  }
  allDataLoaded = world && map ? overlays : false;
  return true;
}

// Brings layers, styles, map scale and world map level in line with the camera. The costlier
// visibility pass runs when the altitude or a view state changed, or when force is set, as
// OnViewportChanged does after a new screen size.
void CSceneMgr::UpdateViewData(bool force) {
  CMapController* mc = GetMapController();
  if (!mc) return;
  // a view state that started or ended picks the layers' other zoom limits
  const bool viewStateChanged = FillLayerView(*mc);
  // the layers' and the extensions' visibility follow the camera altitude
  const float altitude = mc->GetAltitude();
  const bool changed = altitude != m_fZoomValue;
  if (changed) m_fZoomValue = altitude;
  if (IEngineRenderer* r = GetRenderer()) {
    double d = r->GetDisplayDensity() * r->GetDensityFactor();
    // the scale 1 : n, n the ground length of a screen length: map units per
    // pixel in metres times the pixels per metre of the screen
    double u = mc->GetMapUnitsPerPixel();
    // With 2 metres per pixel and 160 pixels per inch the result is 2 * 160 / 0.0254, cut to
    // 12598, so the scale is 1 / 12598. A zero in any of the factors, or a quotient below 1, keeps
    // the previous scale and avoids a division by zero.
    if (u != 0.0 && d != 0.0) {
      double whole = std::trunc(u * kMetresPerMapUnit * d / 0.0254);
      if (whole != 0.0) m_dMapScale = 1.0 / whole;
    }
  }
  // the render styles (widths, fonts of the view's zoom level) follow the
  // camera's altitude as well
  const bool moved = altitude != m_fStyleAltitude;
  // Remembered apart from m_fZoomValue, so the styles are still refreshed when m_fZoomValue
  // already equals the new altitude.
  m_fStyleAltitude = altitude;
  // the layers' line widths are those of the altitude's zoom step
  if (m_pLayerMgr) m_pLayerMgr->UpdateLineWidthZoomStep(altitude);
  if (changed || force || viewStateChanged) {
    if (m_pLayerMgr) m_pLayerMgr->UpdateVisibility(altitude, mc->GetCamera().GetMode() == 1);
    UpdateRenderStyle(*mc);
    m_mapResExtMgr.UpdateVisibility(altitude);
    if (m_nSatelliteMode & 3u) m_worldMap.FollowView();
  } else if (moved) {
    UpdateRenderStyle(*mc);
  }
  // the world map's grid level follows the camera's altitude with every
  // view update
  m_worldMap.UpdateLevel();
}

// Copies what the layers read into their host and tells whether one of the four view states
// differs from the last call. A second call in an unchanged view therefore returns false. A pixel
// density or screen height that is not positive leaves the host's earlier value in place.
bool CSceneMgr::FillLayerView(const CMapController& mc) {
  TLayerHost* host = m_pLayerMgr ? m_pLayerMgr->Host() : nullptr;
  if (!host) return false;
  // what the layers and render styles read of the renderer and the camera
  if (IEngineRenderer* r = GetRenderer()) {
    const float ppmm = r->GetPixelsPerMm();
    if (ppmm > 0.f) host->pixelsPerMm = ppmm;
    // the legend icons' letters
    host->fontRenderer = r->GetTextFontRenderer();
  }
  const C3DCamera& camera = mc.GetCamera();
  if (camera.GetScreenHeight() > 0) host->screenHeight = camera.GetScreenHeight();
  host->cameraModeOne = camera.GetMode() == 1;
  // the icons' size factors at the top and the bottom screen row
  host->perspectiveTop = mc.GetPixelFactorFar();
  host->perspectiveBottom = mc.GetPixelFactorNear();
  host->satelliteMode = m_nSatelliteMode;
  // the scene's satellite data hold squares for the current view
  host->satelliteValid = m_worldMap.satellite && m_worldMap.satellite->IsDrawable();
  // the camera's tilt in degrees (90 looks straight down) and in radians
  host->cameraTilt = camera.GetTiltAngle();
  host->viewAngle = camera.GetAngle(C3DCamera::eAxeX);
  host->widthFactor = camera.GetWidthScale();
  // the view states of the layers' zoom limits: a held zoom, a held move,
  // a held rotation or tilt; and whether the view follows the position (the
  // road-name symbols' altitude cut)
  const bool zooming = m_zoomAction.running, moving = m_moveAction.running, tilting = m_turnAction.running;
  const bool following = mc.IsFollowMode();
  // The comparison has to stand before the assignments below, which overwrite the states of the
  // last call.
  const bool changed = host->continuousZoom != zooming || host->continuousMove != moving ||
                       host->continuousTilt != tilting || host->viewFlag != following;
  host->continuousZoom = zooming;
  host->continuousMove = moving;
  host->continuousTilt = tilting;
  host->viewFlag = following;
  return changed;
}

void CSceneMgr::UpdateRenderStyle(const CMapController& mc) {
  TLayerHost* host = m_pRenderStyleMgr ? m_pRenderStyleMgr->Host() : nullptr;
  if (!host) return;
  // The view's altitude, its level and the render styles' zoom level (the
  // first whose altitude reaches the view's).
  const float altitude = mc.GetAltitude();
  host->altitude = altitude;
  host->currentLevel = host->GetLevelOfAltitude(altitude);
  // With step altitudes 100, 200 and 400 a view at 150 or at 200 gets level 1. A view at 900 lies
  // above them and gets the last level, 2.
  int32 z = 0;
  while (z + 1 < TLayerHost::kZoomLevelCount && host->zoomAltitude[z] < altitude) ++z;
  host->zoomLevel = z;
  // Called last, once altitude, level and zoom level in the host belong to the same view.
  m_pRenderStyleMgr->Update();
}

int32 CSceneMgr::GetCullMarginPx() const { return m_pLabelMgr ? m_pLabelMgr->GetScreenMargin() : 0; }

// Reads the parts, changes one and writes them back, so the others survive. UpdateVBOScene works
// the same way, which is why the renderer set here outlasts the per-frame updates.
void CSceneMgr::SetMapVBORenderer(IVBORenderer* renderer) {
  CSceneVBOScene::TParts parts = m_vboScene.GetParts();
  parts.renderer = renderer;
  m_vboScene.SetParts(parts);
}

void CSceneMgr::SetBuildingTextures(IBuildingTextures* textures) {
  CSceneVBOScene::TParts parts = m_vboScene.GetParts();
  parts.buildingTextures = textures;
  m_vboScene.SetParts(parts);
}

// Runs before both the culling and the drawing of the tiles, so each works with the controller,
// map and modes of that moment. Without a map the level count is 0, without a controller the view
// gets mode 0 and one unit per pixel.
void CSceneMgr::UpdateVBOScene() {
  CSceneVBOScene::TParts parts = m_vboScene.GetParts();
  parts.layers = m_pLayerMgr;
  parts.styles = m_pRenderStyleMgr;
  parts.colours = m_colorCache + 0;
  static_assert(int(CSceneVBOScene::kColourCount) <= int(kColorCache), "the colour cache holds the map colours");
  parts.controller = GetMapController();
  CMapBaseValues* base = GetCurrentMap() ? GetCurrentMap()->GetMapBaseVal() : nullptr;
  parts.levels = base ? int32(base->QTREE_LEVELS) : 0;
  parts.satelliteMode = m_nSatelliteMode;
  // the application variant the services manager was made with (48 draws
  // the buildings' edges)
  parts.displayVariant = int32(tq7Platform::GetAppVariant() & 0xFFFF);
  parts.placeholdersSuppressed = parts.displayVariant == 16;
  parts.onlineConnected = m_pEngine && m_pEngine->IsOffboardConnected();
  const CMapController* mc = parts.controller;
  parts.viewMode = mc ? int32(mc->GetCamera().GetMode()) : 0;
  parts.unitsPerPixel = mc ? mc->GetMapUnitsPerPixel() : 1.0;
  parts.pitchZero = mc && mc->GetTiltAngle() == 0.0f;
  parts.satelliteReady = false;  // the scene's satellite data hold no data set yet
  m_vboScene.SetParts(parts);
}

// True means that the visible tiles are loaded. A missing controller or map, a failed culling and
// tiles still open after the last pass give false, which CullScene passes on as incomplete data.
bool CSceneMgr::CullMapTiles() {
  CMapController* mc = GetMapController();
  CQTMapMgr* map = GetCurrentMap();
  if (!mc || !map) return false;
  UpdateVBOScene();
  // the download order of the tiles asked for online starts at the eye
  const C3DCamera& camera = mc->GetCamera();
  // Camera positions are in 1/32 map unit, so 3200 becomes 100 here.
  m_mapScene.SetCamera(camera.GetPosition().x / 32, camera.GetPosition().z / 32, camera.GetLongitudeScale());
  bool allLoaded = false;
  if (!map->Culling(allLoaded, *mc)) return false;
  // The tiles of the map file that came into view are read, and the view
  // culled again with them (their children may replace them).
  for (int32 pass = 0; pass < kTileReadPasses && !allLoaded; ++pass) {
    // When nothing could be read, another culling would find the same tiles, so the loop ends
    // early. Otherwise the passes limit one frame to 4 * 64 = 256 requested tiles, and the rest
    // waits for later frames.
    if (map->ReadVisibleTiles(kTilesReadPerPass) == 0) break;
    if (!map->Culling(allLoaded, *mc)) return false;
  }
  return allLoaded;
}

// DrawScene gives up the frame on false. A missing renderer therefore returns true, so that routes
// and labels are still drawn, while a missing map or controller is a failure.
bool CSceneMgr::DrawMapTiles() {
  CMapController* mc = GetMapController();
  CQTMapMgr* map = GetCurrentMap();
  if (!mc || !map) return false;
  // without a vertex-buffer renderer there is nothing to draw the tiles with
  if (!m_vboScene.GetParts().renderer) return true;
  UpdateVBOScene();
  return map->Render(&m_vboScene, float(mc->GetAltitude()), false);
}

// Distance is written only when there is a current map, so the caller has to look at the result
// before using it.
bool CSceneMgr::TOverlayAlarmContext::StraightDistance(const vec2i& a, const vec2i& b, int32& distance) {
  CQTMapMgr* map = m_pScene ? m_pScene->GetCurrentMap() : nullptr;
  if (!map) return false;
  distance = map->GetDistance(a.x, a.y, b.x, b.y);
  return true;
}

bool CSceneMgr::TOverlayAlarmContext::FollowsRoute() {
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  return service && service->FollowsRoute(false);
}

bool CSceneMgr::TOverlayAlarmContext::RouteDistance(const vec2i& point, int32& distance) {
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  return service && service->GetRouteDistanceToPoint(m_pScene->GetNavigationSys().GetRouteIndex(), point, distance,
                                                     kOverlayRouteTolerance);
}

bool CSceneMgr::TOverlayAlarmContext::IsAhead(const vec2i& reference, const vec2i& point, float c, float s) {
  return CNavigationSys::IsPointAhead(reference, point, c, s);
}

// The context lives on the stack for this one call, so it must not be kept by the overlays.
void CSceneMgr::CollectOverlayAlarms(IOverlayAlarmQuery& query) {
  if (!m_pMapOverlays) return;
  TOverlayAlarmContext context(this);
  m_pMapOverlays->CollectAreaTiles(query, context);
}

// The caller has to make sure that m_pMapOverlays is set, as DrawScene does. Overlays without
// quadtrees are a success, not a failure that would be logged.
bool CSceneMgr::DrawMapOverlays() {
  if (m_pMapOverlays->GetQuadtrees().empty()) return true;
  TOverlayDrawContext draw;
  draw.canvas = m_pOverlayCanvas;
  // the line texture: the direction marker icon at 32 x 128
  if (m_pLabelMgr) draw.lineTexture = m_pLabelMgr->GetIconTextureId(20177, vec2i(32, 128), false);
  draw.styleValue = m_pRenderStyleMgr ? m_pRenderStyleMgr->GetZoomLevel() : 0;
  return m_pMapOverlays->DrawItems(draw);
}

// Draws from back to front: world map, tiles, overlays, route, external resources, city models,
// paths, horizon, shadows and then the labels. A failure of the world map, the tiles or the
// external resources ends the frame with false, while failed overlays are just logged.
// UpdateMapLayersShown stands before the tests of m_bShowMapLayers because it may change that
// flag.
bool CSceneMgr::DrawScene() {
  CMapController* mc = GetMapController();
  if (!mc) return false;
  // A map opened or zoomed into after rendering started shows its layers
  // (streets, areas) once its visible tiles are in.
  UpdateMapLayersShown();
  // The world map is drawn alone while the globe is shown or the detailed
  // map's layers are not: the screen layer's compass then draws nothing.
  m_worldMap.worldView = m_worldMap.IsGlobeMode() || !m_bShowMapLayers;
  SyncMapLayerColours();
  CNavigationService* nav = GetNavigationService();
  if (m_pEngine->GetCameraFade() != 0) {
    const bool worldOk = m_worldMap.Render();
    if (!worldOk) {
      Log("World map rendering failed!");
      return false;
    }
    if (m_worldMap.IsGlobeMode()) {
      if (m_pLabelMgr) m_pLabelMgr->DrawLabels(true, true);
      return true;
    }
    // Shared by three cases: after the tiles, with layers but no current map, and with a map whose
    // layers are hidden. A failure is logged here and the frame goes on.
    auto drawOverlays = [this]() {
      if (m_pMapOverlays && !DrawMapOverlays()) Log("Map overlays render failed!");
    };
    if (m_bShowMapLayers) {
      if (GetCurrentMap()) {
        if (!DrawMapTiles()) {
          Log("Terrain rendering failed!");
          return false;
        }
        drawOverlays();
        if (nav) nav->DrawRoute();
      } else {
        drawOverlays();
      }
      if (!m_mapResExtMgr.Render()) {
        Log("External map resources drawing failed!");
        return false;
      }
      DrawCityModels();
      m_paths.Draw();
    } else if (GetCurrentMap()) {
      drawOverlays();
      if (nav) nav->DrawRoute();
    }
    // the sky and its band over the far edge of a tilted view
    if (IsCameraModeZero() && m_pScreenOverlays) m_pScreenOverlays->RenderHorizon(m_horizon);
    // The shadows are finished before the labels are drawn, so that the names lie on top of them.
    if (m_bShowMapLayers && m_pSurfaceRenderer) {
      m_pSurfaceRenderer->DrawShadows();
      int32 w = 0, h = 0;
      GetGLSurfaceSize(w, h);
      m_pSurfaceRenderer->EndFrame(uint32(w), uint32(h));
    }
    if (m_pLabelMgr) m_pLabelMgr->DrawLabels(true, true);
    if (GetCurrentMap() && !m_bNavSchemeActive) DrawStreetDirections();
    if (m_pLabelMgr) m_pLabelMgr->DrawOverlayMarkers();
  } else if (m_bShowMapLayers && nav) {
    // With a camera fade of 0 the map itself is left out and the route is the one thing drawn
    // here.
    nav->DrawRoute();
  }
  return true;
}

// A screenshot leaves out the compass, the scale bar, the instruction overlay and the cursor, but
// keeps the watermark and the speed alarm. On the globe the position, route and selection symbols
// are skipped, while the remaining screen items are still drawn.
bool CSceneMgr::DrawScreenLayer(bool screenshot) {
  if (!m_worldMap.IsGlobeMode()) {
    m_navSys.DrawSymbols();
    if (CNavigationService* nav = GetNavigationService()) nav->DrawRouteSymbols();
    if (m_pInfoTool) m_pInfoTool->DrawSelection(this);
  }
  CMapService* current = GetCurrentMapService();
  CMapService* app = GetAppMapService();
  IScreenOverlays* overlays = m_pScreenOverlays;
  if (overlays && ((current && current->IsRouteAnimating()) || (app && app->IsAugmentedRealityMode())))
    overlays->RenderAlarmStep();
  DrawWatermark();
  if (m_pNavInstructions) m_pNavInstructions->PreOverlay();
  if (!screenshot) {
    if (overlays) overlays->RenderCompass();
    m_scaleBar.Draw(this);
  }
  if (overlays) overlays->RenderSpeedAlarm();
  if (!screenshot && m_pNavInstructions) m_pNavInstructions->Overlay();
  if (overlays && m_bCursorVisible && !screenshot) overlays->RenderCursor();
  if (overlays) overlays->RenderWatermark();
  return true;
}

void CSceneMgr::ResetSpeedAlarm() {
  if (m_pScreenOverlays) m_pScreenOverlays->ResetSpeedAlarm();
}

// The position is only marked as unset with -1, because the text's size is needed for it and
// DrawWatermark measures that with the font chosen. A rectangle of four -1 values brings back the
// default place at the bottom of the screen.
void CSceneMgr::SetWatermarkRect(const recti& rect, int32 fontSize, bool centred) {
  m_watermarkRect = rect;
  m_nWatermarkFontSize = fontSize;
  m_bWatermarkCentred = centred;
  m_ptWatermark = vec2i{-1, -1};
}

void CSceneMgr::DrawWatermark() {
  CMapService* service = GetCurrentMapService();
  IEngineRenderer* r = GetRenderer();
  CMapController* mc = GetMapController();
  if (!service || !r) return;
  if (!service->IsWatermarkFading() && !CMapService::IsWatermarkPermanent()) return;
  const uint8 alpha = service->GetWatermarkAlpha();
  if (alpha == 0 || !mc) return;
  static const wchar kText[] = u"Powered by TARSEL";
  uint32 saved = r->GetColor();
  // The early returns lie above this line, so each PushState meets its PopState below.
  r->PushState();
  r->EnableState(64);
  r->EnableState(256);
  // The alpha goes into the top byte: 128 gives 0x80FFFFFF here and 0x80000000 in the DrawText
  // call.
  r->SetColor(0x00FFFFFFu | (uint32(alpha) << 24), 1);
  r->SetFontStyle(0);
  bool hasRect = !(m_watermarkRect.left == -1 && m_watermarkRect.top == -1 && m_watermarkRect.right == -1 &&
                   m_watermarkRect.bottom == -1);
  bool unset = m_ptWatermark.x == -1 || m_ptWatermark.y == -1;
  if (hasRect) {
    r->SetFontSize(m_nWatermarkFontSize, true);
    if (unset) {
      int32 w = r->GetTextWidth(kText, -1, nullptr, 1), h = r->GetFontHeight();
      int32 x = m_watermarkRect.left;
      // A rectangle 200 wide and a text of 120 give an offset of 40. A text wider than the
      // rectangle gets a negative offset and sticks out evenly on both sides.
      if (m_bWatermarkCentred) x += (std::abs(m_watermarkRect.right - m_watermarkRect.left) - w) / 2;
      int32 y = m_watermarkRect.top + (std::abs(m_watermarkRect.bottom - m_watermarkRect.top) - h) / 2;
      m_ptWatermark = vec2i{x, y};
    }
  } else {
    r->SetFontSize(10, true);
    // Placed on the viewport's present size (the camera keeps its old
    // screen size when the surface turns): a turned screen puts it at its
    // new bottom edge.
    const recti& viewport = r->GetViewportRect();
    const vec2i size{std::abs(viewport.right - viewport.left), std::abs(viewport.bottom - viewport.top)};
    if (unset || size.x != m_watermarkScreen.x || size.y != m_watermarkScreen.y) {
      int32 w = r->GetTextWidth(kText, -1, nullptr, 1), h = r->GetFontHeight();
      // On a viewport of 800 x 480 a text 95 wide and 12 high goes to x (800 - 5 - 95) / 2 = 350
      // and y 480 - 5 - 24 = 451. The size is stored with it, so the text is measured again only
      // after the viewport changes or the position is reset.
      m_ptWatermark = vec2i{(size.x - 5 - w) / 2, size.y - 5 - 2 * h};
      m_watermarkScreen = size;
    }
  }
  r->BeginTextBatch();
  r->SetTextAlign(1 | 8);
  r->SetTextPosition(m_ptWatermark.x, m_ptWatermark.y);
  r->DrawText(kText, 1.0f, uint32(alpha) << 24);
  r->EndTextBatch();
  r->PopState();
  r->SetColor(saved, 1);
}

void CSceneMgr::ResetWatermarkPosition() {
  // Just the default placement is computed anew. A text placed in a rectangle of its own keeps its
  // position until SetWatermarkRect is called.
  if (m_watermarkRect.left == -1 && m_watermarkRect.top == -1 && m_watermarkRect.right == -1 &&
      m_watermarkRect.bottom == -1)
    m_ptWatermark = vec2i{-1, -1};
}

// ---------------------------------------------------------------------------
// Fades of the application map service

void CSceneMgr::StartShowFade(bool show) {
  CMapService* app = GetAppMapService();
  if (!app) return;
  TMapServiceFades& f = app->fades;
  if (f.showValue < 0) f.showValue = 0;
  if (f.showValue > 256) f.showValue = 256;
  // A fade that has already reached its end is not started again, but one still running is, since
  // it may have to turn round.
  if (show ? (f.showValue == 256 && !f.showRunning) : (f.showValue == 0 && !f.showRunning)) return;
  f.showRunning = true;
  f.showStartUs = tq7PEmulTimer::Now();
  // A fade turned round midway goes on from the level reached. Hiding at level 100 runs from 100
  // to 0 and takes 100 / 256 of the duration, as the pace stays at 256 levels per duration.
  f.showStart = f.showValue;
  f.showDirection = show ? 1 : -1;
}

void CSceneMgr::AdvanceShowFade() {
  CMapService* app = GetAppMapService();
  if (!app || !app->fades.showRunning) return;
  TMapServiceFades& f = app->fades;
  if (f.showDuration < 1) {
    f.showValue = f.showDirection == 1 ? 256 : 0;
  } else {
    // The clock counts microseconds, the duration milliseconds. From level 0 with a duration of
    // 400, 100 ms give t 0.25 and level 64.
    double t = double(tq7PEmulTimer::Now() - f.showStartUs) / 1000.0 / f.showDuration;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    f.showValue = int16(f.showStart + RoundHalfAway(256 * t) * f.showDirection);
  }
  if (f.showDirection == -1) {
    // A hide that began below 256 can run past zero. As an unsigned value -20 is 65516, so the
    // test above 256 catches it and the level is set to 0.
    uint16 v = uint16(f.showValue);
    if (v == 0 || v > 256) {
      f.showValue = 0;
      f.showRunning = false;
    }
  } else if (f.showValue >= 256) {
    f.showValue = 256;
    f.showRunning = false;
  }
  RefreshCurrentMap();
  SetRedrawFlags(3);
}

// Starts at 256 whether or not a fade is running, unlike the show fade, which continues from its
// level. A negative duration counts as 0 and ends the fade at the next advance.
void CSceneMgr::StartTransitionFade(int32 durationMs) {
  CMapService* app = GetAppMapService();
  if (!app) return;
  TMapServiceFades& f = app->fades;
  f.transitionRunning = true;
  f.transitionStartUs = tq7PEmulTimer::Now();
  f.transitionValue = 256;
  f.transitionDuration = durationMs < 0 ? 0 : uint32(durationMs);
}

void CSceneMgr::AdvanceTransitionFade() {
  CMapService* app = GetAppMapService();
  if (!app || !app->fades.transitionRunning) return;
  TMapServiceFades& f = app->fades;
  if (f.transitionDuration >= 1) {
    double t = double(tq7PEmulTimer::Now() - f.transitionStartUs) / 1000.0 / f.transitionDuration;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    // After 250 of 1000 ms the level is 256 - 64 = 192.
    f.transitionValue = int16(256 - RoundHalfAway(256 * t));
  }
  if (f.transitionDuration < 1 || f.transitionValue <= 0) {
    f.transitionValue = 0;
    f.transitionRunning = false;
  }
  RefreshCurrentMap();
  SetRedrawFlags(3);
}

// The level runs between 0 for the day colours and 256 for the night colours. The mode is stored
// even when no transition is needed, and a duration of 0 or less jumps straight to the target.
void CSceneMgr::StartNightColorTransition(bool night, int32 durationMs) {
  TLayerHost* host = m_pLayerMgr ? m_pLayerMgr->Host() : nullptr;
  if (!host) return;
  host->nightMode = night;
  host->transition = host->transition < 0 ? 0 : (host->transition > 256 ? 256 : host->transition);
  const int32 target = night ? 256 : 0;
  if (host->transition == target && !host->nightTransitionRunning) return;
  if (durationMs <= 0) {
    host->transition = target;
    host->nightTransitionRunning = false;
  } else {
    host->nightTransitionRunning = true;
    // Starting from the level reached avoids a jump in the colours when day and night are switched
    // during a transition.
    host->nightTransitionFrom = host->transition;
    host->nightTransitionDirection = night ? 1 : -1;
    host->nightTransitionMs = uint32(durationMs);
    host->nightTransitionStartUs = tq7PEmulTimer::Now();
  }
  LoadLayerColors();
  RefreshCurrentMap();
  SetRedrawFlags(3);
}

bool CSceneMgr::AdvanceNightColorTransition() {
  TLayerHost* host = m_pLayerMgr ? m_pLayerMgr->Host() : nullptr;
  if (!host || !host->nightTransitionRunning) return false;
  const uint64 now = tq7PEmulTimer::Now();
  // The times are unsigned, so a start later than now would wrap to a huge span without this test.
  const uint64 goneMs = now > host->nightTransitionStartUs ? (now - host->nightTransitionStartUs) / 1000 : 0;
  // With 500 of 2000 ms gone the step is 64, so a change to day that began at 256 stands at 192. A
  // zero length is replaced by 1 to avoid the division by zero.
  const int64 step = int64(goneMs * 256 / (host->nightTransitionMs ? host->nightTransitionMs : 1));
  int64 level = host->nightTransitionFrom + host->nightTransitionDirection * step;
  if (level <= 0 || level >= 256) {
    level = level <= 0 ? 0 : 256;
    host->nightTransitionRunning = false;
  }
  host->transition = int32(level);
  LoadLayerColors();
  RefreshCurrentMap();
  SetRedrawFlags(3);
  return host->nightTransitionRunning;
}

bool CSceneMgr::AdvanceColorSchemeFade() {
  TLayerHost* host = m_pLayerMgr ? m_pLayerMgr->Host() : nullptr;
  if (!host || !host->fadeRunning) return false;
  // The colours blend from the old scheme's towards the new one's each
  // frame; at the end the new ones alone.
  if (host->ColorFadeValue() <= 0) host->fadeRunning = false;
  // Loaded after the running flag is settled, so the last load already sees the fade as ended.
  LoadLayerColors();
  RefreshCurrentMap();
  SetRedrawFlags(3);
  return host->fadeRunning;
}

int16 CSceneMgr::GetShowFadeLevel() const {
  CMapService* app = GetAppMapService();
  return app ? app->fades.showValue : 0;
}

int16 CSceneMgr::GetTransitionFadeLevel() const {
  CMapService* app = GetAppMapService();
  return app ? app->fades.transitionValue : 0;
}

// ---------------------------------------------------------------------------
// View operations

bool CSceneMgr::CursorMove() {
  if (m_worldMap.IsGlobeMode() || m_bDragging) return true;
  CJSRServer* server = GetJSRServer();
  // The extra culling is done just when two or more map services exist. A tile without node data
  // is passed over.
  if (server && server->GetMapServiceCount() >= 2 && GetCurrentMap() && GetMapController()) {
    // the points of interest of every visible tile culled again
    for (CQTreeNode* node : GetCurrentMap()->GetVisibleTiles())
      if (CNodTileData* pois = node ? node->GetNodes() : nullptr) pois->CullingPOIs(&m_mapScene, *GetMapController());
  }
  if (m_pInfoTool && !m_pInfoTool->PickObjects(this)) Log("Infotool selection error");
  m_mapResExtMgr.CursorMoved(false);
  return true;
}

// During the startup animation the wish is only noted, with no camera move and no redraw. Later,
// showing the cursor also brings the view to the GPS fix, provided that the fix lies on the map,
// edges included, and that no route animation is running.
void CSceneMgr::ShowCursor(bool visible) {
  if (m_pEngine->GetStartupState() == CEngine::kStartupAnimating) {
    m_bCursorVisible = visible;
    return;
  }
  CMapController* mc = GetMapController();
  if (!mc || m_bCursorVisible == visible) return;
  m_bCursorVisible = visible;
  if (visible && GetCurrentMap() && m_navSys.HasGpsFix(true)) {
    vec2i position;
    m_navSys.GetCurrentPosition(&position);
    const int32 gps[2] = {position.x, position.y};
    CMapService* current = GetCurrentMapService();
    const recti& area = *GetCurrentMap()->GetMapRect();
    const bool onMap = gps[0] >= area.left && gps[1] >= area.top && gps[0] <= area.right && gps[1] <= area.bottom;
    if (onMap && !(current && current->IsRouteAnimating()) && GetRenderer()) {
      const recti& v = GetRenderer()->GetViewportRect();
      // centred on the fix at the present altitude, animated
      mc->SetCameraPosition(vec2i(gps[0], gps[1]), mc->GetAltitude(), vec2i((v.left + v.right) / 2, (v.top + v.bottom) / 2),
                            1, nullptr, false, false);
    }
  }
  SetRedrawFlags(3);
}

// Sets the map centre to the middle of the new viewport, whatever it was, and then brings along
// cursor, view data, vanishing point and road labeller. Without a renderer the centre becomes
// unset, and GetMapCentre then falls back to the controller's position.
bool CSceneMgr::OnViewportChanged() {
  IEngineRenderer* r = GetRenderer();
  if (r) {
    const recti& v = r->GetViewportRect();
    m_ptMapCentre = vec2i{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
  } else {
    m_ptMapCentre = vec2i{int32(kUnsetCoordinate), int32(kUnsetCoordinate)};
  }
  KeepCursorInView();
  CMapController* mc = GetMapController();
  if (mc) mc->MarkViewUpdate();
  if (r) UpdateViewData(true);
  if (m_pAugReal) m_pAugReal->ResetVanishingPoint(2);
  if (CRoadLabeller* roads = m_pLabelMgr ? m_pLabelMgr->GetLineLabeller() : nullptr) roads->CheckScreenSize();
  SetRedrawFlags(3);
  return true;
}

void CSceneMgr::SetMapCentre(const vec2i& point) {
  m_ptMapCentre = point;
  if (CMapController* mc = GetMapController()) mc->MarkViewUpdate();
}

// An unset centre gives the camera's own position. A set one is a screen point, turned into a
// world point by the globe's projection if the globe is shown and asked for, otherwise by the
// camera.
bool CSceneMgr::GetMapCentre(vec2i& world, bool globe) {
  CMapController* mc = GetMapController();
  if (!mc) return false;
  bool set = !(m_ptMapCentre.x == int32(kUnsetCoordinate) && m_ptMapCentre.y == int32(kUnsetCoordinate));
  if (!set) {
    world = mc->GetPosition();
  } else if (m_worldMap.IsGlobeMode() && globe) {
    m_worldMap.sphere.TransformToWorld(m_ptMapCentre, world);
  } else {
    mc->GetCamera().TransformToWorld(m_ptMapCentre, world);
  }
  return true;
}

void CSceneMgr::KeepCursorInView() {
  IEngineRenderer* r = GetRenderer();
  if (!r) {
    m_cursorPosition = vec2i{int32(kUnsetCoordinate), int32(kUnsetCoordinate)};
    return;
  }
  const recti& v = r->GetViewportRect();
  // An empty viewport has no point inside it, so the cursor stays where it is.
  if (v.right <= v.left || v.bottom <= v.top) return;
  const vec2i& c = m_cursorPosition;
  // The right and bottom edges lie outside: in a viewport from 0 to 800, x 799 is kept and 800
  // sends the cursor to the middle.
  if (c.x < v.left || c.x >= v.right || c.y < v.top || c.y >= v.bottom)
    m_cursorPosition = vec2i{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
}

// A centre chosen through SetMapCentre survives here as long as it lies inside the viewport and
// force is not set. OnViewportChanged, in contrast, replaces it without asking.
void CSceneMgr::UpdateMapCentreDefault(bool force) {
  KeepCursorInView();
  IEngineRenderer* r = GetRenderer();
  if (!r) {
    m_ptMapCentre = vec2i{int32(kUnsetCoordinate), int32(kUnsetCoordinate)};
    return;
  }
  const recti& v = r->GetViewportRect();
  bool outside = m_ptMapCentre.x < v.left || m_ptMapCentre.x >= v.right || m_ptMapCentre.y < v.top ||
                 m_ptMapCentre.y >= v.bottom;
  if (force || outside) m_ptMapCentre = vec2i{(v.left + v.right) / 2, (v.top + v.bottom) / 2};
  if (CMapController* mc = GetMapController()) mc->MarkViewUpdate();
}

bool CSceneMgr::IsCameraModeZero() const {
  CMapController* mc = GetMapController();
  return mc && mc->GetCamera().GetMode() == 0;
}

bool CSceneMgr::GetLayerVisibility(uint32 group, int32 layer, uint32 zoom) const {
  return m_pRenderStyleMgr && m_pRenderStyleMgr->GetVisibility(group, layer, zoom);
}

// ---------------------------------------------------------------------------
// Screen geometry

void CSceneMgr::UpdateScreenGeometry() {
  CMapController* mc = GetMapController();
  if (!mc) return;
  double k = mc->GetCamera().horizontalScale;
  for (int32 i = 0; i < TScreenGeometry::kDirections; ++i) {
    // The directions lie in the middle of sectors of 22.5 degrees: 11.25, 33.75 and so on. At a
    // horizontal scale of 1 the first has a = (6, 31) and b = (31, 6), cut from 32 times sine and
    // cosine.
    double a = (2 * i + 1) * 11.25 * kPi / 180.0;
    m_geometry.a[i] = vec2i{int32(std::sin(a) * k * 32), int32(std::cos(a) * 32)};
    m_geometry.b[i] = vec2i{int32(std::cos(a) * k * 32), int32(std::sin(a) * 32)};
  }
  m_geometry.horizontalScale = float(k);
}

// Precomputes how two line pieces of directions i and j join at the edge of a line. It reads the
// vectors in g.a, so UpdateScreenGeometry has to run before it with the same camera scale.
void CSceneMgr::BuildDirectionTables() {
  CMapController* mc = GetMapController();
  if (!mc) return;
  double k = mc->GetCamera().horizontalScale;
  double s = mc->GetCamera().mapScale;
  TScreenGeometry& g = m_geometry;
  for (int32 i = 0; i < TScreenGeometry::kDirections; ++i) {
    double ai = (2 * i + 1) * 11.25 * kPi / 180.0;
    for (int32 j = 0; j < TScreenGeometry::kDirections; ++j) {
      double aj = (2 * j + 1) * 11.25 * kPi / 180.0;
      // The cosine of the angle between the two directions: 1 for the same direction, 0 for a
      // right angle, -1 for opposite ones.
      double d = std::cos(ai) * std::cos(aj) + std::sin(ai) * std::sin(aj);
      g.sharp[i][j] = false;
      if (std::fabs(1 - d) < 1e-6) {
        g.join[i][j] = vec2i{g.a[i].x, -g.a[i].y};
      } else if (std::fabs(-1 - d) < 1e-6 || d <= 0) {
        // From a right angle on, a common corner would lie far out or not exist at all. Each piece
        // therefore keeps its own edge point, and sharp tells that there are two.
        g.join[i][j] = vec2i{g.a[i].x, -g.a[i].y};
        g.join2[i][j] = vec2i{g.a[j].x, -g.a[j].y};
        g.sharp[i][j] = true;
      } else {
        // The sine of the angle between the directions, which is not zero here because d lies
        // between 0 and 1. The join is the corner where both edges meet, on the bisector: for
        // directions 22.5 degrees apart at scale 1 it is 32 / cos 11.25 = 32.6 long before
        // rounding down.
        double c = std::cos(ai) * std::sin(aj) - std::sin(ai) * std::cos(aj);
        g.join[i][j] = vec2i{int32(32 * k * (std::cos(ai) - std::cos(aj)) / c),
                             int32(32 * (std::sin(ai) - std::sin(aj)) / c)};
      }
    }
  }
  // The index is shifted by 500 so that negative offsets fit: at scale 0.5, m 3 is stored in entry
  // 503 as 2 and m -3 in entry 497 as -2.
  for (int32 m = -500; m <= 500; ++m) g.offsets[m + 500] = RoundHalfAway(s * m);
  g.scaled1024 = RoundHalfAway(s * 1024);
  g.scale = float(s);
}

// The entries hold for one range from start to start + length. The same range again keeps them,
// another one overwrites x in each entry with the marker 0x80000001.
void CSceneMgr::InvalidateGeometryCaches(float start, float length) {
  float key[2] = {start, start + length};
  if (key[0] == m_geometry.cacheKey[0] && key[1] == m_geometry.cacheKey[1]) return;
  m_geometry.cacheKey[0] = key[0];
  m_geometry.cacheKey[1] = key[1];
  for (auto& cache : m_geometry.smallCache)
    for (auto& entry : cache) entry.x = int32(0x80000001u);
  for (auto& cache : m_geometry.largeCache)
    for (auto& entry : cache) entry.x = int32(0x80000001u);
}

void CSceneMgr::ComputeAlarmArea(int32 x, int32 y, int32 length, float cosHeading, float sinHeading,
                                 recti& bounds, tq7std::vector<vec2i>& outline) {
  // y is a latitude in 1/100000 degree, so 4500000 is 45 degrees. The limits of 30 and 60 keep k
  // between about 0.87 and 0.5, well away from zero for the divisions below.
  double latitude = std::fabs(y / 100000.0);
  if (latitude < 30) latitude = 30;
  if (latitude > 60) latitude = 60;
  double k = std::cos(latitude * kPi / 180.0);
  while (outline.size() > 5) outline.pop_back();
  while (outline.size() < 5) outline.push_back(vec2i{0, 0});
  if (outline.size() != 5) return;
  // The x parts are divided by k because a degree of longitude is shorter on the ground than one
  // of latitude: at 60 degrees x offsets double.
  double sideX = cosHeading * length / k, sideY = -sinHeading * double(length);
  double aheadX = sinHeading * length / k, aheadY = cosHeading * double(length);
  auto r = [](double v) { return RoundHalfAway(v); };
  // The area is a trapezoid that widens ahead: half the length wide at the position, twice the
  // length wide at the far end. For position (0, 0), heading north and length 100, k is 0.866 and
  // the corners are (29, 0), (-29, 0), (-115, 100) and (115, 100).
  outline[0] = vec2i{x + r(sideX / 4), y + r(sideY / 4)};
  outline[1] = vec2i{x + r(-sideX / 4), y + r(-sideY / 4)};
  outline[2] = vec2i{x + r(-sideX) + r(aheadX), y + r(-sideY) + r(aheadY)};
  outline[3] = vec2i{x + r(sideX) + r(aheadX), y + r(sideY) + r(aheadY)};
  outline[4] = outline[0];
  bounds.left = bounds.right = outline[0].x;
  bounds.top = bounds.bottom = outline[0].y;
  // Four corners are enough for the bounds, since the fifth point repeats the first to close the
  // outline.
  for (int i = 1; i < 4; ++i) {
    bounds.left = std::min(bounds.left, outline[i].x);
    bounds.right = std::max(bounds.right, outline[i].x);
    bounds.top = std::min(bounds.top, outline[i].y);
    bounds.bottom = std::max(bounds.bottom, outline[i].y);
  }
}

// The engine's camera fade: 0 in augmented reality, 255 out of it.
int32 CSceneMgr::TRouteViewHost::GetArFadeLevel() {
  CEngine* engine = m_pScene->GetEngine();
  return engine ? int32(engine->GetCameraFade()) : 255;
}

int32 CSceneMgr::TRouteViewHost::GetDisplayVariant() { return int32(tq7Platform::GetAppVariant() & 0xFFFF); }

bool CSceneMgr::TRouteViewHost::IsRectVisible(const recti& r) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsRectVisible(r, false);
}

bool CSceneMgr::TRouteViewHost::IsPointVisible(const vec2i& p) {
  CMapController* mc = m_pScene->GetMapController();
  return mc && mc->IsPointVisible(p);
}

float CSceneMgr::TRouteViewHost::GetAltitude() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetAltitude() : 0.0f;
}

bool CSceneMgr::TRouteViewHost::IsNearScreen(const vec2i& p) {
  CMapController* mc = m_pScene->GetMapController();
  CLabelMgr* labels = m_pScene->m_pLabelMgr;
  // The test is limited to camera mode 1 outside the free view. In other views the answer is false
  // even for a point on the screen.
  if (!mc || !labels || mc->GetCamera().GetMode() != 1 || mc->IsFreeViewMode()) return false;
  return labels->IsNearScreen(p.x, p.y);
}

int32 CSceneMgr::TRouteViewHost::GetLevel() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? mc->GetLevel() : 0;
}

float CSceneMgr::TRouteViewHost::GetPixelScale() {
  CMapController* mc = m_pScene->GetMapController();
  return mc ? float(mc->GetMapUnitsPerPixel()) : 1.0f;
}

bool CSceneMgr::TRouteViewHost::Running() const {
  CMapController* mc = m_pScene->GetMapController();
  // The id singles out the animation started by this host, so another one in the same controller
  // does not count as running.
  return mc && mc->IsRouteAnimation(kAnimationId);
}

bool CSceneMgr::TRouteViewHost::IsRouteAnimationOf(const void* owner) {
  // The test for null matters because m_pAnimationOwner is null when no animation is owned, and a
  // null owner would otherwise match it.
  return owner && owner == m_pAnimationOwner;
}

float CSceneMgr::TRouteViewHost::GetRouteAnimationProgress() {
  // Without a running animation the progress is 1, so callers see the finished state.
  if (!Running()) return 1.0f;
  const CCameraAnimation* animation = m_pScene->GetMapController()->GetAnimation();
  const float p = animation ? animation->GetProgress() : 1.0f;
  return p < 0 ? 0.0f : p;
}

void CSceneMgr::TRouteViewHost::EndFreeView() {
  if (CMapController* mc = m_pScene->GetMapController()) mc->EndFreeView();
  // The owner is forgotten only if the animation is gone after the call. One that is still running
  // stays assigned to it.
  if (!Running()) m_pAnimationOwner = nullptr;
}

void CSceneMgr::TRouteViewHost::StartRouteAnimation(const void* owner, int32 duration) {
  CMapController* mc = m_pScene->GetMapController();
  // Refused while one runs (one whose time ran out gives way).
  if (!mc || !owner || Running()) return;
  // The owner is stored only when the controller accepts the start. A refused start leaves the
  // previous owner as it was.
  if (mc->StartRouteAnimation(kAnimationId, duration < 0 ? 0 : duration, 0)) m_pAnimationOwner = owner;
  m_pScene->SetRedrawFlags(3);
}

void CSceneMgr::TRouteViewHost::StopRouteAnimation() {
  CMapController* mc = m_pScene->GetMapController();
  // The free view is left only if this host's animation runs, so a free view begun by something
  // else stays. The owner is cleared in either case.
  if (mc && Running()) mc->LeaveFreeViewMode();
  m_pAnimationOwner = nullptr;
}

float CSceneMgr::TRouteViewHost::GetMapDistance(const vec2i& a, const vec2i& b) {
  CMapController* mc = m_pScene->GetMapController();
  const double s = mc ? mc->GetCamera().GetLongitudeScale() : 1.0;
  // The longitude difference is scaled to the length of a latitude unit first: at scale 0.5 a
  // difference of (600, 400) becomes (300, 400) and the distance 500. Computing in double keeps
  // the subtraction from overflowing int32.
  return float(std::hypot((double(b.x) - a.x) * s, double(b.y) - a.y));
}
