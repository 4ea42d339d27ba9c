/*
 * Stores a map service's display settings and passes view settings on to its scene, camera
 * controller and renderers. Calls that reach the scene check for a rendering context, then hold a
 * CMapServiceScope while they work. The fade line, fade transparency and view depth can arrive
 * before there is a controller; they then wait in the service's pending settings under a mask bit.
 * Turn-icon colours take another path: they are kept here and copied into the shared style only
 * while the service is current.
 */
#include "Engine/JSR293/MapServiceCustomization.h"

#include "Engine/Camera/MapController.h"
#include "Engine/Graphics/IScreenOverlays.h"
#include "Engine/Graphics/SurfaceRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/MapServiceStyle.h"
#include "Platform/Logger.h"

namespace {

// Both tables are in drawing order, first to fourth, and are copied out without the reversal that
// the set colours get. Night darkens the two greys and swaps white and black.
const uint32 kDayTurnColours[4] = {0xffafafafu, 0xffafafafu, 0xffffffffu, 0xff000000u};
const uint32 kNightTurnColours[4] = {0xff7d7d7du, 0xff7d7d7du, 0xff000000u, 0xffffffffu};

}  // namespace

// The slots hold the clones made by Keep, which are given back with Release and not deleted. A
// slot that was never set is null.
CMapServiceCustomization::~CMapServiceCustomization() {
  if (m_pFirstCustomIcon) m_pFirstCustomIcon->Release();
  if (m_pSecondCustomIcon) m_pSecondCustomIcon->Release();
}

int32 CMapServiceCustomization::SetRelativeFocusPoint(float x, float y) {
  // The range test is written as a negated "inside", so a NaN, for which every comparison is
  // false, is refused as well. Both values are checked before either is stored, so a bad y cannot
  // leave a new x behind.
  if (!(x >= 0.0f && x <= 1.0f && y >= 0.0f && y <= 1.0f)) return -12;
  m_fRelativeFocusX = x;
  m_fRelativeFocusY = y;
  return 0;
}

int32 CMapServiceCustomization::SetMinZoomLevel(int32 level) {
  if (level < 0 || level > m_service.GetHighestZoomLevel()) return -12;
  m_nMinZoomLevel = level;
  return 0;
}

int32 CMapServiceCustomization::SetMaxZoomLevel(int32 level) {
  if (level < 0 || level > m_service.GetHighestZoomLevel()) return -12;
  m_nMaxZoomLevel = level;
  return 0;
}

void CMapServiceCustomization::SetTurnIconColors(const tq7Api::TRgba& first, const tq7Api::TRgba& second,
                                                 const tq7Api::TRgba& third, const tq7Api::TRgba& fourth) {
  m_TurnIconColors[0] = first;
  m_TurnIconColors[1] = second;
  m_TurnIconColors[2] = third;
  m_TurnIconColors[3] = fourth;
  // The flag has to change before PublishStyle runs, because it decides there which set of colours
  // is published.
  m_bDefaultTurnIconColors = false;
  PublishStyle();
}

void CMapServiceCustomization::GetTurnIconColorsInUse(uint32 out[4]) const {
  if (m_bDefaultTurnIconColors) {
    const uint32* from = m_service.m_bNightColors ? kNightTurnColours : kDayTurnColours;
    for (int i = 0; i < 4; ++i) out[i] = from[i];
    return;
  }
  // The colours are stored in the caller's order and turned round only here: A, B, C, D set by the
  // caller come out as D, C, B, A.
  for (int i = 0; i < 4; ++i) out[i] = m_TurnIconColors[3 - i];
}

void CMapServiceCustomization::PublishStyle() const {
  // The style is shared, so a service that is not current must not overwrite it. Its colours stay
  // stored here and reach the style only when this is called again while the service is current.
  if (!m_service.IsCurrent()) return;
  TMapServiceStyle& style = CurrentMapServiceStyle();
  style.night = m_service.m_bNightColors != 0;
  style.hasJunctionColours = !m_bDefaultTurnIconColors;
  // The array is filled in both cases; hasJunctionColours tells whether it holds set colours or
  // the built-in ones.
  GetTurnIconColorsInUse(style.junctionColours);
}

void CMapServiceCustomization::SetScaleBarText(int32 font, int32 align) {
  m_nScaleBarFont = font;
  m_nScaleBarTextAlign = align;
  // The flag is needed because 0 is also a possible font and alignment. ResetScaleBarText clears
  // only this flag and leaves the two numbers.
  m_bScaleBarTextSet = true;
}

tq7Api::IIcon* CMapServiceCustomization::Keep(tq7Api::IIcon*& slot, const tq7Api::IIcon& icon) {
  // Cloning before the release keeps the call valid when the icon passed in is the very one held
  // in the slot. If the clone is null, the old copy is still released and the slot becomes empty.
  // The returned pointer is the slot's own, so it ends with the next call for that slot or with
  // this object.
  tq7Api::IIcon* copy = icon.Clone();
  if (slot) slot->Release();
  slot = copy;
  return copy;
}

// ---------------------------------------------------------------------------
// The view's engine objects

namespace {

vec2i ToVec(const tq7Api::TXy& p) { return vec2i(p.x, p.y); }

tq7Api::TXy ToXy(const vec2i& p) {
  tq7Api::TXy out;
  out.x = p.x;
  out.y = p.y;
  return out;
}

}  // namespace

void CMapServiceCustomization::SetScreenFocusPoint(const tq7Api::TXy& point) {
  if (!m_service.HasRenderingContext()) return;
  CMapServiceScope scope(&m_service);
  // Points are turned with false on the way to the controller and with true on the way back. The
  // getter must mirror the setter, or a point read and set again would move.
  if (CMapController* mc = m_service.Controller()) mc->SetScreenPivot(m_service.RotatePoint(ToVec(point), false));
}

tq7Api::TXy CMapServiceCustomization::GetScreenFocusPoint() {
  if (!m_service.HasRenderingContext()) return tq7Api::TXy();
  CMapServiceScope scope(&m_service);
  CMapController* mc = m_service.Controller();
  return mc ? ToXy(m_service.RotatePoint(mc->GetScreenPivot(), true)) : tq7Api::TXy();
}

void CMapServiceCustomization::SetSurfaceRendering(int32 enable, int32 value) {
  if (!m_service.HasRenderingContext()) return;
  CMapServiceScope scope(&m_service);
  CSurfaceRenderer* surface = m_service.Scene() ? m_service.Scene()->GetSurfaceRenderer() : nullptr;
  if (!surface) return;
  if (enable == 1) {
    surface->EnableSunLighting();
    surface->SetSunLightingMode(value);
  } else {
    surface->DisableSunLighting();
  }
}

void CMapServiceCustomization::SetSurfaceTime(const tq7Api::ITime& time) {
  // Stored before the context check, so a time given without a context is still what
  // GetSurfaceTime returns.
  m_SurfaceTime = tq7ApiImpl::TTimeImpl(time);
  if (!m_service.HasRenderingContext()) return;
  CMapServiceScope scope(&m_service);
  if (CSurfaceRenderer* surface = m_service.Scene() ? m_service.Scene()->GetSurfaceRenderer() : nullptr)
    surface->SetSunLightingTime(tq7PTime(m_SurfaceTime.GetValue()));
}

// With a surface renderer the stored time is first refreshed from it, otherwise the last known one
// is returned. The reference is to the member, so a later set or get can change what the caller
// sees through it.
const tq7Api::ITime& CMapServiceCustomization::GetSurfaceTime() {
  if (m_service.HasRenderingContext()) {
    CMapServiceScope scope(&m_service);
    if (CSurfaceRenderer* surface = m_service.Scene() ? m_service.Scene()->GetSurfaceRenderer() : nullptr)
      m_SurfaceTime.SetTime(surface->GetSunLightingTime());
  }
  return m_SurfaceTime;
}

void CMapServiceCustomization::SetMapFadeLine(int32 enable, const tq7Api::TXy& from, const tq7Api::TXy& to) {
  if (!m_service.Controller()) {
    CMapService::TPendingSettings& pending = m_service.GetPendingSettings();
    // The points are kept unrotated, because ApplyFadeLine rotates them when they are applied;
    // rotating here too would turn them twice. A second call before there is a controller replaces
    // the first.
    pending.focusMode = enable;
    pending.focus[0] = ToVec(from);
    pending.focus[1] = ToVec(to);
    pending.mask |= CMapService::kPendingFocus;
    return;
  }
  CMapServiceScope scope(&m_service);
  ApplyFadeLine(enable, ToVec(from), ToVec(to));
}

void CMapServiceCustomization::ApplyFadeLine(int32 enable, const vec2i& from, const vec2i& to) {
  CMapController* mc = m_service.Controller();
  if (!mc) return;
  // Any value but 1 switches the fade off and ignores the points, leaving the controller's line as
  // it was.
  if (enable != 1) {
    mc->SetFadeEnabled(false);
    return;
  }
  mc->SetFadeEnabled(true);
  mc->SetScreenLine(m_service.RotatePoint(from, false), m_service.RotatePoint(to, false));
}

int32 CMapServiceCustomization::SetMapFadeTransparency(uint32 fromPercent, uint32 toPercent) {
  // Checked ahead of both paths, so pending values are in range as well. A negative number
  // converted to unsigned becomes very large and is refused too.
  if (fromPercent > 100 || toPercent > 100) return -4;
  if (!m_service.Controller()) {
    CMapService::TPendingSettings& pending = m_service.GetPendingSettings();
    // In this method zoomRange carries the two fade percentages, not zoom levels.
    pending.zoomRange[0] = int32(fromPercent);
    pending.zoomRange[1] = int32(toPercent);
    pending.mask |= CMapService::kPendingZoomRange;
    return 0;
  }
  CMapServiceScope scope(&m_service);
  ApplyFadeTransparency(fromPercent, toPercent);
  return 0;
}

void CMapServiceCustomization::ApplyFadeTransparency(uint32 fromPercent, uint32 toPercent) {
  if (CMapController* mc = m_service.Controller()) mc->SetFadeTransparency(fromPercent, toPercent);
}

void CMapServiceCustomization::GetMapFadeTransparency(uint32& fromPercent, uint32& toPercent) {
  if (CMapController* mc = m_service.Controller()) {
    mc->GetFadeTransparency(fromPercent, toPercent);
    return;
  }
  const CMapService::TPendingSettings& pending = m_service.GetPendingSettings();
  // With neither a controller nor a pending value both arguments are left untouched, so the caller
  // should initialise them.
  if (!(pending.mask & CMapService::kPendingZoomRange)) return;
  fromPercent = uint32(pending.zoomRange[0]);
  toPercent = uint32(pending.zoomRange[1]);
}

void CMapServiceCustomization::SetHorizonVisible(bool visible) {
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return;
  CMapServiceScope scope(&m_service);
  m_service.Scene()->GetHorizon().Enable(visible);
}

void CMapServiceCustomization::SetNavigationViewMode(int32 mode) {
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  // Modes 1 and 2 both mean on, so going from 1 to 2 changes nothing and asks for no redraw. Other
  // modes leave the view as it is.
  const bool before = scene->IsNavigationView();
  if (mode == 1 || mode == 2)
    scene->SetNavigationView(true);
  else if (mode == 0)
    scene->SetNavigationView(false);
  if (scene->IsNavigationView() != before) m_service.RequestRedraw(2);
}

CNavigationArrow* CMapServiceCustomization::Arrow() const {
  CSceneMgr* scene = m_service.Scene();
  return scene ? scene->GetNavigationSys().GetArrow() : nullptr;
}

int32 CMapServiceCustomization::GetNavigationArrowType() {
  if (!m_service.HasRenderingContext()) return 1;
  CMapServiceScope scope(&m_service);
  CNavigationArrow* arrow = Arrow();
  if (!arrow) return 1;
  // The arrow's kinds 0, 1 and 2 are reported as types 1, 2 and 0. Type 1 is also the answer
  // without a context, without an arrow or for an unknown kind, so it does not prove that an arrow
  // exists.
  switch (arrow->GetArrowKind()) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 0;
    default: return 1;
  }
}

void CMapServiceCustomization::SetGpsTexture(const tq7Api::IIcon& i0, const tq7Api::IIcon& i1, const tq7Api::IIcon& i2,
                                             const tq7Api::IIcon& i3, const tq7Api::IIcon& i4, const tq7Api::IIcon& i5,
                                             const tq7Api::IIcon& i6, const tq7Api::IIcon& i7) {
  if (!m_service.HasRenderingContext()) return;
  CMapServiceScope scope(&m_service);
  // The order of the arguments is the index the arrow sees: i0 is entry 0 and i7 entry 7. The
  // array of pointers lives only for this call.
  const tq7Api::IIcon* const icons[8] = {&i0, &i1, &i2, &i3, &i4, &i5, &i6, &i7};
  if (CNavigationArrow* arrow = Arrow()) arrow->SetGpsTexture(icons);
}

void CMapServiceCustomization::SetPositionCursorIcon(const tq7Api::IIcon& icon, const tq7Api::TSize& size) {
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return;
  CMapServiceScope scope(&m_service);
  const int32 pixels[2] = {size.width, size.height};
  if (IScreenOverlays* overlays = m_service.Scene()->GetScreenOverlays()) {
    // A refused size is only logged, since the method returns nothing, and the redraw below is
    // requested either way.
    if (!overlays->SetCursorIcon(&icon, pixels))
      TQ7_LOG(TQ7_LOG_ERROR, "SetPositionCursorIcon: size %d x %d refused", size.width, size.height);
  }
  m_service.RequestRedraw(3);
}

void CMapServiceCustomization::SetHorizonColors(tq7Api::TRgba first, tq7Api::TRgba second) {
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return;
  CMapServiceScope scope(&m_service);
  CHorizonData& horizon = m_service.Scene()->GetHorizon();
  horizon.SetDayColor(first);
  horizon.SetNightColor(second);
  m_service.RequestRedraw(3);
}

int32 CMapServiceCustomization::SetNavigationArrowOffset(const tq7Api::TXy& offset) {
  if (!m_service.HasRenderingContext()) return 0;
  CMapServiceScope scope(&m_service);
  CNavigationArrow* arrow = Arrow();
  if (!arrow) return 0;
  // Only the arrow's own refusal gives -12. Without a context or an arrow the result is 0 although
  // no offset was set.
  return arrow->SetOffset(ToVec(offset)) ? 0 : -12;
}

tq7Api::TXy CMapServiceCustomization::GetNavigationArrowOffset() {
  if (!m_service.HasRenderingContext()) return tq7Api::TXy();
  CMapServiceScope scope(&m_service);
  CNavigationArrow* arrow = Arrow();
  return arrow ? ToXy(arrow->GetOffset()) : tq7Api::TXy();
}

void CMapServiceCustomization::SetSceneDisplaySwitch(bool on) {
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return;
  CMapServiceScope scope(&m_service);
  CSceneMgr* scene = m_service.Scene();
  // An unchanged switch returns early, which saves a redraw.
  if (scene->GetDisplaySwitch() == on) return;
  scene->SetDisplaySwitch(on);
  m_service.RequestRedraw(2);
}

bool CMapServiceCustomization::GetSceneDisplaySwitch() {
  // False can mean that the switch is off or that there is no scene to ask.
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return false;
  CMapServiceScope scope(&m_service);
  return m_service.Scene()->GetDisplaySwitch();
}

void CMapServiceCustomization::SetCompassIcons(const tq7Api::IIcon* first, const tq7Api::IIcon* second) {
  if (!m_service.HasRenderingContext() || !m_service.Scene()) return;
  CMapServiceScope scope(&m_service);
  if (IScreenOverlays* overlays = m_service.Scene()->GetScreenOverlays()) overlays->SetCompassIcons(first, second);
}

namespace {

// Kinds 0 to 3 of the route line: colour variants 3 to 0 of the route
// layer's item 4.
bool RouteLineProperty(int32 kind, CLayer::EProperty& out) {
  if (kind < 0 || kind > 3) return false;
  // Counts on the four colour properties being consecutive from eColor0: kind 0 gives eColor0 + 3
  // and kind 3 gives eColor0 itself.
  out = CLayer::EProperty(CLayer::eColor0 + (3 - kind));
  return true;
}

}  // namespace

tq7Api::TRgba CMapServiceCustomization::GetRouteLineColor(int32 kind) {
  CLayer::EProperty property;
  if (!m_service.HasRenderingContext() || !RouteLineProperty(kind, property)) return 0;
  CMapServiceScope scope(&m_service);
  CLayerMgr* layers = m_service.Scene() ? m_service.Scene()->GetLayerMgr() : nullptr;
  uint32 colour = 0;
  // The result 0 stands for every failure, and a stored colour of 0 looks the same to the caller.
  if (!layers || !layers->IsInitialised() ||
      !layers->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, colour, property))
    return 0;
  return colour;
}

void CMapServiceCustomization::SetRouteLineColor(int32 kind, const tq7Api::TRgba& colour) {
  CLayer::EProperty property;
  if (!m_service.HasRenderingContext() || !RouteLineProperty(kind, property)) return;
  CMapServiceScope scope(&m_service);
  CLayerMgr* layers = m_service.Scene() ? m_service.Scene()->GetLayerMgr() : nullptr;
  if (!layers || !layers->IsInitialised()) return;
  // Layer, item and the false argument match those in GetRouteLineColor; change them together, or
  // the getter will no longer read back what was set here.
  layers->SetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRouteRoadBlock, false, colour, property);
  m_service.RequestRedraw(3);
}

void CMapServiceCustomization::SetViewDepthFactor(float factor) {
  CMapController* mc = m_service.Controller();
  // Without a controller the factor only waits in the pending settings and no redraw is requested.
  // A later call before then replaces it.
  if (!mc) {
    CMapService::TPendingSettings& pending = m_service.GetPendingSettings();
    pending.viewDepth = factor;
    pending.mask |= CMapService::kPendingViewDepth;
    return;
  }
  mc->GetCamera().SetFarFactor(factor);
  m_service.RequestRedraw(3);
}
