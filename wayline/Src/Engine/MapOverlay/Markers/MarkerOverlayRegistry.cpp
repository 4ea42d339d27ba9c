/*
 * Shares one manager per overlay among the collections that show it, counting users so that the
 * last release shuts the manager down. A collection holds managers by position and takes and
 * returns them through the engine's registry, looked up at each call. The map service collection
 * adds a second step: while its service is current, the managers' quadtrees are also in the scene.
 * Adding therefore acquires first and attaches second, and removing detaches first and releases
 * second.
 */
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"

#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapOverlay/Markers/OnlineMarkerOverlayManager.h"
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"

// ---------------------------------------------------------------------------
// Registry

CMarkerOverlayRegistry* CMarkerOverlayRegistry::Get() {
  CEngine* engine = CStaticData::GetEngine();
  return engine ? engine->GetOverlays() : nullptr;
}

CMarkerOverlayRegistry::~CMarkerOverlayRegistry() {
  while (m_Entries.size()) {
    // The entry is copied out and popped before Shutdown, so the list no longer holds this manager
    // while it shuts down. The loop reads the size afresh on each pass. User counts are ignored
    // here.
    CMarkerOverlayManagerPtr manager = m_Entries.back().m_OverlayPtr;
    m_Entries.pop_back();
    if (manager) manager->Shutdown();
  }
}

CMarkerOverlayManagerPtr CMarkerOverlayRegistry::Acquire(uintptr_t key) {
  for (uint32 i = 0; i < m_Entries.size(); ++i) {
    TMarkerOverlayEntry& e = m_Entries[i];
    // Overlay addresses and online ids are compared in the same list, as plain numbers.
    if (e.m_Key != key) continue;
    TQ7_ASSERT_TEXT(e.m_References > 0, "(*it).m_References > 0");
    ++e.m_References;
    return e.m_OverlayPtr;
  }
  return CMarkerOverlayManagerPtr();
}

CMarkerOverlayManagerPtr CMarkerOverlayRegistry::AcquireLocal(tq7Api::IMarkerOverlay* overlay) {
  const uintptr_t key = reinterpret_cast<uintptr_t>(overlay);
  CMarkerOverlayManagerPtr manager = Acquire(key);
  if (manager) return manager;
  // Reached only when no entry has this key, so AddEntry cannot make a second one for the overlay.
  return AddEntry(key, [overlay] { return CMarkerOverlayManager::Create(overlay); });
}

template <typename Make>
CMarkerOverlayManagerPtr CMarkerOverlayRegistry::AddEntry(uintptr_t key, const Make& make) {
  TMarkerOverlayEntry entry;
  entry.m_Key = key;
  entry.m_References = 1;
  // The slot is taken before the manager is made. If memory runs out here, there is no manager yet
  // that would need a Shutdown.
  if (!m_Entries.push_back(entry)) {
    m_Entries.clear_failed();
    return CMarkerOverlayManagerPtr();
  }
  // While make runs, the new entry is last in the list with a null manager. The pop_back and
  // back() below rely on make leaving the list's end as it was.
  CMarkerOverlayManagerPtr manager = make();
  if (!manager) {
    m_Entries.pop_back();
    return manager;
  }
  m_Entries.back().m_OverlayPtr = manager;
  return manager;
}

CMarkerOverlayManagerPtr CMarkerOverlayRegistry::AcquireOnline(tq7Api::IMarkerOverlayInfo* info) {
  TQ7_ASSERT_TEXT(info, "overlay");
  if (!info) return CMarkerOverlayManagerPtr();
  // Only the id is taken from info. The manager is built from the client's own list entry, so an
  // overlay missing from that list gives null.
  const uint16 id = info->GetId();
  CMarkerOverlayManagerPtr manager = Acquire(id);
  if (manager) return manager;
  CEngine* engine = CStaticData::GetEngine();
  OverlaysOffboard* client = engine ? engine->GetOverlaysOffboard() : nullptr;
  TQ7_ASSERT_TEXT(client, "overlaysOffboard");
  if (!client) return manager;
  OverlaysOffboard::OverlayInfo entry;
  if (!client->FindOverlayInfo(id, &entry)) return manager;
  return AddEntry(id, [&entry] { return COnlineMarkerOverlayManager::Create(entry); });
}

void CMarkerOverlayRegistry::Release(const CMarkerOverlayManagerPtr& manager) {
  if (!manager) return;
  for (uint32 i = 0; i < m_Entries.size(); ++i) {
    TMarkerOverlayEntry& e = m_Entries[i];
    // The search goes by manager and not by key, so callers need not remember which kind of
    // overlay they hold. A manager that is not in the list changes nothing.
    if (e.m_OverlayPtr != manager) continue;
    TQ7_ASSERT_TEXT(e.m_References > 0, "(*it).m_References > 0");
    if (e.m_References > 0) --e.m_References;
    if (e.m_References == 0) {
      // The copy keeps the manager alive past erase, which destroys the entry that e refers to.
      // With two collections sharing an overlay, the first Release takes the count from 2 to 1,
      // and the second takes it to 0 and gets here.
      CMarkerOverlayManagerPtr last = e.m_OverlayPtr;
      m_Entries.erase(i);
      last->Shutdown();
    }
    return;
  }
}

void CMarkerOverlayRegistry::ResetAll() {
  for (uint32 i = 0; i < m_Entries.size(); ++i) {
    TMarkerOverlayEntry& e = m_Entries[i];
    TQ7_ASSERT_TEXT(e.m_OverlayPtr.get(), "(*it).m_OverlayPtr.get()");
    if (e.m_OverlayPtr) e.m_OverlayPtr->Reset();
  }
}

void CMarkerOverlayRegistry::UpdateOverlayInfos(const TOverlaysList& list) {
  for (uint32 i = 0; i < m_Entries.size(); ++i) {
    TMarkerOverlayEntry& e = m_Entries[i];
    TQ7_ASSERT_TEXT(e.m_OverlayPtr.get(), "(*it).m_OverlayPtr.get()");
    if (!e.m_OverlayPtr) continue;
    const uint32 id = e.m_OverlayPtr->GetOverlayId();
    // The first list entry with the manager's id is used and later ones are ignored. A manager
    // whose overlay is not listed keeps the information it has.
    for (const CMarkerOverlayInfo& info : list) {
      if (info.GetId() != id) continue;
      e.m_OverlayPtr->UpdateOverlayInfo(info);
      break;
    }
  }
}

// ---------------------------------------------------------------------------
// Collection

CMarkerOverlayCollectionBase::~CMarkerOverlayCollectionBase() {
  CMarkerOverlayRegistry* registry = CMarkerOverlayRegistry::Get();
  while (m_Overlays.size()) {
    CMarkerOverlayManagerPtr manager = m_Overlays.back();
    m_Overlays.pop_back();
    // Without a registry the references are simply dropped and no Shutdown is called from here.
    if (registry) registry->Release(manager);
  }
}

// The null info is what makes AddManager choose the local route.
int CMarkerOverlayCollectionBase::AddOverlay(tq7Api::IMarkerOverlay* overlay) { return AddManager(overlay, nullptr); }

int CMarkerOverlayCollectionBase::AddOnlineOverlay(tq7Api::IMarkerOverlayInfo* info) {
  TQ7_ASSERT_TEXT(info, "overlay");
  if (!info) return -14;
  // Checked before a manager is acquired, so a refused overlay leaves the registry's counts as
  // they were.
  if (IndexOf(info->GetId()) >= 0) return -5;
  return AddManager(nullptr, info);
}

int CMarkerOverlayCollectionBase::AddManager(tq7Api::IMarkerOverlay* overlay, tq7Api::IMarkerOverlayInfo* info) {
  // An empty place is added first, for the same reason as in AddEntry: once a manager has been
  // acquired nothing can fail, so no path has to release it again.
  if (!m_Overlays.push_back(CMarkerOverlayManagerPtr())) {
    m_Overlays.clear_failed();
    return -14;
  }
  CMarkerOverlayRegistry* registry = CMarkerOverlayRegistry::Get();
  CMarkerOverlayManagerPtr manager;
  if (registry) manager = info ? registry->AcquireOnline(info) : registry->AcquireLocal(overlay);
  if (!manager) {
    m_Overlays.pop_back();
    return -14;
  }
  m_Overlays.back() = manager;
  return 0;
}

CMarkerOverlayManagerPtr CMarkerOverlayCollectionBase::GetManagerAt(int index) const {
  // The sign is tested before the cast, since -1 as uint32 would be 4294967295.
  if (index < 0 || uint32(index) >= m_Overlays.size()) return CMarkerOverlayManagerPtr();
  return m_Overlays[uint32(index)];
}

tq7Api::IMarkerOverlayInfo* CMarkerOverlayCollectionBase::GetOverlayInfo(int index) {
  CMarkerOverlayManagerPtr manager = GetManagerAt(index);
  return manager && manager->GetOverlay() ? manager->GetOverlay()->GetInfo() : nullptr;
}

int CMarkerOverlayCollectionBase::IndexOf(uint32 id) const {
  for (uint32 i = 0; i < m_Overlays.size(); ++i) {
    const CMarkerOverlayManagerPtr& m = m_Overlays[i];
    // Empty places are skipped, so an index returned from here leads to a manager that is not
    // null. The tile requests below call through GetManagerAt without a test because of this.
    if (m && m->GetOverlayId() == id) return int(i);
  }
  return -1;
}

tq7Api::IMarkerOverlayInfo* CMarkerOverlayCollectionBase::GetOverlayInfoById(uint32 id) {
  const int index = IndexOf(id);
  return index < 0 ? nullptr : GetOverlayInfo(index);
}

int CMarkerOverlayCollectionBase::RemoveOverlay(int index) {
  if (index < 0 || uint32(index) >= m_Overlays.size()) return -12;
  CMarkerOverlayRegistry* registry = CMarkerOverlayRegistry::Get();
  // Tested before erase, so that a failure with -1 leaves the collection unchanged.
  if (!registry) return -1;
  CMarkerOverlayManagerPtr manager = m_Overlays[uint32(index)];
  m_Overlays.erase(uint32(index));
  registry->Release(manager);
  return 0;
}

int CMarkerOverlayCollectionBase::RemoveOverlayById(uint32 id) {
  const int index = IndexOf(id);
  // RemoveOverlay is virtual: for a map service's collection this call also takes the overlay out
  // of the scene.
  return index < 0 ? -12 : RemoveOverlay(index);
}

int CMarkerOverlayCollectionBase::RequestTilesForCountries(uint32 id, const tq7Api::IList<tq7Api::IString>* countries,
                                                           tq7Api::IProgressListener* listener) {
  const int index = IndexOf(id);
  return index < 0 ? -11 : GetManagerAt(index)->RequestTilesForCountries(countries, listener);
}

int CMarkerOverlayCollectionBase::RequestTilesForInstalledCountries(uint32 id, tq7Api::IProgressListener* listener) {
  const int index = IndexOf(id);
  return index < 0 ? -11 : GetManagerAt(index)->RequestTilesForInstalledCountries(listener);
}

// ---------------------------------------------------------------------------
// A map service's collection

namespace {
COverlayQuadtreesManager* SceneOverlays() {
  CSceneMgr* scene = CStaticData::GetSceneMgr();
  return scene ? scene->GetMapOverlays() : nullptr;
}
void RequestRedraw() {
  if (CSceneMgr* scene = CStaticData::GetSceneMgr()) scene->SetRedrawFlags(3);
}
}  // namespace

CMapServiceMarkerOverlayCollection::~CMapServiceMarkerOverlayCollection() {
  // This runs before the base destructor gives the managers back, so they are detached while the
  // collection still holds them.
  const bool current = IsCurrent();
  for (uint32 i = 0; i < m_Overlays.size(); ++i)
    if (m_Overlays[i]) m_Overlays[i]->DetachFromScene(current);
}

bool CMapServiceMarkerOverlayCollection::IsCurrent() const { return m_MapService && m_MapService->IsCurrent(); }

void CMapServiceMarkerOverlayCollection::Attach(const CMarkerOverlayManagerPtr& manager) {
  COverlayQuadtreesManager* overlays = SceneOverlays();
  // The quadtree is added only once EnsureQuadtree has succeeded. A missing scene or a null
  // manager makes this a no-op.
  if (manager && overlays && manager->EnsureQuadtree()) overlays->AddQuadtree(manager->GetQuadtree());
}

int CMapServiceMarkerOverlayCollection::AttachAdded(int result) {
  // For a service that is not current nothing is attached now; AttachOverlays does it for the
  // whole collection later.
  if (result != 0 || !IsCurrent()) return result;
  // A successful add always puts the new manager last, so back() is the one just added.
  Attach(m_Overlays.back());
  RequestRedraw();
  return result;
}

int CMapServiceMarkerOverlayCollection::AddOverlay(tq7Api::IMarkerOverlay* overlay) {
  return AttachAdded(CMarkerOverlayCollectionBase::AddOverlay(overlay));
}

int CMapServiceMarkerOverlayCollection::AddOnlineOverlay(tq7Api::IMarkerOverlayInfo* info) {
  return AttachAdded(CMarkerOverlayCollectionBase::AddOnlineOverlay(info));
}

int CMapServiceMarkerOverlayCollection::RemoveOverlay(int index) {
  // The base class makes the same two tests, but they must come first here: otherwise an overlay
  // could be detached from the scene and then stay in the collection.
  if (index < 0 || uint32(index) >= m_Overlays.size()) return -12;
  if (!CMarkerOverlayRegistry::Get()) return -1;
  CMarkerOverlayManagerPtr manager = m_Overlays[uint32(index)];
  if (manager && m_MapService && m_MapService->HasRenderingContext() && m_MapService->viewState) {
    // Detached from the service's own view: its labels and its picks.
    CMapServiceScope scope(m_MapService);
    manager->DetachFromScene(true);
  } else if (manager) {
    manager->DetachFromScene(IsCurrent());
  }
  // Comes after the detaching, because the release inside may be the last one and shut the manager
  // down.
  const int result = CMarkerOverlayCollectionBase::RemoveOverlay(index);
  RequestRedraw();
  return result;
}

void CMapServiceMarkerOverlayCollection::AttachOverlays() {
  for (uint32 i = 0; i < m_Overlays.size(); ++i) Attach(m_Overlays[i]);
}

void CMapServiceMarkerOverlayCollection::DetachOverlays() {
  COverlayQuadtreesManager* overlays = SceneOverlays();
  if (!overlays) return;
  // The managers stay in m_Overlays, so AttachOverlays can put them back. One without a quadtree
  // is skipped, and none is made just to be removed.
  for (uint32 i = 0; i < m_Overlays.size(); ++i)
    if (m_Overlays[i] && m_Overlays[i]->GetQuadtree()) overlays->RemoveQuadtree(m_Overlays[i]->GetQuadtree());
}
