// The engine's marker overlays: one manager per overlay, shared by every
// collection that shows it and shut down when the last one lets it go; and
// the collections through which applications add overlays to a map.
#pragma once
#include "Engine/MapOverlay/Markers/MarkerOverlayInfo.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayManager.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Platform/stl/deque.h"

class CMarkerOverlayRegistry : public tq7Alloc, public IMarkerOverlayResets {
 public:
  struct TMarkerOverlayEntry {
    CMarkerOverlayManagerPtr m_OverlayPtr;
    uintptr_t m_Key = 0;  // the application's overlay address, or an online overlay's id
    uint32 m_References = 0;
  };

  CMarkerOverlayRegistry() = default;
  // Shuts down every manager still held.
  ~CMarkerOverlayRegistry();
  CMarkerOverlayRegistry(const CMarkerOverlayRegistry&) = delete;
  CMarkerOverlayRegistry& operator=(const CMarkerOverlayRegistry&) = delete;

  // The engine's registry (null without an engine).
  static CMarkerOverlayRegistry* Get();

  // The manager of key with one more user; null when there is none.
  CMarkerOverlayManagerPtr Acquire(uintptr_t key);
  // The manager of an application's overlay, made on first use; null when
  // it cannot be made (nothing is then kept).
  CMarkerOverlayManagerPtr AcquireLocal(tq7Api::IMarkerOverlay* overlay);
  // The manager of a listed online overlay (the client's list entry of the
  // information's id), made on first use; null when the overlay is not in
  // the client's list or no manager can be made (nothing is then kept).
  CMarkerOverlayManagerPtr AcquireOnline(tq7Api::IMarkerOverlayInfo* info);
  // One user less of manager; the last one shuts it down.
  void Release(const CMarkerOverlayManagerPtr& manager);
  void ResetAll() override;
  // A new overlay list: every manager whose overlay is listed gets its entry.
  void UpdateOverlayInfos(const TOverlaysList& list);

  uint32 GetCount() const { return m_Entries.size(); }
  const TMarkerOverlayEntry* GetEntry(uint32 i) const { return i < m_Entries.size() ? &m_Entries[i] : nullptr; }

 private:
  // A new entry of key with one user and the manager make gives; nothing is
  // kept when either cannot be made.
  template <typename Make>
  CMarkerOverlayManagerPtr AddEntry(uintptr_t key, const Make& make);
  tq7std::deque<TMarkerOverlayEntry> m_Entries;
};

class CMapService;

// The overlays an application shows through one collection, in the order
// added; each index is an overlay's position.
class CMarkerOverlayCollectionBase : public tq7Api::IMarkerOverlayCollection, public tq7Alloc {
 public:
  CMarkerOverlayCollectionBase() = default;
  // Gives every manager back to the registry.
  ~CMarkerOverlayCollectionBase() override;
  CMarkerOverlayCollectionBase(const CMarkerOverlayCollectionBase&) = delete;
  CMarkerOverlayCollectionBase& operator=(const CMarkerOverlayCollectionBase&) = delete;

  int GetOverlayCount() const override { return int(m_Overlays.size()); }
  // 0; -14 without memory, a registry or a manager.
  int AddOverlay(tq7Api::IMarkerOverlay* overlay) override;
  // An overlay of the online overlay service: as AddOverlay; -5 when the
  // collection shows an overlay of that id already.
  int AddOnlineOverlay(tq7Api::IMarkerOverlayInfo* info) override;
  tq7Api::IMarkerOverlayInfo* GetOverlayInfo(int index) override;
  tq7Api::IMarkerOverlayInfo* GetOverlayInfoById(uint32 id) override;
  // 0; -12 for an index out of range, -1 without a registry.
  int RemoveOverlay(int index) override;
  int RemoveOverlayById(uint32 id) override;
  // The manager's answer, -11 for an overlay not in the collection.
  int RequestTilesForCountries(uint32 id, const tq7Api::IList<tq7Api::IString>* countries,
                               tq7Api::IProgressListener* listener) override;
  int RequestTilesForInstalledCountries(uint32 id, tq7Api::IProgressListener* listener) override;

  CMarkerOverlayManagerPtr GetManagerAt(int index) const;

 protected:
  int IndexOf(uint32 id) const;
  int AddManager(tq7Api::IMarkerOverlay* overlay, tq7Api::IMarkerOverlayInfo* info);
  tq7std::deque<CMarkerOverlayManagerPtr> m_Overlays;
};

// A map service's overlays: their quadtrees are in the scene while the
// service is the current one.
class CMapServiceMarkerOverlayCollection : public CMarkerOverlayCollectionBase {
 public:
  explicit CMapServiceMarkerOverlayCollection(CMapService* service) : m_MapService(service) {}
  // Takes every overlay out of the scene first.
  ~CMapServiceMarkerOverlayCollection() override;

  int AddOverlay(tq7Api::IMarkerOverlay* overlay) override;
  int AddOnlineOverlay(tq7Api::IMarkerOverlayInfo* info) override;
  int RemoveOverlay(int index) override;
  // The service became (stopped being) the current one.
  void AttachOverlays();
  void DetachOverlays();
  CMapService* GetMapService() const { return m_MapService; }

 private:
  void Attach(const CMarkerOverlayManagerPtr& manager);
  int AttachAdded(int result);
  bool IsCurrent() const;
  CMapService* m_MapService;
};
