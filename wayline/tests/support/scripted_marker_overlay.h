// An application's marker overlay that records the engine's queries for
// markers and answers each when the test says (with n markers at a place,
// each counting its release), refuses the next queries a test names, keeps
// the cancellations and the listener the engine sets (returning the one
// before), and counts its manager's destructions; its info (id 7, zoom 3,
// levels 3 to 6, 24 x 20 icons) as a test sets it.
#pragma once
#include <MarkerOverlayApi.h>

#include <cstdint>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class ScriptedOverlayInfo : public tq7Api::IMarkerOverlayInfo {
 public:
  uint16_t GetId() const override { return id; }
  int32_t GetZoomLevel() const override { return zoom; }
  int32_t GetLevel() const override { return level; }
  int32_t GetMinLevel() const override { return minLevel; }
  int32_t GetMaxLevel() const override { return maxLevel; }
  uint32_t GetIconWidth() const override { return 24; }
  uint32_t GetIconHeight() const override { return 20; }
  uint16_t id = 7;
  int32_t zoom = 3, level = -1, minLevel = 3, maxLevel = 6;
};

class ReleaseCountingMarker : public tq7Api::IMarker {
 public:
  ReleaseCountingMarker(double lat, double lon, int* released, tq7Api::IMarkerIcon* icon = nullptr)
      : m_released(released), m_icon(icon) {
    m_coords.Set(lat, lon, 0);
  }
  uint64_t GetId() const override { return 1; }
  const TSize* GetIconSize() const override { return &m_size; }
  uint16_t GetShortValue() const override { return 0; }
  const tq7Api::ICoordinates& GetCoordinates() const override { return m_coords; }
  const tq7Api::IString& GetName() const override { return m_name; }
  tq7Api::IMarkerIcon* GetIcon() override { return m_icon; }
  const tq7Api::IList<float>* GetValues() const override { return nullptr; }
  const tq7Api::IString& GetPreviewUrl(int, int64_t, const TWindowSize*) override { return m_name; }
  void Release() override {
    ++*m_released;
    delete this;
  }

 private:
  tq7ApiImpl::TCoordinates m_coords;
  tq7ApiImpl::TStringImpl m_name;
  TSize m_size{24, 24};
  int* m_released;
  tq7Api::IMarkerIcon* m_icon;
};

// Records the queries; answers them when the test says so.
class ScriptedMarkerOverlay : public tq7Api::IMarkerOverlay {
 public:
  struct Query {
    tq7Api::IList<tq7Api::IMarker*>* markers;
    int32_t max;
    double west, east, south, north;
    tq7Api::IProgressListener* listener;
  };
  tq7Api::IMarkerOverlayInfo* GetInfo() override { return &info; }
  tq7Api::IMarkerOverlayListener* SetListener(tq7Api::IMarkerOverlayListener* l) override {
    tq7Api::IMarkerOverlayListener* old = listener;
    listener = l;
    return old;
  }
  int GetMarkers(tq7Api::IList<tq7Api::IMarker*>& markers, int32_t max, double w, double e, double s, double n,
                 tq7Api::IProgressListener* l) override {
    if (failNext > 0) {
      --failNext;
      return -1;
    }
    queries.push_back({&markers, max, w, e, s, n, l});
    return 0;
  }
  int CancelGetMarkers(tq7Api::IProgressListener* l) override {
    cancelled.push_back(l);
    return 0;
  }
  void OnManagerDestroyed() override { ++gone; }

  // Answers query i with n markers at (lat, lon).
  void Answer(size_t i, int status, int n, double lat = 43.5, double lon = 1.5, tq7Api::IMarkerIcon* icon = nullptr) {
    for (int k = 0; k < n; ++k) queries[i].markers->Add(new ReleaseCountingMarker(lat, lon, &released, icon));
    queries[i].listener->NotifyComplete(status, nullptr);
  }

  ScriptedOverlayInfo info;
  tq7Api::IMarkerOverlayListener* listener = nullptr;
  std::vector<Query> queries;
  std::vector<tq7Api::IProgressListener*> cancelled;
  int failNext = 0;
  int gone = 0;
  int released = 0;
};

}  // namespace wayline_test
