// An application's marker overlay that never answers a query for markers
// (each is refused), 16 x 16 icons at level 4; it keeps the listener the
// engine sets (returning the one before, as an overlay does) and counts the
// times its manager is destroyed.
#pragma once
#include <cstdint>
#include <utility>

#include <MarkerOverlayApi.h>

namespace wayline_test {

class SilentMarkerOverlay : public tq7Api::IMarkerOverlay, public tq7Api::IMarkerOverlayInfo {
 public:
  explicit SilentMarkerOverlay(uint16_t overlayId = 1) : id(overlayId) {}
  tq7Api::IMarkerOverlayInfo* GetInfo() override { return this; }
  tq7Api::IMarkerOverlayListener* SetListener(tq7Api::IMarkerOverlayListener* l) override {
    std::swap(l, listener);
    return l;
  }
  int GetMarkers(tq7Api::IList<tq7Api::IMarker*>&, int32_t, double, double, double, double,
                 tq7Api::IProgressListener*) override {
    return -1;
  }
  int CancelGetMarkers(tq7Api::IProgressListener*) override { return 0; }
  void OnManagerDestroyed() override { ++gone; }
  uint16_t GetId() const override { return id; }
  int32_t GetZoomLevel() const override { return 0; }
  int32_t GetLevel() const override { return 4; }
  int32_t GetMinLevel() const override { return -1; }
  int32_t GetMaxLevel() const override { return -1; }
  uint32_t GetIconWidth() const override { return 16; }
  uint32_t GetIconHeight() const override { return 16; }

  uint16_t id;
  int gone = 0;
  tq7Api::IMarkerOverlayListener* listener = nullptr;
};

}  // namespace wayline_test
