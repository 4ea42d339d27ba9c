// The label pass for tests: a host whose answers a test sets (drawing and
// label switches, fading, the screen element, a route corridor, node names
// "Kiosk", one outline for the areas) and that keeps what the pass asks of
// it.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Engine/Managers/LabelMgr.h"

namespace wayline_test {

struct LabelPassHost : ILabelPassHost {
  bool drawing = true, labels = true, noFading = false;
  int32 largePref = 0;
  bool element = false;
  recti elementRect;
  bool corridor = false;
  std::vector<vec2i> route;
  int64 deadline = -1;
  std::vector<std::string>* events = nullptr;
  bool IsMapDrawingOn() override { return drawing; }
  bool AreMapLabelsOn() override { return labels; }
  bool IsFadingOff() override { return noFading; }
  int32 GetLargeSymbolPreference() override { return largePref; }
  bool GetScreenElement(int32& x, int32& y, int32& w, int32& h) override {
    x = elementRect.left, y = elementRect.top, w = elementRect.right - elementRect.left,
    h = elementRect.bottom - elementRect.top;
    return element;
  }
  bool GetRouteCorridor(TRouteCorridor& c) override {
    if (!corridor) return false;
    c.box[0] = vec2i(10, 10), c.box[1] = vec2i(30, 10), c.box[2] = vec2i(30, 30), c.box[3] = vec2i(10, 30);
    c.points = route.data();
    c.count = int32(route.size());
    c.lineWidth = 5;
    c.cameraScale = 1;
    return true;
  }
  void DrawBeforeLabels() override {
    if (events) events->push_back("before");
  }
  void RaiseRefreshDeadline(int64 until) override { deadline = until > deadline ? until : deadline; }
  // The outline of every area label (map units; none without one).
  const std::vector<vec2i>* outline = nullptr;
  bool GetAreaOutline(const TLabelItemBase&, const vec2i*& points, int32& count) override {
    points = outline ? outline->data() : nullptr;
    count = outline ? int32(outline->size()) : 0;
    return outline != nullptr;
  }
  std::vector<std::pair<int32, bool>> nameReads;  // map, new map
  const wchar* ReadNodeName(TLabelNode& n, bool newMap) override {
    nameReads.emplace_back(n.m_nMapId, newMap);
    return u"Kiosk";
  }
};

}  // namespace wayline_test
