// The information bubble of the instruction layer: the box over the map
// after a tap on a landmark, a point of the active route or a traffic
// event. One row per entry or action (icon, text, optional action icon) and
// an arrow at the place; the bubble lays itself out, draws its icons and
// texts through its host and keeps the touch areas of its first row.
#pragma once
#include <vector>

#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"
#include "ProgressListener.h"

// The common UI's layout scale: width / 480 in portrait (w / h <= 0.6),
// width / 800 in wide landscape (w / h >= 5/3), else width / round((w / h + 1)
// x 300).
double GetLayoutScale(int32 width, int32 height);
// round(v x s), half away from zero.
int32 Scaled(double v, double s);

struct TBubbleLandmark {
  tq7PWString text;
  int32 iconId = 0;
  // The place in degrees; the bubble follows it on the map when given.
  bool hasPlace = false;
  double latitude = 0, longitude = 0;
};

struct TBubbleTrafficEvent {
  tq7PWString parts[4];  // the description's four parts P1..P4
  tq7PWString details;   // plain text
  int32 detailCount = 0;
  double latitude = 1000, longitude = 1000;
};

class CBubbleItem;

struct TRouteState {
  bool active = false;
  int32 mode = 0;
};

// What the bubble asks of the top-level controller, the common UI and the
// renderer.
class IBubbleHost {
 public:
  virtual ~IBubbleHost() {}
  virtual recti GetItemRect(cui::TMapItem item) = 0;
  virtual void GetScreenSize(int32& width, int32& height) = 0;
  virtual float GetPixelsPerMm() = 0;
  virtual int32 TextWidth(const tq7PWString& text, int32 fontSize) = 0;
  virtual TRouteState GetRouteState() = 0;
  virtual tq7PWString GetLocalizedString(int32 id) = 0;
  virtual bool IconExists(int32 id) = 0;
  virtual int32 GetPoiHalfIconSize() = 0;
  virtual int32 GetSkyHeight() = 0;
  virtual void Redraw() = 0;
  // The screen point of a place (degrees) on the map the bubble is drawn
  // over; false when the view cannot place it.
  virtual bool GetPlaceScreenPosition(double latitude, double longitude, vec2i& out) {
    (void)latitude, (void)longitude, (void)out;
    return false;
  }
  // The scene shows the world map alone (no bubble is drawn over it).
  virtual bool IsWorldMapShown() { return false; }
  // The place (degrees) lies beyond the horizon of the tilted view the
  // bubble is drawn over (no horizon: never).
  virtual bool IsPlaceBeyondHorizon(double latitude, double longitude) {
    (void)latitude, (void)longitude;
    return false;
  }
  // The main map service's view perspective (0 flat, 1 3D; 0 while it
  // has no view).
  virtual int32 GetMapViewPerspective() { return 0; }
  // The owner closes the bubble after a tapped row ran its action (its own
  // flags, the map's highlights).
  virtual void CloseBubble() {}
  // The map moves so that the place (degrees) comes to the screen point;
  // true when the move goes on and the listener hears its end.
  virtual bool BringPlaceTo(double latitude, double longitude, const vec2i& point,
                            tq7Api::IProgressListener* listener) {
    (void)latitude, (void)longitude, (void)point, (void)listener;
    return false;
  }
  // Drawing.
  // The plates of the rows, the pressed row's highlight (-1: none) and the
  // arrow. iconPlates holds one entry a row: 1 when the row's icon has an
  // action variant and lies on a plate of its own, as wide as iconPlate.
  virtual void DrawBubble(const recti& bubble, const recti& iconPlate, const tq7std::vector<uint8>& iconPlates,
                          int32 pressedRow, const recti& arrow) = 0;
  // The segmented background of the rows (icon pieces, one row of caps,
  // icon segment and middle per item, the tail under the bubble with its
  // tip at anchorX); false when the host has none (then DrawBubble draws
  // the plates). iconSegment.right is the icon segment's width.
  virtual bool DrawBackground(const recti& bubble, const recti& iconSegment, const std::vector<const CBubbleItem*>& rows,
                              int32 selected, int32 anchorX, bool noTail) {
    (void)bubble, (void)iconSegment, (void)rows, (void)selected, (void)anchorX, (void)noTail;
    return false;
  }
  virtual void DrawIcon(int32 id, const recti& square) = 0;
  virtual tq7PWString FitTextToRect(const tq7PWString& text, int32 width, int32 fontSize) = 0;
  // alignH 1 left, 4 centre; alignV 32 middle, 16 baseline.
  virtual void DrawText(const tq7PWString& text, int32 x, int32 y, int32 fontSize, int32 alignH, int32 alignV) = 0;
  // Actions.
  virtual void StartRoute(const TBubbleLandmark& landmark, int32 a, int32 b, int32 c) = 0;
  virtual void RouteFollowUp() = 0;
  virtual void ShowLandmarkDetails(const TBubbleLandmark& landmark) = 0;
  // The details go as plain text, never as an address or markup.
  virtual void OpenWebView(const tq7PWString& title, const tq7PWString& plainText, double latitude,
                           double longitude) = 0;
  virtual void RoutePointAction(int32 code, int32 id) = 0;
};

class CBubble;

class CBubbleItem : public tq7Alloc {
 public:
  enum { kNoPoint = 0x7FFFFFFF };
  CBubbleItem() {}
  virtual ~CBubbleItem() {}

  // A landmark row of kind 0 to 5; null when its icons do not exist.
  static CBubbleItem* FromLandmark(IBubbleHost& host, const TBubbleLandmark& l, int32 kind);
  static CBubbleItem* FromTrafficEvent(IBubbleHost& host, const TBubbleTrafficEvent& e);
  // A route-point row (kind 6); null for an invalid id.
  static CBubbleItem* CreatePointRow(IBubbleHost& host, int32 id, int32 x, int32 y);

  tq7PWString GetText(IBubbleHost& host) const;
  int32 GetIcon() const { return m_icon; }
  bool HasActionIcon() const { return m_actionIcon != 0; }
  int32 GetActionIcon() const { return m_actionIcon; }
  int32 GetKind() const { return m_kind; }
  bool HasPoint() const { return m_point[0] != kNoPoint; }
  bool IsTraffic() const { return m_kind == 8; }
  const TBubbleTrafficEvent& GetEvent() const { return m_event; }
  // The row's action for a tap at (x, y) on the bubble.
  void executeAction(IBubbleHost& host, const CBubble& bubble, int32 x, int32 y) const;
  // The route flags of a tap on the first row's icon (kinds 0 and 1) or on
  // an action row; false when the row starts no route.
  bool RouteFlags(const TRouteState& state, int32 out[3]) const;

 private:
  TBubbleLandmark m_landmark;
  TBubbleTrafficEvent m_event;
  int32 m_icon = 0;
  int32 m_actionIcon = 0;
  int32 m_kind = -1;
  int32 m_point[3] = {kNoPoint, kNoPoint, kNoPoint};
};

// The bubble hears the end of the map move it asked for (NotifyComplete,
// whatever the code): a bubble that waits for the map is drawn from then on.
class CBubble : public tq7Api::IProgressListener {
 public:
  explicit CBubble(IBubbleHost& host);
  ~CBubble() override;
  CBubble(const CBubble&) = delete;
  CBubble& operator=(const CBubble&) = delete;

  bool CustomInitialization();
  void Reset(bool full);
  // The map brings the landmark's place under the bubble at the next draw,
  // and the bubble waits for that move to end before it is drawn.
  void ShowForLandmark(const TBubbleLandmark& l, int32 x, int32 y, bool actions);
  // The map move the bubble waited for has ended: it is drawn again.
  void ResumeDrawing();
  void NotifyStart(bool) override {}
  void NotifyProgress(int) override {}
  void NotifyStatusChanged() override {}
  void NotifyComplete(int, const tq7Api::IString*) override { ResumeDrawing(); }
  void ShowForPoint(int32 id, int32 x, int32 y, int32 anchorX, int32 anchorY);
  void ShowForTrafficEvent(const TBubbleTrafficEvent& e, int32 x, int32 y);
  // The first of a list of landmarks (a map tap on several): its row and,
  // with actions, the route row of the route state (add-stop, replace the
  // destination) or the go-to row without a route; both anchors (x, y).
  void ShowForLandmarks(const TBubbleLandmark* landmarks, uint32 count, int32 x, int32 y, bool actions);
  // The first of a list of traffic events; both anchors (x, y).
  void ShowForTrafficEvents(const TBubbleTrafficEvent* events, uint32 count, int32 x, int32 y);
  // Hide the bubble (forced) when its first row is a route point, or a
  // traffic event.
  void HideIfPointRow();
  void HideIfTrafficRow();
  void Show(bool keepMap);
  void Hide(bool force);
  void ClearRows();
  bool IsShown(bool drawn) const { return drawn ? m_shown && m_drawn : m_shown; }
  void SetFontSize(int32 size) { m_fontSize = size; }
  void SetPressedPoint(int32 x, int32 y) { m_pressed = vec2i(x, y); }
  void SetPressed(bool on) { m_isPressed = on; }
  bool HitTest(int32 x, int32 y) const;
  bool HandleTap(int32 x, int32 y);
  int32 GetBubbleWidth(int32 maxWidth, int32 iconSide, int32 actionWidth);
  int32 GetDefaultBubbleHeight();
  bool Render(const recti& area);
  bool KeepOnScreen();

  const recti& GetRect() const { return m_rect; }
  const recti& GetIconArea() const { return m_iconArea; }
  const recti& GetActionArea() const { return m_actionArea; }
  const recti& GetTextArea() const { return m_textArea; }
  const vec2i& GetAnchor() const { return m_anchor; }
  uint32 GetRowCount() const { return m_rows.size(); }
  const CBubbleItem& GetRow(uint32 i) const { return *m_rows[i]; }
  int32 GetDefaultRowHeight() const { return m_rowHeight; }
  int32 GetArrowWidth() const { return m_arrowW; }
  int32 GetArrowHeight() const { return m_arrowH; }
  int32 GetMargin() const;

 private:
  void AddRow(CBubbleItem* row);
  void SetPlace(bool has, double latitude, double longitude);
  int32 RowWidth(const CBubbleItem& row, int32 m, bool extraMargin, int32 iconSide, int32 actionWidth);
  void DrawTrafficRow(const CBubbleItem& row, const recti& text, int32 rowTop);

  IBubbleHost& m_host;
  int32 m_fontSize = 0;
  tq7std::vector<CBubbleItem*> m_rows;
  recti m_rect;
  int32 m_width = 0;
  int32 m_rowHeight = 0;
  int32 m_zoom = 88;
  int32 m_cached[5] = {0, 0, 0, 0, 0};  // screen width, height, font size, row height, margin
  bool m_shown = false, m_drawOnce = false, m_keepMap = false, m_waitForMap = false, m_drawn = false;
  vec2i m_storedAnchor, m_anchor;
  // The place the anchor follows (degrees), when the rows have one.
  bool m_hasPlace = false;
  double m_placeLatitude = 0, m_placeLongitude = 0;
  bool m_isPressed = false;
  vec2i m_pressed{-1, -1};
  int32 m_arrowW = 0, m_arrowH = 0;
  recti m_iconArea, m_actionArea, m_textArea;
};
