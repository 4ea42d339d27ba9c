// Marker overlays of the public interface: an overlay offers its markers for
// a rectangle through asynchronous queries, describes itself through its
// information object and tells its listener when its markers changed.
#pragma once
#include <cstdint>

#include "ApiList.h"

namespace tq7Api {

class IMarker;
class IProgressListener;
class IString;

// What the engine reads of an overlay's description.
class IMarkerOverlayInfo {
 public:
  virtual ~IMarkerOverlayInfo() {}                 // 0, 1
  virtual uint16_t GetId() const = 0;              // 2
  // The zoom level index from which the overlay is shown.
  virtual int32_t GetZoomLevel() const = 0;        // 3
  // The one quadtree level of the overlay; -1 for none.
  virtual int32_t GetLevel() const = 0;            // 4
  // The quadtree level range; -1 for none.
  virtual int32_t GetMinLevel() const = 0;         // 5
  virtual int32_t GetMaxLevel() const = 0;         // 6
  // Icon size in pixels before the display density.
  virtual uint32_t GetIconWidth() const = 0;       // 7
  virtual uint32_t GetIconHeight() const = 0;      // 8
};

class IMarkerOverlayListener {
 public:
  virtual ~IMarkerOverlayListener() {}            // 0, 1
  // The overlay's markers changed: what is shown is asked for again.
  virtual void OnMarkersChanged() = 0;            // 2
};

class IMarkerOverlay {
 public:
  virtual ~IMarkerOverlay() {}                                              // 0, 1
  virtual IMarkerOverlayInfo* GetInfo() = 0;                                // 2
  // Returns the previous listener.
  virtual IMarkerOverlayListener* SetListener(IMarkerOverlayListener* listener) = 0;  // 3
  // The markers in a rectangle of degrees (west, east, south, north), at
  // most maxCount of them, appended to markers. 0 when the query started:
  // the answer comes through listener->NotifyComplete, the markers in the
  // list then belong to the caller (each given back with its Release).
  virtual int GetMarkers(IList<IMarker*>& markers, int32_t maxCount, double west, double east, double south,
                         double north, IProgressListener* listener) = 0;   // 4
  // Stops the query answering listener.
  virtual int CancelGetMarkers(IProgressListener* listener) = 0;           // 5
  // The engine's manager of the overlay is going away.
  virtual void OnManagerDestroyed() = 0;                                    // 6
};

// The marker overlays an application shows on a map, in the order added;
// an overlay's index is its position. Results: 0 done, -5 the online overlay
// is shown already, -11 no overlay of that id, -12 index out of range, -14
// out of memory or no manager, -1 no registry, -4 not supported.
class IMarkerOverlayCollection {
 public:
  virtual ~IMarkerOverlayCollection() {}                                          // 0, 1
  virtual int GetOverlayCount() const = 0;                                        // 2
  virtual int AddOverlay(IMarkerOverlay* overlay) = 0;                            // 3
  // An overlay of the online overlay service's list.
  virtual int AddOnlineOverlay(IMarkerOverlayInfo* info) = 0;                     // 4
  virtual IMarkerOverlayInfo* GetOverlayInfo(int index) = 0;                      // 5
  virtual IMarkerOverlayInfo* GetOverlayInfoById(uint32_t id) = 0;                // 6
  virtual int RemoveOverlay(int index) = 0;                                       // 7
  virtual int RemoveOverlayById(uint32_t id) = 0;                                 // 8
  // Downloads every tile of the countries (three-letter codes) of an online
  // overlay; the listener hears the end.
  virtual int RequestTilesForCountries(uint32_t id, const IList<IString>* countries,
                                       IProgressListener* listener) = 0;          // 9
  virtual int RequestTilesForInstalledCountries(uint32_t id, IProgressListener* listener) = 0;  // 10
};

}  // namespace tq7Api
