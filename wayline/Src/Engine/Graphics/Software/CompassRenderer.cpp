/*
 * Draws the compass as an optional background with a needle over it, turned by the camera's angle.
 * Init or SetIcons must supply the icons first; Render then has LoadTextures fetch their images
 * and make the textures when they are missing. The id 0xFFFFFFFF marks a missing texture, so a
 * context reset or a changed icon leads the next visible Render to make them again.
 */
#include "Engine/Graphics/Software/CompassRenderer.h"

#include <cfloat>
#include <cmath>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Logger.h"

CCompassRenderer::~CCompassRenderer() {
  delete m_pBackgroundIcon;
  delete m_pNeedleIcon;
}

// Forgets the ids without deleting anything on the renderer.
void CCompassRenderer::OnContextReset() {
  m_background = 0xFFFFFFFFu;
  m_needle = 0xFFFFFFFFu;
}

bool CCompassRenderer::Init(bool needleOnly) {
  m_needleOnly = needleOnly;
  delete m_pBackgroundIcon;
  delete m_pNeedleIcon;
  m_pBackgroundIcon = needleOnly ? nullptr : new tq7Api::IconImpl(kBackgroundIcon);
  m_pNeedleIcon = new tq7Api::IconImpl(needleOnly ? kNeedleOnlyIcon : kNeedleIcon);
  return true;
}

void CCompassRenderer::SetIcons(const tq7Api::IIcon* background, const tq7Api::IIcon* needle) {
  bool changed = false;
  auto replace = [&changed](tq7Api::IIcon*& held, const tq7Api::IIcon* given) {
    // An icon with the id already held counts as unchanged, which avoids making the textures
    // again.
    if (!given || (held && held->GetId() == given->GetId())) return;
    delete held;
    // The compass owns this clone; the caller keeps its own icon.
    held = given->Clone();
    changed = true;
  };
  replace(m_pBackgroundIcon, background);
  replace(m_pNeedleIcon, needle);
  if (changed) OnContextReset();
}

int32 CCompassRenderer::IconSide(int32 side) {
  if (side < 1) return 0;
  // Rounding happens on the exponent, so the border between 32 and 64 lies near 45.25: 45 gives
  // 5.49 and 32, while 46 gives 5.52 and 64.
  return int32(1) << int32(std::lround(std::log2(double(side))));
}

bool CCompassRenderer::FetchImage(CSceneMgr* scene, const tq7Api::IIcon* icon, int32 w, int32 h, tq7POffscreen& out) {
  tq7POffscreen image;
  if (!icon || !scene->GetIconImage(icon->GetId(), IconSide(w), IconSide(h), image)) return false;
  // The output changes only on success.
  out.Swap(image);
  return true;
}

bool CCompassRenderer::LoadTextures(CSceneMgr* scene) {
  // In needle-only mode a missing background does not count.
  if (m_needle != 0xFFFFFFFFu && (m_background != 0xFFFFFFFFu || m_needleOnly)) return true;
  const CMapService* service = scene ? scene->GetCurrentMapService() : nullptr;
  if (!service || !m_pRenderer) return false;
  int32 area[4];
  service->GetElementArea(kElement, area);
  if ((!m_needleOnly && !FetchImage(scene, m_pBackgroundIcon, area[2], area[3], m_backgroundImage)) ||
      !FetchImage(scene, m_pNeedleIcon, area[2], area[3], m_needleImage)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Loading compass renderer resources failed !");
    return false;
  }
  // Textures from plain memory images with RGBA bytes.
  auto make = [this](tq7POffscreen& image, uint32& texture) {
    if (texture != 0xFFFFFFFFu || !image.HasBits()) return;
    if (image.IsSysOffscreen() || image.GetColorType() != tq7POffscreen::clrTypeRGB) {
      tq7POffscreen plain;
      if (plain.CopyFrom(image, tq7POffscreen::ptMemory, image.GetColorDepth(), false, nullptr,
                         tq7POffscreen::clrTypeRGB, 4)) {
        texture = m_pRenderer->LoadTextureFromOffscreen(plain, CRenderer::TTextureParam(), ETO_Compass);
      }
    } else {
      texture = m_pRenderer->LoadTextureFromOffscreen(image, CRenderer::TTextureParam(), ETO_Compass);
    }
    // The pixels are needed just for the upload and are dropped even if it failed.
    image.Destroy();
  };
  if (!m_needleOnly) make(m_backgroundImage, m_background);
  make(m_needleImage, m_needle);
  // True means the images were fetched; a failed copy still leaves its id unset, which is why
  // Render tests each id.
  return true;
}

void CCompassRenderer::Render(CSceneMgr* scene) {
  if (!scene || !m_pRenderer || scene->GetWorldMap().worldView) return;
  const CMapService* service = scene->GetCurrentMapService();
  if (!service || !service->IsScreenElementVisible(kElement)) return;
  if (!LoadTextures(scene)) {
    TQ7_LOG(TQ7_LOG_INFO, "CCompassRenderer LoadTextures failed");
    return;
  }
  int32 area[4];
  service->GetElementArea(kElement, area);
  const recti rect(area[0], area[1], area[0] + area[2], area[1] + area[3]);
  CRenderer& r = *m_pRenderer;
  // The colour is shared with other drawing, so it is put back at the end.
  const uint32 saved = r.GetColorWord();
  r.SetColor(0xFFFFFFFFu, true);
  if (m_background != 0xFFFFFFFFu) r.DrawTexture(rect, m_background);
  if (m_needle != 0xFFFFFFFFu) {
    const C3DCamera* camera = scene->GetCamera();
    // Without a camera the needle stays at angle 0.
    const float a[2] = {camera ? camera->GetAngle(C3DCamera::eAxeY) : 0.f, FLT_MAX};
    r.DrawRotatedTexture(rect, m_needle, a);
  }
  r.SetColor(saved, true);
}

int32 GetScreenElementBaseSize(uint32 appVariant) {
  // Just the low 16 bits name the application, so 0x10030 also counts as 48.
  return CCompassRenderer::IconSide((appVariant & 0xFFFF) == 48 ? 64 : 50);
}

float GetScreenElementScale(const CRenderer& renderer, uint32 appVariant) {
  const float s = renderer.GetHorizontalScale();
  // A scale of 2 becomes 1.25 for application 48, and 1.1 is raised to 1.25; a scale of 0.75 stays
  // as it is.
  return s > 1.f && (appVariant & 0xFFFF) == 48 ? 1.25f : s;
}
