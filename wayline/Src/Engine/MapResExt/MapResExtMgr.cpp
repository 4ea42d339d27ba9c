/*
 * Owns the map resources and passes scene, label, search, alarm and settings calls on to them.
 * UpdateVisibility reaches hidden resources too and settles which are active; culling, drawing,
 * label collection and area queries then visit only the active ones, in the order of registration.
 * Those passes stop at the first failure, while cache release and settings calls visit every
 * resource and combine the results.
 */
#include "Engine/MapResExt/MapResExtMgr.h"

#include "Engine/MapResExt/Buildings.h"
#include "Engine/Landmarks/LandmarkRes.h"

CMapResExtMgr::~CMapResExtMgr() {
  for (uint32 i = 0; i < m_resources.size(); ++i) delete m_resources[i];
  m_resources.clear();
  m_picture.Destroy();
}

// Takes ownership at once: if the list cannot grow, the resource is deleted here and the caller
// must not touch it again.
bool CMapResExtMgr::AddResource(IMapResExt* resource) {
  if (!resource) return false;
  resource->SetScene(m_pScene);
  if (!m_resources.push_back(resource)) {
    delete resource;
    return false;
  }
  return true;
}

bool CMapResExtMgr::Init() {
  IMapResExt* made[2] = {new CBuildings(), new CLandmarkRes()};
  for (int32 i = 0; i < 2; ++i) {
    IMapResExt* r = made[i];
    // The scene is set before Init so that Init can already use it; AddResource sets the same one
    // again.
    if (r) r->SetScene(m_pScene);
    if (!r || !r->Init()) {
      delete r;
      // At i = 0 the second resource is not yet in the list and must be deleted here. At i = 1 the
      // first already belongs to the list, which the destructor frees.
      if (i == 0) delete made[1];
      return false;
    }
    if (!AddResource(r)) {
      if (i == 0) delete made[1];
      return false;
    }
  }
  return true;
}

IMapResExt* CMapResExtMgr::GetResource(uint32 kind) {
  for (uint32 i = 0; i < m_resources.size(); ++i)
    if (m_resources[i]->GetKind() == kind) return m_resources[i];
  return nullptr;
}

template <typename F>
bool CMapResExtMgr::FirstFailure(bool activeOnly, F f) {
  for (uint32 i = 0; i < m_resources.size(); ++i) {
    if (activeOnly && !m_resources[i]->IsActive()) continue;
    if (!f(m_resources[i])) return false;
  }
  return true;
}

bool CMapResExtMgr::UpdateVisibility(float altitude) {
  // Not limited to active resources, since a hidden one could otherwise never be turned visible
  // again by the altitude.
  return FirstFailure(false, [&](IMapResExt* r) { return r->UpdateVisibility(altitude); });
}

bool CMapResExtMgr::Culling() {
  recti view;
  if (m_pScene) m_pScene->GetViewRect(view);
  return FirstFailure(true, [&](IMapResExt* r) {
    // The result is ignored because the default PrepareCulling returns false, which is no reason
    // to stop the pass.
    r->PrepareCulling();
    return r->Culling(m_pScene, view);
  });
}

bool CMapResExtMgr::Render() {
  return FirstFailure(true, [&](IMapResExt* r) { return r->Render(m_pScene); });
}

bool CMapResExtMgr::CollectLabels(IMapResExtLabels* labels) {
  return FirstFailure(true, [&](IMapResExt* r) { return r->CollectLabels(labels); });
}

bool CMapResExtMgr::QueryAt(const recti& area, TMapResExtLandmarks& results) {
  // A resource without area search counts as a success, so the query goes on to the next one.
  return FirstFailure(true, [&](IMapResExt* r) { return !r->SupportsAreaSearch() || r->SearchItems(area, results); });
}

void CMapResExtMgr::CursorMoved(bool all) {
  for (uint32 i = 0; i < m_resources.size(); ++i) m_resources[i]->ReleaseItems(all);
}

bool CMapResExtMgr::UpdateAlarms(uint32 arg) {
  if (!m_pScene || !m_pScene->HasCurrentMap()) return true;
  // Kind 2 handles its alarms before kind 1, whatever their order in the list; a kind that is not
  // registered is passed over.
  if (IMapResExt* r = GetResource(2)) r->ProcessAlarms(arg);
  if (IMapResExt* r = GetResource(1)) r->ProcessAlarms(arg);
  return true;
}

void CMapResExtMgr::SearchAlarms(ILandmarkAlarmSearch& check) {
  if (!m_pScene || !m_pScene->HasCurrentMap()) return;
  for (uint32 i = 0; i < m_resources.size(); ++i) m_resources[i]->SearchAlarms(check);
}

bool CMapResExtMgr::CanPick() {
  // The cast relies on kKind being used by no other resource class, as GetResource compares only
  // the number.
  auto* res = static_cast<CLandmarkRes*>(GetResource(CLandmarkRes::kKind));
  return res && res->IsActive() && res->CanPick();
}

void CMapResExtMgr::Pick(const recti& pickRect, const recti* namesRect, const recti* defaultIconRect, int32 pickNumber,
                         tq7std::vector<CLandmarkItem*>& out) {
  auto* res = static_cast<CLandmarkRes*>(GetResource(CLandmarkRes::kKind));
  ILandmarkDisplayHost* host = m_pScene ? m_pScene->GetLandmarkDisplay() : nullptr;
  if (!res || !res->IsActive() || !host) return;
  std::vector<CLandmarkItem*> found;
  res->Pick(*host, pickRect, namesRect, defaultIconRect, pickNumber, found);
  // Hits are appended, so entries already in out stay.
  for (CLandmarkItem* item : found) out.push_back(item);
}

// The scene answers -1 without a navigation service, hence the test for exactly 1.
bool CMapResExtMgr::UpdateFollowedRoute() { return m_pScene && m_pScene->RefreshFollowedRoute() == 1; }

bool CMapResExtMgr::Refresh() {
  bool ok = true;
  for (uint32 i = 0; i < m_resources.size(); ++i) {
    // The call comes first in the expression so that an earlier failure does not skip this
    // resource.
    ok = m_resources[i]->ReleaseCaches() && ok;
  }
  for (uint32 i = 0; i < m_items.size(); ++i) m_items[i]->Refresh();
  return ok;
}

void CMapResExtMgr::ResetDatasets(bool items) {
  for (uint32 i = 0; i < m_resources.size(); ++i) {
    m_resources[i]->ResetDatasets(0);
    // Refresh follows the reset of the same resource's entries and datasets; resources without a
    // dataset list are only reset.
    if (IDatabaseItem* db = m_resources[i]->GetDatabaseItem()) db->Refresh();
  }
  if (items)
    for (uint32 i = 0; i < m_items.size(); ++i) m_items[i]->Refresh();
}

void CMapResExtMgr::NotifyDatasets() {
  for (uint32 i = 0; i < m_resources.size(); ++i)
    if (IDatabaseItem* db = m_resources[i]->GetDatabaseItem()) db->RegisterDatasets();
}

bool CMapResExtMgr::ContextReset() {
  CBuildings* b = static_cast<CBuildings*>(GetResource(CBuildings::kKind));
  // Without a buildings resource there is nothing to reset, which counts as success.
  return !b || b->OnContextReset();
}

bool CMapResExtMgr::SaveState(TMapResExtSettings& record, uint32 flag) {
  bool ok = true;
  for (uint32 i = 0; i < m_resources.size(); ++i) ok = m_resources[i]->SaveSettings(record, flag) && ok;
  return ok;
}

bool CMapResExtMgr::RestoreState(const TMapResExtSettings& record) {
  bool ok = true;
  for (uint32 i = 0; i < m_resources.size(); ++i) ok = m_resources[i]->LoadSettings(record) && ok;
  return ok;
}

// The resources of this system keep no state per saved record.
void CMapResExtMgr::ForgetState(const TMapResExtSettings&) {}

void CMapResExtMgr::CloseDatabases() {
  for (uint32 i = 0; i < m_resources.size(); ++i)
    if (IDatabaseItem* db = m_resources[i]->GetDatabaseItem()) db->Close();
}
