// The scene's registry of overlay quadtrees: culls them every frame, draws
// their items, runs a timer at the smallest period their owners ask for,
// cleans cached overlay tiles out of the online data folder and keeps the
// data version and countries of the online POI overlay.
#pragma once
#include "Engine/MapOverlay/OverlayQuadtree.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/Timers.h"

class C3DCamera;
class IOverlaySelection;

// What resets every marker overlay manager (the marker overlay registry).
class IMarkerOverlayResets {
 public:
  virtual ~IMarkerOverlayResets() {}
  virtual void ResetAll() = 0;
};

class COverlayQuadtreesManager : public tq7PEmulTimer, public COnlineDataStorage::TStorage {
 public:
  enum : uint32 { kNoTimer = 0xFFFFFFFFu };
  COverlayQuadtreesManager() = default;
  ~COverlayQuadtreesManager() override;
  COverlayQuadtreesManager(const COverlayQuadtreesManager&) = delete;
  COverlayQuadtreesManager& operator=(const COverlayQuadtreesManager&) = delete;

  // Registers "*.tile" and the manager with the storage (when given) and
  // counts the manager as a user of the reference pool (false when the
  // pool cannot be made).
  bool Init(COnlineDataStorage* storage);
  bool AddQuadtree(const COverlayQuadtreePtr& quadtree);
  void RemoveQuadtree(const COverlayQuadtreePtr& quadtree);
  bool Culling(bool& flag, const CMapController* controller);
  bool DrawItems(const TOverlayDrawContext& draw);
  void BeginIconsPass();
  // The label pass: every quadtree hands its visible icons to the label
  // manager (and groups them).
  bool AddLabels(IOverlayLabelTarget& labels, const TOverlayLabelView& view);
  // A touch at a screen point: every quadtree picks in the square of its
  // owner's pick radius around it (on the ground); false when a pick failed.
  bool Pick(IOverlaySelection* selection, const vec2i& screen, const C3DCamera& camera);
  bool RequestMissingData();
  // All map data reloaded: the marker overlay managers are reset through
  // the registry (null: the assertion "overlaysManager != NULL"), then
  // every quadtree.
  void Reset(IMarkerOverlayResets* registry);
  // After a language change every overlay reloads: the same start over
  // through the registry (which must exist), so that the overlays read
  // their tiles again in the new language.
  void ReloadOverlays(IMarkerOverlayResets* registry) { Reset(registry); }
  // The alarm step of every quadtree.
  void CollectAreaTiles(IOverlayAlarmQuery& query, IOverlayAlarmContext& context);

  // codes: ISO 3166 alpha-3 codes packed little-endian (null: keep the
  // countries, only the version changes).
  void SetOnlinePoiCountries(uint32 version, const uint32* codes, uint32 count);
  // Whether any index of the zero-terminated list is an online POI country.
  bool IsOnlinePoiCountry(const uint8* countries) const;
  uint32 GetOnlinePoiVersion() const { return m_OnlinePoiVersion; }
  const tq7std::vector<uint32>& GetOnlinePoiCountries() const { return m_OnlinePoiCountries; }

  void OnTimer() override;
  // Deletes cached overlay tiles and their partial downloads.
  bool CleanUpFile(const tq7PWString& path, bool& keep);
  bool CanDeleteFile(const tq7PWString& name, bool* cont) override;
  void OnStorageReady(int64*) override {}

  const tq7std::vector<COverlayQuadtreePtr>& GetQuadtrees() const { return m_Quadtrees; }
  uint32 GetTimerPeriod() const { return m_timerPeriod; }

 private:
  tq7std::vector<COverlayQuadtreePtr> m_Quadtrees;
  uint32 m_OnlinePoiVersion = 0;
  tq7std::vector<uint32> m_OnlinePoiCountries;
  COnlineDataStorage* m_pStorage = nullptr;
  bool m_poolUser = false;
  uint32 m_timerPeriod = kNoTimer;
};
