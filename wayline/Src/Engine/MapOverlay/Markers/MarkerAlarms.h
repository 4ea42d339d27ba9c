// The marker overlays as the alarm service sees them: the marker data an
// overlay owns (the flags word with the nearest and second-nearest alarm
// marks and the alarm distance), a reference to one marker, the public
// wrapper of a marker alarm, and the overlays of the service's collection,
// each of which adds its markers inside the alarm area.
#pragma once
#include <vector>

#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayWrapper.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class IAlarmServiceData;

struct TMarkerData {
  uint32 flags = 0;
  int32 alarmDistance = -1;
};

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

// A marker overlay as the alarm check sees it.
class IAlarmMarkerOverlay {
 public:
  virtual ~IAlarmMarkerOverlay() {}
  virtual void SearchAlarms(IAlarmServiceData& data) = 0;
};

// The alarm service's marker overlays: the public collection, and the
// overlays whose markers raise alarms, in the order added (not owned).
class CAlarmMarkerOverlays : public CMarkerOverlayCollectionBase {
 public:
  virtual int Add(IAlarmMarkerOverlay* overlay) {
    m_alarmOverlays.push_back(overlay);
    return 0;
  }
  virtual int Remove(IAlarmMarkerOverlay* overlay) {
    for (size_t i = 0; i < m_alarmOverlays.size(); ++i)
      if (m_alarmOverlays[i] == overlay) {
        m_alarmOverlays.erase(m_alarmOverlays.begin() + long(i));
        return 0;
      }
    return -11;
  }
  int GetCount() const { return int(m_alarmOverlays.size()); }
  IAlarmMarkerOverlay* GetAt(int i) const { return m_alarmOverlays[size_t(i)]; }

 private:
  std::vector<IAlarmMarkerOverlay*> m_alarmOverlays;
};
