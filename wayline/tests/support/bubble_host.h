// The controller's answers to the information bubble, for tests: layout
// rectangles of a 480 x 800 portrait screen, the route state, localised
// texts "T<id>", icons that exist (but one), and the actions the bubble
// carries out, recorded as lines. Base is the bubble's host interface or a
// drawing side of it; the drawing is left to Base or the test.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Engine/UI/Bubble.h"

namespace testing_support {

inline std::string Narrow(const tq7PWString& s) { return std::string(tq7PAString(s).GetString()); }

template <class Base>
class BubbleHostAnswers : public Base {
 public:
  template <class... Args>
  explicit BubbleHostAnswers(Args&&... args) : Base(std::forward<Args>(args)...) {}
  recti GetItemRect(cui::TMapItem item) override {
    switch (item) {
      case cui::EMIBubble: return recti(0, 0, 400, 40);
      case cui::EMIBubbleDriveTo: return recti(0, 0, 32, 32);
      case cui::EMIBubbleGoTo: return recti(0, 0, 24, 24);
      case cui::EMIPushPinBubble: return recti(0, 0, 20, 17);
      case cui::EMIEmptySpace: return empty;
      default: return recti(0, 0, 0, 0);
    }
  }
  void GetScreenSize(int32& w, int32& h) override { w = screen[0], h = screen[1]; }
  TRouteState GetRouteState() override { return route; }
  tq7PWString GetLocalizedString(int32 id) override {
    std::string s = "T" + std::to_string(id);
    return tq7PWString(tq7PAString(s.c_str()));
  }
  bool IconExists(int32 id) override { return id != missingIcon; }
  int32 GetPoiHalfIconSize() override { return 10; }
  int32 GetSkyHeight() override { return 0; }
  // The main view's perspective is 3D (1) while in3D is set.
  int32 GetMapViewPerspective() override { return in3D ? 1 : 0; }
  void Redraw() override { ++redraws; }
  // The map shows a place at placeAt; a move to a point shows it there, at
  // once or (moveGoesOn) later, when the test ends it through the listener.
  bool GetPlaceScreenPosition(double, double, vec2i& out) override {
    out = placeAt;
    return true;
  }
  // The tilted view hides the place behind its horizon while behindHorizon
  // is set.
  bool IsPlaceBeyondHorizon(double, double) override { return behindHorizon; }
  bool BringPlaceTo(double, double, const vec2i& point, tq7Api::IProgressListener* listener) override {
    moves.push_back(point);
    placeAt = point;
    moveListener = moveGoesOn ? listener : nullptr;
    return moveGoesOn;
  }
  void StartRoute(const TBubbleLandmark&, int32 a, int32 b, int32 c) override {
    actions.push_back("route " + std::to_string(a) + std::to_string(b) + std::to_string(c));
  }
  void RouteFollowUp() override { actions.push_back("follow-up"); }
  void ShowLandmarkDetails(const TBubbleLandmark& l) override { actions.push_back("details " + Narrow(l.text)); }
  void OpenWebView(const tq7PWString& title, const tq7PWString& text, double lat, double lon) override {
    actions.push_back("web " + Narrow(title) + " " + Narrow(text) + " " + std::to_string(int(lat)) + " " +
                      std::to_string(int(lon)));
  }
  void RoutePointAction(int32 code, int32 id) override {
    actions.push_back("point " + std::to_string(code) + " " + std::to_string(id));
  }

  int32 screen[2] = {480, 800};
  recti empty{0, 100, 480, 700};
  TRouteState route;
  int32 missingIcon = -1;
  int redraws = 0;
  vec2i placeAt{240, 400};
  bool behindHorizon = false;
  bool in3D = false;
  bool moveGoesOn = false;
  std::vector<vec2i> moves;
  tq7Api::IProgressListener* moveListener = nullptr;
  std::vector<std::string> actions;
};

// The bubble's whole host: the answers above, text a half of the size wide
// a character (each measure counted) and fitting every rectangle, at 6.3
// pixels a millimetre; what the bubble draws is recorded (each bubble's and
// arrow's rectangle, the icon plate of the last one and its rows, the
// pressed row, the icons and the texts).
class DrawingBubbleHost : public BubbleHostAnswers<IBubbleHost> {
 public:
  float GetPixelsPerMm() override { return ppm; }
  int32 TextWidth(const tq7PWString& t, int32 size) override {
    ++widths;
    return int32(t.GetLength()) * size / 2;
  }
  void DrawBubble(const recti& b, const recti& plate, const tq7std::vector<uint8>& plates, int32 pressed,
                  const recti& arrow) override {
    bubbles.push_back(b);
    arrows.push_back(arrow);
    iconPlate = plate;
    iconPlates.assign(plates.begin(), plates.end());
    lastRows = int(plates.size());
    lastPressed = pressed;
  }
  void DrawIcon(int32 id, const recti&) override { icons.push_back(id); }
  tq7PWString FitTextToRect(const tq7PWString& t, int32, int32) override { return t; }
  void DrawText(const tq7PWString& t, int32, int32, int32, int32, int32) override { texts.push_back(Narrow(t)); }

  float ppm = 6.3f;
  int widths = 0, lastRows = 0, lastPressed = -2;
  std::vector<recti> bubbles, arrows;
  recti iconPlate;
  std::vector<int> iconPlates;
  std::vector<int32> icons;
  std::vector<std::string> texts;
};

}  // namespace testing_support
