// The surface renderer's drawing of the buildings resource's 3D landmarks on
// GL: a landmark's model handed to the surface renderer as it draws models,
// its texture made from the item's image at its first drawing (the image's
// pixels are released then), and the image read again from the tile data
// when the texture was lost with the GL context.
#pragma once
#include "Engine/Graphics/SurfaceRendererHW.h"
#include "Engine/MapResExt/BuildingItems.h"

class CBuildings;
class COpenGLRenderer;

class CLandmarkDrawerGL : public ILandmarkDrawer, public ILandmarkTextures {
 public:
  CLandmarkDrawerGL(COpenGLRenderer& renderer, CSurfaceRendererHW& surfaces)
      : m_renderer(renderer), m_surfaces(surfaces) {}
  // Draws the item; resource (may be null) reads its image again for its
  // current tile when the item has neither texture nor image. False when the
  // surface renderer could not draw it.
  bool Draw(C3DLandmarkItem_v2& item, CBuildings* resource) override;
  // The model of an item as the surface renderer takes it: vertices in
  // camera units (the item's doubled map units x 16), faces with their
  // texture coordinates, normals and colours (colour words, the face's
  // alpha), and the image's pixels while the item has no texture.
  static void BuildModel(const C3DLandmarkItem_v2& item, TLandmarkModel& out);
  // Depth test, blending, lighting and alpha test on, filled triangles,
  // ambient light 0.2 and a directional light along the surfaces' negated
  // building light (levels 0.4 and 0.6); the end turns the states off again
  // (lighting and alpha test too, which the outline buildings' pass leaves
  // on when it does not run).
  void BeginBuildings() override;
  void EndBuildings() override;
  void DeleteTexture(int32 id) override;

 private:
  COpenGLRenderer& m_renderer;
  CSurfaceRendererHW& m_surfaces;
};
