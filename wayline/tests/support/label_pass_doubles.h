// The label pass for tests: a host whose answers a test sets (drawing and
// label switches, fading, the screen element, a route corridor, node names
// "Kiosk") and that keeps what the pass asks of it; a kind drawer that
// records what the pass dispatched and places labels as the test says.
#pragma once
#include <map>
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
  std::vector<std::pair<int32, bool>> nameReads;  // map, new map
  const wchar* ReadNodeName(TLabelNode& n, bool newMap) override {
    nameReads.emplace_back(n.m_nMapId, newMap);
    return u"Kiosk";
  }
};

// Records what the pass dispatched; places what the test says.
struct LabelKindRecorder : ILabelKindDrawer {
  std::vector<std::string> events;
  bool place = true;
  bool testMask = false;  // place only where the mask is free
  bool anchorFound = true;
  std::vector<int32> settlementAnswers;  // one per call; 0 when used up
  std::vector<std::pair<bool, int32>> settlementCalls;
  std::vector<const TLabelItemBase*> pointTexts;

  bool Answer(CLabelMgr& m, TLabelItemBase& l) {
    events.push_back("layer " + std::to_string(l.m_nLayer));
    if (!testMask) return place;
    const recti r(l.m_WorldPos.x - 5, l.m_WorldPos.y - 5, l.m_WorldPos.x + 5, l.m_WorldPos.y + 5);
    if (m.GetMask().TestRect(r) != 0) return false;
    m.GetMask().MarkRect(r.left, r.top, r.right, r.bottom);
    m.GetMask().SetDirty();
    return true;
  }
  void DrawRoadNames(CLabelMgr&) override { events.push_back("roads"); }
  bool FindAreaAnchor(CLabelMgr&, TLabelItemBase&, vec2i& a) override {
    a = vec2i(200, 200);
    return anchorFound;
  }
  bool DrawPointText(CLabelMgr& m, TLabelItemBase& l, const vec2i&, float) override {
    pointTexts.push_back(&l);
    return Answer(m, l);
  }
  bool DrawJunctionLabel(CLabelMgr& m, TLabelItemBase& l) override { return Answer(m, l); }
  bool DrawWorldSettlement(CLabelMgr& m, TLabelItemBase& l) override { return Answer(m, l); }
  int32 DrawSettlementLabel(CLabelMgr& m, TLabelNode& l, bool shown, int32 last) override {
    Answer(m, l);
    settlementCalls.emplace_back(shown, last);
    const size_t i = settlementCalls.size() - 1;
    return i < settlementAnswers.size() ? settlementAnswers[i] : 0;
  }
  bool DrawCountryName(CLabelMgr& m, TLabelItemBase& l) override { return Answer(m, l); }
  bool DrawOverlay(CLabelMgr& m, TLabelItemBase& l, bool, uint32& flags) override {
    flags = overlayFlags;
    return Answer(m, l);
  }
  uint32 overlayFlags = 0;
};

// Waypoint labels with their own name state.
struct WaypointKindRecorder : LabelKindRecorder {
  struct State {
    uint8 textState = 0;
    float rect[4] = {};
    uint32 hint = 0;
  };
  std::map<const TLabelItemBase*, State> states;
  bool GetWaypoint(CLabelMgr&, TLabelItemBase& l, TPoiDrawStructure& s, TWaypointName& name) override {
    State& st = states[&l];
    s.m_iconId = 500;
    s.m_routeKind = 0;
    name.textState = &st.textState;
    name.textRect = st.rect;
    name.hint = st.hint;
    return true;
  }
};

}  // namespace wayline_test
