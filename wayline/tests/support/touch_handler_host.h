// The touch handler's host as the screen controller answers it for a
// 480x800 portrait map at 240 dpi with a navigation layout and a scene: the
// control hit in the top-right corner (4), the map's zoom, rotation, tilt
// and following state as a test sets them, and what the handler asks of the
// map (hits, presses, drags, zooms, returns) journaled; its clock is the
// fake clock.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiTouchHandler.h"
#include "support/fake_clock.h"

namespace wayline_test {

// The host: a 480 x 800 view at 240 dpi with a map at a zoom level; what the
// handler asks of the map is journalled.
class ScriptedTouchHost : public tq7CommonUi::ITouchHandlerHost {
 public:
  // Whole-number division drops the remainder: a clock reading of 2999 gives 2, so a step under
  // 1000 may not show at all.
  int64 NowMs() override { return int64(wayline_test::FakeClock::Read() / 1000); }
  bool HasScene() override { return true; }
  double GetDpi() override { return 240; }
  void GetViewSize(tq7Api::IMapService*, int32& w, int32& h) override { w = 480, h = 800; }
  int32 GetOrientation(tq7Api::IMapService*) override { return 0; }
  void SetLastTouched(tq7Api::IMapService*) override {}
  bool IsARView(tq7Api::IMapService*) override { return false; }
  bool HandlesView(tq7Api::IMapService*) override { return false; }
  void ForwardTouch(tq7Api::IMapService*, int32, int32, int32) override {}
  bool ClaimsView(tq7Api::IMapService*) override { return claimed; }
  bool IsInputBlocked() override { return false; }
  void EndPendingState() override {}
  int32 HitTest(tq7Api::IMapService*, int32 x, int32 y) override {
    // Noted before the answer is worked out, so misses are journaled too.
    Note("hit " + std::to_string(x) + "," + std::to_string(y));
    // The control begins at x = 400 and ends above y = 80: (400,79) gives 4, while (399,79) and
    // (400,80) give -1. The view's edges are not checked, so (500,-5) also gives 4.
    return x >= 400 && y < 80 ? 4 : -1;
  }
  void PressControl(tq7Api::IMapService*, int32 control, int32, int32) override {
    Note("press " + std::to_string(control));
  }
  void Swipe(tq7Api::IMapService*, int32) override {}
  void UpdateLayout(tq7Api::IMapService*) override {}
  void Refresh(tq7Api::IMapService*) override {}
  int32 GetMapTop(tq7Api::IMapService*) override { return 0; }
  void CloseBubble() override { Note("close bubble"); }
  void SetBubbleTouch(int32, int32, bool) override {}
  void TapBubble(tq7Api::IMapService*, int32, int32) override {}
  void SelectMapPoint(tq7Api::IMapService*, int32 x, int32 y) override {
    Note("select " + std::to_string(x) + "," + std::to_string(y));
  }
  bool HasNavLayout() override { return true; }
  void SetLayoutTouched() override {}
  void DragPanel(int32) override {}
  void EndPanelDrag() override {}
  void ResetPanelDrag() override {}
  bool IsPanelDragging() override { return false; }
  int32 GetCurrentItemType() override { return 0; }
  bool HasNavigation() override { return true; }
  bool IsZoomInProgress() override { return false; }
  void CancelZoom() override {}
  void ClearRoutesShown() override {}
  bool IsGuiding() override { return false; }
  bool IsAutoReturnEnabled() override { return autoReturn; }
  // Kept apart from tilt: storing leaves the map's current tilt alone, and SetTilt leaves this
  // value alone. It stays -1 until the first call, unless a test sets it.
  void StoreTilt(int32 degrees) override { storedTilt = degrees; }
  void FlushSettings() override { ++flushes; }
  bool ScreenToMap(tq7Api::IMapService*, int32 x, int32 y, double& lat, double& lon) override {
    // Screen pixels pass straight through as degrees, y to latitude and x to longitude: (100,200)
    // gives latitude 200, longitude 100. The results can lie outside real latitudes but are easy
    // to trace back to a touch.
    lat = y, lon = x;
    return true;
  }
  bool IsFollowingPosition(tq7Api::IMapService*) override { return following; }
  // Changes the state without a journal entry, unlike ReturnToPosition; a test sees it through the
  // following field.
  void LeaveFollowing(tq7Api::IMapService*) override { following = false; }
  void ReturnToPosition(tq7Api::IMapService*) override {
    following = true;
    Note("return");
  }
  bool IsAnimating(tq7Api::IMapService*) override { return false; }
  void StopAnimation(tq7Api::IMapService*) override {}
  void CancelMapOperation(tq7Api::IMapService*) override {}
  void BeginDrag(tq7Api::IMapService*) override { Note("begin drag"); }
  void EndDrag(tq7Api::IMapService*) override { Note("end drag"); }
  void DragFromTo(tq7Api::IMapService*, int32 x0, int32 y0, int32 x1, int32 y1) override {
    Note("drag " + std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1) + "," + std::to_string(y1));
  }
  int32 GetZoomLevel(tq7Api::IMapService*) override { return level; }
  int32 GetMaxZoomLevel(tq7Api::IMapService*) override { return 95; }
  void ZoomAt(tq7Api::IMapService*, int32, int32, int32 to, int32 ms) override {
    // Only notes the request: level keeps its value, so a later GetZoomLevel still answers the old
    // one unless the test changes it. A negative time is left out of the entry, but zero is
    // written: "zoom 41" for -1, "zoom 41 in 0" for 0.
    Note("zoom " + std::to_string(to) + (ms >= 0 ? " in " + std::to_string(ms) : ""));
  }
  void FollowFingers(tq7Api::IMapService*, const int32*, const int32*) override { Note("fingers"); }
  int32 GetRotation(tq7Api::IMapService*) override { return rotation; }
  // Kept exactly as given, with no wrapping at 360, and read back by GetRotation; the point turned
  // about is dropped.
  void SetRotation(tq7Api::IMapService*, int32, int32, int32 degrees) override { rotation = degrees; }
  void MakeRotatable(tq7Api::IMapService*) override {}
  double GetTilt(tq7Api::IMapService*) override { return tilt; }
  double GetMinTilt(tq7Api::IMapService*) override { return 15; }
  // Not held to the minimum of 15 that GetMinTilt reports, so a value below it stays visible to
  // the test.
  void SetTilt(tq7Api::IMapService*, double degrees) override { tilt = degrees; }
  void SetFocusAtCentre(tq7Api::IMapService*) override {}

  void Note(const std::string& s) { journal.push_back(s); }
  bool Has(const std::string& prefix) const {
    // Matches only at the start of an entry: "drag" does not find "begin drag", but "zoom 4" also
    // finds "zoom 41". An empty prefix is found as soon as the journal has one entry.
    for (const std::string& s : journal)
      if (s.rfind(prefix, 0) == 0) return true;
    return false;
  }
  std::vector<std::string> journal;
  int32 level = 40, rotation = 0, storedTilt = -1, flushes = 0;
  double tilt = 90;
  bool claimed = false, following = true, autoReturn = false;
};

}  // namespace wayline_test
