// Stand-ins of the scene's parts that later work on the scene builds: the
// scale bar drawer, the start-up animation and the map centring.
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CSceneMgr;

// Draws the scale bar with the scale text of the current zoom.
class CScaleBar {
 public:
  void Draw(CSceneMgr*) { standin::Record("CScaleBar::Draw"); }
};

// Centres the map on a position (map units) at the present altitude,
// animated, at the given screen point.
inline void CentreMapOn(CSceneMgr*, int32 x, int32 y, int32 screenX, int32 screenY) {
  standin::Record("CentreMapOn %d %d %d %d", x, y, screenX, screenY);
}
