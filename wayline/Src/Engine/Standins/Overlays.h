// Stand-in of the map overlays and the engine's list of shared overlay
// references.
#pragma once
#include <atomic>

#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/deque.h"

class CMapOverlays : public tq7Alloc {
 public:
  STANDIN_NEW(CMapOverlays)
  CMapOverlays() {}
  bool Init() { return standin::Call("CMapOverlays::Init"); }
  bool CullAndPrepare() { standin::Record("CMapOverlays::Cull"); return allLoaded; }
  bool Render() { return standin::Call("CMapOverlays::Render"); }
  bool allLoaded = true;
};

class tq7POffscreen;

// A map-overlay icon as the icon handles see it: its ready-made image, its
// packed icon id and whether the image is ready (the overlays always are).
class IOverlayIcon {
 public:
  virtual ~IOverlayIcon() {}
  virtual tq7POffscreen* GetImage() = 0;
  virtual uint32 GetIconId() const = 0;
  virtual bool IsImageReady() const { return true; }
};

// An overlay object shared through a counted reference.
class IOverlay {
 public:
  virtual ~IOverlay() {}
};

struct TOverlayRef {
  std::atomic<int32>* counter;
  IOverlay* overlay;
  uint32 words[4];
};

class TOverlayList : public tq7Alloc {
 public:
  STANDIN_NEW(TOverlayList)
  TOverlayList() {}
  tq7std::deque<TOverlayRef> entries;
};

// The traffic manager of a map: its routing data is cleared under its own lock.
class CTrafficManager {
 public:
  void ClearRoutingData() { standin::Record("CTrafficManager::ClearRoutingData"); }
};
