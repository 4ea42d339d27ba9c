// Stand-in of the augmented-reality view: settable values and counted calls.
// The camera is Engine/Camera/3DCamera.h, its controller
// Engine/Camera/MapController.h.
#pragma once
#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"

class CSceneMgr;

class CAugReal : public tq7Alloc {
 public:
  STANDIN_NEW(CAugReal)
  explicit CAugReal(CSceneMgr*) {}
  bool Init() { return standin::Call("CAugReal::Init"); }
  void Update() { ++updates; }
  bool IsActive() const { return active; }
  void SetActive(bool on) { active = on; }
  void ResetVanishingPoint(int32 reason) { standin::Record("CAugReal::ResetVanishingPoint %d", reason); }
  // A camera picture is there to show behind the map.
  bool HasPicture() const { return hasPicture; }

  bool active = false;
  bool hasPicture = false;
  int updates = 0;
};
