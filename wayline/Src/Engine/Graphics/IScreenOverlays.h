// The scene's screen overlays: the speed-alarm sign, the compass, the map
// cursor and the version watermark, drawn by the scene's overlay pass over
// each map frame, and the sky the scene draws under its labels (the GL ones: Engine/Graphics/ScreenOverlays.h).
#pragma once
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

class CHorizonData;
class CSceneMgr;
namespace tq7Api {
class IIcon;
}

// What the scene's overlay pass and start-up call, in the pass's order.
class IScreenOverlays {
 public:
  virtual ~IScreenOverlays() {}
  // The compass's default icons; false fails the scene's start-up.
  virtual bool InitCompass(bool needleOnly) = 0;
  // The visual alarm's step while a route is animated or in the camera view.
  virtual void RenderAlarmStep() = 0;
  virtual void RenderCompass() = 0;
  virtual void RenderSpeedAlarm() = 0;
  virtual void RenderCursor() = 0;
  virtual void RenderWatermark() = 0;
  // Clears the shown speed alarm (position lost, matching reset).
  virtual void ResetSpeedAlarm() = 0;
  // The display's horizontal and vertical scale factors changed.
  virtual void SetCursorScale(float hScale, float vScale) = 0;
  // The compass's background and needle icons (null keeps that one).
  virtual void SetCompassIcons(const tq7Api::IIcon* first, const tq7Api::IIcon* second) = 0;
  // The map cursor's icon and its size in pixels (false: refused).
  virtual bool SetCursorIcon(const tq7Api::IIcon* icon, const int32 size[2]) = 0;
  // The map cursor's screen rectangle at the scene's cursor position.
  virtual void GetCursorScreenRect(const CSceneMgr* scene, recti& out) const = 0;
  // Whether the map cursor is drawn at all (the view's position-cursor
  // preference; the scene's cursor mode decides besides).
  virtual void SetCursorShown(bool shown) = 0;
  virtual bool IsCursorShown() const = 0;
  // The scene's sky of a tilted view: drawn on the overlays' renderer (from
  // then on until the overlays go), and its two passes (the panels, then
  // the band on the ground).
  virtual void InitHorizon(CHorizonData& horizon) = 0;
  virtual void RenderHorizon(CHorizonData& horizon) = 0;
};
