/*
 * Steers the map camera from the vanishing point the analysis reports. Each Update may feed the
 * detector, then reads its latest result, lets the glide step towards it, and derives crop, field
 * of view and projection from the glided point. That order matters, because the last two read
 * m_crop. Init has to run before Update has any effect, and a camera must be set.
 */
#include "Engine/Managers/AugReal.h"

#include "Engine/Managers/SceneMgr.h"
#include "Platform/Logger.h"
#include "Platform/System.h"
#include "Platform/Timers.h"

namespace {

const float kFeedSpeedKmh = 15.0f;
const uint32 kStraightMetres = 30;

uint64 NowMs() { return tq7PEmulTimer::Now() / 1000; }

}  // namespace

// The scene's map controller and navigation system.
class CAugReal::CSceneHost : public CAugReal::IHost, public tq7Alloc {
 public:
  explicit CSceneHost(CSceneMgr* scene) : m_pScene(scene) {}
  CMapController* GetMapController() override { return m_pScene ? m_pScene->GetMapController() : nullptr; }
  float GetSpeedKmh() override { return HasEngine() ? m_pScene->GetNavigationSys().GetSpeed() : 0.0f; }
  bool IsTurning() override { return HasEngine() && m_pScene->GetNavigationSys().HasHeadingChanged(); }
  bool IsRouteStraightAhead(uint32 metres) override {
    return HasEngine() && m_pScene->GetNavigationSys().IsRouteStraightAhead(metres);
  }

 private:
  // Without a scene or its GPS engine the answers are speed 0, not turning and not straight, so
  // Update feeds nothing.
  bool HasEngine() const { return m_pScene && m_pScene->GetNavigationSys().GetGpsAndNav(); }
  CSceneMgr* m_pScene;
};

CAugReal::CAugReal(CSceneMgr* scene) : m_pScene(scene) {}

CAugReal::~CAugReal() {
  Destroy();
  // Only the scene host made in Init is owned; one given through SetHost is left to its caller.
  delete m_pSceneHost;
}

// Repeatable: existing objects and a host set beforehand are kept, while the glide and mode start
// over.
bool CAugReal::Init() {
  if (!m_pSceneHost) m_pSceneHost = new CSceneHost(m_pScene);
  if (!m_pHost) m_pHost = m_pSceneHost;
  if (!m_pAnalysis) m_pAnalysis = new CVanishingPointAnalysis();
  if (!m_pAnalysis || !m_pSceneHost) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  m_glide = augreal::TPointGlide();
  m_analysisMode = 0;
  return true;
}

void CAugReal::Destroy() {
  if (!m_pAnalysis) return;
  // The camera is not owned but is used here, so it must outlive this call.
  m_pAnalysis->StopAnalysis(m_pCamera);
  delete m_pAnalysis;
  m_pAnalysis = nullptr;
}

void CAugReal::ResetProjection(CMapController* mc) {
  if (!mc) return;
  const C3DCamera& cam = mc->GetCamera();
  mc->SetViewport(cam.GetScreenWidth(), cam.GetScreenHeight(), nullptr);
}

void CAugReal::Update() {
  CMapController* mc = m_pHost ? m_pHost->GetMapController() : nullptr;
  if (!mc || !m_pAnalysis || !m_pCamera) return;
  // While the map animates, its projection is left alone and the glide is dropped.
  if (mc->IsAnimating()) {
    m_glide.Clear();
    return;
  }
  // At 15 km/h or less no frame is fed, yet the last result is still applied below.
  if (m_pHost->GetSpeedKmh() > kFeedSpeedKmh) FeedAnalysis();
  const tq7Api::TCameraFrameInfo& info = m_pAnalysis->GetFrameInfo();
  if (info.width > 0 && info.height > 0) {
    const TVanishingPoint r = m_pAnalysis->GetResult();
    vec2i p(r.x, r.y);
    // Both coordinates below 1 mean no detection, so the frame centre stands in: 1280 x 720 gives
    // (640, 360). A point such as (0, 200) is kept.
    if (r.x < 1 && r.y < 1) p = vec2i(info.width / 2, info.height / 2);
    MoveVanishingPoint(p);
    return;
  }
  ResetProjection(mc);
  m_glide.Clear();
}

void CAugReal::FeedAnalysis() {
  // The mode last given to the detector: a feed that does not wake the
  // thread (no frame yet, or the thread still busy) gives none.
  bool woken = false;
  const CVanishingPointAnalysis::EMode mode =
      m_pAnalysis->Feed(m_pCamera, m_pHost->IsTurning(), m_pHost->IsRouteStraightAhead(kStraightMetres), &woken);
  if (woken) m_analysisMode = mode;
}

void CAugReal::MoveVanishingPoint(const vec2i& point) {
  const tq7Api::TCameraFrameInfo& info = m_pAnalysis->GetFrameInfo();
  if (!m_glide.Move(point, vec2i(info.width >> 1, info.height >> 1), NowMs())) return;
  m_crop = ComputeCropRectangle(m_glide.current);
  // SetCrop takes a size, not edges: 100, 50, 1180, 670 is passed as 100, 50, 1080, 620.
  m_pCamera->SetCrop(m_crop.left, m_crop.top, m_crop.right - m_crop.left, m_crop.bottom - m_crop.top);
  UpdateFieldOfView();
  UpdateProjection(m_glide.current);
}

recti CAugReal::ComputeCropRectangle(const vec2i& point) {
  CMapController* mc = m_pHost ? m_pHost->GetMapController() : nullptr;
  const tq7Api::TCameraFrameInfo info = m_pAnalysis ? m_pAnalysis->GetFrameInfo() : tq7Api::TCameraFrameInfo();
  // Callable without a controller or analysis; sizes are then 0 and the frame info is default.
  const int32 w = mc ? mc->GetCamera().GetScreenWidth() : 0, h = mc ? mc->GetCamera().GetScreenHeight() : 0;
  return augreal::ComputeCropRectangle(info, w, h, m_pCamera && m_pCamera->IsCropEnabled(), point);
}

void CAugReal::UpdateFieldOfView() {
  CMapController* mc = m_pHost->GetMapController();
  if (!mc) return;
  mc->SetForcedFovAngle(augreal::FieldOfView(m_pAnalysis->GetFrameInfo(), mc->IsAutomaticCameraAngle(),
                                             mc->GetCameraHorizontalAngle(), m_crop));
}

void CAugReal::UpdateProjection(const vec2i& point) {
  CMapController* mc = m_pHost->GetMapController();
  if (!mc) return;
  const C3DCamera& cam = mc->GetCamera();
  const int32 w = cam.GetScreenWidth(), h = cam.GetScreenHeight();
  const vec2i s = augreal::IsNoPoint(point)
                      ? vec2i(w / 2, h / 2)
                      : augreal::FrameToScreen(m_pAnalysis->GetFrameInfo(), w, h, m_crop, point.x, point.y);
  const CViewFrustum* f = cam.GetFrustum();
  // Opposite frustum sides are added to get the full spans; with no frustum both are 0.
  const float vertical = f ? f->GetUp() + f->GetDown() : 0, horizontal = f ? f->GetLeft() + f->GetRight() : 0;
  float angles[4];
  augreal::ProjectionAngles(vertical, horizontal, s.x, s.y, w, h, angles);
  mc->SetViewport(w, h, angles);
}

void CAugReal::ResetVanishingPoint(int32 reason) {
  if (!m_pAnalysis || reason < 0 || reason > eResetARStart) return;
  m_glide.Clear();
  if (reason == eResetARStart) return;
  // With cropping on, clearing the glide is enough: the next move computes the crop from the
  // current screen size.
  if (reason == eResetViewport && m_pCamera && m_pCamera->IsCropEnabled()) return;
  ResetProjection(m_pHost ? m_pHost->GetMapController() : nullptr);
  m_pAnalysis->RequestReset();
  TQ7_LOG(TQ7_LOG_WARNING, "ResetVanishingPoint - reason(%i)", reason);
}

bool CAugReal::HasVanishingPoint() const {
  if (!m_pAnalysis) return false;
  const TVanishingPoint r = m_pAnalysis->GetResult();
  // True when neither coordinate is negative and they are not both 0: (0, 5) and (5, 0) count, (0,
  // 0) and (-1, 5) do not.
  return (r.x > 0 && r.y >= 0) || (r.x == 0 && r.y > 0);
}
