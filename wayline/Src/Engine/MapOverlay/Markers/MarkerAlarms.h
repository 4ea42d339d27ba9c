// The marker overlays as the alarm service sees them: a reference to one
// marker (its icon, which owns the marker, and the icon's alarm record with
// the nearest and second-nearest marks and the alarm distance) and the
// public wrapper of a marker alarm.
#pragma once
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// One marker: a shared reference to its icon (which owns the marker) and
// its data.
struct TMarkerReference {
  CMarkerOverlayWrapper::TIconPtr icon;
  TMarkerData* data = nullptr;
};

// The public wrapper of an alarm's marker: the overlay wrapper of the
// marker, with the marker's data for the alarm marks.
class CAlarmMarkerWrapper : public CMarkerOverlayWrapper {
 public:
  explicit CAlarmMarkerWrapper(const TMarkerReference& marker)
      : CMarkerOverlayWrapper(marker.icon), m_data(marker.data) {}
  void Assign(const tq7Api::IMarkerWrapper& other) override {
    CMarkerOverlayWrapper::Assign(other);
    const CAlarmMarkerWrapper* o = dynamic_cast<const CAlarmMarkerWrapper*>(&other);
    m_data = o ? o->m_data : nullptr;
  }
  tq7Api::IMarkerWrapper* Clone() const override { return new CAlarmMarkerWrapper(*this); }
  TMarkerData* GetData() const { return m_data; }

 private:
  TMarkerData* m_data;
};
