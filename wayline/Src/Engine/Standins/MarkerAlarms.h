// What the alarm service uses of the marker overlays until they land: the
// marker data an overlay owns (the flags word with the nearest and
// second-nearest alarm marks and the alarm distance), a reference to one
// marker, its public wrapper, and the overlays of the service's collection,
// each of which adds its markers inside the alarm area.
#pragma once
#include <new>
#include <vector>

#include "MarkerApi.h"

#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

class IAlarmServiceData;

struct TMarkerData {
  uint32 flags = 0;
  int32 alarmDistance = -1;
};

// One marker: its handle (not owned here) and its data.
struct TMarkerReference {
  const void* handle = nullptr;
  TMarkerData* data = nullptr;
};

// The public wrapper of an alarm's marker reference.
class CAlarmMarkerWrapper : public tq7Api::IMarkerWrapper {
 public:
  explicit CAlarmMarkerWrapper(const TMarkerReference& marker) : m_marker(marker) {}
  void Assign(const tq7Api::IMarkerWrapper& other) override {
    const CAlarmMarkerWrapper* o = dynamic_cast<const CAlarmMarkerWrapper*>(&other);
    m_marker = o ? o->m_marker : TMarkerReference();
  }
  uint32_t GetOverlayId() const override { return 0; }
  tq7Api::IMarker* GetMarker() const override { return nullptr; }
  tq7Api::IMarkerWrapper* Clone() const override { return new (std::nothrow) CAlarmMarkerWrapper(*this); }
  void Release() override { delete this; }
  const void* GetMarkerHandle() const { return m_marker.handle; }
  TMarkerData* GetData() const { return m_marker.data; }

 private:
  TMarkerReference m_marker;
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
