/*
 * Builds a fresh TLandmarkModel from a buildings item at each draw and lets the surface renderer
 * draw it. The item's picture passes through three states on the way: neither pixels nor texture
 * (Draw asks the resource to read it again), pixels (BuildModel copies them), and a texture id.
 * Draw sets no render state itself, so BeginBuildings and EndBuildings bracket a run of draws.
 */
#include "Engine/Graphics/LandmarkDrawerGL.h"

#include <cstring>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/MapResExt/Buildings.h"

void CLandmarkDrawerGL::BuildModel(const C3DLandmarkItem_v2& item, TLandmarkModel& out) {
  out = TLandmarkModel();
  out.textureId = item.GetTexture();
  out.alpha = item.HasMask();
  const int32* v = item.GetVertices();
  for (uint32 i = 0; v && i < 3u * item.GetVertexCount(); ++i) out.vertices.push_back(v[i] * 16);
  const CIndexedGroup<int>& model = item.GetModel();
  for (uint32 f = 0; f < model.faceCount; ++f) {
    const CIndexedPolygon<int>& p = model.faces[f];
    TModelFace face;
    face.indices.assign(p.indices, p.indices + p.GetIndexCount());
    if (p.texCoords) {
      // The first element holds the pair count as raw bits, hence the memcpy. A triangle needs a
      // count of at least 3 and takes the 6 values after it; with fewer the face stays untextured.
      uint32 pairs = 0;
      std::memcpy(&pairs, p.texCoords, 4);
      if (pairs >= p.GetIndexCount()) face.texCoords.assign(p.texCoords + 1, p.texCoords + 1 + 2 * p.GetIndexCount());
    }
    std::memcpy(face.normal, p.normal, sizeof face.normal);
    // the item's colour is 0x..RRGGBB; the renderer's colour word has red
    // in the low byte and alpha in the top byte
    const uint32 c = p.colour;
    // Colour 0x112233 with alpha 0x80 becomes 0x80332211.
    face.colour = uint32(p.alpha) << 24 | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
    out.faces.push_back(face);
  }
  const tq7POffscreen& image = model.image;
  if (out.textureId != -1 || !image.HasBits() || image.GetColorDepth() != 16) return;
  const int32 w = image.GetWidth(), h = image.GetHeight();
  if (w <= 0 || h <= 0) return;
  out.imageWidth = w;
  out.imageHeight = h;
  out.image.resize(size_t(w) * size_t(h));
  const uint8* bits = image.GetBits();
  // Rows are copied singly because the bitmap's line size may exceed w * 2 bytes, while the
  // model's image is packed.
  for (int32 y = 0; y < h; ++y)
    std::memcpy(&out.image[size_t(y) * size_t(w)], bits + size_t(y) * size_t(image.GetLineSize()), size_t(w) * 2);
}

bool CLandmarkDrawerGL::Draw(C3DLandmarkItem_v2& item, CBuildings* resource) {
  CIndexedGroup<int>& model = item.GetModel();
  // This must precede BuildModel, which copies the pixels.
  if (item.GetTexture() == -1 && !model.image.HasBits() && resource) resource->ReloadTexture(&item);
  TLandmarkModel m;
  BuildModel(item, m);
  const bool ok = m_surfaces.DrawLandmarkModel(m_renderer, m);
  // Tested whatever ok says, so a texture made in a failed draw still gets its owner.
  if (m.textureId != item.GetTexture()) {
    // the texture is made: the item keeps it, the image's pixels go
    item.SetTexture(m.textureId, this);
    model.image.Destroy();
  }
  return ok;
}

void CLandmarkDrawerGL::DeleteTexture(int32 id) {
  uint32 name = uint32(id);
  if (id != -1) m_renderer.DeleteTexture(name);
}

void CLandmarkDrawerGL::BeginBuildings() {
  m_renderer.Enable(PF_DepthTest);
  m_renderer.Enable(PF_Blend);
  m_renderer.Enable(PF_Lighting);
  m_renderer.Enable(PF_AlphaTest);
  m_renderer.SetFillMode(true);
  m_renderer.SetAmbientLightModel(0.2f);
  const vec3& l = m_surfaces.GetBuildingLight();
  m_renderer.SetLight(vec3(-l.x, -l.y, -l.z), 0.4f, 0.6f);
}

void CLandmarkDrawerGL::EndBuildings() {
  m_renderer.Disable(PF_DepthTest);
  m_renderer.Disable(PF_Blend);
  m_renderer.Disable(PF_Texture);
  m_renderer.Disable(PF_Lighting);
  m_renderer.Disable(PF_AlphaTest);
}
