// Which element of the instruction layer lies under a tap: the style's
// elements in a fixed order, then the regions of the host-style layout.
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Platform/System.h"

namespace {

// A rectangle of four zeros stands for an element that has no place on the screen. One non-zero
// value is enough to count as present, which is why some callers also test width and height.
bool Present(const TElementRect& r) { return r.x != 0 || r.y != 0 || r.width != 0 || r.height != 0; }

// Both edges belong to the element: x 10 with width 20 is hit from 10 to 30. Without the Present
// test an all-zero rectangle would be hit at the origin.
bool Hits(const TElementRect& r, int32 x, int32 y) {
  return Present(r) && r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height;
}

}  // namespace

// The order of the tests is the precedence where elements overlap, so moving one changes which
// element gets the tap. The result is an element kind, or -1 when nothing is hit.
int32 CNavInstructionsRenderer::HitTestInstructionLayer(int32 x, int32 y, tq7Api::IMapService* ms) {
  if (x == 0 && y == 0) return -1;
  tq7Api::ITQ7CommonUiNavigation* navigation = GetNavigation();
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  TQ7_ASSERT_TEXT(navigation != nullptr, "navigation");
  TQ7_ASSERT_TEXT(layout != nullptr, "navLayout");
  if (!m_mapServices) return -1;
  const int32 W = m_mapServices->GetViewportWidth(ms), H = m_mapServices->GetViewportHeight(ms);
  auto style = [&](int32 kind) {
    TElementRect r;
    GetElementRect(kind, W, H, r, ms, false);
    return r;
  };

  const TElementRect menu = style(cui::EMIMenu);
  if (Present(menu) && menu.width != 0 && menu.height != 0 && menu.x <= x && x <= menu.x + 2 * menu.width) {
    const int32 inset = m_services.scene ? m_services.scene->GetTopInset() : 0;
    // The menu's touch area is twice its size and centred vertically below the top inset; menu.y
    // is not used. With H 800, inset 40 and height 50 the top is 40 + (800 - 40 - 100) / 2 = 370,
    // and the area ends at 470.
    const int32 top = inset + (H - inset - 2 * menu.height) / 2;
    if (top <= y && y <= top + 2 * menu.height) return cui::EMIMenu;
  }
  // The map-action buttons, while shown, take a touch on one of them.
  if (CMapActions* actions = GetMapActions(ms))
    if (actions->GetState() != CMapActions::kHidden && actions->HitTest() != 0) return 49;
  if (layout) {
    // While the direction arrow is shown, the auto-zoom element is not tested at all, even if the
    // tap misses the arrow.
    if (layout->IsItemShown(cui::EMIDirectionArrow)) {
      if (Hits(style(cui::EMIDirectionArrow), x, y)) return cui::EMIDirectionArrow;
      if (layout->IsItemShown(cui::EMIDistanceToDirectionArrow) && Hits(style(cui::EMIDistanceToDirectionArrow), x, y))
        return cui::EMIDistanceToDirectionArrow;
    } else if (layout->IsItemShown(cui::EMIAutoZoomOff) && Hits(style(cui::EMIAutoZoomOff), x, y)) {
      return cui::EMIAutoZoomOff;
    }
    if (layout->IsItemShown(cui::EMILeftArrow) && Hits(style(cui::EMILeftArrow), x, y)) return cui::EMILeftArrow;
    if (layout->IsItemShown(cui::EMIRightArrow) && Hits(style(cui::EMIRightArrow), x, y)) return cui::EMIRightArrow;
  }
  TElementRect compass = style(cui::EMICompass);
  if (Present(compass)) {
    const int32 m = MmToPx(2.5);
    // The area grows by the margin on all sides. With a margin of 10 pixels, x 100 and width 40
    // become x 90 and width 60, which reaches to 150.
    compass.x -= m, compass.y -= m, compass.width += 2 * m, compass.height += 2 * m;
    if (Hits(compass, x, y)) return cui::EMICompass;
  }
  // The drawn bubble by its own areas, else the rectangle set for it.
  if (ms && ms == Main() && m_bubbleShown &&
      (Hits(m_bubbleRect, x, y) || (m_bubble && m_bubble->IsShown(true) && m_bubble->HitTest(x, y))))
    return cui::EMIBubble;

  const int32 kind = ms ? GetStyleKind(ms) : -1;
  // These elements are skipped in the map and route information styles. Without a map service or a
  // current style they are tested.
  if (!(ms && GetCurrentStyle(ms) && (kind == eDSKMap || kind == eDSKRouteInfo))) {
    TElementRect mute = style(cui::EMINextTurnMute);
    if (Present(mute) && GetLayoutRenderer())
      mute.y = GetLayoutRenderer()->GetTopPanelHeight() + 2 * mute.x;
    if (Hits(mute, x, y)) return cui::EMINextTurnMute;
    const TElementRect street = style(cui::EMICurrentStreetBgr);
    // The street area covers the full width and runs from its top edge down to the bottom of the
    // viewport, beyond its own rectangle.
    if (Present(street) && street.width != 0 && street.height != 0 && street.y <= y && y <= H && 0 <= x && x <= W)
      return cui::EMICurrentStreetBgr;
    const TElementRect bar = style(cui::EMIRouteInstructionBgr);
    if (Present(bar) && bar.width != 0 && bar.height != 0 && 0 <= x && x <= bar.x + bar.width && bar.y <= y &&
        y <= bar.y + bar.height)
      return cui::EMIRouteInstructionBgr;
    if (ms && m_mapServices->IsARModeOn(ms) && ms->ContainsPoint(x, y) && m_mapServices->IsCameraViewShown())
      return 43;
    const struct {
      int32 kind;
      bool distance;
    } boxes[] = {{cui::EMIDistanceBgrMax, true}, {cui::EMIArrivalTimeBgr, false}};
    for (const auto& b : boxes) {
      const TElementRect r = style(b.kind);
      // The style rectangle decides the vertical range; the box from the layout then narrows the
      // hit horizontally. For x 100 and width 80 in box[0] and box[2], taps from 100 to 180 count.
      // A box without width or height gives no hit.
      if (!Hits(r, x, y) || !layout) continue;
      int32 box[4];
      if (b.distance)
        layout->GetDistanceBoxRect(box);
      else
        layout->GetArrivalTimeBoxRect(box);
      if (box[2] != 0 && box[3] != 0 && box[0] <= x && x <= box[0] + box[2]) return b.kind;
    }
  }
  if (navigation && navigation->HasRoute() && Hits(style(cui::EMIRouteInstructions), x, y))
    return cui::EMIRouteInstructions;
  return -1;
}

// The style's result is computed first and serves as the fallback. An active layout or a missing
// renderer returns it unchanged; otherwise a region known to the renderer takes precedence over
// it.
int32 CNavInstructionsRenderer::GetTappedElement(int32 x, int32 y, tq7Api::IMapService* ms) {
  const int32 r = HitTestInstructionLayer(x, y, ms);
  CTQ7NavLayoutMgr* layout = GetNavLayout();
  IUILayoutRenderer* renderer = GetLayoutRenderer();
  if ((layout && layout->IsActive()) || !renderer) return r;
  const int32 k = ms ? GetStyleKind(ms) : -1;
  const bool compass = !ms || tq7Api::IsCompassShown(*ms);
  switch (renderer->HitTest(x, y)) {
    case -1:
      return r == cui::EMICompass && !(ms && tq7Api::IsCompassShown(*ms)) ? -1 : r;
    case 1:
    case 4:
    case 5:
      // In the step-by-step style regions 1 to 5 all lead to the instruction bar, so a tap there
      // is not split into street name, distance and turn.
      return k == eDSKStepByStep ? cui::EMIRouteInstructionBgr : cui::EMINextStreetName;
    case 2:
      return k == eDSKStepByStep ? cui::EMIRouteInstructionBgr : cui::EMIDistanceToNextTurn;
    case 3:
      return k == eDSKStepByStep ? cui::EMIRouteInstructionBgr : cui::EMINextTurn;
    case 6:
    case 7:
    case 8:
      return cui::EMITrafficIncident;
    case 9:
    case 11:
      return cui::EMIArrivalTimeBgr;
    case 10:
      return cui::EMIDistanceBgrMax;
    case 13:
    case 14:
      return cui::EMICurrentStreetName;
    case 21:
      return compass ? cui::EMICompass : -1;
    case 22:
      return cui::EMITrafficDelay;
    case 23:
      return cui::EMIAutoZoomOff;
    default:
      // A region without a case above does not discard the tap: the style's result stands.
      return r;
  }
}
