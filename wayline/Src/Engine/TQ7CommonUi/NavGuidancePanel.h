// The guidance panel of the navigation screen and its bottom boxes, laid
// out from physical millimetres and drawn through the renderer: the turn
// icon with the distance to the turn, the next street's lines (the panel at
// least 24 mm wide), the arrival (or travel time) box with its clock, the
// distance or speed box with the speed limit, the battery box and, in
// landscape, the current street. The layout runs again only when something
// it depends on changed; a width change fades the panel in over 350 ms (a
// day/night switch over 2000 ms) from half opacity, the previous panel
// fading out under it. Elements are those of the instruction layer (0 the
// previous panel, 1 background, 2 distance, 3 turn icon, 4 street lines,
// 5 the lanes picture above the street lines, 6-8 the traffic box with
// the event's icon and distance, 9 arrival box, 10 distance/speed box,
// 11 battery, 12 the lane guidance icon, 13 current street, 14 the road
// shield, 21 the map-screen control square). Within 1000 m of a turn with
// a signpost the signpost board takes the place of the street lines (and
// of the lanes picture, which otherwise takes their top row).
#pragma once
#include <vector>

#include "Engine/TQ7CommonUi/NavLayoutMetrics.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class CRenderer;
class CNavPanelDrawer;
class IUITextSource;

// One item of the step-by-step list (chapter 0 of the item model): kind 1 a
// route instruction, kind 2 a traffic event, with its icon, text and
// formatted distance.
struct TStepItem {
  int32 kind = 1;
  int32 icon = -1;
  tq7PWString text;
  tq7PWString distanceValue, distanceUnit;
  // A traffic event's distance to the destination along the route and its
  // length, metres.
  double eventDistance = 0, eventLength = 0;
  // A route instruction's distance from the route's start, metres (-1: not
  // known, the card shows the distance texts as they are).
  double instructionDistance = -1;
};

// A traffic event's distance ahead for the remaining distance r: r minus
// its distance to the destination, its length added while inside it.
double TrafficEventDistance(double remaining, const TStepItem& event);
// Some traffic event of the list lies ahead (or the position inside it);
// false without a list.
bool IsAnyTrafficItemAhead(const std::vector<TStepItem>* items, double remaining);
// The item at first is a traffic event already reached; true without a
// list, false for an index outside it or an instruction.
bool IsTrafficItemReached(const std::vector<TStepItem>* items, int32 first, double remaining);

// Cuts a text wider than the rectangle with "..." in the renderer's
// current font; true when it was shortened.
bool FitTextWithEllipsis(CRenderer* renderer, tq7PWString& text, const recti& rect);

// The texts of one route alternative's description strip.
struct TRouteStripTexts {
  tq7PWString timeValue, timeUnit, distanceValue, distanceUnit;
  int32 trafficDelayMinutes = 0;
  bool hasTraffic = true;  // the route is the navigation's own: the delay symbol shows
  bool mark1 = false;      // passes a road of class 9 or 10
  bool mark2 = false;      // has a link with flag 0x10
};
// The strip's texts of a route: absolute values, or in comparison mode for
// a route other than the active one its differences to the active route
// (minutes rounded half up, "+" or "-" before each value).
TRouteStripTexts RouteStripTexts(IUITextSource* source, uint32 seconds, uint32 metres, int32 delayMinutes,
                                 bool comparison, bool active, int32 dtSeconds, int32 ddMetres);
// Whole minutes of a time difference, a remainder of 30 s or more rounding up.
int32 RoundedMinutes(int32 seconds);
// The card's text without its trailing full stops.
tq7PWString TrimFullStops(const tq7PWString& text);

// What the panel shows of the guidance instruction, its texts formatted.
struct TGuidanceFacts {
  int32 turnIcon = -1;
  tq7PWString distanceValue, distanceUnit;  // to the turn
  // The unit the portrait distance column is made wide enough for (the
  // kilometre's text), whatever unit the distance shows now.
  tq7PWString columnUnit;
  tq7PWString nextStreet, currentStreet;
  tq7PWString speedValue, speedUnit;        // or the distance to the destination
  tq7PWString speedLimit;                   // empty: none
  bool showDistanceToDestination = false;
  tq7PWString arrivalValue, arrivalUnit;    // arrival clock or travel time
  bool showTravelTime = false;
  tq7PWString betterRouteSaving;            // "-5": minutes a better route saves; empty: none
  int32 batteryLevel = -1;                  // 0 .. 100, -1 unknown
  bool charging = false;
  bool night = false;
  // The signpost board of the turn (within 1000 m of it) and its identity.
  bool signpost = false;
  uint64 signpostIdentity = 0;
  // The junction's lanes as a row of arrows above the street lines (not
  // with the signpost board) and their identity.
  bool lanesImage = false;
  int64 lanesImageIdentity = -1;
  // The lane guidance icon: its identity and its image's size.
  bool laneIcon = false;
  int64 laneIconIdentity = -1;
  int32 laneIconWidth = 0, laneIconHeight = 0;
  // The road shields of the current road.
  bool roadShield = false;
  // The traffic box: the first traffic event not yet passed, with its icon,
  // its distance ahead, whether it is reached; the delay of the route in
  // whole minutes (trafficOwnRoute false: no route of the navigation's own).
  bool trafficBox = false;
  int32 trafficIcon = -1;
  bool trafficReached = false;
  tq7PWString trafficValue, trafficUnit;
  int32 trafficDelayMinutes = 0;
  bool trafficOwnRoute = false;
};

// A picture of the instruction made into a texture: its id (all ones:
// none), the width it was laid out at and the part of the texture it
// covers.
struct TNavPicture {
  uint32 texture = 0xFFFFFFFFu;
  int32 width = 0, height = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
};

// The pictures of the guidance instruction the panel draws.
class INavPictures {
 public:
  virtual ~INavPictures() {}
  // The junction picture of the turn, as a texture of w x h pixels (all
  // ones: the turn has none).
  virtual uint32 GetTurnTexture(int32 w, int32 h) = 0;
  // The signpost board laid out for at most w x h in up to rows rows (the
  // source keeps the texture); false when it cannot be made.
  virtual bool GetSignpostPicture(int32 w, int32 h, int32 rows, TNavPicture& out) = 0;
  // The road shields of the current road laid out for at most w x h (the
  // source keeps the texture); false without them.
  virtual bool GetRoadShieldPicture(int32 w, int32 h, TNavPicture& out) = 0;
  // The junction's lanes as a row of arrows laid out for at most w x h (the
  // source keeps the texture; out.width the width the row takes); false
  // when it cannot be made.
  virtual bool GetLanesPicture(int32 w, int32 h, TNavPicture& out) = 0;
  // The lane guidance icon in a new texture of w x h that the caller owns;
  // false when it cannot be made.
  virtual bool MakeLaneIconPicture(int32 w, int32 h, TNavPicture& out) = 0;
  // The map's auto-zoom button drawn where the map service's display style
  // places it; rect takes that place (empty: it has none). False stops the
  // frame's drawing.
  virtual bool DrawAutoZoomElement(recti& rect) {
    rect = recti();
    return true;
  }
};

class CNavGuidancePanel : public tq7Alloc {
 public:
  enum { kElementCount = NavLayoutMetrics::kElementCount, kClockIcon = 22158, kTravelTimeIcon = 22159,
         kTrafficReachedIcon = 22148 };
  CNavGuidancePanel(CRenderer* renderer, CNavPanelDrawer* drawer) : m_pRenderer(renderer), m_pDrawer(drawer) {}
  ~CNavGuidancePanel();
  CNavGuidancePanel(const CNavGuidancePanel&) = delete;
  CNavGuidancePanel& operator=(const CNavGuidancePanel&) = delete;
  // The lane icon's texture deleted (or, its context lost, forgotten).
  void ReleaseTextures(bool contextLost);

  enum { eLTNone = -1, eLTNavigation = 0, eLTStepByStep = 1, eLTRouteDescription = 2 };
  // The layout shown and its variant; the same pair again changes nothing.
  // Leaving the navigation layout ends its fade; the drag offset stays only
  // in the step-by-step layout.
  void SetLayout(int32 layout, int32 variant);
  int32 GetLayout() const { return m_nLayout; }
  bool IsDirty() const { return m_bDirty; }
  // The drag of the step-by-step row; 0 outside the panel layouts.
  void SetDragOffset(int32 offset);
  int32 GetDragOffset() const { return m_nDragOffset; }

  // The screen in pixels and its dots per inch (the size table's inches).
  void SetScreen(int32 width, int32 height, int32 dpi);
  // 0 panel and all boxes, 1 without the arrival, distance/speed and
  // battery boxes, 2 only the distance/speed box.
  void SetVariant(int32 variant);
  void SetScaleFactor(float factor);
  void SetTopInset(int32 inset);
  // Where the turn's junction picture, the signpost board, the road shields
  // and the lane icon come from (null: the database's turn icon alone).
  void SetPictures(INavPictures* pictures) { m_pPictures = pictures; }
  // Lays out when needed (true when a pass ran).
  bool Update(const TGuidanceFacts& facts, int64 nowMs);
  // One frame of the navigation layout at nowMs inside one text batch:
  // false when an element failed; other layouts draw nothing here.
  bool Draw(const TGuidanceFacts& facts, int64 nowMs);

  // Outside the panel layouts: only the map-screen control square (element
  // 21) at the right edge below the top inset; false before the screen is
  // known.
  bool LayoutEmpty();
  // The bottom edge of the instruction panel.
  int32 GetPanelBottom() const { return m_nPanelTop + m_nPanelHeight; }
  const recti& GetElement(int32 e) const { return m_pModeRects[e]; }
  // The element's rectangle laid out for a mode index (empty for another
  // index).
  const recti& GetElement(int32 mode, int32 e) const {
    return m_aElementRects[mode < 0 || mode > 2 ? 0 : mode][e];
  }
  // The augmented-reality mode index of the map the panel is drawn for: 0
  // no map in augmented mode, 1 another map in it (no panel: only the
  // map-screen control, at the top), 2 this map (the full variant). A new
  // index lays the navigation layout out again. secondMapInAR: the second
  // of the augmented-reality controller's two maps is in augmented mode
  // (with index 2 a landscape screen then counts as portrait).
  void SetModeIndex(int32 mode, bool secondMapInAR = false);
  int32 GetModeIndex() const { return m_nModeIndex; }
  bool HasHandler(int32 e) const { return m_aElementHandlers[e]; }
  int32 GetPanelWidth() const { return m_nPanelWidth; }
  int32 GetPanelHeight() const { return m_nPanelHeight; }
  int32 GetBottomRowHeight() const { return m_nBottomRowHeight; }
  int32 GetMargin() const { return m_nMargin; }
  uint8 GetAlpha() const { return m_nAlpha; }
  bool IsFading() const { return m_nFadeStart != 0; }
  float GetFadeDuration() const { return m_fFadeDuration; }
  // The distance box's style (4 with the limit box, 6 without) of the last frame.
  int32 GetDistanceBoxStyle() const { return m_nDistanceStyle; }
  // The width of the better-route box last drawn at the arrival box's left
  // end, -1 none.
  int32 GetSavingBoxWidth() const { return m_nSavingBoxWidth; }
  // The saving's text: "-" and the minutes of seconds rounded half up
  // ("<1" below 30 s); empty for 0.
  static tq7PWString SavingText(int32 seconds);
  // The lane icon's texture (all ones: none).
  uint32 GetLaneIconTexture() const { return m_nLaneIconTexture; }
  // The size of the lane icon's image the texture was made from.
  int32 GetLaneIconWidth() const { return m_nLaneIconWidth; }
  int32 GetLaneIconHeight() const { return m_nLaneIconHeight; }
  // The width of the signpost board the layout made room for, or of the
  // lanes picture.
  int32 GetImageWidth() const { return m_nImageWidth; }
  // Height below width, except for this map in augmented mode while the
  // second map is in it too: then the screen counts as portrait.
  bool IsLandscape() const {
    return m_nScreenWidth > m_nScreenHeight && !(m_nModeIndex == 2 && m_bSecondMapInAR);
  }
  const std::vector<tq7PWString>& GetTextLines() const { return m_aTextLines; }
  const std::vector<tq7PWString>& GetStreetLines() const { return m_aStreetLines; }
  // The unit the cards' portrait distance column makes room for (the
  // kilometre's text), whatever unit an item shows.
  void SetColumnUnit(const tq7PWString& unit) { m_strColumnUnit = unit; }
  // The step-by-step card of item current of the list, its neighbours
  // beside it, the row moved right by the drag offset; false for an index
  // outside the list.
  bool DrawStepByStep(const std::vector<TStepItem>& items, int32 current, int32 dragOffset, bool night);
  // The route-description strip: its size (0 x 0 outside its layout), and
  // the strip drawn with its top-left corner at (x, y) (the host draws its
  // background).
  void GetRouteDescriptionSize(const TRouteStripTexts& texts, int32& width, int32& height);
  void DrawRouteDescription(const TRouteStripTexts& texts, int32 x, int32 y, bool night);
  // Where the strip's last layout placed it (centred above the bottom edge).
  recti GetRouteDescriptionRect() const {
    return recti(m_nRouteDescLeft, m_nRouteDescTop, m_nRouteDescLeft + m_nRouteDescWidth,
                 m_nRouteDescTop + m_nRouteDescHeight);
  }
  enum { kTrafficNone = 20111, kTrafficSome = 20113, kTrafficMuch = 20112, kMark1 = 22169, kMark2 = 22172 };

  // The hit-test view of the laid-out elements.
  // The hit-test view of the elements laid out for a mode index.
  NavLayoutMetrics::THitTestInput HitTestInput(int32 mode = 0) const;

 private:
  bool NeedsLayout(const TGuidanceFacts& f);
  bool LayoutStepByStep(const TStepItem& item);
  bool DrawCard(const TStepItem& item, int32 dx);
  void LayoutRouteDescription(const TRouteStripTexts& t);
  void ComputeSizes();
  void StartPanelLayout();
  bool LayoutNavigation(const TGuidanceFacts& f, int64 nowMs);
  int32 TextWidth(const tq7PWString& s, int32 size);
  int32 FontHeight(int32 size);
  void Text(const tq7PWString& s, int32 size, float x, float y, int32 h, int32 v, uint32 colour);
  void DrawValueWithUnit(const tq7PWString& value, const tq7PWString& unit, const recti& r, int32 align,
                         bool plainUnit, bool bottomFonts);
  bool DrawElement(int32 e, const TGuidanceFacts& f);
  // The element handlers of the navigation layout (the card reuses 1 to 4).
  bool DrawPreviousPanel(const TGuidanceFacts& f);
  bool DrawPanelBackground(const TGuidanceFacts& f);
  bool DrawInstructionDistance(const TGuidanceFacts& f);
  bool DrawInstructionIcon(const TGuidanceFacts& f);
  bool DrawInstructionText(const TGuidanceFacts& f);
  bool DrawLanesImage(const TGuidanceFacts& f);
  bool DrawTrafficItemBackground(const TGuidanceFacts& f);
  bool DrawTrafficItemIcon(const TGuidanceFacts& f);
  bool DrawTrafficItemDistance(const TGuidanceFacts& f);
  bool DrawLaneIcon(const TGuidanceFacts& f);
  bool DrawRoadShieldBox(const TGuidanceFacts& f);
  // A box fitted between the distance box and the arrival box (landscape):
  // moved into that space, then cut (cut true) or refused (false).
  bool FitBetweenBottomBoxes(recti& box, bool cut) const;
  void DrawPicture(const TNavPicture& p, const recti& r);
  bool LayoutLaneIcon(const TGuidanceFacts& f);
  bool FailLayout();
  bool DrawArrivalBox(const TGuidanceFacts& f);
  bool DrawDistanceSpeedBox(const TGuidanceFacts& f);
  bool DrawBatteryBox(const TGuidanceFacts& f);
  bool DrawCurrentStreetBox(const TGuidanceFacts& f);
  bool DrawMapElementPlaceholder(const TGuidanceFacts& f);
  bool DrawAutoZoomElement();
  // The strip's element handlers.
  void DrawRouteTime(const TRouteStripTexts& t);
  void DrawRouteDistance(const TRouteStripTexts& t);
  void DrawRouteTrafficIcon(const TRouteStripTexts& t);
  void DrawRouteMarkIcon1();
  void DrawRouteMarkIcon2();
  void DrawStripValue(const tq7PWString& value, const tq7PWString& unit, const recti& r);
  recti StripIconRect(int32 e, int32 inset) const;
  void DrawIcon(int32 icon, const recti& r, uint32 tint);
  uint32 Background() const { return NavLayoutMetrics::PanelBackground(m_bNight); }

  CRenderer* m_pRenderer;
  CNavPanelDrawer* m_pDrawer;
  INavPictures* m_pPictures = nullptr;
  int32 m_nScreenWidth = 0, m_nScreenHeight = 0, m_nDpi = 160;
  int32 m_nVariant = 0, m_nTopInset = 0;
  float m_fFontScale = 1.0f, m_fPanelScale = 1.0f;
  bool m_bDirty = true, m_bNight = false, m_bPreviousNight = false, m_bLaidOut = false;
  int32 m_nLaidWidth = -1, m_nLaidHeight = -1;
  tq7PWString m_strNextStreet, m_strCurrentStreet;
  tq7PWString m_strColumnUnit;
  // The element rectangles per augmented-reality mode index (0 no map in
  // augmented mode, 1 another map in it, 2 this one), and the set of the
  // current mode index.
  recti m_aElementRects[3][kElementCount];
  recti* m_pModeRects = m_aElementRects[0];
  int32 m_nModeIndex = 0;
  bool m_bSecondMapInAR = false;
  // The mode index of the last navigation layout and whether it was laid
  // out as landscape.
  int32 m_nARMode = -1;
  bool m_bLaidLandscape = false;
  bool m_aElementHandlers[kElementCount] = {};
  std::vector<tq7PWString> m_aTextLines;
  // The current street's line in its box (landscape).
  std::vector<tq7PWString> m_aStreetLines;
  bool m_bStreetLinesCut = false;
  int32 m_nMargin = 0, m_nPanelTop = 0, m_nPanelLeft = 0, m_nPanelWidth = 0, m_nPanelHeight = 0;
  int32 m_nBottomRowHeight = 0, m_nRowHeight = 0, m_nMapElementSize = 0;
  int32 m_nPanelFontHeight = 0, m_nPanelSmallFontHeight = 0, m_nBottomFontHeight = 0, m_nBottomSmallFontHeight = 0;
  int32 m_nDistanceStyle = -1;
  int32 m_nSavingBoxWidth = -1;
  // Content of the last layout.
  bool m_bSignpostShown = false, m_bTrafficItemShown = false, m_bLaneIconShown = false, m_bShieldShown = false;
  bool m_bLanesImageShown = false;
  uint64 m_nSignpostStamp = 0;
  int64 m_nLanesImageStamp = -1;
  int32 m_nImageWidth = 0;
  // The lane icon's texture, made again when its identity or the screen changed.
  int64 m_nLaneIconStamp = -1;
  bool m_bLaneIconDirty = false;
  uint32 m_nLaneIconTexture = 0xFFFFFFFFu;
  int32 m_nLaneIconWidth = 0, m_nLaneIconHeight = 0;
  float m_fLaneIconScale[2] = {1.0f, 1.0f};
  bool m_bRouteDescription = false;
  // The route-description strip's place of its last layout.
  int32 m_nRouteDescHeight = 0, m_nRouteDescWidth = 0, m_nRouteDescTop = 0, m_nRouteDescLeft = 0;
  int32 m_nLayout = eLTNone, m_nDragOffset = 0;
  // Fade.
  uint8 m_nAlpha = 255;
  int64 m_nFadeStart = 0;
  float m_fFadeDuration = 350.0f;
  int32 m_nAnimatedWidth = 0, m_nWidthChange = 0;
  float m_fAnimatedInset = 0;
};
