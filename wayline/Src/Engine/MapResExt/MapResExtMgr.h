// CMapResExtMgr: the extension map resources of the scene (buildings and
// landmarks), in creation order; every scene event is fanned out to them.
// Operations with an answer either stop at the first resource that fails
// (visibility, culling, drawing, labels, queries) or ask every resource and
// AND the answers (refresh, state saving and restoring). Culling, drawing,
// labels and queries skip resources without a visible dataset.
#pragma once
#include "Engine/Graphics/OpenGLStatus.h"
#include "Engine/MapResExt/MapResExt.h"
#include "Platform/Imaging/Offscreen.h"

class CLandmarkItem;

class CMapResExtMgr : public IOpenGLStatus, public tq7Alloc {
 public:
  explicit CMapResExtMgr(IMapResExtScene* scene) : m_pScene(scene) {}
  ~CMapResExtMgr() override;
  CMapResExtMgr(const CMapResExtMgr&) = delete;
  CMapResExtMgr& operator=(const CMapResExtMgr&) = delete;

  // The buildings resource (kind 3), then the landmarks resource (kind 2).
  bool Init();
  // Appends a resource (owned); false when the list cannot grow (the
  // resource is destroyed).
  bool AddResource(IMapResExt* resource);
  // Extension items refreshed after the resources (not owned).
  bool AddItem(IDatabaseItem* item) { return m_items.push_back(item); }
  IMapResExt* GetResource(uint32 kind);
  uint32 GetResourceCount() const { return m_resources.size(); }

  bool UpdateVisibility(float altitude);
  bool Culling();
  bool Render();
  bool CollectLabels(IMapResExtLabels* labels);
  bool QueryAt(const recti& area, TMapResExtLandmarks& results);
  void CursorMoved(bool all);
  bool UpdateAlarms(uint32 arg);
  // The landmark alarms of an alarm check; nothing without a current map.
  void SearchAlarms(ILandmarkAlarmSearch& check);
  // Picking for the info tool: whether a resource picks, and the landmark
  // items a pick rectangle (1/32 map units) finds, best first (the first
  // one's pick number becomes pickNumber).
  bool CanPick();
  void Pick(const recti& pickRect, const recti* namesRect, const recti* defaultIconRect, int32 pickNumber,
            tq7std::vector<CLandmarkItem*>& out);
  bool UpdateFollowedRoute();
  bool Refresh();
  // A new language: every resource drops its caches (they load again with
  // the language at hand) and the extension items refresh.
  bool ReloadAll() { return Refresh(); }
  void ResetDatasets(bool items);
  void NotifyDatasets();
  // Every resource's open database is closed: the counterpart of Init.
  void CloseDatabases();
  void OnContextReset() override { ContextReset(); }
  bool ContextReset();
  bool SaveState(TMapResExtSettings& record, uint32 flag);
  bool RestoreState(const TMapResExtSettings& record);
  void ForgetState(const TMapResExtSettings& record);

 private:
  template <typename F>
  bool FirstFailure(bool activeOnly, F f);

  IMapResExtScene* m_pScene;
  tq7std::vector<IMapResExt*> m_resources;
  tq7std::vector<IDatabaseItem*> m_items;
  tq7POffscreen m_picture;
};
