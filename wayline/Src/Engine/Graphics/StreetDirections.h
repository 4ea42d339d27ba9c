// One-way arrows along a road link, or along a route link in the direction
// of travel, drawn through the renderer.
#pragma once
#include <vector>

#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/LineOutline.h"
#include "Engine/MapRes/MapVBO.h"
#include "Engine/MapRes/RouteLink.h"

class CRenderer;

// The screen side of the arrows: map points projected to the screen, the
// label manager's screen area and its occupied areas.
class IStreetArrowScreen {
 public:
  virtual ~IStreetArrowScreen() {}
  // Screen position (pixels) of a point in map units; false when it has none.
  virtual bool Project(const vec2i& map, vec2& screen) = 0;
  virtual recti GetLabelArea() = 0;
  // Whether a screen rectangle overlaps an area placed labels occupy.
  virtual bool IsOccupied(const recti& box) = 0;
};

struct TStreetArrowView {
  // Without a screen every laid-out arrow is drawn. With one, an arrow's
  // axis point must lie within the label area widened by 20 x pixelScale,
  // and its screen box (widened by 4 x labelMargin unless the arrow was
  // drawn in the previous frame) must be free of labels.
  IStreetArrowScreen* screen = nullptr;
  float pixelScale = 1;
  float labelMargin = 1;
  float layerWidth = 0;    // the road layer's line width
  float zoomScale = 1;     // the camera's zoom scale
  float density = 1;       // the renderer's density factor
  float arrowFactor = 1;   // the renderer's street-arrow factor (0: none)
  float lonScale = 0.8f;   // the camera's longitude scale
};

// Where the map's arrows take their view: the frame's values when a batch
// begins, the line width of a road layer for each road.
class IStreetArrowViewSource {
 public:
  virtual ~IStreetArrowViewSource() {}
  virtual void GetFrameView(TStreetArrowView& view) = 0;
  virtual float GetRoadWidth(uint8 layer) = 0;
};

// mode 0: a map road (needs one of the one-way flags); mode 1: a route link
// (`route` may give clip points for its ends). Returns the arrows drawn and
// records them in the link's arrow bits.
int32 RenderStreetDirections(CRenderer* renderer, CLink& link, uint8 mode, const TStreetArrowView& view,
                             const CRouteLink* route);

// A link's area through the renderer: with useMargins the margin points of
// the polyline (n points, map units) at `width` map units to each side (round
// ends when roundEnds, strip layout), else its 2-D outline at the tables'
// widths; filled, and with border outlined in borderColour (the current
// colour is kept). buffer is the caller's work buffer, grown to 4 n + 7
// points when smaller. False when there is no shape to draw.
bool DrawLinkArea(CRenderer* renderer, const CLineTables& tables, std::vector<vec2i>& buffer, const vec2i* points,
                  int32 n, float width, bool useMargins, bool roundEnds, bool fill, bool border,
                  uint32 borderColour);

// The map's one-way arrows on the renderer: its colour, the batch of its
// current hardware buffer, each road's arrows drawn as above (mode 0).
class CStreetArrowCanvasGL : public IStreetArrowCanvas {
 public:
  CStreetArrowCanvasGL(CRenderer* renderer, const TStreetArrowView& view) : m_pRenderer(renderer), m_view(view) {}
  // With a source the view is taken from it (null: the view given stays).
  void SetViewSource(IStreetArrowViewSource* source) { m_pSource = source; }
  void SetColour(uint32 colour) override;
  void Begin(int32 mode) override;
  void DrawArrows(CLink& link, uint8 layer) override;
  void DrawRouteArrows(CLink& link, const CRouteLink& route) override;
  void Flush() override;
  int32 GetArrowCount() const { return m_arrows; }

 private:
  CRenderer* m_pRenderer;
  TStreetArrowView m_view;
  IStreetArrowViewSource* m_pSource = nullptr;
  int32 m_arrows = 0;
  uint32 m_texturing = 0;  // the texturing states switched off for the batch
};
