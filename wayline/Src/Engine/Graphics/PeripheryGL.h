// The GL side of the map periphery: city models (textures, one vertex
// buffer per model, parts drawn at the model's origin), drawn paths (their
// border and fill strips) and route labels (the framed label textures and
// their quads), all on the engine's GL renderer. What the scene decides
// (views, colours, markers, the label manager's limits, the application's
// label contents) stays with the classes that derive from these.
#pragma once
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/MapRes/3DCityModels.h"
#include "Engine/MapRes/DrawnPaths.h"
#include "Engine/MapRes/RouteLabel.h"

class CCityModelsGL : public ICityModelsRenderer {
 public:
  explicit CCityModelsGL(COpenGLRenderer* renderer) : m_pRenderer(renderer) {}
  uint32 CreateTexture(const tq7POffscreen& image) override;
  void DeleteTexture(uint32 id) override;
  uint32 CreateVertexBuffer(const void* data, uint32 bytes) override;
  void DeleteVertexBuffer(uint32 id) override;
  // Depth test, texturing and blending on, opaque white.
  void BeginModels() override;
  void EndModels() override;
  // Vertices are map units from the origin: x, height, map y; texture
  // coordinates in 1/32767.
  void DrawPart(uint32 buffer, uint32 texture, uint32 first, uint32 count, const vec2i& origin) override;

 private:
  COpenGLRenderer* m_pRenderer;
};

// The paths' strips, each drawn at once in its colour.
class CPathStripsGL : public IPathStrips {
 public:
  explicit CPathStripsGL(COpenGLRenderer* renderer) : m_pRenderer(renderer) {}
  void BeginBatch() override {}
  void Flush() override {}
  void DrawArea(const vec2i* points, int32 count, uint32 colour) override;

 private:
  COpenGLRenderer* m_pRenderer;
};

class CRouteLabelRendererGL : public IRouteLabelRenderer {
 public:
  explicit CRouteLabelRendererGL(COpenGLRenderer* renderer) : m_pRenderer(renderer) {}
  void AddGLObserver(IOpenGLStatus* observer) override { m_pRenderer->RegisterObserver(observer); }
  void RemoveGLObserver(IOpenGLStatus* observer) override { m_pRenderer->UnregisterObserver(observer); }
  int32 LoadTexture(const tq7POffscreen& image, uint32 format, uint32 flags) override;
  void DeleteTexture(int32 id) override;
  // Screen pixels; the texture's part (0, 0) .. (u, v), blended.
  void DrawTexturedQuad(const rectf& screen, int32 texture, float u, float v, uint32 colour) override;
  void SetColour(uint32 colour) override { m_pRenderer->SetColor(colour, true); }

 protected:
  COpenGLRenderer* m_pRenderer;
};
