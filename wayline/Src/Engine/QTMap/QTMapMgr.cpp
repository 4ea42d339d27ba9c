// The map manager's frame: culling of the visible tiles with their content
// jobs on the platform thread pool, their release, and the questions of the
// map and navigation services about them.
#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/AreasVBO.h"
#include "Engine/MapRes/LinksVBO.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/BlockAlloc.h"
#include "Platform/Logger.h"
#include "Platform/TQ7Platform.h"
#include "Platform/ThreadsPool.h"
#include "Platform/stl/heap_sort.h"
#include "Platform/stl_bind.h"

namespace {
enum : uint16 {
  kRM_Visible = 0x0001,
  kRM_Areas = 0x0002,
  kRM_Roads = 0x0004,
  kRM_Nodes = 0x0008,
  kRM_Secondary = 0x0010,
  kRM_All = 0x003F | 0x0400,
};
enum { kAreaGroup = 3, kSecondaryLayer = 16, kRouteGroup = 1, kRouteLayer = 4, kArrowGroup = 5, kArrowLayer = 2 };

void GiveBlocksBack() {
  if (tq7PBlockAllocMgr* mgr = tq7Platform::GetBlockAllocMgr()) mgr->Trim(0.3f, 0);
}
}  // namespace

CQTMapMgr::~CQTMapMgr() {
  TellClosing();
  DestroyTraffic();
  GiveBlocksBack();
}

bool CQTMapMgr::CreateTraffic() {
  if (m_pTrafficManager) return true;
  m_pTrafficManager = CTrafficManager::Create(this);
  if (!m_pTrafficManager) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error creating traffic for map %d", int32(GetMapId()));
    return false;
  }
  return true;
}

void CQTMapMgr::ClearTrafficOverlay() {
  if (m_pTrafficManager) m_pTrafficManager->ResetTiles();
}

void CQTMapMgr::DestroyTraffic() {
  CTrafficManager* manager = m_pTrafficManager;
  m_pTrafficManager = nullptr;
  CTrafficManager::Destroy(manager);
}

bool CQTMapMgr::Render(IVBOScene* scene, float cameraAltitude, bool lowRoadsOff) {
  if (!scene || m_visible.empty()) return true;
  CQTreeNode* const* nodes = m_visible.data();
  const int32 count = int32(m_visible.size());
  if (!scene->IsSatelliteShown() && !CAreasVBO::RenderAreas(scene, nodes, count)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Areas rendering failed!");
    return false;
  }
  if (!(lowRoadsOff && cameraAltitude <= 6.25f) && !CLinksVBO::RenderLinks(scene, nodes, count)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Links rendering failed!");
    return false;
  }
  // a failure of the city models does not stop the frame
  if (!scene->RenderCityModels()) TQ7_LOG(TQ7_LOG_ERROR, "3D city models rendering failed!");
  if (scene->IsOnlineConnected())
    for (CQTreeNode* n : m_visible)
      if (!n->IsHeaderRead()) n->DrawPlaceholder(scene, this);
  if (IsDebugDrawing())
    for (CQTreeNode* n : m_visible) n->DrawOutline(scene, kDebugOutlineColour);
  return true;
}

void CQTMapMgr::RenderStreetDirections(IStreetArrowCanvas* canvas, uint32 firstClass, uint32 lastClass) {
  CMapScene* scene = GetScene();
  if (!canvas || (scene && !scene->GetLayerVisibility(kArrowGroup, kArrowLayer))) return;
  canvas->SetColour(scene ? scene->GetLayerColor(kArrowGroup, kArrowLayer, 1) : 0);
  canvas->Begin(16);
  for (uint32 cls = firstClass; cls <= lastClass && cls < CRoaTileData::kClasses; ++cls)
    for (CQTreeNode* n : m_visible) {
      CRoaTileData* roads = n->GetRoads();
      if (!(n->GetStatus() & kRM_Roads) || !roads) continue;
      for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
        CLink& l = roads->GetLinks(cls)[i];
        if (l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) canvas->DrawArrows(l, uint8(cls));
      }
    }
  canvas->Flush();
}

uint32 CQTMapMgr::ReadVisibleTiles(uint32 limit) {
  uint32 read = 0;
  for (uint32 i = 0; i < m_visible.size() && read < limit; ++i) {
    CQTreeNode* n = m_visible[i];
    if (n->IsHeaderRead() || (n->GetStatus() & kTS_Pending)) continue;
    CQTreeNode* same = GetNode(n->GetTileId(), true, false);
    if (same && same->IsHeaderRead()) ++read;
  }
  return read;
}

bool CQTMapMgr::RequestMissingTiles() {
  TQTNodeVector nodes, secondary;
  for (CQTreeNode* n : m_missing)
    if (!(n->GetStatus() & kTS_Pending) && !n->IsHeaderRead() && !nodes.push_back(n)) return false;
  for (CQTreeNode* n : m_missingSecondary)
    if (!(n->GetStatus() & kTS_SecondaryPending) && !secondary.push_back(n)) return false;
  return DownloadTiles(&nodes, &secondary, false, false);
}

bool CQTMapMgr::Culling(bool& allLoaded, const CMapController& view) {
  if (m_suspended) return true;
  CMapScene* scene = GetScene();
  const bool secondary = !scene || scene->GetLayerVisibility(kAreaGroup, kSecondaryLayer);
  m_previous = m_visible;
  for (CQTreeNode* n : m_previous) n->ClearStatus(kRM_All);
  m_visible.clear();
  m_missing.clear();
  m_missingSecondary.clear();
  for (uint32 row = 0; row < GetRows(); ++row)
    for (uint32 column = 0; column < GetColumns(); ++column) {
      CQTreeNode* root = GetGridNode(column, row);
      if (root && !root->CollectLODTiles(this, view, m_visible, &allLoaded)) {
        allLoaded = false;
        TQ7_LOG(TQ7_LOG_ERROR, "Updating of visible tiles failed!");
        return false;
      }
    }
  tq7std::heap_sort(m_visible, [](const CQTreeNode* a, const CQTreeNode* b) { return a->GetTileId() < b->GetTileId(); });
  allLoaded = true;
  for (CQTreeNode* n : m_visible) {
    n->SetStatus(kRM_Visible);
    if (!n->IsHeaderRead()) {
      // (a tile the map holds has its header read later in the frame)
      if (!(n->GetStatus() & kTS_Pending) && CanDownloadTiles() && !IsTileDataAvailable(n->GetTileId()))
        m_missing.push_back(n);
      allLoaded = false;
      continue;
    }
    const bool inPlace = (n->GetStatus() & (kTS_WithChildren | kTS_InPlaceOfChildren)) != 0;
    if (n->m_areaBase != kNoTile) n->SetStatus(kRM_Areas);
    const bool roads = n->m_roadBase != kNoTile || (n->GetLevelKind() == 2 && n->m_detailedBase != kNoTile);
    if (roads && !inPlace) n->SetStatus(kRM_Roads);
    if (n->m_nodeBase != kNoTile && !inPlace) n->SetStatus(kRM_Nodes);
    if (n->m_buildingMarker != kNoTile) {
      if (n->m_buildingOffset == 0 && n->m_buildingSize == 0) {
        if (secondary && !(n->GetStatus() & kTS_Empty)) {
          if (!(n->GetStatus() & kTS_SecondaryPending) && CanDownloadTiles()) m_missingSecondary.push_back(n);
          allLoaded = false;
        }
      } else if (secondary) {
        n->SetStatus(kRM_Secondary);
      }
    }
  }
  DownloadTiles(&m_missing, &m_missingSecondary, true, false);
  bool released = false;
  for (CQTreeNode* n : m_previous) {
    if ((n->GetStatus() & kRM_Visible) || HeldByRoute(n->GetTileId())) continue;
    if (n->HasResources()) released = true;
    n->ReleaseResources();
  }
  // the content jobs of the tiles whose view changed
  tq7PThreadsPool* pool = tq7Platform::Get() ? tq7Platform::Get()->GetThreadsPool() : nullptr;
  const float scale = float(view.GetMapUnitsPerPixel());
  const int32 mode = int32(view.GetDisplayLevel());
  TQTNodeVector queued;
  for (CQTreeNode* n : m_visible) {
    if (!n->IsHeaderRead()) continue;
    // every shown tile works for this frame's view, also in the label
    // collection of a tile kept from an earlier frame (whose view may be
    // gone)
    n->SetJob(this, &view);
    const bool changed = n->m_lastViewScale != scale || n->m_lastViewLevel != mode;
    if (!changed && !m_refreshAll && (n->HasResources() || (n->GetStatus() & kTS_Empty))) continue;
    n->m_lastViewScale = scale;
    n->m_lastViewLevel = mode;
    if (pool && pool->GetWorkerCount() && pool->Enqueue(tq7std::procedure<void>(n, &CQTreeNode::Execute, uint32(2))))
      queued.push_back(n);
    else
      n->Execute(2);  // no pool: on this thread
  }
  for (CQTreeNode* n : queued) pool->Wait(n);
  m_prepared = uint32(queued.size());
  m_refreshAll = false;
  if (released) GiveBlocksBack();
  return true;
}

void CQTMapMgr::CollectLabels() {
  tq7PThreadsPool* pool = tq7Platform::Get() ? tq7Platform::Get()->GetThreadsPool() : nullptr;
  TQTNodeVector queued;
  for (CQTreeNode* n : m_visible) {
    if (!n->IsHeaderRead() || !n->HasResources()) continue;
    if (pool && pool->GetWorkerCount() && pool->Enqueue(tq7std::procedure<void>(n, &CQTreeNode::Execute, uint32(3))))
      queued.push_back(n);
    else
      n->Execute(3);
  }
  for (CQTreeNode* n : queued) pool->Wait(n);
}

bool CQTMapMgr::HeldByRoute(uint32 tileId) const { return GetScene() && GetScene()->IsTileHeldByRoute(tileId); }

void CQTMapMgr::ReleaseVisibleTiles(uint32 mapId) {
  bool released = false;
  for (CQTreeNode* n : m_visible) {
    if (!(mapId != 0 && HeldByRoute(n->GetTileId()))) {
      released = released || n->HasResources();
      n->ReleaseResources();
    }
    n->ClearStatus(kRM_Visible);
  }
  if (released) GiveBlocksBack();
  m_visible.clear();
}

bool CQTMapMgr::AreVisibleTilesComplete() const {
  CMapScene* scene = const_cast<CQTMapMgr*>(this)->GetScene();
  const bool secondary = !scene || scene->GetLayerVisibility(kAreaGroup, kSecondaryLayer);
  for (CQTreeNode* n : m_visible) {
    if (!n->IsHeaderRead()) return false;
    if (secondary && !(n->GetStatus() & kTS_Empty) && n->m_buildingMarker != kNoTile && n->m_buildingOffset == 0 &&
        n->m_buildingSize == 0)
      return false;
  }
  return true;
}

void CQTMapMgr::FindNearestLink(const vec2i& pos, uint32 maxDistance, CLink** link, int32* distance,
                                uint8* roadClass, vec2i* foot, uint16* segment, CQTreeNode** node) {
  int32 best = 0x7FFFFFFF;
  CLink* found = nullptr;
  uint32 foundTile = kNoTile;
  const int64 half = maxDistance;
  for (uint32 cls = 0; cls < CRoaTileData::kClasses; ++cls)
    for (CQTreeNode* n : m_visible) {
      if (!(n->GetStatus() & kRM_Roads) || !n->GetRoads()) continue;
      CRoaTileData* roads = n->GetRoads();
      for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
        CLink& l = roads->GetLinks(cls)[i];
        recti box = l.GetBoundingBox();
        if (int64(box.right) * 32 < pos.x - half || int64(box.left) * 32 > pos.x + half ||
            int64(box.bottom) * 32 < pos.y - half || int64(box.top) * 32 > pos.y + half)
          continue;
        vec2i f;
        int32 seg = 0;
        int32 d = l.NearestPoint(pos, true, f, seg);
        if (d <= int32(maxDistance) && d < best) {
          best = d;
          found = &l;
          foundTile = n->GetTileId();
          if (roadClass) *roadClass = uint8(cls);
          if (foot) *foot = f;
          if (segment) *segment = uint16(seg);
        }
      }
    }
  if (link) *link = found;
  if (distance) *distance = best;
  if (node) *node = found ? GetNode(foundTile, false, true) : nullptr;
}

uint32 CQTMapMgr::GetRouteLineColor(uint32 kind, uint32 blend) {
  CMapScene* scene = GetScene();
  if (!scene) return 0;
  auto colour = [&](uint32 property) { return scene->GetLayerColor(kRouteGroup, kRouteLayer, property); };
  if (blend == 0) {
    switch (kind) {
      case 1: return colour(2);
      case 2: return colour(1);
      case 3:
      case 4: return colour(0);
      default: return colour(3);
    }
  }
  if (kind == 1) return colour(2);
  if (kind == 2 || kind == 3) return colour(1);
  const uint32 a = colour(3), b = colour(1);
  uint32 out = a & 0xFF000000u;
  for (uint32 shift = 0; shift < 24; shift += 8) {
    int32 ca = int32((a >> shift) & 0xFF), cb = int32((b >> shift) & 0xFF);
    out |= uint32(ca + (cb - ca) * int32(blend) / 100) << shift;
  }
  return out;
}

bool CQTMapMgr::IsRoadLayerVisible(uint32 layer) {
  CMapScene* scene = GetScene();
  return !scene || scene->GetLayerVisibility(0, int32(layer));
}
