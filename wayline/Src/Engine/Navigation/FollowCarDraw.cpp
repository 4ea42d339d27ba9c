// The following car drawn through the GL renderer: its parts with lighting
// and the glow over the blinking indicator.
#include <cmath>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Graphics/Hardware/Mesh.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/FollowCar.h"
#include "Platform/Files/FileBundle.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Time.h"

namespace {

int64 NowMs() {
  tq7PTime t;
  t.SetNowUTC();
  return t.GetValue() / 1000;
}

}  // namespace

// Draws in a fixed order of render states: the parts with the depth test on, then the glow, then
// the screen rectangle, and at the end back to 2D mode for whatever is drawn next. Without a
// renderer, a position or meshes it returns before touching any state, so the old screen rectangle
// stays.
void CFollowCar::Render() {
  if (!m_pRenderer || m_info.ptPosition.x == kNoPosition || m_meshes.empty()) return;
  const bool lighting = m_lighting;
  // The clock is read only with lighting on. The local copy of m_lighting keeps this read, the
  // lighting state and the report at the end on the same choice for the whole frame.
  const int64 start = lighting ? NowMs() : 0;
  COpenGLRenderer& r = *m_pRenderer;
  r.Set2DMode(false);
  r.Enable(PF_DepthTest);
  if (lighting) {
    r.Enable(PF_Lighting);
    // The light turns with the car's drift between spline and output heading.
    const double a = 2.0 * (m_info.dHeading - m_info.dOutputHeading);
    // The doubled difference is in radians. With equal headings a is 0 and the light sits at (0,
    // 160, 96). A difference of pi/4 gives a = pi/2 and (96, 160, 0), so the light circles at a
    // constant height.
    const float c = float(std::cos(a)), s = float(std::sin(a));
    r.SetLight(vec3(96.0f * s, 160.0f, 96.0f * c), 0.1f, 1.0f);
    r.SetAmbientLightModel(0.1f);
  }
  // The outer loop makes m_parts decide the drawing order, whatever order the meshes are stored
  // in. A mesh whose part is not among the first m_partCount entries is not drawn.
  for (int32 p = 0; p < m_partCount; ++p) {
    for (int32 i = 0; i < int32(m_meshes.size()); ++i) {
      if (m_meshPart[i] != m_parts[p]) continue;
      // The same m_model also places the glow and the box corners, so body, glow and screen
      // rectangle move together.
      m_meshes[uint32(i)]->GetTransform() = m_model;
      m_meshes[uint32(i)]->Draw();
    }
  }
  if (lighting) r.Disable(PF_Lighting);
  // The glow pass does not switch the depth test on itself. Turning it off here keeps the body
  // just drawn from hiding the glow.
  r.Disable(PF_DepthTest);
  r.Disable(PF_Texture);
  RenderBacklightModel();
  ComputeScreenRect();
  r.Set2DMode(true);
  if (lighting) OnRenderTime(uint32(NowMs() - start));
}

// Projects the eight box corners and keeps their bounding rectangle in pixels. Without a scene or
// camera the rectangle of the last successful call remains.
void CFollowCar::ComputeScreenRect() {
  CSceneMgr* scene = m_pRenderer ? m_pRenderer->GetSceneManager() : nullptr;
  C3DCamera* camera = scene ? scene->GetCamera() : nullptr;
  if (!camera) return;
  // Starts inside out, so the first corner sets all four sides. That is also why the tests below
  // are separate and not chained with else.
  recti out(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (int32 i = 0; i < 8; ++i) {
    vec3 world;
    mat4::TransformPoint(world, m_model, m_box[i]);
    vec2i s;
    camera->ProjectWithMatrix(world, camera->GetViewProjection(), s);
    if (s.x < out.left) out.left = s.x;
    if (s.y < out.top) out.top = s.y;
    if (s.x > out.right) out.right = s.x;
    if (s.y > out.bottom) out.bottom = s.y;
  }
  m_screenRect = out;
}

// Expects a renderer, which RenderBacklightModel has checked. Every failure returns false with
// m_glowTexture still or again kNoTexture.
bool CFollowCar::LoadGlowTexture() {
  CFileBundle bundle;
  if (!bundle.Open(m_path.GetString())) {
    TQ7_LOG(TQ7_LOG_ERROR, "Could not open %s!", tq7PAString(m_path).GetString());
    return false;
  }
  CFileReader* image = bundle.FindSection("flare.jpg");
  if (!image) {
    TQ7_LOG(TQ7_LOG_ERROR, "Could not find blinking texture!");
    return false;
  }
  CRenderer::TTextureParam param;
  param.wrapS = param.wrapT = 0;
  m_glowTexture = m_pRenderer->LoadTextureFromStream(*image, EImageFileType(CMesh::ImageTypeOf("flare.jpg")), 32,
                                                     param, ETO_Mesh);
  // The reader belongs to this method once found, and is released only after the texture has been
  // read from it.
  delete image;
  return m_glowTexture != kNoTexture;
}

void CFollowCar::RenderBacklightModel() {
  if (!m_pRenderer || !(m_lights & (kSideA | kSideB)) || !m_hasGlow) return;
  // The texture is loaded at the first frame that needs it. After a failure the id is still
  // kNoTexture, so the next frame with the light on tries again.
  if (m_glowTexture == kNoTexture && !LoadGlowTexture()) return;
  COpenGLRenderer& r = *m_pRenderer;
  // One disc is drawn per call; with both light bits set, side A wins.
  const vec3* disc = (m_lights & kSideA) ? m_glowA : m_glowB;
  vec3 placed[kGlowVertices];
  for (int32 i = 0; i < kGlowVertices; ++i) mat4::TransformPoint(placed[i], m_model, disc[i]);
  r.Enable(PF_Blend);
  r.SetActiveTexture(m_glowTexture);
  r.Enable(PF_Texture);
  r.SetColor(0xFFFFFFFFu, true);
  // Only colour is written, so blending the glow leaves the alpha already in the frame as it was.
  r.ColorMask(true, true, true, false);
  TPolygonDesc d;
  d.nVertices = kGlowVertices;
  d.nIndices = kGlowIndices;
  d.pPositions = placed;
  d.pColors = m_glowColours;
  d.pTexCoords = m_glowUV;
  d.pIndices = m_glowIndices;
  d.nFlags = 0x2000 | 0x4000;  // triangles of ready 3D positions
  r.DrawPolygon3D(d, false);
  r.Disable(PF_Blend);
  r.Disable(PF_Texture);
  // Alpha writes come back on only over a see-through scene.
  const CSceneMgr* scene = r.GetSceneManager();
  if (scene && scene->GetViewOpacity() != 255) r.ColorMask(true, true, true, true);
}

void CArrowFollowCar::Update(const vec2i& nextTurn) {
  TFollowCar info;
  TFollowCarTurn turn;
  TFollowCarCamera camera;
  // The car is updated only when the source delivers its data. Otherwise it keeps its last state
  // and the defaults above are discarded.
  if (m_pCar && m_pSource && m_pSource->GetFollowCar(&info, &turn, &camera)) m_pCar->Update(info, nextTurn, turn, camera);
}

void CArrowFollowCar::Render(CRenderer& renderer) {
  (void)renderer;  // the model draws through its own renderer
  if (m_pCar) m_pCar->Render();
}
