// Hosts of the road labeller: a view of a chosen pitch, scale, size and
// time, with a horizon that counts what it is asked (points north of a line
// lie beyond) and text widths from DejaVu when fonts are given; and a frame
// over given tiles, one local unit a pixel, that counts its redraws, glyph
// draws, measures and screen batches, keeps the fonts it is given and gives
// a clip line through two points when told.
#pragma once
#include <utility>
#include <vector>

#include "Engine/Managers/RoadLabeller.h"
#include "support/dejavu_measure.h"

namespace wayline_test {

struct ViewRoadLabelHost : IRoadLabelHost {
  float pitch = 90, upp = 0.25f;
  bool forced = false;
  int32 w = 480, h = 800, fontHeight = 16;
  int64 now = 1000;
  bool moving = false;
  int64 deadline = -1;
  DejaVuMeasure* fonts = nullptr;
  float GetUnitsPerPixel() override { return upp; }
  float GetPitchDegrees() override { return pitch; }
  bool ForcesScreenLabels() override { return forced; }
  void GetScreenSize(int32& ww, int32& hh) override { ww = w, hh = h; }
  int32 GetFontHeight() override { return fontHeight; }
  int64 NowMs() override { return now; }
  bool IsMapMoving() override { return moving; }
  bool horizonOff = false;
  std::vector<std::pair<vec2i, int32>> horizonAsks;
  int32 beyondY = 1 << 30;  // map points north of this lie beyond
  vec2i GetViewCentre() override { return vec2i(1000, 2000); }
  float GetHorizontalScale() override { return 0.5f; }
  bool IsHorizonOff() override { return horizonOff; }
  bool IsBeyondHorizon(const vec2i& p, int32 type) override {
    horizonAsks.emplace_back(p, type);
    return p.y < beyondY;
  }
  void RaiseRefreshDeadline(int64 until) override { deadline = until > deadline ? until : deadline; }
  int32 MeasureText(const wchar* text, int32 n, int32* widths) override {
    return fonts ? fonts->Widths(text, n, widths) : IRoadLabelHost::MeasureText(text, n, widths);
  }
};

struct TileRoadLabelHost : IRoadLabelHost {
  std::vector<TRoadLabelTile*> tiles;
  int64 now = 5000, deadline = -1;
  bool drop = false, moving = false, forced = false;
  float pitch = 90, upp = 1;
  int32 sceneMode = 0, redraws = 0, glyphDraws = 0;
  bool layerFound = false, slotInt = false, routeHalo = false;
  std::vector<TRoadLabelFont> fonts;
  float GetUnitsPerPixel() override { return upp; }
  float GetPitchDegrees() override { return pitch; }
  bool ForcesScreenLabels() override { return forced; }
  int64 NowMs() override { return now; }
  bool GetDropOnFailure() override { return drop; }
  bool IsMapMoving() override { return moving; }
  int32 GetSceneMode() override { return sceneMode; }
  void GetVisibleTiles(tq7std::vector<TRoadLabelTile*>& out) override {
    for (TRoadLabelTile* t : tiles) out.push_back(t);
  }
  void RequestRedraw() override { ++redraws; }
  void RaiseRefreshDeadline(int64 until) override { deadline = until > deadline ? until : deadline; }
  void DrawGlyphRuns(const TLabelGlyph*, uint32, float, uint32, const TLabelTilt*) override { ++glyphDraws; }
  bool GetLayerFont(int32, float& mm, int32& style) override {
    mm = 2.5f, style = 3;
    return layerFound;
  }
  float GetDpi() override { return 160; }
  float GetDensity() override { return 2.0f; }
  bool GetSlotInt(int32, int32 property, int32& v) override {
    v = property == 8 ? 1 : 0;
    return slotInt;
  }
  bool GetSlotColour(int32, int32 property, uint32& c) override {
    c = property == 3 ? 0xFF00FF00u : 0xFF0000FFu;
    return true;
  }
  bool HasRouteHalo() override { return routeHalo; }
  float GetHaloWidth() override { return 4; }
  void SetFont(const TRoadLabelFont& f) override { fonts.push_back(f); }
  // texts measured (8 pixels a character) and the screen pass's batches
  int32 measures = 0, screenBatches = 0;
  int32 MeasureText(const wchar* text, int32 n, int32* widths) override {
    ++measures;
    return IRoadLabelHost::MeasureText(text, n, widths);
  }
  void BeginScreenText() override { ++screenBatches; }
  // a clip line from two vertical frustum edges through the given points
  bool clip = false;
  vec2 clipFrom, clipTo;
  bool GetClipLineFrustum(TClipLineFrustum& f) override {
    if (!clip) return false;
    const vec2 p[2] = {clipFrom, clipTo};
    for (int k = 0; k < 2; ++k) {
      f.origin[k] = vec3d(p[k].x, -p[k].y, 50);
      f.direction[k] = vec3d(0, 0, -1);
    }
    f.firstCorner = vec2i(int32(clipFrom.x * 32), int32(-clipFrom.y * 32));
    f.lastCorner = vec2i(int32(clipTo.x * 32), int32(-clipTo.y * 32));
    return true;
  }
};

}  // namespace wayline_test
