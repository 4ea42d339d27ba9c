/*
 * Connects city models, path strips and route labels to the GL renderer, turning their plain calls
 * into its textures, vertex buffers and draws. Model parts are drawn between BeginModels() and
 * EndModels(), since each part replaces the matrices that EndModels() restores. The models' ids
 * and the labels' ids follow different conventions and must not be exchanged.
 */
#include "Engine/Graphics/PeripheryGL.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Managers/SceneMgr.h"

namespace {
// The id the renderer gives when a load fails; it is translated into 0 for models and -1 for
// labels.
const uint32 kNone = 0xFFFFFFFFu;
const uint32 kTriangles = 0x2000;
// With a buffer bound, GL reads the pointer argument as a byte offset, so the number is carried in
// a pointer and never dereferenced.
const void* Offset(int64 bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

// Renderer ids are kept one up: 0 is the models' failure.
uint32 CCityModelsGL::CreateTexture(const tq7POffscreen& image) {
  // Locking needs a non-const image, hence the cast. The lock spans the upload, while the pixels
  // are read.
  tq7POffscreen& bitmap = const_cast<tq7POffscreen&>(image);
  bitmap.Lock();
  const uint32 id = m_pRenderer->LoadTextureFromOffscreen(bitmap, CRenderer::TTextureParam(), ETO_Buildings);
  bitmap.Unlock();
  return id == kNone ? 0 : id + 1;
}

void CCityModelsGL::DeleteTexture(uint32 id) {
  if (!id) return;
  // Undoes the shift made on creation: a model id of 1 is the renderer's id 0.
  uint32 own = id - 1;
  m_pRenderer->DeleteTexture(own);
}

uint32 CCityModelsGL::CreateVertexBuffer(const void* data, uint32 bytes) {
  const uint32 id = m_pRenderer->LoadVBO(EVBO_Vertex, const_cast<void*>(data), bytes, ETO_Buildings);
  return id == kNone ? 0 : id + 1;
}

void CCityModelsGL::DeleteVertexBuffer(uint32 id) {
  if (!id) return;
  uint32 own = id - 1;
  m_pRenderer->DeleteVBO(own);
}

void CCityModelsGL::BeginModels() {
  for (uint32 state : {PF_Texture, PF_DepthTest, PF_Blend}) m_pRenderer->Enable(state);
  m_pRenderer->SetColor(0xFFFFFFFFu, true);
}

void CCityModelsGL::EndModels() {
  for (uint32 state : {PF_Texture, PF_DepthTest, PF_Blend}) m_pRenderer->Disable(state);
  // DrawPart() leaves its own matrices set, so without this later drawing would use the last
  // part's position and scale.
  m_pRenderer->RestoreCameraMatrices();
}

void CCityModelsGL::DrawPart(uint32 buffer, uint32 texture, uint32 first, uint32 count, const vec2i& origin) {
  if (!buffer || count < 3) return;
  // The view's model-view moved to the origin (camera units from the
  // camera's grid) and scaled from map units to camera units.
  float m[16];
  std::memcpy(m, m_pRenderer->GetModelView(), sizeof m);
  CSceneMgr* scene = m_pRenderer->GetSceneManager();
  const C3DCamera* camera = scene ? scene->GetCamera() : nullptr;
  const float gx = camera ? float(camera->m_gridOffset.x) : 0.f, gy = camera ? float(camera->m_gridOffset.y) : 0.f;
  // One map unit is 32 camera units. An origin of 10 with a grid offset of 100 gives 320 - 100 =
  // 220.
  const float tx = 32.f * float(origin.x) - gx, tz = 32.f * float(origin.y) - gy;
  // Moves the matrix's fourth column along its first and third axes; the map's y runs along the
  // third.
  for (int32 r = 0; r < 4; ++r) m[12 + r] += m[r] * tx + m[8 + r] * tz;
  // Only the three axis columns are scaled. The translation already contains the factor 32 and
  // would be scaled twice.
  for (int32 i = 0; i < 12; ++i) m[i] *= 32.f;
  m_pRenderer->SetMatrices(m, nullptr);
  // Texture 0 means none was created, and the active texture is then left as it is.
  if (texture) m_pRenderer->SetActiveTexture(texture - 1);
  m_pRenderer->SetTextureCoordScale(1, false);
  TVBOInfo info;
  info.nFlags = kTriangles;
  info.nVertices = int32(count);
  info.nFirst = int32(first);
  info.nPositionBuffer = buffer - 1;
  info.nPositionStride = 16;
  info.nTexCoordBuffer = buffer - 1;
  // Each vertex takes 16 bytes: the position comes first and the texture coordinates start at byte
  // 12, leaving four bytes for two 16-bit values.
  info.pTexCoords = Offset(12);
  info.nTexCoordStride = 16;
  info.bTexCoords16 = 1;
  m_pRenderer->DrawPolygonVBO(info);
  // Puts the coordinate scale back so that later draws do not inherit the one for 16-bit
  // coordinates.
  m_pRenderer->SetTextureCoordScale(0, false);
}

void CPathStripsGL::DrawArea(const vec2i* points, int32 count, uint32 colour) {
  if (count < 3) return;
  m_pRenderer->SetColor(colour, true);
  m_pRenderer->DrawAreaOGL(points, count, false, nullptr);
}

// Returns the renderer's id unshifted, so 0 is a valid texture and -1 means failure, including an
// image without pixels.
int32 CRouteLabelRendererGL::LoadTexture(const tq7POffscreen& image, uint32 format, uint32 flags) {
  (void)flags;
  tq7POffscreen& bitmap = const_cast<tq7POffscreen&>(image);
  CRenderer::TTextureParam p;
  p.width = image.GetWidth();
  p.height = image.GetHeight();
  p.format = int32(format);
  bitmap.Lock();
  const uint8* bits = bitmap.GetBits();
  uint32 id = kNone;
  if (bits && p.width > 0 && p.height > 0) {
    if (format == 0x4200 && image.GetColorDepth() == 32 && image.GetColorType() == tq7POffscreen::clrTypeBGR) {
      // the platform's images keep blue first; the texture reads red first
      std::vector<uint8> rgba(size_t(p.width) * size_t(p.height) * 4);
      for (int32 y = 0; y < p.height; ++y) {
        // Source rows are stepped by the image's line size, which may exceed width times four,
        // while the copy is packed tightly. A pixel stored as 10, 20, 30, 255 becomes 30, 20, 10,
        // 255.
        const uint8* row = bits + size_t(y) * size_t(image.GetLineSize());
        uint8* out = rgba.data() + size_t(y) * size_t(p.width) * 4;
        for (int32 x = 0; x < p.width; ++x, row += 4, out += 4) out[0] = row[2], out[1] = row[1], out[2] = row[0], out[3] = row[3];
      }
      m_pRenderer->SetUnpackAlignment(1);
      id = m_pRenderer->LoadTexture(p, rgba.data(), ETO_Engine);
    } else {
      id = m_pRenderer->LoadTexture(p, bits, ETO_Engine);
    }
  }
  bitmap.Unlock();
  return id == kNone ? -1 : int32(id);
}

void CRouteLabelRendererGL::DeleteTexture(int32 id) {
  if (id < 0) return;
  uint32 own = uint32(id);
  m_pRenderer->DeleteTexture(own);
}

// The quad shows the texture from its corner up to u and v, so an image filling only part of its
// texture can be drawn without the rest. 2D mode is on just for this draw.
void CRouteLabelRendererGL::DrawTexturedQuad(const rectf& screen, int32 texture, float u, float v, uint32 colour) {
  if (texture < 0) return;
  m_pRenderer->SetColor(colour, true);
  m_pRenderer->Set2DMode(true);
  m_pRenderer->DrawTextureRegionF(screen, uint32(texture), rectf(0, 0, u, v), true, false);
  m_pRenderer->Set2DMode(false);
}
