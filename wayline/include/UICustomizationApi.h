// The UI customization the scene manager is given at start-up: the
// top-level screen controller's start-up, close, the engine tick, the online
// state, the two calls of each frame (after the scene, over it), the
// distance words and the contents of the shown routes' labels.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class IRoute;

class ITQ7UICustomization {
 public:
  // The phone: -1 unknown and 0 idle are no call, 1 and 2 a call.
  typedef int32 TPhoneCallState;
  virtual ~ITQ7UICustomization() {}
  virtual bool Initialize() = 0;
  virtual void Close(int32 reason) = 0;
  virtual void OnTick() = 0;
  virtual void OnOnlineState(bool online) = 0;
  virtual void PreOverlay() = 0;
  virtual void Overlay() = 0;
  // The value and unit words of a distance in metres (mode 1: as the scene
  // writes distances); false when this renderer leaves it to the scene.
  virtual bool FormatDistance(uint32 metres, int32 mode, tq7PWString& value, tq7PWString& unit) {
    (void)metres, (void)mode, (void)value, (void)unit;
    return false;
  }
  // The engine's services are about to go (before the engine closes): what
  // was made over them is given back now.
  virtual void OnServicesClosing() {}
  // The contents of a route's label on the map: their size (0 x 0 while
  // the application shows none), and their drawing with the top-left
  // corner at (x, y) on the screen.
  virtual void GetRouteDescriptionSize(const IRoute* route, int32& width, int32& height) {
    (void)route;
    width = height = 0;
  }
  virtual void DrawRouteDescription(const IRoute* route, int32 x, int32 y) { (void)route, (void)x, (void)y; }
};
}  // namespace tq7Api
