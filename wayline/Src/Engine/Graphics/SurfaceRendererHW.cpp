/*
 * Draws building walls and landmark models as indexed polygons through CRenderer and keeps the ids
 * of the generated wall and shade textures, with -1 meaning none. Geometry is built in the base
 * class's frame arena, so it must be drawn before EndFrame empties it. The wall methods bind no
 * texture and set no colour; that is left to the caller, for example through BindWallTexture.
 * DrawLandmarkModel switches texturing on and off itself.
 */
#include "Engine/Graphics/SurfaceRendererHW.h"

#include <cstring>

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Renderer.h"

namespace {

// A texture of the buildings from its pixels; -1 when it cannot be made.
int32 LoadBuildingTexture(CRenderer& renderer, int32 width, int32 height, int32 format, const uint8* pixels) {
  CRenderer::TTextureParam p;
  p.width = width;
  p.height = height;
  p.format = format;
  const uint32 id = renderer.LoadTexture(p, pixels, ETO_Buildings);
  return id == 0xFFFFFFFFu ? -1 : int32(id);
}

}  // namespace

CSurfaceRenderer* CSurfaceRendererHW::Make(ISurfaceHost& host) { return new CSurfaceRendererHW(host); }

bool CSurfaceRendererHW::EndFrame(uint32, uint32) {
  ResetFrame();
  return true;
}

namespace {

// The outline's walls with that polygon flag word; false when its vertices
// cannot be made. Index lists naming a vertex the outline does not have
// are not drawn.
bool DrawWalls(CSurfaceRendererHW& s, CRenderer& renderer, const TBuildingOutlineItem& item, uint32 flags) {
  for (uint32 i = 0; i < item.outlines.size(); ++i) {
    const TBuildingOutline& o = item.outlines[i];
    uint32 n = 0;
    const int32* v = s.BuildWallVertices(item, o, n);
    if (!v) return false;
    const float* uv = s.EnsureWallTexCoords(n);
    if (!uv) return false;
    // n counts vertices, two per point, so an outline of 5 points accepts indices 0 to 9. An empty
    // or invalid list skips just this outline, whereas a failed allocation above ends the whole
    // item.
    bool valid = !o.indices.empty();
    for (uint32 k = 0; k < o.indices.size(); ++k) valid = valid && o.indices[k] < n;
    if (!valid) continue;
    TPolygonDesc d;
    d.nVertices = int32(n);
    d.nIndices = int32(o.indices.size());
    d.pPositions = v;
    d.pTexCoords = uv;
    d.pIndices = o.indices.data();
    d.nFlags = flags;
    renderer.DrawPolygon3D(d, false);
  }
  return true;
}

}  // namespace

bool CSurfaceRendererHW::DrawOutlineWalls(CRenderer& renderer, const TBuildingOutlineItem& item) {
  return DrawWalls(*this, renderer, item, 0x808);
}

bool CSurfaceRendererHW::DrawItemWalls(CRenderer& renderer, const TBuildingOutlineItem& item) {
  return DrawWalls(*this, renderer, item, 0x108);
}

bool CSurfaceRendererHW::DrawLandmarkModel(CRenderer& renderer, TLandmarkModel& model) {
  int32 base = 0;
  if (Host().Get3DDisplayFlags() & 1) {
    // The same window as in BuildWallVertices: a base of 284801 gives 299201 and is refused before
    // any renderer state changes.
    if (uint32(model.base + 14400u) > 299200u) return false;
    base = int32(model.base);
  }
  if (model.textureId == -1 && !model.image.empty() && model.imageWidth > 0 && model.imageHeight > 0 &&
      model.image.size() >= size_t(model.imageWidth) * size_t(model.imageHeight)) {
    model.textureId = LoadBuildingTexture(renderer, model.imageWidth, model.imageHeight, model.alpha ? 0x4101 : 0x3100,
                                          reinterpret_cast<const uint8*>(model.image.data()));
    // The pixels are dropped even when loading failed; the model is then drawn untextured and the
    // load is not tried again.
    model.image.clear();
  }
  const bool textured = model.textureId != -1;
  CHWBuffer* batch = textured ? renderer.GetHWBuffer(0) : nullptr;
  const uint32 colour = GetModelColour();
  if (textured) {
    renderer.SetColor(colour, false);
    renderer.Enable(PF_Texture);
    renderer.SetActiveTexture(uint32(model.textureId));
    if (batch) batch->Begin(4);
  }
  // The fan order shared by every face: 0 1 2, 0 2 3, ...
  std::vector<uint16> fan;
  const uint32 vertexCount = uint32(model.vertices.size() / 3);
  for (uint32 f = 0; f < model.faces.size(); ++f) {
    const TModelFace& face = model.faces[f];
    const uint32 n = uint32(face.indices.size());
    // n - 2 below is unsigned and would wrap for fewer than 2 corners; 2 corners make no triangle.
    if (n < 3) continue;
    bool valid = true;
    for (uint32 k = 0; k < n; ++k) valid = valid && face.indices[k] < vertexCount;
    if (!valid) continue;
    // The list only grows, and a smaller face uses its beginning: 5 corners need 9 indices, 0 1 2,
    // 0 2 3, 0 3 4.
    while (fan.size() < size_t(3) * (n - 2)) {
      const uint16 k = uint16(fan.size() / 3 + 1);
      fan.push_back(0);
      fan.push_back(k);
      fan.push_back(uint16(k + 1));
    }
    int32* v = static_cast<int32*>(AllocFrame(uint32(sizeof(int32)) * 3 * n));
    float* normals = static_cast<float*>(AllocFrame(uint32(sizeof(float)) * 3 * n));
    if (!v || !normals) {
      // Faces already batched are still flushed, and texturing is switched off as on the normal
      // way out.
      if (textured && batch) batch->Flush();
      if (textured) renderer.Disable(PF_Texture);
      return false;
    }
    // Corners are copied out in face order so that the fan's indices 0 to n - 1 address them
    // directly. The base is added to the middle value, the height.
    for (uint32 k = 0; k < n; ++k) {
      const int32* src = &model.vertices[size_t(face.indices[k]) * 3];
      v[3 * k] = src[0], v[3 * k + 1] = src[1] + base, v[3 * k + 2] = src[2];
      normals[3 * k] = -face.normal[0], normals[3 * k + 1] = face.normal[1], normals[3 * k + 2] = face.normal[2];
    }
    TPolygonDesc d;
    d.nVertices = int32(n);
    d.nIndices = int32(3 * (n - 2));
    d.pPositions = v;
    d.pNormals = normals;
    d.pIndices = fan.data();
    d.nFlags = 0x208;
    if (textured) {
      // With fewer than two values per corner no coordinates are passed, which keeps reads inside
      // the array.
      d.pTexCoords = face.texCoords.size() >= size_t(2) * n ? face.texCoords.data() : nullptr;
      // The hardware batch holds no normals: the batched faces go without.
      if (batch) d.pNormals = nullptr;
      renderer.DrawPolygon3D(d, batch != nullptr);
    } else {
      renderer.SetColor(face.colour, true);
      renderer.DrawPolygon3D(d, false);
    }
  }
  if (textured) {
    // The flush comes while texturing is still on, since the batched faces need it.
    if (batch) batch->Flush();
    renderer.Disable(PF_Texture);
  }
  return true;
}

bool CSurfaceRendererHW::BindWallTexture(CRenderer& renderer) {
  // Forcing the alpha before the comparison means that a change of the layer's alpha alone causes
  // no rebuild.
  const uint32 colour = (Host().GetWallLayerColour() & 0x00FFFFFFu) | 0xAF000000u;
  if (m_wallTexture != -1) {
    if (m_wallColour == colour) {
      renderer.SetActiveTexture(uint32(m_wallTexture));
      return true;
    }
    uint32 id = uint32(m_wallTexture);
    renderer.DeleteTexture(id);
    // Cleared before the rebuild, so a failed load leaves no deleted id behind and the next call
    // tries again.
    m_wallTexture = -1;
  }
  tq7std::vector<uint8> pixels;
  pixels.resize(4 * kWallTextureWidth * kWallTextureHeight);
  BuildWallPixels(colour, pixels.data());
  m_wallTexture = LoadBuildingTexture(renderer, kWallTextureWidth, kWallTextureHeight, 0x4200, pixels.data());
  if (m_wallTexture == -1) return false;
  m_wallColour = colour;
  return true;
}

// The pixels depend on no setting, so one texture serves until the id is set back to -1, as
// OnContextReset does.
bool CSurfaceRendererHW::BindShadeTexture(CRenderer& renderer) {
  if (m_shadeTexture != -1) {
    renderer.SetActiveTexture(uint32(m_shadeTexture));
    return true;
  }
  tq7std::vector<uint8> pixels;
  pixels.resize(kWallTextureWidth * kShadeTextureHeight);
  BuildShadePixels(pixels.data());
  m_shadeTexture = LoadBuildingTexture(renderer, kWallTextureWidth, kShadeTextureHeight, 0x1080, pixels.data());
  return m_shadeTexture != -1;
}
