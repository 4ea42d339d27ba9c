// An application's marker overlay that answers its queries when the test
// says (AnswerAll completes every query still pending, with no error); the
// queries are counted and a cancelled one is dropped. It keeps the listener
// the engine sets (returning the one before, as an overlay does). With a
// marker placed, a query whose bounds hold its point receives it: a square
// icon of solid magenta (kMarkerSide pixels), named kMarkerName.
#pragma once
#include <MarkerOverlayApi.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

class QueriedMarkerOverlay : public tq7Api::IMarkerOverlay, public tq7Api::IMarkerOverlayInfo {
 public:
  static constexpr uint64_t kMarkerId = 77;
  static constexpr uint32_t kMarkerSide = 48;
  static constexpr const char16_t* kMarkerName = u"Refugi";

  // The overlay's id and the icon size it gives (its pick reach).
  QueriedMarkerOverlay(uint16_t overlayId, uint32_t iconSide) : id(overlayId), m_iconSide(iconSide) {}

  // The marker at a map point (1/100000 degree).
  void PlaceMarker(const vec2i& mapPoint) {
    m_placed = true;
    m_point = mapPoint;
  }
  // Completes the pending queries; whether there were any.
  bool AnswerAll() {
    std::vector<tq7Api::IProgressListener*> now;
    now.swap(pending);
    for (tq7Api::IProgressListener* l : now) l->NotifyComplete(0, nullptr);
    return !now.empty();
  }

  tq7Api::IMarkerOverlayInfo* GetInfo() override { return this; }
  tq7Api::IMarkerOverlayListener* SetListener(tq7Api::IMarkerOverlayListener* l) override {
    std::swap(l, listener);
    return l;
  }
  int GetMarkers(tq7Api::IList<tq7Api::IMarker*>& markers, int32_t, double west, double east, double south,
                 double north, tq7Api::IProgressListener* progress) override {
    ++queries;
    const double lat = m_point.y / 100000.0, lon = m_point.x / 100000.0;
    if (m_placed && lon >= west && lon < east && lat >= south && lat < north) markers.Add(new Marker(lat, lon));
    pending.push_back(progress);
    return 0;
  }
  int CancelGetMarkers(tq7Api::IProgressListener* progress) override {
    pending.erase(std::remove(pending.begin(), pending.end(), progress), pending.end());
    return 0;
  }
  void OnManagerDestroyed() override {}
  uint16_t GetId() const override { return id; }
  int32_t GetZoomLevel() const override { return 0; }
  int32_t GetLevel() const override { return 4; }
  int32_t GetMinLevel() const override { return -1; }
  int32_t GetMaxLevel() const override { return -1; }
  uint32_t GetIconWidth() const override { return m_iconSide; }
  uint32_t GetIconHeight() const override { return m_iconSide; }

  uint16_t id;
  int queries = 0;
  std::vector<tq7Api::IProgressListener*> pending;
  tq7Api::IMarkerOverlayListener* listener = nullptr;

 private:
  class Icon : public tq7Api::IMarkerIcon {
   public:
    uint16_t GetIconId() const override { return 1; }
    int Draw(tq7Api::IBitmap& target) override {
      uint8_t* bits = static_cast<uint8_t*>(target.GetBits());
      if (!bits) return -1;
      for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x) {
          uint8_t* p = bits + y * target.GetRowLength() + x * 4;
          p[0] = 0xFF, p[1] = 0, p[2] = 0xFF, p[3] = 0xFF;
        }
      return 0;
    }
  };
  class Marker : public tq7Api::IMarker {
   public:
    Marker(double lat, double lon) : at(lat, lon), name(kMarkerName) {}
    uint64_t GetId() const override { return kMarkerId; }
    const TSize* GetIconSize() const override { return &size; }
    uint16_t GetShortValue() const override { return 0; }
    const tq7Api::ICoordinates& GetCoordinates() const override { return at; }
    const tq7Api::IString& GetName() const override { return name; }
    tq7Api::IMarkerIcon* GetIcon() override { return &icon; }
    const tq7Api::IList<float>* GetValues() const override { return nullptr; }
    const tq7Api::IString& GetPreviewUrl(int, int64_t, const TWindowSize*) override { return name; }
    void Release() override { delete this; }
    TSize size{kMarkerSide, kMarkerSide};
    tq7ApiImpl::TCoordinates at;
    tq7ApiImpl::TStringImpl name;
    Icon icon;
  };

  uint32_t m_iconSide;
  bool m_placed = false;
  vec2i m_point{0, 0};
};

}  // namespace wayline_test
