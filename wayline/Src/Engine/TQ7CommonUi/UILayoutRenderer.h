// The common UI's layout renderer: the guidance panel, the step-by-step card
// and the route-description strip drawn over the map in a host style. It is
// told which layout shows (-1 none, 0 navigation, 1 step by step, 2 route
// description) with its variant, keeps the laid-out element rectangles (24
// elements) that hit testing and the panel queries read, and draws through
// its host. Also the distance and duration texts of the screens: a value
// and a unit, each its own text.
#pragma once
#include <vector>

#include "Platform/DString.h"
#include "Platform/LanguageCode.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IRoute;
class INavigationInstruction;
}  // namespace tq7Api

class IEngineRenderer;
class tq7PTime;

// Where the screen texts come from: UI strings, the unit system (0 metric,
// 1 miles and yards, other miles and feet), the host's separators (empty
// when not set) and the language whose decimal point numbers take.
class IUITextSource {
 public:
  virtual ~IUITextSource() {}
  virtual tq7PWString GetUIString(int32 id) = 0;
  virtual int32 GetUnitSystem() = 0;
  virtual tq7PWString GetDecimalSeparator() { return tq7PWString(); }
  virtual tq7PWString GetGroupingSeparator() { return tq7PWString(); }
  virtual TLanguageCode GetNumberLanguage() { return TLanguageCode(); }
  // False while there are no strings to take (no scene): the texts stay empty.
  virtual bool HasTexts() { return true; }
};

// The source of the running product (the engine's common settings, string
// resources and the host's separators), set by the common UI while it
// lives; null before.
void SetUITextSource(IUITextSource* source);
IUITextSource* GetUITextSource();

// What the layout renderer asks of the screen: the drawing of one
// laid-out element.
class IUILayoutHost {
 public:
  virtual ~IUILayoutHost() {}
  // Draws element e of the layout into its rectangle (left, top, right, bottom).
  virtual bool DrawLayoutElement(int32 layout, int32 element, const int32 rect[4]) {
    (void)layout, (void)element, (void)rect;
    return true;
  }
};

// Value and unit of a distance in metres; longRange keeps a decimal up to
// 100 km (100 mi) instead of 20. Both texts are empty without a source.
void FormatDistance(IUITextSource* source, tq7PWString& value, tq7PWString& unit, uint32 metres, bool longRange,
                    bool upperUnit);
void FormatDistance(tq7PWString& value, tq7PWString& unit, uint32 metres, bool longRange, bool upperUnit);
// Value and unit of a duration in seconds.
void FormatDuration(IUITextSource* source, tq7PWString& value, tq7PWString& unit, uint32 seconds, bool hoursFormat,
                    bool minutesOnly, bool upper);
void FormatDuration(tq7PWString& value, tq7PWString& unit, uint32 seconds, bool hoursFormat, bool minutesOnly,
                    bool upper);
// The speed of the instruction's position (km/h or mph) and its unit in
// upper case; both texts untouched without an instruction.
void FormatSpeed(IUITextSource* source, tq7PWString& value, tq7PWString& unit,
                 tq7Api::INavigationInstruction* instruction);
void FormatSpeed(tq7PWString& value, tq7PWString& unit, tq7Api::INavigationInstruction* instruction);
// Seconds to the destination: the instruction's remaining time when it has
// one of at least a second, plus the traffic delay of the route.
int32 GetRemainingTravelTime(tq7Api::INavigationInstruction* instruction);
// The local wall-clock time of arrival as "%d:%02d" (hours 0 to 23) and the
// time itself; true.
bool FormatArrivalTime(tq7Api::INavigationInstruction* instruction, tq7PWString& text, tq7PTime& time);

// Pixel widths of texts in the current font.
class ITextWidth {
 public:
  virtual ~ITextWidth() {}
  virtual int32 GetTextWidth(const wchar* text, int32 length) = 0;
};

// Cuts a text wider than the rectangle with "..." (a direction mark after
// it for bidirectional text); true when it was shortened. A fitting part
// shorter than four characters leaves "..." alone.
bool FitTextWithEllipsis(ITextWidth& widths, tq7PWString& text, const recti& rect);
bool FitTextWithEllipsis(IEngineRenderer* renderer, tq7PWString& text, const recti& rect);
// Breaks a text into at most maxLines lines of the rectangle's width after
// the characters of separators, the last line taking the rest cut with
// "..."; false for a rectangle without width or height or without lines.
bool WrapTextToLines(ITextWidth& widths, std::vector<tq7PWString>* lines, const wchar* text, const wchar* separators,
                     const recti& rect, int32 maxLines);
// The same in the current font of the engine's renderer.
bool WrapTextToLines(std::vector<tq7PWString>* lines, const wchar* text, const wchar* separators, const recti& rect,
                     int32 maxLines);

// The layout renderer as the screen controller uses it.
class IUILayoutRenderer {
 public:
  virtual ~IUILayoutRenderer() {}
  virtual int32 GetTopPanelHeight() = 0;
  // The element under a point, -1 for none.
  virtual int32 HitTest(int32 x, int32 y) = 0;
  virtual void SetLayout(int32 layout, int32 variant) { (void)layout, (void)variant; }
  virtual void SetNavigationInfo(tq7Api::INavigationInstruction* info) { (void)info; }
  virtual void SetShowDistanceToDestination(bool on) { (void)on; }
  // The drawing context of the navigation-layout manager, and one frame.
  virtual void SetDrawingContext(void* context) { (void)context; }
  virtual bool Draw() { return false; }
  // The route-description strip: its size (0, 0 in other layouts) and a move.
  virtual void GetRouteDescriptionPanelSize(int32& width, int32& height) { width = height = 0; }
  virtual void MoveRouteDescriptionPanel(int32 dx, int32 dy) { (void)dx, (void)dy; }
  // The strip of one route of the navigation's list: its size (0, 0 in
  // other layouts) and the strip drawn with its top-left corner at (x, y).
  virtual void GetRouteDescriptionSize(const tq7Api::IRoute* route, int32& width, int32& height) {
    (void)route;
    width = height = 0;
  }
  virtual void DrawRouteDescription(const tq7Api::IRoute* route, int32 x, int32 y) { (void)route, (void)x, (void)y; }
  // The drawing resources given back while their renderer lives, or
  // forgotten when the context that held them was lost; made again at the
  // next frame.
  virtual void ReleaseGraphics(bool contextLost) { (void)contextLost; }
  // A traffic item of the guided route lies ahead, and the vehicle has
  // reached the first one.
  virtual bool HasTrafficItemAhead() { return false; }
  virtual bool IsTrafficItemReached() { return false; }
};

class CUILayoutRenderer : public IUILayoutRenderer, public tq7Alloc {
 public:
  enum { eLTNone = -1, eLTNavigation = 0, eLTStepByStep = 1, eLTRouteDescription = 2 };
  enum { kElementCount = 24, kPanelBackground = 1, kMapControl = 21 };
  explicit CUILayoutRenderer(IUILayoutHost* host) : m_host(host) {}

  int32 GetTopPanelHeight() override;
  int32 HitTest(int32 x, int32 y) override;
  void SetLayout(int32 layout, int32 variant) override;
  void SetNavigationInfo(tq7Api::INavigationInstruction* info) override { m_info = info; }
  void SetShowDistanceToDestination(bool on) override { m_showDistance = on; }
  void SetDrawingContext(void* context) override { m_context = context; }
  // Draws the laid-out elements of the layout in element order; false
  // without a context, without a layout or when an element fails.
  bool Draw() override;
  void GetRouteDescriptionPanelSize(int32& width, int32& height) override;
  void MoveRouteDescriptionPanel(int32 dx, int32 dy) override;

  // The laid-out rectangle of an element (left, top, right, bottom); an
  // empty one takes the element out of drawing and hit testing.
  void SetElementRect(int32 element, int32 left, int32 top, int32 right, int32 bottom);
  void ClearElements();
  int32 GetLayout() const { return m_layout; }
  int32 GetVariant() const { return m_variant; }
  bool GetShowDistanceToDestination() const { return m_showDistance; }
  tq7Api::INavigationInstruction* GetNavigationInfo() const { return m_info; }

 private:
  bool IsSet(int32 e) const { return m_rects[e][2] > m_rects[e][0] && m_rects[e][3] > m_rects[e][1]; }
  recti Rect(int32 e) const { return recti(m_rects[e][0], m_rects[e][1], m_rects[e][2], m_rects[e][3]); }
  IUILayoutHost* m_host;
  int32 m_layout = eLTNone, m_variant = 0;
  tq7Api::INavigationInstruction* m_info = nullptr;
  bool m_showDistance = false;
  void* m_context = nullptr;
  int32 m_rects[kElementCount][4] = {};
};
