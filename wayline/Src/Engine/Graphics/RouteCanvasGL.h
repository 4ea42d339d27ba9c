// Route polylines on the GL renderer: each polyline becomes the thick-line
// strip of the link outline code, batched into the renderer's primitive
// buffer so that a whole colour pass costs one draw call. Textured areas
// (the direction markers, the augmented-reality band and its centre line)
// take their icon's texture from the canvas's icon texture cache.
#pragma once
#include <map>
#include <vector>

#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/RouteDrawingData.h"

class CRenderer;
class CHWBuffer;

class CRouteCanvasGL : public IRouteCanvas, public IOpenGLStatus {
 public:
  static constexpr uint32 kNoTexture = 0xFFFFFFFFu;
  CRouteCanvasGL(CRenderer* renderer, CLineTables* tables) : m_pRenderer(renderer), m_pTables(tables) {}
  ~CRouteCanvasGL() override;
  CRouteCanvasGL(const CRouteCanvasGL&) = delete;
  CRouteCanvasGL& operator=(const CRouteCanvasGL&) = delete;
  void Begin() override;
  void Flush() override;
  void SetColour(uint32 colour) override;
  // The renderer's pipeline states by their numbers. The overlay state is
  // the stencil test set so that each pass covers a pixel once (a
  // see-through route does not darken where its strips overlap); it starts
  // on a clear stencil, and so does each pass while it is on.
  void StartPass() override;
  void EnableState(uint32 state) override;
  void DisableState(uint32 state) override;
  bool IsStateEnabled(uint32 state) override;
  void DrawPolyline(const vec2i* points, int32 n, float width, bool scaled) override;
  void DrawPolygon(const vec2i* points, int32 n, bool scaled, bool filled) override;
  // The icon's texture for the following textured areas, blended over the
  // map and tinted by the colour; -1 (or an icon without an image) draws
  // them plain again, texturing off.
  void SetTurnArrowMode(bool on) override {
    if (m_pTables) m_pTables->SetTurnArrowMode(on);
  }
  void SetTexture(int32 icon) override;
  void DrawArea(const vec2i* vertices, const float* texture, int32 n) override;

  // The icon texture cache: the GL texture of an icon, made on first use
  // from the scene's icon image at the icon's texture size and kept until
  // the canvas goes, which deletes it through the renderer (so the
  // renderer outlives the canvas); kNoTexture when the icon has no image.
  uint32 GetIconTexture(int32 icon);
  // Texture size of an icon: the direction marker 32 x 128, the band's
  // textures 256 x 256, others 64 x 64.
  static void TextureSize(int32 icon, int32& width, int32& height);
  size_t GetCachedTextureCount() const { return m_textures.size(); }
  // The GL context was lost: its textures went with it.
  void OnContextReset() override;

 private:
  CHWBuffer* Buffer() const;
  void EndTexture();
  CRenderer* m_pRenderer;
  CLineTables* m_pTables;
  std::vector<vec2i> m_strip;
  std::map<int32, uint32> m_textures;
  uint32 m_texture = kNoTexture;
  // Render states this canvas switched on for its texture.
  bool m_textureOn = false, m_blendOn = false;
};
