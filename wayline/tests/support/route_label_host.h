// The scene side of the route label manager for tests: a fixed view over a
// map area (10 map units a pixel), the routes collection a test fills, the
// traffic object's values per route, a font whose text width is 10 pixels a
// character, and a label renderer that records its textures and quads.
#pragma once
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/MapRes/RouteLabel.h"

namespace wayline_test {

class RouteLabelHost : public CNavigationService::CRouteLabelMgr::IHost, public IRouteLabelRenderer {
 public:
  // The view's centre in map units and its size in pixels.
  vec2i centre{0, 0};
  int32 width = 800, height = 480, unitsPerPixel = 10;
  int32 mapId = -1, dpi = 160, fontHeight = 0;
  bool layoutDone = true, hasTraffic = false;
  std::map<uint32, std::pair<int32, int32>> traffic;
  tq7ApiImpl::CRoutesCollection routes;
  uint32 redrawFlags = 0;
  std::vector<int32> loaded, deleted;
  std::vector<std::array<uint8, 8>> pixels;  // per loaded image: its corner and centre pixels
  std::vector<std::pair<rectf, int32>> quads;
  int32 nextTexture = 1;

  int32 GetMapId() override { return mapId; }
  tq7Api::IRoutesCollection* GetRoutes() override { return &routes; }
  bool GetRouteTrafficValues(uint32 route, int32& a, int32& b) override {
    if (!hasTraffic) return false;
    auto it = traffic.find(route);
    a = it == traffic.end() ? 0 : it->second.first;
    b = it == traffic.end() ? 0 : it->second.second;
    return true;
  }
  int32 GetDpi() override { return dpi; }
  void SetLabelFont(int32 h) override { fontHeight = h; }
  int32 GetTextWidth(const tq7PWString& text) override { return int32(text.GetLength()) * 10; }
  int32 GetFontHeight() override { return fontHeight; }
  rectf GetViewRect() override { return rectf(0, 0, float(width), float(height)); }
  bool IsLayoutDone() override { return layoutDone; }
  void SetRedrawFlags(uint32 flags) override { redrawFlags |= flags; }
  IRouteLabelRenderer* GetLabelRenderer() override { return this; }

  void AddGLObserver(IOpenGLStatus*) override {}
  void RemoveGLObserver(IOpenGLStatus*) override {}
  bool WorldToScreen(const vec2& m, vec2& s) override {
    s = vec2((m.x - float(centre.x)) / float(unitsPerPixel) + float(width) / 2,
             (float(centre.y) - m.y) / float(unitsPerPixel) + float(height) / 2);
    return true;
  }
  int32 GetLabelTopLimit() override { return 0; }
  int32 LoadTexture(const tq7POffscreen& image, uint32, uint32) override {
    // The image's first pixel and the one at its centre (4 bytes each).
    const tq7POffscreen& im = image;
    std::array<uint8, 8> px{};
    if (im.GetBits() && im.GetWidth() > 0 && im.GetHeight() > 0) {
      const uint8* first = im.GetBits();
      const uint8* mid = im.GetBits() + (im.GetHeight() / 2) * im.GetLineSize() + 4 * (im.GetWidth() / 2);
      for (int i = 0; i < 4; ++i) px[size_t(i)] = first[i], px[size_t(4 + i)] = mid[i];
    }
    pixels.push_back(px);
    loaded.push_back(nextTexture);
    return nextTexture++;
  }
  void DeleteTexture(int32 id) override { deleted.push_back(id); }
  void DrawTexturedQuad(const rectf& r, int32 texture, float, float, uint32) override {
    quads.push_back({r, texture});
  }
  void SetColour(uint32) override {}
  bool DrawRouteLabelContents(int32, int32, int32) override { return false; }
};

}  // namespace wayline_test
