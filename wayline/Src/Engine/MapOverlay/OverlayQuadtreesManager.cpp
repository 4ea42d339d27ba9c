/*
 * Walks the registered quadtrees for each per-frame, touch, alarm and timer step, and carries on
 * past a quadtree that fails, so that the result only tells that some step failed. Culling also
 * sets the timer that OnTimer answers, at the smallest interval the owners ask for. Beside the
 * quadtrees it keeps a sorted list of country indices, which the lookup relies on, and decides for
 * the storage which cached tile files go. Init comes first, since the destructor gives back what
 * it registered.
 */
#include "Engine/MapOverlay/OverlayQuadtreesManager.h"

#include <algorithm>

#include "Engine/Camera/3DCamera.h"

#include "Platform/Files/FileUtils.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"
#include "Platform/stl/heap_sort.h"

COverlayQuadtreesManager::~COverlayQuadtreesManager() {
  Stop();
  if (m_pStorage) m_pStorage->UnregisterStorage(this);
  // The lists are emptied while the manager still counts as a user of the reference pool; its use
  // is given up last.
  m_Quadtrees.clear();
  m_OnlinePoiCountries.clear();
  if (m_poolUser) TSharedPtrRefAllocator_Overlay::RemoveUser();
}

bool COverlayQuadtreesManager::Init(COnlineDataStorage* storage) {
  // Only the first storage is registered; calling again with another one changes nothing.
  if (storage && !m_pStorage) {
    storage->RegisterExtension(u"*.tile");
    storage->RegisterStorage(this);
    m_pStorage = storage;
  }
  if (!m_poolUser) {
    if (!TSharedPtrRefAllocator_Overlay::AddUser()) return false;
    m_poolUser = true;
  }
  return true;
}

// Adding a quadtree twice succeeds and keeps one entry, which is why RemoveQuadtree can stop at
// its first match.
bool COverlayQuadtreesManager::AddQuadtree(const COverlayQuadtreePtr& quadtree) {
  if (!quadtree) return false;
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i)
    if (m_Quadtrees[i] == quadtree) return true;
  if (!m_Quadtrees.push_back(quadtree)) {
    // Takes back the list's failed state, so one failed growth does not spoil later additions.
    m_Quadtrees.clear_failed();
    return false;
  }
  return true;
}

void COverlayQuadtreesManager::RemoveQuadtree(const COverlayQuadtreePtr& quadtree) {
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i) {
    if (m_Quadtrees[i] == quadtree) {
      m_Quadtrees.erase(m_Quadtrees.begin() + i);
      return;
    }
  }
}

bool COverlayQuadtreesManager::Culling(bool& flag, const CMapController* controller) {
  bool ok = true;
  // kNoTimer is the largest uint32, so it doubles as the start of the minimum: intervals of 500,
  // kNoTimer and 200 give 200.
  uint32 period = kNoTimer;
  // a quadtree's owner may remove it while culling: walk a copy
  tq7std::vector<COverlayQuadtreePtr> quadtrees(m_Quadtrees);
  for (uint32 i = 0; i < quadtrees.size(); ++i) {
    if (!quadtrees[i]->Culling(flag, controller)) {
      tq7PAString name(quadtrees[i]->m_QuadtreeName);
      tq7PLogRecord::Begin(TQ7_LOG_ERROR, "bool COverlayQuadtreesManager::Culling(bool &)", __FILE__, __LINE__, "E")
          .Write("Culling failed for quadtree %s", name.GetString());
      ok = false;
    }
  }
  for (uint32 i = 0; i < quadtrees.size(); ++i) {
    const IQuadtreeCustomizationPtr& owner = quadtrees[i]->GetCustomization();
    const uint32 interval = owner ? owner->GetTimerInterval() : kNoTimer;
    if (interval < period) period = interval;
  }
  if (period != kNoTimer) {
    Stop();
    Start(period, 0, 0);
    m_timerPeriod = period;
  }
  return ok;
}

bool COverlayQuadtreesManager::DrawItems(const TOverlayDrawContext& draw) {
  bool ok = true;
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i)
    if (!m_Quadtrees[i]->DrawItems(draw)) ok = false;
  return ok;
}

bool COverlayQuadtreesManager::AddLabels(IOverlayLabelTarget& labels, const TOverlayLabelView& view) {
  bool ok = true;
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i)
    if (!m_Quadtrees[i]->AddLabels(labels, view)) ok = false;
  return ok;
}

// With a pick radius of 20, a touch at (100, 200) gives the corners (80, 180) to (120, 220). Each
// is projected to the ground, and the box is the upright rectangle around the projected points, so
// in a turned or tilted view it covers more than the square itself.
bool COverlayQuadtreesManager::Pick(IOverlaySelection* selection, const vec2i& screen, const C3DCamera& camera) {
  bool ok = true;
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i) {
    const IQuadtreeCustomizationPtr& owner = m_Quadtrees[i]->GetCustomization();
    if (!owner) continue;
    // The pick square's corners on the ground, in camera units.
    const float r = float(owner->GetPickRadius());
    const vec2 corners[4] = {vec2(screen.x - r, screen.y - r), vec2(screen.x + r, screen.y - r),
                             vec2(screen.x + r, screen.y + r), vec2(screen.x - r, screen.y + r)};
    recti box;
    bool any = false;
    for (const vec2& c : corners) {
      vec2i w;
      // A corner that cannot be projected is left out; the box then spans the remaining ones.
      if (!camera.TransformToWorldS(c, w, 0.f)) continue;
      // The first projected corner seeds the box, otherwise the minimum and maximum would start
      // from an unrelated value.
      if (!any) box = recti(w.x, w.y, w.x, w.y), any = true;
      box.left = std::min(box.left, w.x), box.right = std::max(box.right, w.x);
      box.top = std::min(box.top, w.y), box.bottom = std::max(box.bottom, w.y);
    }
    // No corner on the ground means nothing to pick here, which does not count as a failure.
    if (!any) continue;
    if (!m_Quadtrees[i]->Pick(selection, box, camera.GetMode())) ok = false;
  }
  return ok;
}

void COverlayQuadtreesManager::BeginIconsPass() {
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i)
    if (const IQuadtreeCustomizationPtr& owner = m_Quadtrees[i]->GetCustomization()) owner->BeginIconsPass();
}

bool COverlayQuadtreesManager::RequestMissingData() {
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i)
    if (const IQuadtreeCustomizationPtr& owner = m_Quadtrees[i]->GetCustomization()) owner->RequestMissingData();
  return true;
}

void COverlayQuadtreesManager::Reset(IMarkerOverlayResets* registry) {
  TQ7_ASSERT_TEXT(registry != nullptr, "overlaysManager != NULL");
  // Without a registry only this call is skipped; the quadtrees are still reset.
  if (registry) registry->ResetAll();
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i) m_Quadtrees[i]->Reset();
}

void COverlayQuadtreesManager::CollectAreaTiles(IOverlayAlarmQuery& query, IOverlayAlarmContext& context) {
  for (uint32 i = 0; i < m_Quadtrees.size(); ++i) m_Quadtrees[i]->CollectAreaTiles(query, context);
}

void COverlayQuadtreesManager::OnTimer() {
  // Walks a copy for the same reason as Culling: the calls below reach the owners, which may
  // change the list.
  tq7std::vector<COverlayQuadtreePtr> quadtrees(m_Quadtrees);
  for (uint32 i = 0; i < quadtrees.size(); ++i) {
    quadtrees[i]->UpdateLoadedTiles();
    if (const IQuadtreeCustomizationPtr& owner = quadtrees[i]->GetCustomization()) owner->RequestMissingData();
  }
}

void COverlayQuadtreesManager::SetOnlinePoiCountries(uint32 version, const uint32* codes, uint32 count) {
  m_OnlinePoiVersion = version;
  if (!codes) return;
  // Built aside and swapped in at the end, so when the list cannot grow the previous countries
  // stay.
  tq7std::vector<uint32> indices;
  for (uint32 i = 0; i < count; ++i) {
    // Rows start at 1 because 0 ends the lists given to IsOnlinePoiCountry and could never be
    // looked up.
    for (int32 row = 1; row < int32(kCountryRows); ++row) {
      const char* iso = CountryIso3FromIndex(row);
      if (!iso || !iso[0] || !iso[1] || !iso[2]) continue;
      // The first letter goes into the lowest byte: "DEU" becomes 0x554544. A code with a nonzero
      // top byte matches no row and is dropped.
      const uint32 packed = uint32(uint8(iso[0])) | uint32(uint8(iso[1])) << 8 | uint32(uint8(iso[2])) << 16;
      if (packed == (codes[i] & 0xFFFFFFu) && (codes[i] >> 24) == 0) {
        if (!indices.push_back(uint32(row))) return;
        break;
      }
    }
  }
  // IsOnlinePoiCountry searches by halves and needs ascending order; duplicates do no harm to it.
  tq7std::heap_sort(indices, [](uint32 a, uint32 b) { return a < b; });
  m_OnlinePoiCountries.swap(indices);
}

bool COverlayQuadtreesManager::IsOnlinePoiCountry(const uint8* countries) const {
  if (!countries) return false;
  for (const uint8* c = countries; *c; ++c) {
    uint32 lo = 0, hi = m_OnlinePoiCountries.size();
    // Finds the first entry not below the index. With {3, 7, 12} and 7: mid 1 sets hi to 1, mid 0
    // sets lo to 1, and entry 1 matches.
    while (lo < hi) {
      const uint32 mid = (lo + hi) / 2;
      if (m_OnlinePoiCountries[mid] < *c)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo < m_OnlinePoiCountries.size() && m_OnlinePoiCountries[lo] == *c) return true;
  }
  return false;
}

bool COverlayQuadtreesManager::CleanUpFile(const tq7PWString& path, bool& keep) {
  const int32 slash = path.ReverseFind(u'/');
  // "overlay." has to be in the file name, after the last slash, while ".tile" may be followed by
  // more, which also catches partial downloads: "a/overlay.5.tile.tmp" matches. A path without a
  // slash is kept.
  if (slash >= 0 && path.FindString(u"overlay.", slash + 1) >= 0 && path.FindString(u".tile", 0) >= 0) {
    tq7PFiles::DeleteFile(path.GetString());
    keep = false;
    return true;
  }
  keep = true;
  return false;
}

bool COverlayQuadtreesManager::CanDeleteFile(const tq7PWString& name, bool* cont) {
  bool keep = true;
  const bool deleted = CleanUpFile(name, keep);
  if (cont) *cont = keep;
  return deleted;
}
