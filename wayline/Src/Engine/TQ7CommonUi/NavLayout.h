// The navigation layout of the common UI as the screen controller, the AR
// controller and the taps use it: an abstract face only, so that no user
// needs the type of the common UI's own manager (which lives in another
// library). The controller asks it every frame for the element rules
// (Update, then DrawElement for each element of the display style, then
// Animate), and asks it which elements show when one is tapped.
#pragma once
#include <vector>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CBubbleItem;

class CTQ7NavLayoutMgr {
 public:
  virtual ~CTQ7NavLayoutMgr() {}
  // 2 = the AR display.
  virtual void SetDisplayMode(int32 mode) = 0;
  // True while the layout does not allow the AR button.
  virtual bool IsARToggleBlocked() = 0;
  // The host's screen orientation (0 .. 3), which the layout's frames
  // take, and whether the layout shows the system bars over the map.
  virtual void SetOrientation(int32 orientation) { (void)orientation; }
  virtual int32 GetOrientation() const { return 0; }
  virtual bool AreBarsShown() const { return true; }
  // Shows or hides the bars (hidden: the host is asked for full screen),
  // where the settings allow full screen.
  virtual void SetBarsShown(bool shown) { (void)shown; }
  // Draws a texture over r through the layout's panel drawer, in a colour
  // (CNavPanelDrawer::DrawTintedTexture); nothing without a drawer.
  virtual void DrawTintedTexture(uint32 texture, const recti& r, uint8 alpha, const float rotation[2],
                                 const rectf* texRect, const uint32* colour) {
    (void)texture, (void)r, (void)alpha, (void)rotation, (void)texRect, (void)colour;
  }

  // The instruction layer's frame: the element rules of the frame, one call
  // per element of the display style (with the viewport size, the rectangle
  // x, y, width, height, the style's arrow percentage and font size), then
  // the frame's animations. By default they are the older frame steps below.
  virtual void Update() { PrepareFrame(); }
  virtual void DrawElement(int32 id, int32 viewportWidth, int32 viewportHeight, int32 x, int32 y, int32 width,
                           int32 height, int32 arrowPercent, int32 fontSize) {
    (void)fontSize;
    DrawItem(id, viewportWidth, viewportHeight, x, y, width, height, arrowPercent);
  }
  virtual void Animate() { FinishFrame(); }
  virtual void PrepareFrame() {}
  virtual void DrawItem(int32 kind, int32 viewportWidth, int32 viewportHeight, int32 x, int32 y, int32 width,
                        int32 height, int32 arrowPercent) {
    (void)kind, (void)viewportWidth, (void)viewportHeight, (void)x, (void)y, (void)width, (void)height,
        (void)arrowPercent;
  }
  virtual void FinishFrame() {}
  virtual void RefreshStepByStepPage() {}
  // Whether an element (ids 0 to 47) shows in this frame, and its icon (-1
  // none); by default the older item question.
  virtual bool IsElementVisible(int32 id) { return IsItemShown(id); }
  virtual int32 GetElementIcon(int32 id) {
    (void)id;
    return -1;
  }
  // Layout modes of the main map view (2 guidance, 3 step by step): the
  // mode asked for, applied to the display style when guidance shows it;
  // ShowNavigationLayout switches the main map view to step by step during
  // guidance (false when it cannot).
  virtual void SetLayoutMode(int32 mode) { (void)mode; }
  virtual void ApplyLayoutMode() {}
  virtual bool ShowNavigationLayout() { return false; }
  // The layout's page (step-by-step pages) and the page showing a route
  // instruction.
  virtual int32 GetPage() { return 0; }
  virtual void SetPage(int32 page) { (void)page; }
  virtual void ShowPageOfInstruction(int32 index) { (void)index; }
  virtual void UpdatePages() {}
  // The speed display, in its own unit (km/h, or mph with imperial units):
  // the current speed of the navigation information and the stored limit
  // and second speed. SetSpeedLimit stores the two speeds the speed alarm
  // gives (metres per second); SetShownSpeeds keeps the pair the speed
  // check read, in the display's unit.
  virtual double GetCurrentSpeed() { return 0; }
  virtual void GetSpeedLimit(double& limit, double& second) { limit = second = 0; }
  virtual void SetSpeedLimit(double limit, double second) { (void)limit, (void)second; }
  virtual void SetShownSpeeds(double limit, double second) { (void)limit, (void)second; }
  // Hit testing: whether the layout shows an element kind, the boxes of the
  // distance and the arrival time (x, y, width, height), and whether the
  // layout takes the taps itself.
  virtual bool IsItemShown(int32 kind) {
    (void)kind;
    return false;
  }
  virtual void GetDistanceBoxRect(int32 out[4]) { out[0] = out[1] = out[2] = out[3] = 0; }
  virtual void GetArrivalTimeBoxRect(int32 out[4]) { out[0] = out[1] = out[2] = out[3] = 0; }
  virtual bool IsActive() { return false; }
  // Taps on the layout's own elements: whether the instruction page is
  // active, whether it takes a tap on an element kind, the arrival-time and
  // distance toggles, the step-by-step pages and whether the AR page shows.
  virtual bool IsInstructionPageActive() { return false; }
  virtual bool AcceptsTap(int32 kind) {
    (void)kind;
    return true;
  }
  // The information bubble's segmented background (the bubble host asks);
  // false when the layout has none.
  virtual bool DrawBubbleBackground(const recti& bubble, const recti& iconSegment,
                                    const std::vector<const CBubbleItem*>& rows, int32 selected, int32 anchorX,
                                    bool noTail) {
    (void)bubble, (void)iconSegment, (void)rows, (void)selected, (void)anchorX, (void)noTail;
    return false;
  }
  // The sideways drag of the instruction panel (the offset from the
  // finger's down point), its end (choosing the route instead of the
  // page), its reset and whether one is in progress; the type of the
  // step-by-step card's current item (2 a traffic item).
  virtual void OnDrag(int32 offset) { (void)offset; }
  virtual void OnDragEnd(bool chooseRoute) { (void)chooseRoute; }
  virtual void ResetDrag() {}
  virtual bool IsDragging() const { return false; }
  virtual int32 GetCurrentItemType() { return 0; }
  // Back to the guidance layout from the step-by-step one (the map follows
  // the position again).
  virtual void ShowGuidanceLayout() {}
  virtual void ToggleArrivalTime() {}
  virtual void ToggleDistance() {}
  virtual void ShowInstructionPage(int32 step) { (void)step; }
  virtual bool IsARPageShown() { return false; }
  // Route planning again under changed settings (the re-plan mark set, the
  // running route work restarted), and the reset before a detour (mode 1
  // marks the detour).
  virtual void PlanAgain() {}
  virtual void ResetForDetour(int32 mode) { (void)mode; }
  // The better-route comparison: whether it shows, the mark a touch on the
  // map sets (value 1; the result 0 while no comparison shows), and the
  // restart on the taken better route that waited for a layout change.
  virtual bool IsRouteComparisonShown() { return false; }
  virtual int32 SetRouteComparison(int32 value, bool notify) {
    (void)value, (void)notify;
    return 0;
  }
  virtual void RestartWithBetterRoute() {}
  // What the car kit reads: a better route held while the navigation's
  // route overview shows (and its question is not held back), and the
  // engine's simulation paused.
  virtual bool IsBetterRouteOnOverview() { return false; }
  virtual bool IsSimulationPaused() { return false; }
};
