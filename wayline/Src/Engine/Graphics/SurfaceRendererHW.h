// The surface renderer on the GL renderer: building walls raised from their
// ground outlines with the generated wall and shade textures, and textured
// 3D landmark models drawn in one batch.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/Graphics/SurfaceRenderer.h"

class CRenderer;

class CSurfaceRendererHW : public CSurfaceRenderer, public IOpenGLStatus {
 public:
  explicit CSurfaceRendererHW(ISurfaceHost& host) : CSurfaceRenderer(host) {}
  // The scene's maker of its surface renderer (null without memory).
  static CSurfaceRenderer* Make(ISurfaceHost& host);

  // Empties the vertex arena and the shared coordinates.
  bool EndFrame(uint32 width, uint32 height) override;
  // No part of the map queues shadows: nothing to draw.
  void DrawShadows() override {}
  // A lost context took both textures: they are made again at their next
  // bind.
  void OnContextReset() override {
    m_wallTexture = -1;
    m_shadeTexture = -1;
  }

  // Draws the walls of the item directly (index list of each outline);
  // false when an outline fails.
  bool DrawOutlineWalls(CRenderer& renderer, const TBuildingOutlineItem& item);
  // The walls of an outline item as the item draws itself by default:
  // triangle strips (flag 0x108) of 2n vertices with the outline's indices
  // and the wall texture coordinates. Drawn at once (the scene has no batch
  // pass that would flush a batch of the surface renderer).
  bool DrawItemWalls(CRenderer& renderer, const TBuildingOutlineItem& item);
  // A landmark model: textured, all faces in one batch of the renderer's
  // first hardware batch; untextured, each face in its colour. Faces naming
  // a vertex the table does not have are skipped. False when the base
  // altitude lies outside the window (terrain on) or the arena has no room.
  bool DrawLandmarkModel(CRenderer& renderer, TLandmarkModel& model);

  // The wall texture for that colour word (its alpha is forced to 0xAF);
  // rebuilt only when the colour changes.
  bool BindWallTexture(CRenderer& renderer);
  bool BindShadeTexture(CRenderer& renderer);
  void SetWallTextureId(int32 id) { m_wallTexture = id; }
  int32 GetWallTextureId() const { return m_wallTexture; }
  uint32 GetWallTextureColour() const { return m_wallColour; }
  void SetShadeTextureId(int32 id) { m_shadeTexture = id; }
  int32 GetShadeTextureId() const { return m_shadeTexture; }
  // Set by the buildings' vertex-buffer pass once it has drawn its walls.
  void SetBufferMode(bool on) { m_bufferMode = on; }
  bool GetBufferMode() const { return m_bufferMode; }

 private:
  int32 m_wallTexture = -1;
  uint32 m_wallColour = 0;
  int32 m_shadeTexture = -1;
  bool m_bufferMode = false;
};
