/*
 * Loads the buildings of map tiles into the tiles' nodes and draws them. LoadTileBlock reads the
 * item count and the place of the first record, and LoadNodeData then fills the node; LoadNodeData
 * can run again later to add just the outlines, once layer "3DOL" is shown. Landmarks live in a
 * node's main arena and outlines in a second one, so DropOutlines can release the outlines alone.
 * BuildVertexList turns loaded outlines into arrays for drawing, CullNode marks what is in view,
 * and Render draws the landmarks before the outline buffers. An arena is reset only after the
 * destructors of its items have run.
 */
#include "Engine/MapResExt/Buildings.h"

#include <algorithm>
#include <new>

#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

// ---- the dataset ------------------------------------------------------------

bool CBuildingDataset::LoadBuildingsRes(CQTMapMgr* map, tq7PStream* stream, uint32, CBuildingDataset*& out) {
  CBuildingDataset* d = new CBuildingDataset(map);
  // Handed out before anything is read, so the caller holds the object on the failing paths below
  // too.
  out = d;
  if (!d) return false;
  const uint32 mapId = map ? map->GetMapId() : 0;
  d->m_mapId = mapId;
  int32 r[4] = {0, 0, 0, 0};
  bool ok = stream != nullptr;
  for (int32 i = 0; ok && i < 4; ++i) ok = stream->ReadInt32(&r[i]) == 1;
  if (ok) {
    d->m_rect = recti(r[0], r[1], r[2], r[3]);
    uint8 buffer[512];
    tq7PBitStream in(stream, buffer, sizeof buffer);
    in.StartReading();
    d->m_keys.reserve(87);
    const uint64 size = stream->GetSize();
    // No key count is stored: the keys run to the end of the stream. One unreadable key refuses
    // the whole dataset.
    while (ok && in.GetPosition() < size) {
      TMapResExtKey k;
      ok = in.ReadCompactUInt32(&k.key, false);
      if (ok && !d->m_keys.push_back(k)) {
        d->m_allocFailed = 1;
        ok = false;
      }
    }
  }
  if (!ok) {
    TQ7_LOG(TQ7_LOG_ERROR, "Invalid building content for map : %d", int32(mapId));
    return false;
  }
  // An empty list has no element 0 to point at, so it skips the sort. Equal keys are all kept.
  if (d->m_keys.size())
    std::sort(&d->m_keys[0], &d->m_keys[0] + d->m_keys.size(),
              [](const TMapResExtKey& a, const TMapResExtKey& b) { return a.key < b.key; });
  d->m_settings = 1;
  d->m_displayName.Format(u"Building dataset map %d", int32(mapId));
  return true;
}

// Returns false in every case, so a loader can leave with one statement. The node is emptied
// completely: a failed second pass for the outlines also takes away the landmarks loaded earlier.
bool CBuildingDataset::Fail(TBuildingNodeData& node, int32 type, int32 code) {
  TQ7_RAISE(type, code, u"" __FILE__);
  TQ7_LOG(TQ7_LOG_ERROR, "Building subtile loading failed: %d", code);
  FreeNodeData(&node);
  return false;
}

// A node without items needs loading whatever the layers are. One with items can lack only its
// outlines, which matter just while their layer is shown.
bool CBuildingDataset::NeedsNodeReload(IMapResExtScene* scene, const TBuildingNodeData* node) {
  if (!node || !node->items) return true;
  if (node->flags & TBuildingNodeData::kOutlinesLoaded) return false;
  return scene->IsLayerVisible("3DOL");
}

bool CBuildingDataset::LoadTileBlock(IMapResExtScene* scene, const uint8* block, uint32 size,
                                     TBuildingNodeData& node) {
  tq7PBinMem stream(const_cast<uint8*>(block), size);
  uint8 buffer[16];
  uint32 count = 0;
  {
    tq7PBitStream in(&stream, buffer, sizeof buffer);
    in.StartReading();
    if (!in.ReadCompactUInt32(&count, false)) return Fail(node, 5, 0);
    // Kept in the node because each pass of LoadNodeData seeks here first; -1 marks a block
    // without records.
    node.dataOffset = count ? int32(in.GetPosition()) : -1;
  }
  // each record holds at least its type byte and one more byte
  if (count > size / 2) {
    // For example, a block of 101 bytes allows 50 items, so a count of 51 is refused before it can
    // size the item array.
    TQ7_LOG(TQ7_LOG_ERROR, "Buildings block of %u bytes cannot hold %u items", size, count);
    return Fail(node, 5, 0);
  }
  node.capacity = count;
  if (!count || !NeedsNodeReload(scene, &node)) return true;
  return LoadNodeData(scene, stream, node);
}

// The first pass (no item array yet) loads landmarks, and outlines if shown; a later pass adds
// outlines only, behind the items already there. With records outline, landmark, outline and the
// layer hidden, the landmark takes slot 0 and count is 1; once the layer is shown, the next pass
// puts the outlines in slots 1 and 2.
bool CBuildingDataset::LoadNodeData(IMapResExtScene* scene, tq7PStream& stream, TBuildingNodeData& node) {
  const bool outlines = scene->IsLayerVisible("3DOL");
  if (node.capacity && (node.dataOffset < 0 || !stream.Seek(node.dataOffset, 0))) return Fail(node, 4, 0);
  TBuildingReadBuffer buffer;
  if (!buffer.data) return Fail(node, 1, 0);
  tq7PBitStream in(&stream, buffer.data, TBuildingReadBuffer::kSize);
  in.StartReading();
  const bool full = node.items == nullptr;
  if (full) {
    // a tile's count is bounded by its block (two bytes a record at least)
    if (node.capacity > stream.GetSize() / 2) return Fail(node, 1, 0);
    // Sized for all records, even those skipped now, so that a later pass can append without
    // moving the array. The extra last entry stays null.
    node.items = static_cast<CBuildingItem**>(node.mainArena.Alloc(uint32(sizeof(void*)) * (node.capacity + 1)));
    if (!node.items) return Fail(node, 1, 0);
    for (uint32 i = 0; i <= node.capacity; ++i) node.items[i] = nullptr;
    node.count = 0;
  }
  if (!node.capacity) {
    if (outlines) node.flags |= TBuildingNodeData::kOutlinesLoaded;
    return true;
  }
  const bool edges = scene->GetDisplayVariant() == 48 && scene->GetUseHardware();
  for (uint32 i = 0; i < node.capacity; ++i) {
    uint8 type = 0;
    uint32 unused = 0;
    if (!in.ReadBytes(&type, 1)) return Fail(node, 5, 0);
    if (!in.ReadCompactUInt32(&unused, false)) return Fail(node, 5, 1);
    // Skipped records must still be parsed to reach the next one. The last branch meets landmarks
    // on a later pass only, when they are already in the node.
    if (type == CBuildingItem::kOutline && !outlines) {
      if (!CBuildingOutlineItem::Skip(&in)) return Fail(node, 5, 2);
    } else if (type == CBuildingItem::kOutline || full) {
      if (type != CBuildingItem::kOutline && type != CBuildingItem::kLandmark) {
        TQ7_LOG(TQ7_LOG_ERROR, "CBuildingDataset::LoadNodeData() Invalid building type: %d", int32(type));
        return Fail(node, 5, 4);
      }
      tq7PBlockAlloc* arena = type == CBuildingItem::kOutline ? &node.outlineArena : &node.mainArena;
      CBuildingItem* item = CBuildingItem::Create(type, arena);
      if (!item) return Fail(node, 1, 5);
      if (node.count >= node.capacity) return Fail(node, 5, 6);
      // Entered in the node before Load, so that Fail also runs the destructor of an item whose
      // loading stopped halfway.
      node.items[node.count++] = item;
      if (type == CBuildingItem::kOutline) static_cast<CBuildingOutlineItem*>(item)->SetEdgeMode(edges);
      if (!item->Load(0, &in, arena, &m_rect)) return Fail(node, 5, 6);
      item->Set(0, *item->GetPosition(), u"", this);
    } else {
      if (!C3DLandmarkItem_v2::Skip(&in)) return Fail(node, 5, 3);
    }
  }
  if (outlines) node.flags |= TBuildingNodeData::kOutlinesLoaded;
  return true;
}

// Destructors come first because the items lie in the arenas reset below. Capacity and data offset
// are left alone, so LoadNodeData can fill the node again from the same block.
void CBuildingDataset::FreeNodeData(TBuildingNodeData* node) {
  if (!node) return;
  for (uint32 i = 0; node->items && i < node->count; ++i)
    if (node->items[i]) node->items[i]->~CBuildingItem();
  node->items = nullptr;
  node->count = 0;
  node->flags = 0;
  node->vertexList = TBuildingList();
  node->mainArena.Reset();
  node->outlineArena.Reset();
}

// Landmarks close up in their old order, and the freed slots become null. The vertex list points
// into the outline arena, so it is emptied before the reset. Clearing the flag makes
// NeedsNodeReload ask for the outlines when the layer returns.
bool CBuildingDataset::DropOutlines(IMapResExtScene* scene, TBuildingNodeData* node) {
  if (scene->IsLayerVisible("3DOL") || !node || !node->items) return false;
  uint32 kept = 0;
  for (uint32 i = 0; i < node->count; ++i) {
    CBuildingItem* item = node->items[i];
    if (item->GetType() == CBuildingItem::kOutline)
      item->~CBuildingItem();
    else
      node->items[kept++] = item;
  }
  for (uint32 i = kept; i < node->count; ++i) node->items[i] = nullptr;
  node->count = kept;
  node->vertexList = TBuildingList();
  node->outlineArena.Reset();
  node->flags &= ~uint32(TBuildingNodeData::kOutlinesLoaded);
  return true;
}

bool CBuildingDataset::CullNode(IMapResExtScene* scene, TBuildingNodeData* node, bool buildingsChanged) {
  if (!node || !node->items) return true;
  const bool all = scene->IsTerrainMode() && buildingsChanged;
  const int32 limit = scene->GetBuildingDistanceLimit();
  for (uint32 i = 0; i < node->count; ++i) {
    CBuildingItem* item = node->items[i];
    // Outlines passed over here keep the shown state of an earlier call.
    if (!all && item->GetType() != CBuildingItem::kLandmark) continue;
    item->SetShown(item->IsVisibleInView(scene, limit));
  }
  return true;
}

// Counts first, then fills, since the arrays are taken from the arena in one piece each. The list
// is set only at the end, so a failed allocation leaves it empty. Its pointers lead into the
// items' own arrays and hold until the outline arena is reset.
bool CBuildingDataset::BuildVertexList(TBuildingNodeData& node) {
  node.vertexList = TBuildingList();
  uint32 outlines = 0, polygons = 0;
  for (uint32 i = 0; i < node.count; ++i)
    if (node.items[i]->GetType() == CBuildingItem::kOutline) {
      ++outlines;
      polygons += uint32(static_cast<CBuildingOutlineItem*>(node.items[i])->GetPolygonCount());
    }
  if (!outlines) return true;
  void* po = node.outlineArena.Alloc(uint32(sizeof(TBuildingObject)) * outlines);
  void* pf = polygons ? node.outlineArena.Alloc(uint32(sizeof(TBuildingFootprint)) * polygons) : nullptr;
  if (!po || (polygons && !pf)) return false;
  TBuildingObject* objects = static_cast<TBuildingObject*>(po);
  TBuildingFootprint* prints = static_cast<TBuildingFootprint*>(pf);
  uint32 o = 0, f = 0;
  for (uint32 i = 0; i < node.count; ++i) {
    if (node.items[i]->GetType() != CBuildingItem::kOutline) continue;
    CBuildingOutlineItem* item = static_cast<CBuildingOutlineItem*>(node.items[i]);
    TBuildingObject* b = new (objects + o++) TBuildingObject();
    b->kind = CBuildingItem::kOutline;
    // Must come before the indexes are read below: only after Prepare do they form a strip.
    b->loaded = item->Prepare();
    b->origin = vec2i(item->GetRect().left, item->GetRect().top);
    // Each building owns a consecutive run: if the first has two polygons, the second starts at
    // footprint 2.
    b->footprints = prints + f;
    for (int32 k = 0; k < item->GetPolygonCount(); ++k) {
      const TBuildingPolygon& poly = item->GetPolygons()[k];
      TBuildingFootprint* fp = new (prints + f++) TBuildingFootprint();
      ++b->footprintCount;
      fp->points = poly.points;
      fp->pointCount = poly.pointCount;
      fp->height = poly.height;
      fp->ground = item->GetGround();
      fp->edges = poly.edges;
      fp->edgeCount = poly.edgeCount;
      // the strip as a triangle list (every other triangle turned back,
      // repeated vertices dropped)
      if (!b->loaded || poly.indexCount < 3) continue;
      uint16* list = static_cast<uint16*>(node.outlineArena.Alloc(uint32(poly.indexCount - 2) * 6));
      if (!list) return false;
      uint32 n = 0;
      // Strip 0, 1, 2, 3 gives 0, 1, 2 and then 2, 1, 3. The turn depends on the position in the
      // strip, not on the triangles kept, so dropped ones do not upset the facing of the rest.
      for (uint32 t = 2; t < poly.indexCount; ++t) {
        uint16 a = poly.indices[t - 2], c = poly.indices[t - 1], d = poly.indices[t];
        if (a == c || c == d || a == d) continue;
        if (t % 2) std::swap(a, c);
        list[n++] = a, list[n++] = c, list[n++] = d;
      }
      fp->faces = list;
      fp->faceCount = uint16(n);
    }
  }
  node.vertexList.items = objects;
  node.vertexList.count = outlines;
  return true;
}

// ---- the resource -----------------------------------------------------------

CBuildings::~CBuildings() {
  // the datasets belong to their maps
  m_Datasets.clear();
}

// The newest dataset goes to the front and becomes the current one.
bool CBuildings::PushDataset(CBuildingDataset* dataset) {
  if (!m_Datasets.insert(m_Datasets.begin(), dataset)) return false;
  m_current = 0;
  return true;
}

void CBuildings::ForgetDataset(const CBuildingDataset* dataset) {
  if (!dataset) return;
  // Runs backwards so that an erase does not shift entries still to be checked.
  for (uint32 i = m_Datasets.size(); i-- > 0;)
    if (m_Datasets[i] == dataset) m_Datasets.erase(&m_Datasets[i]);
  // With three datasets and the last one current, removing one leaves index 2 out of range, and it
  // falls back to 0; -1 means none is left.
  if (m_current >= int32(m_Datasets.size())) m_current = m_Datasets.size() ? 0 : -1;
}

bool CBuildings::UpdateVisibility(float) {
  SetVisible(m_pScene && m_pScene->IsLayerVisible("3DBL") ? 1 : 0);
  return true;
}

uint32 CBuildings::CountEntries(int32 selector) {
  if (selector == 2) return m_entries.size();
  if (selector != 1) return 0;
  IMapResExtDataset* d = m_Datasets.size() ? GetCurrentDataset() : nullptr;
  if (!d) return m_entries.size();
  // no entry of this resource has a key: nothing to count
  return 0;
}

// Having nothing to draw counts as success, and a landmark that fails to draw does not stop the
// others.
bool CBuildings::Render(IMapResExtScene* scene) {
  if (!scene || (scene->GetMarginFlag() && scene->GetSuppressValue()) || !scene->HasCurrentMap()) return true;
  scene->BeginBuildings();
  for (uint32 t = 0; t < scene->GetVisibleTileCount(); ++t) {
    uint32 id = 0;
    TBuildingNodeData* node = scene->GetVisibleTile(t, id);
    if (!node || !node->items) continue;
    // Set before the landmarks are drawn, because the drawer may need the current tile to read an
    // image again.
    m_currentTile = id;
    for (uint32 i = 0; i < node->count; ++i) {
      CBuildingItem* item = node->items[i];
      if (item->IsVisible() && item->GetType() == CBuildingItem::kLandmark) item->Render(scene);
    }
  }
  scene->DrawOutlineBuffers();
  scene->EndBuildings();
  return true;
}

bool CBuildings::OnContextReset() {
  if (!m_pScene) return true;
  for (uint32 t = 0; t < m_pScene->GetVisibleTileCount(); ++t) {
    uint32 id = 0;
    TBuildingNodeData* node = m_pScene->GetVisibleTile(t, id);
    for (uint32 i = 0; node && node->items && i < node->count; ++i)
      if (node->items[i]->GetType() == CBuildingItem::kLandmark) node->items[i]->ForgetTexture();
  }
  m_pScene->ForgetSurfaceIds();
  return true;
}
