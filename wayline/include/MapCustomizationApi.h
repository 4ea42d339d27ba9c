// How one map view looks beyond its display preferences: the screen point
// the camera is anchored to, the sun-lit surface and its time, the fade of
// the map along a screen line, the horizon, the navigation arrow, the
// position cursor and compass icons, the scale-bar text, route line colours,
// zoom limits, turn-icon colours and a few stored icons and values. A map
// service answers it to its interface query with
// kMapCustomizationInterfaceId. Operations that need a rendering context
// return at once (with the value their comment names) while none is
// attached. Screen points are logical (they follow the screen orientation).
// Colours are 32-bit words, red in the low byte, alpha in the high byte.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IIcon;
class ITime;
struct TXy;
struct TSize;
typedef uint32 TRgba;

enum : int32 { kMapCustomizationInterfaceId = 20091118 };

class IMapCustomization {
 public:
  virtual ~IMapCustomization() {}
  // The camera's screen focus point (context; (0, 0) without a controller).
  virtual void SetScreenFocusPoint(const TXy& point) = 0;
  virtual TXy GetScreenFocusPoint() = 0;
  // The sun-lit surface on (enable 1) with a value, or off (context).
  virtual void SetSurfaceRendering(int32 enable, int32 value) = 0;
  // The surface's lighting time: kept always, handed to the surface with a
  // context; read back from the surface with a context.
  virtual void SetSurfaceTime(const ITime& time) = 0;
  virtual const ITime& GetSurfaceTime() = 0;
  virtual void CustomizationReserved1() = 0;
  virtual void CustomizationReserved2() = 0;
  virtual void CustomizationReserved3() = 0;
  virtual void CustomizationReserved4() = 0;
  // The map fades along the line from `from` (opaque side) to `to` (enable
  // 1), or not; kept for the first set-up without a camera controller.
  virtual void SetMapFadeLine(int32 enable, const TXy& from, const TXy& to) = 0;
  // The transparencies (percent) at both ends of the fade line: 0, -4 above
  // 100; kept for the first set-up without a camera controller.
  virtual int32 SetMapFadeTransparency(uint32 fromPercent, uint32 toPercent) = 0;
  // The controller's percentages; the kept ones without a controller; the
  // outputs stay as given when neither exists.
  virtual void GetMapFadeTransparency(uint32& fromPercent, uint32& toPercent) = 0;
  // The horizon drawn or not (context).
  virtual void SetHorizonVisible(bool visible) = 0;
  virtual void SetNavigationViewMode(int32 mode) = 0;
  virtual int32 GetNavigationArrowType() = 0;
  virtual void SetGpsTexture(const IIcon& i1, const IIcon& i2, const IIcon& i3, const IIcon& i4, const IIcon& i5,
                             const IIcon& i6, const IIcon& i7, const IIcon& i8) = 0;
  virtual void SetPositionCursorIcon(const IIcon& icon, const TSize& size) = 0;
  virtual void SetHorizonColors(TRgba first, TRgba second) = 0;
  virtual int32 SetNavigationArrowOffset(const TXy& offset) = 0;
  virtual TXy GetNavigationArrowOffset() = 0;
  // Fractions of the view's width and height: 0, -12 (nothing kept) outside
  // [0, 1].
  virtual int32 SetRelativeFocusPoint(float x, float y) = 0;
  virtual float GetRelativeFocusPointX() = 0;
  virtual float GetRelativeFocusPointY() = 0;
  virtual void SetSceneDisplaySwitch(bool on) = 0;
  virtual bool GetSceneDisplaySwitch() = 0;
  virtual void SetCompassIcons(const IIcon* first, const IIcon* second) = 0;
  virtual void SetCompassIcons(const IIcon& first, const IIcon& second) = 0;
  // A copy of the icon (kept in place of the previous one) and its style.
  virtual IIcon* SetFirstCustomIcon(const IIcon& icon) = 0;
  virtual void SetFirstCustomIconStyle(int32 value, const TRgba& colour) = 0;
  virtual IIcon* SetSecondCustomIcon(const IIcon& icon) = 0;
  virtual void SetSecondCustomIconStyle(int32 value, const TRgba& colour) = 0;
  virtual void SetCustomIconOption(int32 option) = 0;
  // The scale bar's text font and placement (0, 2 or other).
  virtual void SetScaleBarText(int32 font, int32 align) = 0;
  // Route line colours of kinds 0 to 3 (context; 0 for other kinds).
  virtual TRgba GetRouteLineColor(int32 kind) = 0;
  virtual void SetRouteLineColor(int32 kind, const TRgba& colour) = 0;
  // Zoom level indexes 0 to 95: 0, -12 (nothing kept) for others.
  virtual int32 SetMinZoomLevel(int32 level) = 0;
  virtual int32 GetMinZoomLevel() = 0;
  virtual int32 SetMaxZoomLevel(int32 level) = 0;
  virtual int32 GetMaxZoomLevel() = 0;
  virtual void SetTurnIconColors(const TRgba& first, const TRgba& second, const TRgba& third,
                                 const TRgba& fourth) = 0;
};

}  // namespace tq7Api
