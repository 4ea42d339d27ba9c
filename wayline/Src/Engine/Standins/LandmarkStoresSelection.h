// What the map service uses of the landmarks subsystem until it lands: the
// selection of the stores shown on a map and the marker overlays of a map
// view (attached while the view is the engine's current one).
#pragma once
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"
#include "LandmarkApi.h"

// The stores (with all their categories) shown on one map.
class TLandmarkStoresSelection {
 public:
  class IObserver {
   public:
    virtual ~IObserver() {}
    virtual void OnCategoriesChanged() = 0;
  };
  void SetObserver(IObserver* observer) { m_pObserver = observer; }
  // Selects the store with all its categories and tells the observer.
  bool SelectStore(int32 storeId) {
    if (!IsStoreSelected(storeId) && !m_stores.push_back(storeId)) {
      m_stores.clear_failed();
      return false;
    }
    if (m_pObserver) m_pObserver->OnCategoriesChanged();
    return true;
  }
  bool IsStoreSelected(int32 storeId) const {
    for (uint32 i = 0; i < m_stores.size(); ++i)
      if (m_stores[i] == storeId) return true;
    return false;
  }
  uint32 GetStoreCount() const { return m_stores.size(); }

 private:
  tq7std::vector<int32> m_stores;
  IObserver* m_pObserver = nullptr;
};

// A map view's marker overlays: registered with the scene's overlay
// manager while the view is current (the attach and detach are journalled).
class CMapServiceMarkerOverlayCollection : public tq7Alloc {
 public:
  void AttachOverlays() {
    ++attached;
    standin::Record("CMapServiceMarkerOverlayCollection::AttachOverlays %p", static_cast<void*>(this));
  }
  void DetachOverlays() {
    ++detached;
    standin::Record("CMapServiceMarkerOverlayCollection::DetachOverlays %p", static_cast<void*>(this));
  }
  int32 attached = 0, detached = 0;
};
