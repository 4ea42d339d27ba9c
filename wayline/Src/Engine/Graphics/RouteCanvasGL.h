// Route polylines on the GL renderer: each polyline becomes the thick-line
// strip of the link outline code, batched into the renderer's primitive
// buffer so that a whole colour pass costs one draw call.
#pragma once
#include <vector>

#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/RouteDrawingData.h"

class CRenderer;
class CHWBuffer;

class CRouteCanvasGL : public IRouteCanvas {
 public:
  CRouteCanvasGL(CRenderer* renderer, CLineTables* tables) : m_pRenderer(renderer), m_pTables(tables) {}
  void Begin() override;
  void Flush() override;
  void SetColour(uint32 colour) override;
  void DrawPolyline(const vec2i* points, int32 n, float width, bool scaled) override;
  void DrawPolygon(const vec2i* points, int32 n, bool scaled, bool filled) override;
  void DrawArea(const vec2i* vertices, const float* texture, int32 n) override;

 private:
  CHWBuffer* Buffer() const;
  CRenderer* m_pRenderer;
  CLineTables* m_pTables;
  std::vector<vec2i> m_strip;
};
