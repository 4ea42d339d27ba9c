// A scene as the info tool reads it, in the state a test sets: what a tap
// collects, the street under the centre, the shown routes; what the tool
// draws (bubbles) and asks (search radii, refresh deadline) is kept.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Managers/InfoToolMgr.h"

namespace wayline_test {

// Screen = world units / 32 (map units), so the ground point of a screen pixel is that pixel in map units x 32.
struct InfoToolScene : IInfoToolHost {
  bool picking = true, blocked = false, animating = false;
  vec2i cursor{100, 100};
  vec2i centre{100 << 5, 100 << 5};
  std::vector<CJSRLandmark> pois, extensions;
  std::vector<recti> poiBoxes;
  int32 registryStore = -1;  // the store the registry answers 1 for
  CLabelMgr* labels = nullptr;
  int notified = 0;
  // street
  bool streets = false;
  TStreetHit hit;
  bool linkFound = false;
  std::vector<int32> radii;
  float lineWidth = 10;
  // routes
  std::vector<TPickRoute> routes;
  int32 nodeGroup = -1, nodeType = -1;

  bool IsPickingOn() override { return picking; }
  bool IsBlocked() override { return blocked; }
  bool IsMapAnimating() override { return animating; }
  vec2i GetCursor() override { return cursor; }
  vec2i GetMapCentre() override { return centre; }
  bool ScreenToWorld(const vec2& s, vec2i& w) override {
    w = vec2i(int32(s.x) << 5, int32(s.y) << 5);
    return true;
  }
  bool WorldToScreen(const vec2i& w, vec2& s) override {
    s = vec2(float(w.x >> 5), float(w.y >> 5));
    return true;
  }
  int32 CollectMapPois(const vec2i&, const recti& box, const recti&, CInfoToolMgr& tool,
                       tq7std::vector<const TLabelItemBase*>&) override {
    poiBoxes.push_back(box);
    for (const CJSRLandmark& l : pois) tool.AddLandmark(l);
    return 1;
  }
  void CollectExtensionLandmarks(const recti&, CInfoToolMgr& tool) override {
    for (const CJSRLandmark& l : extensions) tool.AddLandmark(l);
  }
  int32 GetRegistryAnswer(int32 store) override { return store == registryStore ? 1 : 0; }
  int32 GetPickedStoreId() override { return 7; }
  CLabelMgr* GetLabelMgr() override { return labels; }
  void NotifySelectionChanged() override { ++notified; }
  bool CanPickStreet() override { return streets; }
  bool AllowsAddressPicking() override { return streets; }
  bool FindNearestLink(const vec2i&, int32 radius, TStreetHit& out) override {
    radii.push_back(radius);
    if (!linkFound) return false;
    out.link = hit.link;
    out.foot = hit.foot;
    out.segment = hit.segment;
    out.distance = hit.distance;
    out.left = hit.left;
    out.roadClass = hit.roadClass;
    out.names = hit.names;
    std::memcpy(out.houseNumber, hit.houseNumber, sizeof(out.houseNumber));
    return true;
  }
  TPickScale GetPickScale() override {
    TPickScale s;
    s.altitude = 1000, s.level103 = 2000, s.pickRadius = 30;  // D = 1000 * 30 * 0.2 / 10 = 600 map units
    return s;
  }
  float GetScaledLineWidth(int32) override { return lineWidth; }
  void GetShownRoutes(const vec2i&, tq7std::vector<TPickRoute>& out) override {
    for (const TPickRoute& r : routes) out.push_back(r);
  }
  TRouteScale GetRouteScale() override {
    TRouteScale s;
    s.unitsPerPixel = 32, s.routeLineWidth = 40, s.navState = 1000;
    return s;
  }
  int32 GetNodeIconSize(int32 group, int32 type, float) override {
    nodeGroup = group, nodeType = type;
    return group == 3 && type == 0 ? 30 : -1;
  }
  std::vector<std::vector<std::string>> bubbles;
  vec2i bubbleAt;
  void DrawBubble(const tq7std::vector<tq7PWString>& lines, const vec2i& at, const tq7std::vector<recti>&,
                  recti& out) override {
    std::vector<std::string> l;
    for (const tq7PWString& s : lines) l.push_back(tq7PAString(s.GetString()).GetString());
    bubbles.push_back(l);
    bubbleAt = at;
    out = recti(at.x, at.y, at.x + 50, at.y + 20);
  }
  int64 deadline = -1;
  void RaiseRefreshDeadline(int64 until) override { deadline = until; }
};

}  // namespace wayline_test
