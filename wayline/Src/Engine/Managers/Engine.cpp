/*
 * Builds the map engine's parts in a fixed order, drives them from one timer and takes them down
 * again. Each tick runs through TimerEvent to UpdateFrame, which picks the next map service, paces
 * the frame, runs camera commands, updates the scene and renders when a redraw was requested. One
 * set of members describes the view being worked on; SaveViewState and LoadViewState exchange it
 * with a record per map view. The nested host classes answer questions from the controller, online
 * and traffic code by looking up the engine's parts on each call, and cope with most of them being
 * absent.
 */
#include "Engine/Managers/Engine.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Engine/ApiImpl/Traffic.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapRes/HeldMapActions.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/LanguageCode.h"
#include "Platform/Periphery/LabelHooks.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/StrOps.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"

namespace {

// The engine resource files, below a resource base folder.
const char* const kResourceFiles[] = {
    "Data/Res/atm_128.stx", "Data/Res/earth*.stx", "Data/Res/Fonts.chf",
    "Data/Res/Font.sys",    "Data/Res/Icon.db",    "Data/Res/WWM*.mmd",
};

// Has to be set through SetRendererMaker before Create, because Init fails without it.
IEngineRenderer::TMaker g_rendererMaker = nullptr;

TEngineStatus* Status() { return CStaticData::Exists() ? CStaticData::GetEngineStatus() : nullptr; }

}  // namespace

void CEngine::Log(int32 level, const char* format, ...) {
  // Longer messages are cut to fit these 512 bytes. The finished text is then passed on through
  // "%s", so percent signs in it are not read as formats again.
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  tq7PLogRecord::Begin(level, "CEngine", kLogPath, 0, "E").Write("%s", text);
}

uint64 CEngine::NowUs() { return tq7PEmulTimer::Now(); }
int64 CEngine::NowMs() { return int64(tq7PEmulTimer::Now() / 1000); }

// ---------------------------------------------------------------------------
// Creation and life

void CEngine::Create(CEngine*& out, tq7Api::CServicesManager* manager) {
  out = new CEngine(manager);
  if (!out) return;
  // A failed Init leaves a partly built engine, which the destructor can handle; the caller then
  // finds null in out.
  if (!out->Init()) {
    delete out;
    out = nullptr;
    return;
  }
  if (CStaticData::Exists()) {
    // The links are published only after Init has succeeded, so other code never finds an
    // unfinished engine through them. The server link may still be empty here; SetJSRServer
    // supplies it later.
    TStaticDataLinks links;
    links.mapService = CStaticData::GetMapService();
    links.engine = out;
    links.sceneMgr = out->m_pSceneMgr;
    links.renderer = out->m_pRenderer;
    links.labelMgr = out->m_pSceneMgr->GetLabelMgr();
    links.jsrServer = out->m_pJSRServer;
    CStaticData::SetEngineLinks(links);
  }
}

void CEngine::SetRendererMaker(IEngineRenderer::TMaker maker) { g_rendererMaker = maker; }
IEngineRenderer::TMaker CEngine::GetRendererMaker() { return g_rendererMaker; }

void CEngine::DestroyInstance() {
  if (!CStaticData::Exists()) return;
  CEngine* engine = CStaticData::GetEngine();
  // The links are replaced by a set that carries only the map service before the engine is
  // deleted, so code running during the destructor does not reach the dying engine through
  // CStaticData.
  TStaticDataLinks links;
  links.mapService = CStaticData::GetMapService();
  CStaticData::SetEngineLinks(links);
  delete engine;
}

CEngine::CEngine(tq7Api::CServicesManager* manager) : m_pServicesManager(manager) {
  // Both ends of the last frame start at now, which gives PaceFrame a valid time to measure from
  // on the first tick.
  m_frameStart = m_frameEnd = NowUs();
  m_pSceneMgr = new CSceneMgr(this, 0);
  if (m_pSceneMgr) m_pSceneMgr->SetTrafficServices(&m_trafficServices);
  if (m_pSceneMgr && manager) {
    m_pSceneMgr->SetScreenOverlays(manager->GetScreenOverlays());
    if (manager->GetGLContext()) m_pSceneMgr->SetGLContext(manager->GetGLContext());
  }
  m_autoUpdateTimer.AddObserver(this, 0);
}

// Every step copes with members that a failed Init never made.
CEngine::~CEngine() {
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) pool->Cancel(0, true, 0, true, false);
  if (m_pSceneMgr) {
    // Labels and the navigation display are closed while the renderer still exists.
    if (CLabelMgr* labels = m_pSceneMgr->GetLabelMgr()) labels->ClearLabels();
    if (tq7Api::ITQ7UICustomization* nav = m_pSceneMgr->GetNavInstructions()) nav->Close(1);
  }
  if (m_pJSRServer) {
    m_pJSRServer->Shutdown();
    if (m_pRenderer) m_pRenderer->ReleaseObservers();
  }
  delete m_pOverlaysOffboard;
  m_pOverlaysOffboard = nullptr;
  // The map scene only borrows the offboard object, so its pointer is cleared before the object is
  // deleted.
  if (m_pSceneMgr) m_pSceneMgr->GetMapScene().SetOffboard(nullptr);
  delete m_pOffboard;
  m_pOffboard = nullptr;
  delete m_pRenderer;
  m_pRenderer = nullptr;
  // Transfers still running write into the scene's transfer statistics:
  // they are cancelled above, and have ended before the scene goes.
  if (HTTPConnectionPool* pool = tq7Platform::GetConnectionPool()) pool->Cancel(0, true, 0, true, true);
  delete m_pSceneMgr;
  m_pSceneMgr = nullptr;
  // The managers still held are shut down.
  delete m_pOverlays;
  m_pOverlays = nullptr;
  UnloadSpaData();
  TQ7StrOpsFreeData();
  m_listeners.clear();
  m_autoUpdateTimer.Stop();
  m_autoUpdateTimer.RemoveObserver(this);
}

void CEngine::ReportProgress(int32 value) {
  if (m_pServicesManager) m_pServicesManager->SetInitProgress(value);
}

bool CEngine::Init() {
  Log(TQ7_LOG_INFO, "Init engine started: free system memory %u", uint32(tq7PSystem::GetFreeMemory()));
  // The scene manager was made in the constructor, which cannot report failure, so it is checked
  // here. The sensor system needs it and comes first.
  if (!m_pSceneMgr || !m_sensorSys.Init(m_pSceneMgr)) {
    Log(TQ7_LOG_ERROR, "Gps module init failed!");
    return false;
  }
  ReportProgress(21);
  if (!m_pSceneMgr->Init()) {
    Log(TQ7_LOG_ERROR, "Scene manager init failed!");
    return false;
  }
  ReportProgress(30);
  if (!g_rendererMaker) {
    Log(TQ7_LOG_ERROR, "No renderer to draw with!");
    return false;
  }
  m_pRenderer = g_rendererMaker(m_pSceneMgr);
  if (!m_pRenderer) {
    Log(TQ7_LOG_ERROR, "Renderer initialization failed!");
    return false;
  }
  CSceneMgr& scene = *m_pSceneMgr;
  // The screen overlays register themselves with the GL renderer they draw
  // on (CScreenOverlays).
  IOpenGLStatus* observers[] = {
      &scene.GetWorldMap().sphere,    &scene.GetWorldMap().data, &scene.GetWorldMap().imageryObserver,
      scene.GetNavigationSys().GetArrow(), &scene.GetMapResExtMgr(),
  };
  for (IOpenGLStatus* observer : observers) m_pRenderer->RegisterObserver(observer);
  ApplyRendererOptions();

  // Replaces the label manager the scene already had. The new one receives the address of the
  // engine's renderer member, not the renderer itself, so it sees a later change of that pointer
  // and must not outlive the engine.
  delete scene.GetLabelMgr();
  CLabelMgr* labels = new CLabelMgr(&m_pRenderer);
  scene.SetLabelMgr(labels);
  if (!labels || !labels->Init()) {
    Log(TQ7_LOG_ERROR, "Memory allocation failed for LabelMgr!");
    return false;
  }
  ReportProgress(40);
  ReportProgress(70);

  scene.GetWorldMap().UpdateLevel();

  if (!m_pOffboard && !(m_pOffboard = new HTTPOffboard(nullptr, &m_onlineHost))) {
    Log(TQ7_LOG_ERROR, "Error entering offboard mode");
    return false;
  }
  // The scene gets a borrowed pointer; the engine keeps ownership and deletes the object in its
  // destructor.
  scene.GetMapScene().SetOffboard(m_pOffboard);
  if (!m_pOverlaysOffboard && !(m_pOverlaysOffboard = new OverlaysOffboard())) {
    Log(TQ7_LOG_ERROR, "Error creating overlays offboard communication object.");
    return false;
  }
  if (!m_pOverlays && !(m_pOverlays = new CMarkerOverlayRegistry())) {
    Log(TQ7_LOG_ERROR, "Error creating overall overlays manager.");
    return false;
  }
  if (!LoadSpaData()) {
    Log(TQ7_LOG_ERROR, "Error loading SPA data");
    return false;
  }
  if (!TQ7StrOpsLoadData()) {
    Log(TQ7_LOG_ERROR, "Error loading StrOps data");
    return false;
  }
  Log(TQ7_LOG_INFO, "Init engine ended: free system memory %u", uint32(tq7PSystem::GetFreeMemory()));
  // The timer starts last, when every part that a frame touches exists. If it cannot start, Init
  // fails as a whole.
  return StartAutoUpdateMode();
}

// ---------------------------------------------------------------------------
// Frame timer

bool CEngine::StartAutoUpdateMode() {
  // A running timer counts as success, so Resume and ResumeAutoUpdateMode may call this without
  // checking first.
  if (m_autoUpdateTimer.IsActive()) return true;
  if (!m_autoUpdateTimer.Start(kTimerIntervalMs, 0, 0)) {
    Log(TQ7_LOG_ERROR, "Cannot start engine auto-update timer!");
    return false;
  }
  // The sensor feed follows the timer: it is switched on only after the timer runs, and
  // StopAutoUpdateMode switches it off before the timer stops.
  m_sensorSys.SetSensorFeed(0, true, 0);
  return true;
}

void CEngine::StopAutoUpdateMode() {
  if (!m_autoUpdateTimer.IsActive()) return;
  m_sensorSys.SetSensorFeed(0, false, 0);
  Log(TQ7_LOG_VERBOSE, "Main engine timer loop stopped");
  m_autoUpdateTimer.Stop();
}

void CEngine::ResumeAutoUpdateMode() {
  if (!m_bPauseRequested) return;
  // Cleared before the timer starts, otherwise the next UpdateFrame would see the request and stop
  // the timer again.
  m_bPauseRequested = false;
  StartAutoUpdateMode();
}

bool CEngine::Suspend() {
  m_bSuspended = true;
  bool fontOpen = m_pRenderer && m_pRenderer->KeepsFontFileOpen();
  // The timer stops only when resource files lie on the memory card or the renderer holds its font
  // file open; otherwise ticks go on during suspension. It stops before the fonts are unloaded, so
  // no later tick draws without them.
  if (AreResourcesOnMemoryCard() || fontOpen) StopAutoUpdateMode();
  if (fontOpen) m_pRenderer->UnloadFonts();
  return tq7PRegistries::SuspendActiveFiles();
}

void CEngine::Resume() {
  // Fonts come back before the timer runs, so the first frame after resuming can draw text.
  if (m_pRenderer) m_pRenderer->ReloadFonts();
  StartAutoUpdateMode();
  m_bSuspended = false;
}

// ---------------------------------------------------------------------------
// Tick and frame

void CEngine::TimerEvent() {
  // The timer already runs at the end of Init, so ticks are dropped until the services manager
  // reports state 2.
  if (!m_pServicesManager || m_pServicesManager->GetInitState() != 2) return;
  TEngineStatus* status = Status();
  // An index of -1 means no error is recorded. While one is, the tick logs it and no frame is
  // worked on.
  if (!status || status->GetMessageIndex() == -1) {
    UpdateFrame(true);
    return;
  }
  tq7PAString text(status->GetMessage());
  Log(TQ7_LOG_ERROR, "Error = %s", text.GetString());
}

void CEngine::RequestRedraw(int32 level) {
  // Among non-zero levels the smaller one wins: with 1 pending a request for 2 is dropped, with 2
  // pending a request for 1 replaces it. Zero means nothing is pending and takes any request. A
  // negative level holds out against the positive ones.
  if (m_nRedrawLevel != 0 && m_nRedrawLevel < level) return;
  if (level == 3) m_bRedraw = true;
  m_nRedrawLevel = level;
}

void CEngine::RaiseLevelOne() {
  m_bRedraw = true;
  // A negative level is left as it is, as in RequestRedraw and Render.
  if (m_nRedrawLevel >= 0) m_nRedrawLevel = 1;
}

void CEngine::FullRedraw(bool fadeMoving) {
  RaiseLevelOne();
  m_pSceneMgr->SetRedrawFlags(3);
  // The map's own refresh is asked for only while the camera fade moves; other full redraws do
  // without it.
  if (fadeMoving && m_pSceneMgr->GetCurrentMap()) m_pSceneMgr->GetCurrentMap()->RequestRefresh();
}

void CEngine::RaiseLabelRefreshDeadline(int64 untilMs) {
  // The deadline only moves later, so a short request cannot cut off a longer one. The value -1,
  // meaning none, is below any real time.
  if (m_nLabelRefreshDeadline < untilMs) m_nLabelRefreshDeadline = untilMs;
}

bool CEngine::IsFrameWanted(CMapService* current) const {
  if (!current || m_bSkipFrame) return false;
  // A fading watermark still gets frames after rendering was stopped, so that the fade can finish.
  return m_bRenderingActive || current->IsWatermarkFading();
}

// The pause to leave after a frame is a tenth of the recent average duration, at most 30 ms: an
// average of 120 ms gives 12, one of 400 ms gives 30. Without recorded frames it is 0.
int32 CEngine::GetIdleGapMs() const {
  int64 sum = 0;
  for (int32 i = 0; i < m_nFrameDurations; ++i) sum += m_frameDurations[i];
  int64 average = m_nFrameDurations > 0 && sum != 0 ? sum / m_nFrameDurations : 0;
  int32 gap = int32(std::lround(double(average) * 0.1));
  return gap > 30 ? 30 : gap;
}

// Elapsed ms of the pacing clock; a clock put back counts as a long time
// passed, so that a backwards step never stalls the frames.
static uint64 ElapsedMs(uint64 now, uint64 since) { return now >= since ? (now - since) / 1000 : ~uint64(0); }

void CEngine::PaceFrame() {
  uint64 now = NowUs();
  uint64 last = m_frameStart;
  // A forced frame skips every test below, once.
  if (m_bFrameForced) {
    m_bFrameForced = false;
    m_frameStart = now;
    m_bSkipFrame = false;
    return;
  }
  uint32 minimum = 0;
  bool skip = false;
  // With no map service to draw for, ten frames a second at most are enough.
  if (!m_pJSRServer || m_pJSRServer->GetMapServiceCount() == 0) {
    minimum = 100;
  } else {
    CMapService* current = m_pJSRServer->GetCurrentMapService();
    // Only the first service of a round decides. The others leave m_bSkipFrame untouched, so all
    // views of one round are drawn or skipped together.
    if (!current || !m_pJSRServer->IsFirst(current)) return;
    CMapService* app = m_pJSRServer->GetAppMapService();
    CNavigationSys& nav = m_pSceneMgr->GetNavigationSys();
    // Steady views redraw continuously, so they are held to a slower rate that leaves time to
    // other work; the rest may follow input every 5 ms.
    bool steady = current->IsRouteAnimating() || (app && app->IsAugmentedRealityMode()) ||
                  (m_pSceneMgr->IsIdle() && nav.HasGpsFix(true));
    if (!steady) {
      // The idle gap counts from the end of the last round, the minimum from its start. With 100
      // ms rounds the gap is 10 ms: a tick 5 ms after the end is skipped, one 15 ms after it runs,
      // since 115 ms since the start is over 40.
      minimum = 5;
    } else if (ElapsedMs(now, m_frameEnd) < uint64(GetIdleGapMs())) {
      skip = true;
    } else {
      minimum = 40;
    }
  }
  if (!skip && minimum && ElapsedMs(now, last) < minimum) skip = true;
  // A skipped frame keeps the old start time, so the waiting time adds up over skipped ticks.
  m_frameStart = skip ? last : now;
  m_bSkipFrame = skip;
}

// m_nCameraFade runs from 0, camera picture fully shown, to 255, hidden, and the alpha is its
// complement: 1 - fade / 255. The app's map service decides the direction, and without fading the
// value jumps to its end.
void CEngine::UpdateCameraFade() {
  CAugReal* ar = m_pSceneMgr->GetAugReal();
  if (!ar) return;
  uint8 before = m_nCameraFade;
  bool fading = m_pSceneMgr->GetArFade();
  CMapService* app = m_pJSRServer ? m_pJSRServer->GetAppMapService() : nullptr;
  if (app && app->IsAugmentedRealityMode()) {
    ar->Update();
    // The camera picture changes all the time, so this view asks for a redraw on each frame.
    RaiseLevelOne();
    if (!ar->IsActive()) ar->SetActive(true);
    if (fading) {
      m_fCameraAlpha = 1.0f;
      if (m_nCameraFade != 0) {
        // From 255 the fade passes 245, 235 and so on to 5 and reaches 0 on the 26th update. The
        // test against 11 keeps the unsigned value from going below zero.
        m_nCameraFade = m_nCameraFade < 11 ? 0 : uint8(m_nCameraFade - 10);
        m_fCameraAlpha = 1.0f - m_nCameraFade / 255.0f;
      }
    } else {
      m_nCameraFade = 0;
      m_fCameraAlpha = 1.0f;
    }
  } else if (fading) {
    if (m_nCameraFade < 255) {
      // Stopping at 245 keeps the sum within uint8; 250 + 10 would wrap to 4.
      m_nCameraFade = m_nCameraFade >= 245 ? 255 : uint8(m_nCameraFade + 10);
      m_fCameraAlpha = 1.0f - m_nCameraFade / 255.0f;
    } else {
      m_fCameraAlpha = 0.0f;
    }
  } else {
    m_nCameraFade = 255;
    m_fCameraAlpha = 0.0f;
  }
  if (m_nCameraFade != before && m_pSceneMgr->GetCurrentMap()) m_pSceneMgr->GetCurrentMap()->RequestRefresh();
}

// Carries out the held camera commands once per frame. Bits 0 to 3 move, 4 zooms in, 5 zooms out
// and 6 to 13 rotate. Nothing runs in free view or before the startup sequence is done.
void CEngine::RunCameraCommands() {
  CMapController* mc = m_pMapController;
  if (!mc || mc->IsFreeViewMode() || m_nStartupState != kStartupDone) return;
  CMapService* current = m_pJSRServer ? m_pJSRServer->GetCurrentMapService() : nullptr;
  CMapService* app = m_pJSRServer ? m_pJSRServer->GetAppMapService() : nullptr;
  // A route animation or the augmented-reality view steers the camera itself, so moves are ignored
  // then; zoom and rotation are not held back by this.
  bool canMove = !(current && current->IsRouteAnimating()) && !(app && app->IsAugmentedRealityMode());
  static const int32 kMoveDirections[4] = {2, 3, 0, 1};
  for (uint32 bit = 0; bit < 14; ++bit) {
    if (!(m_nCameraCommands & (1u << bit))) continue;
    if (bit < 4) {
      if (canMove) {
        mc->KeyMove(kMoveDirections[bit]);
        // The move action is started for bits 0 and 1 only, and not again while one is running.
        if (bit < 2 && !m_pSceneMgr->GetMoveAction().running) m_pSceneMgr->StartMoveAction(kMoveDirections[bit]);
      }
      m_bRedraw = true;
    } else if (bit < 6) {
      bool in = bit == 4;
      // At the limit the running zoom ends instead of repeating a step that has no effect.
      if (in ? mc->IsAtZoomInLimit() : mc->IsAtZoomOutLimit()) {
        if (m_pSceneMgr->GetZoomAction().running) m_pSceneMgr->StopZoomAction();
        // a held zoom that reached the limit ends and clears its bit
        CHeldMapActions* held = m_pSceneMgr->GetHeldMapActions();
        if (held && held->Zoom().active && held->Zoom().mode == int32(bit - 4)) held->StopZoom();
      } else {
        mc->ZoomStep(in);
        m_bRedraw = true;
      }
    } else {
      float& step = m_rotationSteps[bit - 6];
      mc->RotateStep(int32(bit - 6), step);
      // A held rotation speeds up by a fifth per frame: 1, 1.2, 1.44 and so on, until the
      // thirteenth frame turns by the full 8.
      step = step * 1.2f > 8.0f ? 8.0f : step * 1.2f;
      m_bRedraw = true;
      m_pSceneMgr->SetRedrawFlags(3);
    }
  }
  // Releasing a rotation resets its step, so the next press starts slowly again.
  for (uint32 bit = 6; bit < 14; ++bit)
    if (!(m_nCameraCommands & (1u << bit))) m_rotationSteps[bit - 6] = 1.0f;
  // A continuous rotation of the map service: kind k turns by the camera
  // step of kind k (0 to 3) once per frame until it is stopped.
  const TKeyAction& turn = m_pSceneMgr->GetTurnAction();
  if (turn.running && turn.value >= 0 && turn.value < 4) {
    mc->RotateStep(turn.value, 1.0f);
    m_bRedraw = true;
    m_pSceneMgr->SetRedrawFlags(3);
  }
}

// One tick of the engine. Skipped or unwanted frames still serve the navigation display, the
// traffic counter and the navigation service; the scene work runs only when a frame is wanted.
bool CEngine::UpdateFrame(bool primary) {
  CSceneMgr& scene = *m_pSceneMgr;
  if (tq7Api::ITQ7UICustomization* nav = scene.GetNavInstructions()) nav->OnTick();
  // SetOnlineState raises this flag around its listener calls, so a tick that arrives during them
  // does not start a frame.
  if (m_bCallbackInProgress) return true;
  // A pause waits until navigation has ended. The request itself stays set until
  // ResumeAutoUpdateMode clears it.
  if (m_bPauseRequested && !scene.GetNavigationSys().IsNavigationActive()) {
    StopAutoUpdateMode();
    return true;
  }
  // The switch comes before pacing, because PaceFrame asks whether the current service is the
  // first of the round.
  if (primary && m_pJSRServer) m_pJSRServer->SwitchToNextMapService();
  PaceFrame();
  CMapService* current = m_pJSRServer ? m_pJSRServer->GetCurrentMapService() : nullptr;
  bool wanted = IsFrameWanted(current);
  // A viewport change stays pending through skipped frames and is applied before anything of this
  // frame is computed.
  if (wanted && m_bViewportPending) {
    m_pRenderer->SetViewport(m_pendingViewport);
    m_bViewportPending = false;
  }
  if (tq7PTrafficCounter* traffic = tq7PRegistries::GetTrafficCounter()) traffic->Report();
  if (CNavigationService* navService = scene.GetNavigationService()) navService->OnTick();

  if (wanted) {
    bool surface = scene.IsSurfaceAttached();
    // Stop requests are handled ahead of the camera commands, so an action that was told to stop
    // gets no further step.
    if (scene.GetZoomAction().stopRequest) scene.StopZoomAction();
    if (scene.GetMoveAction().stopRequest) scene.StopMoveAction();
    // A stop requested by the key handler ends the turn and redraws it.
    if (scene.GetTurnAction().stopRequest) scene.StopTurnAction(1);
    RunCameraCommands();
    if (CMapController* mc = m_pMapController) {
      // The camera is brought up to date before the fade, so the tests below see this frame's
      // state for both.
      mc->UpdateView(true);
      UpdateCameraFade();
      // The second half catches the frame on which the fade has just arrived at 255. Without it
      // the last picture with a trace of the camera would stay on the screen.
      bool fadeMoving = (m_nCameraFade != 0 && m_nCameraFade != 255) ||
                        (m_nCameraFade == 255 && m_nPrevCameraFade != 0 && m_nPrevCameraFade != 255);
      if (mc->IsFreeViewMode()) {
        FullRedraw(fadeMoving);
      } else if (current->IsWatermarkFading()) {
        // While the view moves, a fading watermark alone forces no extra redraw.
        if (!scene.IsInMotion() || fadeMoving) FullRedraw(fadeMoving);
      } else if (fadeMoving) {
        FullRedraw(true);
      } else if (m_pJSRServer->GetMapServiceCount() >= 2 && !m_pRenderer->HasCapability(6)) {
        m_bRedraw = true;
        // Level 1 or a negative level stays; nothing pending and the weaker levels become 2.
        if (m_nRedrawLevel == 0 || m_nRedrawLevel > 1) m_nRedrawLevel = 2;
      }
      // Stored after fadeMoving was computed, since that test compares against the previous frame.
      m_nPrevCameraFade = m_nCameraFade;

      bool labelsOnceMore = false;
      CLabelMgr* labels = scene.GetLabelMgr();
      // Until the deadline passes, every frame is redrawn at level 1 and the kept labels are
      // updated. When it passes, the labels get one more pass after the drawing below.
      if (m_nLabelRefreshDeadline != -1) {
        RaiseLevelOne();
        if (!(scene.GetRedrawMask() & 1) && labels) {
          labels->UpdateKeptLabels();
          labels->SortLabels();
        }
        if (NowMs() > m_nLabelRefreshDeadline) {
          m_nLabelRefreshDeadline = -1;
          labelsOnceMore = true;
        }
      }
      if (CCityModels* models = scene.GetCityModels()) models->Update();
      if (surface && m_bRedraw) {
        bool allLoaded = false;
        scene.UpdateScene(m_bRedraw, allLoaded);
        if (CCityModels* models = scene.GetCityModels()) models->ClearIdle();
        m_bDownloadNotified = false;
        // The scene may be updated without being drawn: drawing also needs a pending level, no
        // pause request and a service that has started rendering.
        if (!m_bPauseRequested && m_nRedrawLevel != 0 && current->GetRenderingStarts() > 0) Render(allLoaded);
      }
      if (labelsOnceMore && labels) {
        labels->UpdateKeptLabels();
        labels->SortLabels();
      }
    }
    if (CMapController* mc = m_pMapController) {
      // The startup moves one state per frame, from animating to layers to done. Testing the later
      // state first puts at least one frame with the layers chosen between the end of the
      // animation and the listener's notice.
      if (m_nStartupState == kStartupLayers && !mc->IsFreeViewMode()) {
        current->NotifyProgressListener(0, 0);
        m_nStartupState = kStartupDone;
      } else if (m_nStartupState == kStartupAnimating && !mc->IsFreeViewMode()) {
        m_nStartupState = kStartupLayers;
        scene.StopZoomAction();
        if (scene.GetCurrentMap() && scene.ShowsMapLayers()) {
          // The layers are chosen for the altitude at which the animation ended.
          float altitude = mc->GetAltitude();
          if (CLayerMgr* layers = scene.GetLayerMgr()) layers->UpdateVisibility(altitude, mc->GetCamera().GetMode() == 1);
          scene.GetMapResExtMgr().UpdateVisibility(altitude);
        }
        if (current->WantsFollowOnStart() && mc->GetCamera().GetMode() == 1) mc->StartFollow();
      }
    }
  }
  if (!m_bSkipFrame) m_sensorSys.SensorDataUpdate();
  tq7PMemMgr::Get()->TrackAllocations(true);
  // A round is timed from the start set for its first service to the end of its last one, so the
  // average covers all views together.
  if (!m_bSkipFrame && current && m_pJSRServer->IsLast(current)) RecordFrameDuration();
  return true;
}

void CEngine::RecordFrameDuration() {
  m_frameEnd = NowUs();
  int32 duration = int32((int64(m_frameEnd) - int64(m_frameStart)) / 1000);
  if (m_nFrameDurations < kFrameDurations) {
    m_frameDurations[m_nFrameDurations++] = duration;
    return;
  }
  // Once the window is full, the oldest duration drops out and the newest goes in at the end, so
  // the average follows the recent load.
  for (int32 i = 1; i < kFrameDurations; ++i) m_frameDurations[i - 1] = m_frameDurations[i];
  m_frameDurations[kFrameDurations - 1] = duration;
}

bool CEngine::Render(bool allDataLoaded) {
  m_pRenderer->BeginFrame();
  m_pSceneMgr->DrawScene();
  m_pRenderer->EndFrame();
  // The service is told after EndFrame, when the picture is complete, and learns whether all data
  // for it was there.
  if (CMapService* current = m_pJSRServer ? m_pJSRServer->GetCurrentMapService() : nullptr)
    current->OnFrameDrawn(allDataLoaded);
  // The request is served; a negative level survives, as elsewhere.
  if (m_nRedrawLevel >= 0) m_nRedrawLevel = 0;
  return true;
}

void CEngine::SetViewport(int32 x, int32 y, int32 width, int32 height) {
  // Without a surface the call changes nothing, not even the stored size.
  if (!m_pSceneMgr->IsSurfaceAttached() || !m_pRenderer) return;
  m_bRedraw = true;
  m_pRenderer->SetViewport(x, y, width, height, width, height);
  m_nWidth = width;
  m_nHeight = height;
  // The scene is told after the new size is stored, because the controller host's GetScreen
  // answers with these members.
  m_pSceneMgr->OnViewportChanged();
}

void CEngine::ApplyRendererOptions() { ApplyOpenGLRequirements(); }

void CEngine::ApplyOpenGLRequirements() {
  if (!m_pServicesManager || !m_pRenderer) return;
  bool granted = false;
  int32 value = -1;
  // The capability is switched on only when the query has an answer and that answer is a grant.
  if (m_pServicesManager->GetOpenGLRequirementResult(8, granted, value) && granted) m_pRenderer->SetCapability(6);
}

bool CEngine::StartRendering(int32 mode) {
  m_bRenderingActive = true;
  m_bRedraw = true;
  m_pSceneMgr->SetRedrawFlags(3);
  // The late setup runs before the calls that choose the map centre, the layer colours and the
  // layers shown.
  m_pSceneMgr->LateInit();
  m_pSceneMgr->UpdateMapCentreDefault(false);
  m_pSceneMgr->LoadLayerColors();
  m_pSceneMgr->UpdateMapLayersShown();
  if (mode == 1) {
    m_pSceneMgr->StartUpAnimation();
    // While the startup state is not done, RunCameraCommands ignores held keys, so they cannot
    // disturb the animation.
    m_nStartupState = kStartupAnimating;
  }
  return true;
}

void CEngine::StopRendering() {
  // The timer goes on running; IsFrameWanted now accepts frames only for a watermark that is still
  // fading.
  m_bRenderingActive = false;
  m_bRedraw = false;
}

void CEngine::EndFreeView() {
  CMapController* mc = m_pMapController;
  if (!mc || !mc->IsFreeViewMode()) return;
  // With a saved view waiting, that view is restored; otherwise the camera goes back to what it
  // followed.
  if (mc->HasPendingRestore())
    mc->EndFreeView();
  else
    mc->ReturnToFollowed();
}

// ---------------------------------------------------------------------------
// Per-view state

CMapService* CEngine::TControllerHost::Current() const {
  // Looked up on each call instead of being stored, since the server is set after the engine was
  // made and the current service changes from tick to tick.
  CJSRServer* server = m_pEngine->m_pJSRServer;
  return server ? server->GetCurrentMapService() : nullptr;
}

CNavigationSys* CEngine::TControllerHost::Navigation() const {
  CSceneMgr* scene = m_pEngine->m_pSceneMgr;
  return scene ? &scene->GetNavigationSys() : nullptr;
}

void CEngine::TControllerHost::GetScreen(int32& width, int32& height, float& dpi) {
  width = m_pEngine->m_nWidth;
  height = m_pEngine->m_nHeight;
  // 160 dpi is the fallback while there is no scene.
  dpi = m_pEngine->m_pSceneMgr ? float(m_pEngine->m_pSceneMgr->GetDpiY()) : 160.f;
}

vec2i CEngine::TControllerHost::GetPivotPoint() {
  CSceneMgr* scene = m_pEngine->m_pSceneMgr;
  return scene ? scene->GetPivotPoint() : vec2i(CMapController::kUnset, CMapController::kUnset);
}

float CEngine::TControllerHost::GetDisplayScale() {
  return m_pEngine->m_pRenderer ? m_pEngine->m_pRenderer->GetDisplayScale() : 1.0f;
}

bool CEngine::TControllerHost::HasActiveMap() {
  return m_pEngine->m_pSceneMgr && m_pEngine->m_pSceneMgr->GetCurrentMap() != nullptr;
}

bool CEngine::TControllerHost::GetBaseMap(CMapController::TBaseMap& base) {
  const CQTMapMgr* map = m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetCurrentMap() : nullptr;
  if (!map) return false;
  base = CSceneMgr::BaseMapOf(*map);
  return true;
}

bool CEngine::TControllerHost::GlobePointUnder(const vec2i& screen, vec2i& world) {
  if (!m_pEngine->m_pSceneMgr) return false;
  CWorldSphere& sphere = m_pEngine->m_pSceneMgr->GetWorldMap().sphere;
  if (!sphere.PrepareView()) return false;
  sphere.TransformToWorld(screen, world);
  // The sphere marks a screen point without a place on the globe with kNoPosition; either
  // coordinate carrying it means no hit.
  return world.x != CWorldSphere::kNoPosition && world.y != CWorldSphere::kNoPosition;
}

int32 CEngine::TControllerHost::GetCullMarginPx() {
  return m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetCullMarginPx() : 0;
}

// The scene's terrain display: bit 0 of its satellite mode.
bool CEngine::TControllerHost::IsTerrainEnabled() {
  return m_pEngine->m_pSceneMgr && (m_pEngine->m_pSceneMgr->GetSatelliteMode() & 1u) != 0;
}

bool CEngine::TControllerHost::IsViewUpdateNeeded() {
  return m_pEngine->m_pSceneMgr && m_pEngine->m_pSceneMgr->IsViewUpdateNeeded();
}

float CEngine::TControllerHost::GetCachedLonScale() {
  return m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetCachedLonScale() : 0.f;
}

void CEngine::TControllerHost::UpdateScale(float lonScale) {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->UpdateScale(lonScale);
}

void CEngine::TControllerHost::SetRedrawFlags(uint32 flags) {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->SetRedrawFlags(flags);
}

void CEngine::TControllerHost::UpdateRenderStyles(CMapController& controller) {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->UpdateRenderStyle(controller);
}

bool CEngine::TControllerHost::IsFollowingPosition() {
  CMapService* current = Current();
  return current && current->IsPositionLocked();
}

bool CEngine::TControllerHost::IsAugmentedRealityView() {
  CMapService* current = Current();
  return current && current->IsAugmentedRealityMode();
}

void CEngine::TControllerHost::GetZoomRange(int32& minLevel, int32& maxLevel) {
  // The widest range is the default and is narrowed when a current service has limits of its own.
  minLevel = 0;
  maxLevel = CMapService::kHighestZoomLevel;
  if (CMapService* current = Current()) {
    minLevel = current->Customization().GetMinZoomLevel();
    maxLevel = current->Customization().GetMaxZoomLevel();
  }
}

int32 CEngine::TControllerHost::GetOrientationMode() {
  CMapService* current = Current();
  return current ? current->GetOrientationMode() : 0;
}

int32 CEngine::TControllerHost::GetAutoZoomFlag() {
  CMapService* current = Current();
  return current ? current->Preferences().GetAutoZoomFlag() : 0;
}

float CEngine::TControllerHost::GetSpeed() {
  CNavigationSys* nav = Navigation();
  return nav && nav->GetGpsAndNav() ? nav->GetSpeed() : 0.f;
}

bool CEngine::TControllerHost::IsSpeedKnown() {
  CNavigationSys* nav = Navigation();
  return nav && nav->IsSpeedKnown() == 1;
}

bool CEngine::TControllerHost::IsPositionLost() {
  CNavigationSys* nav = Navigation();
  return nav && nav->IsPositionLost() == 1;
}

float CEngine::TControllerHost::GetSpeedAltitude() {
  CNavigationSys* nav = Navigation();
  return nav ? nav->GetSpeedAltitude() : 0.f;
}

int32 CEngine::TControllerHost::GetDistanceToManoeuvre() {
  CNavigationSys* nav = Navigation();
  return nav ? nav->GetGuidanceInfo()->nDistToNextTurn : 0;
}

int32 CEngine::TControllerHost::InstalledMapUnderVehicle() const {
  CSceneMgr* scene = m_pEngine->m_pSceneMgr;
  CInstalledMapsList* installed = scene ? scene->GetInstalledMaps() : nullptr;
  CNavigationSys* nav = Navigation();
  if (!installed || !nav) return -1;
  // Preset to a value that is no position, so that a missing position can be recognised after the
  // call. The result is then -1, which ShowInstalledMap accepts and refuses.
  vec2i p(TQ7INT_MAX, TQ7INT_MAX);
  nav->GetCurrentPosition(&p);
  if (p.x == TQ7INT_MAX || p.y == TQ7INT_MAX) return -1;
  return installed->FindMapAtPosition(p, 0);
}

bool CEngine::TControllerHost::ShowInstalledMap(int32 index) {
  CSceneMgr* scene = m_pEngine->m_pSceneMgr;
  CInstalledMapsList* installed = scene ? scene->GetInstalledMaps() : nullptr;
  CMapService* current = Current();
  if (!installed || !current || index < 0 || uint32(index) >= installed->GetCount()) return false;
  const uint32 id = installed->GetMapId(index);
  // A map already shown counts as no change and gives false, so the caller does not react as if
  // the view had switched.
  if (id == 0 || id == current->GetMapId()) return false;
  // True needs both the service's agreement and its map id having really changed to the wanted
  // one.
  return current->SetMap(id) == 1 && current->GetMapId() == id;
}

bool CEngine::TControllerHost::SelectMapAtPosition() { return ShowInstalledMap(InstalledMapUnderVehicle()); }

// While the service follows the vehicle (or shows the augmented-reality
// view) the map under the vehicle, else the one under the view's centre.
int32 CEngine::TControllerHost::PickMapAtView(bool followOrAR) {
  CSceneMgr* scene = m_pEngine->m_pSceneMgr;
  CInstalledMapsList* installed = scene ? scene->GetInstalledMaps() : nullptr;
  CMapController* mc = m_pEngine->m_pMapController;
  // On the globe no single map is picked, whatever lies under the centre.
  if (!installed || !mc || installed->GetCount() == 0 || IsGlobeState()) return -1;
  if (followOrAR) return InstalledMapUnderVehicle();
  vec2i centre;
  mc->GetViewCentre(centre);
  return installed->FindMapAtPosition(centre, 0);
}

void CEngine::TControllerHost::ActivateMap(int32 index) { ShowInstalledMap(index); }

void CEngine::TControllerHost::AnimationEnded(int32 result) {
  if (CMapService* current = Current()) current->NotifyProgressListener(0, result);
}

void CEngine::TControllerHost::StartFollowPosition(int32 level) {
  if (CMapService* current = Current()) current->ShowCurrentPosition(false, nullptr, level);
}

// Only while the scene has a map and shows its layers (the world view keeps
// its own).
void CEngine::TControllerHost::LayersAtAltitude(float altitude, bool flatMode) {
  CSceneMgr* scene = m_pEngine->m_pSceneMgr;
  if (!scene || !scene->GetCurrentMap() || !scene->ShowsMapLayers()) return;
  if (CLayerMgr* layers = scene->GetLayerMgr()) layers->UpdateVisibility(altitude, flatMode);
  scene->GetMapResExtMgr().UpdateVisibility(altitude);
  // the tiles' data of the layers now shown are read and drawn
  scene->SetRedrawFlags(3);
}

bool CEngine::TControllerHost::IsGlobeState() {
  return m_pEngine->m_pSceneMgr && m_pEngine->m_pSceneMgr->GetWorldMap().IsGlobeMode();
}

void CEngine::TControllerHost::SetGlobeState(bool on) {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->SetGlobeMode(on);
}

void CEngine::TControllerHost::ShowGlobe() {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->HideMapLayers();
}

void CEngine::TControllerHost::ShowMaps() {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->ShowMapLayers();
}

void CEngine::TControllerHost::ChooseMapView() {
  if (m_pEngine->m_pSceneMgr) m_pEngine->m_pSceneMgr->UpdateMapLayersShown();
}

bool CEngine::TControllerHost::MapsCoverView() {
  return m_pEngine->m_pSceneMgr && m_pEngine->m_pSceneMgr->CanShowMapLayers();
}

bool CEngine::CreateViewState(TMapViewState& record, int32 x, int32 y, int32 width, int32 height) {
  if (!m_pSceneMgr->CreateViewState(record, uint32(width), uint32(height))) return false;
  CMapController* mc = new CMapController();
  if (!mc) return false;
  // Stored in the record before Init, so that after a failure the record still holds the
  // controller and it is not lost.
  record.mapController = mc;
  if (!mc->Init(0)) return false;
  mc->SetViewport(width, height, nullptr);
  mc->SetHost(&m_controllerHost);
  record.downloadNotified = false;
  record.renderingActive = false;
  record.startupState = kStartupDone;
  record.viewportPending = false;
  // 255 with alpha 0 is the hidden end of the camera fade, so a new view starts without a camera
  // picture.
  record.cameraFade = 255;
  record.cameraAlpha = 0.0f;
  mc->RotateToNorth(false);
  return m_pRenderer->CreateViewState(record, x, y, width, height);
}

// The counterpart of LoadViewState: a member that belongs to one view has to be copied in both, or
// its value would leak from one map view into the next.
void CEngine::SaveViewState(TMapViewState& record, bool flag) {
  m_pRenderer->SaveViewState(record);
  m_pSceneMgr->SaveViewState(record, flag);
  record.viewMode = m_nViewMode;
  record.width = m_nWidth;
  record.height = m_nHeight;
  record.redrawLevel = m_nRedrawLevel;
  record.renderingActive = m_bRenderingActive;
  record.redraw = m_bRedraw;
  record.startupState = m_nStartupState;
  record.cameraCommands = m_nCameraCommands;
  record.viewportPending = m_bViewportPending;
  record.pendingViewport = m_pendingViewport;
  record.mapController = m_pMapController;
  record.downloadNotified = m_bDownloadNotified;
  record.cameraFade = m_nCameraFade;
  record.cameraAlpha = m_fCameraAlpha;
}

void CEngine::LoadViewState(TMapViewState& record, uint32 mapId) {
  // Set before the renderer and the scene are restored, so that whatever asks the engine for its
  // controller meanwhile gets the new view's.
  m_pMapController = record.mapController;
  m_pRenderer->RestoreViewState(record);
  m_pSceneMgr->RestoreViewState(record);
  // A map id of 0 means that this view has no map.
  if (mapId)
    m_pSceneMgr->SelectMap(mapId);
  else
    m_pSceneMgr->ReleaseMap(false);
  m_nViewMode = record.viewMode;
  m_nWidth = record.width;
  m_nHeight = record.height;
  m_nRedrawLevel = record.redrawLevel;
  m_bRenderingActive = record.renderingActive;
  m_bRedraw = record.redraw;
  m_nStartupState = record.startupState;
  m_nCameraCommands = record.cameraCommands;
  m_bViewportPending = record.viewportPending;
  m_pendingViewport = record.pendingViewport;
  m_bDownloadNotified = record.downloadNotified;
  m_nCameraFade = record.cameraFade;
  m_fCameraAlpha = record.cameraAlpha;
  bool positioned = true;
  if (m_pMapController) {
    m_pSceneMgr->UpdateViewData(true);
    // Asked after the view data was refreshed and used further down to tell a view that has never
    // had a position.
    positioned = m_pMapController->IsPositioned();
  }
  if (CQTMapMgr* shown = m_pSceneMgr->GetCurrentMap()) {
    uint32* words = shown->GetVersionWords();
    // The version words of the shown map and of the record are exchanged, so the map carries this
    // view's words and the record keeps the former ones.
    for (int i = 0; i < 4; ++i) {
      uint32 t = words[i];
      words[i] = record.mapWords[i];
      record.mapWords[i] = t;
    }
  }
  record.mapWords[1] = record.mapWords[0];
  if (CLabelMgr* labels = m_pSceneMgr->GetLabelMgr()) labels->RemarkLabels();
  CQTMapMgr* map = m_pSceneMgr->GetCurrentMap();
  // A view without a position is set up from its map, but only if the map now loaded is the
  // requested one. It is then turned north unless it already looks straight down, and globe or map
  // is chosen last, from the final camera.
  if (m_pMapController && !positioned && map && map->GetMapId() == mapId) {
    m_pMapController->Init(1);
    if (!m_pMapController->GetCamera().IsStraightDown()) m_pMapController->RotateToNorth(false);
    m_pMapController->DecideGlobeOrMap();
  }
  m_pSceneMgr->GetNavigationService();
}

void CEngine::DiscardViewState(TMapViewState& record) { m_pSceneMgr->DiscardViewState(record); }

void CEngine::ReleaseViewState() {
  m_pSceneMgr->ReleaseViewState();
  if (m_pRenderer) m_pRenderer->ReleaseViewState();
  // The controller belongs to the view's record, so the engine just drops its pointer and does not
  // delete it.
  m_pMapController = nullptr;
}

// ---------------------------------------------------------------------------
// Online state and listeners

void CEngine::SetOnlineState(bool online) {
  if (online) {
    if (m_pSceneMgr->SwitchToOnlineData()) {
      if (CNavigationService* nav = m_pSceneMgr->GetNavigationService()) nav->RefreshOnlineRoutes();
    } else {
      // When online data cannot be used, offboard services are disallowed in the settings too, so
      // that later requests are not tried in vain.
      m_commonSettings.SetAllowOffboardServices(false);
    }
  } else if (m_pSceneMgr) {
    m_pSceneMgr->LeaveOnlineData();
  }
  if (m_pOffboard && m_pOffboard->statusListener) {
    // Holds UpdateFrame back while the application's listener runs, because that call may last
    // long or lead back into the engine.
    m_bCallbackInProgress = true;
    Log(TQ7_LOG_ERROR, "#### Engine sent OnConnectionStatusUpdate : %d", online ? 1 : 0);
    m_pOffboard->statusListener->OnConnectionStatusUpdate(online ? 1 : 0);
    if (tq7Api::ITQ7UICustomization* nav = m_pSceneMgr->GetNavInstructions()) nav->OnOnlineState(online);
    m_bCallbackInProgress = false;
  }
  // The loop goes by index and reads the size on every pass, so a listener that adds another one
  // while being told does not break it.
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->OnOnlineStateChanged(online);
}

void CEngine::SetJSRServer(CJSRServer* server) {
  m_pJSRServer = server;
  // The shared link is changed only if this engine is the published one. During Create it is not
  // yet, and Create passes on the server itself.
  if (CStaticData::Exists() && CStaticData::GetEngine() == this) CStaticData::SetJSRServerLink(server);
}

// The navigation service is looked up without being made: a reply for a
// service that is gone is refused.
bool CEngine::TOnlineHost::OnlineRouteResponseUpdated(uint32 routeId, const uint8* data, uint32 size) {
  CJSRClient* client = m_pEngine->m_pJSRServer ? m_pEngine->m_pJSRServer->GetClient() : nullptr;
  CNavigationService* nav = client ? client->GetNavigationService(false) : nullptr;
  return nav && nav->OnlineRouteResponseUpdated(routeId, data, size);
}

void CEngine::TOnlineHost::OnOnlineRouteFailed(uint32 routeId, int32 code) {
  CJSRClient* client = m_pEngine->m_pJSRServer ? m_pEngine->m_pJSRServer->GetClient() : nullptr;
  if (CNavigationService* nav = client ? client->GetNavigationService(false) : nullptr)
    nav->ReportRouteFailure(routeId, code);
}

void CEngine::TOnlineHost::ReloadClientMaps() {
  CJSRClient* client = m_pEngine->m_pJSRServer ? m_pEngine->m_pJSRServer->GetClient() : nullptr;
  if (client) client->RestoreRemovedMaps();
}

uint32 CEngine::TOnlineHost::GetAppVariant() {
  return tq7Platform::GetAppVariant();
}

bool CEngine::TOnlineHost::GetServiceAddress(uint32 serviceId, int64 mapId, tq7PAString& out) {
  return m_pEngine->m_commonSettings.GetServiceAddress(serviceId, mapId, out);
}

uint32 CEngine::TOnlineHost::GetServiceAddressCount(uint32 serviceId) {
  return m_pEngine->m_commonSettings.GetServiceAddressCount(serviceId);
}

bool CEngine::TTrafficServices::GetServiceUrl(uint32 kind, bool refresh, uint32 mapId, tq7PAString& out) {
  const TServiceUrl url = m_pEngine->m_commonSettings.GetServiceUrlForMap(kind, refresh, int64(mapId));
  // An absent address and an empty one are treated alike, and out is not touched for either.
  if (!url || url->empty()) return false;
  out = url->c_str();
  return true;
}

bool CEngine::TTrafficServices::HasServiceUrl(uint32 kind, const char* url, uint32 mapId) {
  return m_pEngine->m_commonSettings.IsServiceUrlForMap(kind, url, int64(mapId));
}

bool CEngine::TTrafficServices::ReportUnavailable(const char* url, uint32 kind, int32 country, bool onlyIfAlternative) {
  return m_pEngine->m_commonSettings.GetServicesList().ReportUnavailable(url, kind, country, onlyIfAlternative);
}

// Shared ownership lets a transfer keep writing its statistics even when the traffic object goes
// away first.
std::shared_ptr<TOffboardDataTransferStatistics> CEngine::TTrafficServices::GetTrafficStatistics() {
  CTraffic* traffic = m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetTraffic() : nullptr;
  return traffic ? traffic->GetSharedTransferStatistics() : nullptr;
}

bool CEngine::TOnlineHost::AllowsOnlineServices() { return m_pEngine->m_commonSettings.GetAllowOffboardServices(); }

void CEngine::TOnlineHost::SetOnlineState(bool online) { m_pEngine->SetOnlineState(online); }

bool CEngine::TOnlineHost::ReloadMapList(tq7PStream* reply) {
  CInstalledMapsList* maps = m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetInstalledMaps() : nullptr;
  return maps && maps->Reload(false, reply);
}

// The map's file is on the device now: the map views waiting for it show it.
void CEngine::TOnlineHost::OnMapInitialised(uint32 mapId) {
  if (CInstalledMapsList* maps = m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetInstalledMaps() : nullptr)
    maps->MarkMapOnDevice(mapId);
  // The map is marked as present before the waiting views are told, so a view that looks it up at
  // once finds it on the device. The listeners hear of it last.
  if (m_pEngine->m_pJSRServer) m_pEngine->m_pJSRServer->OnMapDataReady(mapId);
  m_pEngine->NotifyMapInstalled(mapId);
}

COnlineDataStorage* CEngine::TOnlineHost::GetStorage() {
  return m_pEngine->m_pSceneMgr ? &m_pEngine->m_pSceneMgr->GetOnlineDataStorage() : nullptr;
}

TOffboardDataTransferStatistics* CEngine::TOnlineHost::GetStatistics() {
  return m_pEngine->m_pSceneMgr ? &m_pEngine->m_pSceneMgr->GetTransferStatistics() : nullptr;
}

bool CEngine::TOnlineHost::CanOpenMap(uint32 mapId) {
  if (!m_pEngine->m_pSceneMgr) return false;
  CQTMultiMapMgr& maps = m_pEngine->m_pSceneMgr->GetMultiMapMgr();
  // Opening the map is the test itself. The release pairs with the creation, so that the probe
  // does not keep the map in use.
  if (!maps.CreateMap(mapId)) return false;
  maps.ReleaseMap(mapId);
  return true;
}

CQTMapLoader* CEngine::TOnlineHost::GetMap(uint32 mapId) {
  return m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetMultiMapMgr().GetMap(mapId) : nullptr;
}

ISatelliteSquareCache* CEngine::TOnlineHost::GetSquareCache() {
  return m_pEngine->m_pSceneMgr ? m_pEngine->m_pSceneMgr->GetWorldMap().satellite.get() : nullptr;
}

void CEngine::DisconnectOffboard() {
  if (m_pOffboard) m_pOffboard->Disconnect();
}

bool CEngine::IsOffboardConnected() const { return m_pOffboard && m_pOffboard->GetState() == 2; }

// Static, so it goes through the shared data instead of a member and answers false when there is
// no scene.
bool CEngine::GetSatelliteModeBit() {
  CSceneMgr* scene = CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr;
  return scene && (scene->GetSatelliteMode() & 1u);
}

// Listeners are not checked for duplicates: one added twice is called twice, and RemoveListener
// takes out both entries. They are not owned.
void CEngine::AddListener(IEngineListener* listener) { m_listeners.push_back(listener); }

void CEngine::RemoveListener(IEngineListener* listener) {
  // Entries that stay are moved forward in their old order and the surplus is then cut from the
  // end.
  uint32 kept = 0;
  for (uint32 i = 0; i < m_listeners.size(); ++i)
    if (m_listeners[i] != listener) m_listeners[kept++] = m_listeners[i];
  while (m_listeners.size() > kept) m_listeners.pop_back();
}

void CEngine::NotifyMapInstalled(uint32 mapId) {
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->OnMapInitialized(mapId);
}

void CEngine::NotifyTileLoaded(uint32 mapId, uint32 tileId, const wchar* zoneFile) {
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->OnTileLoaded(mapId, tileId, zoneFile);
  // UpdateFrame clears this flag again after the next scene update.
  m_bDownloadNotified = true;
}

// ---------------------------------------------------------------------------
// Resource checks

bool CEngine::AllResourcesAvailable() {
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootA, false);
  tq7PSystem* system = tq7PSystem::Get();
  // Each entry needs a slash, since the name is taken from behind the last one.
  // "Data/Res/earth*.stx" is split into the folder "Data/Res/" and the pattern "earth*.stx".
  for (const char* path : kResourceFiles) {
    // The folder part and the (possibly wild) name part.
    const char* name = strrchr(path, '/') + 1;
    tq7PWString folder(base);
    folder.AppendUTF8N(path, uint32(name - path));
    tq7PWString pattern(name);
    // The first pattern without a match ends the check, so the log names just that one.
    if (!system || system->FindFile(folder, pattern.GetString()) != 1) {
      Log(TQ7_LOG_FATAL, "Engine resource not found: %s", path);
      return false;
    }
  }
  return true;
}

// Suspend asks this to decide whether the timer must stop. A single resource file found on the
// card is enough for true.
bool CEngine::AreResourcesOnMemoryCard() {
  tq7PWString base;
  // Without a base folder of this kind there is nothing to look for.
  if (tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootB, true) == tq7PSystem::ertNone) return false;
  for (const char* path : kResourceFiles) {
    tq7PWString full(base);
    full.AppendUTF8(path);
    // All ones is the size reported for a missing file, so even an empty file counts as present.
    if (tq7PFiles::GetFileSize(full.GetString()) != ~uint64(0)) return true;
  }
  return false;
}
