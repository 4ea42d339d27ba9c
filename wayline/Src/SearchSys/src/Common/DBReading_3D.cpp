#include "SearchSys/inc/Common/DBReading_3D.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

// Every reader alive, so a release can tell a reader of ours from a pointer
// it does not own without touching it.
std::mutex g_liveMutex;
std::vector<const void*> g_live;

bool IsLive(const void* p) {
  std::lock_guard<std::mutex> g(g_liveMutex);
  return std::find(g_live.begin(), g_live.end(), p) != g_live.end();
}

uint64 KeyOf(uint32 mapId, uint32 keyHigh) { return (uint64(keyHigh) << 32) | mapId; }

TSearchResourcesEntry* EntryOf(uint32 mapId, uint32 keyHigh, bool create) {
  if (!TSearchResourcesRegistry::Get()) {
    if (!create || !TSearchResourcesRegistry::Create()) return nullptr;
  }
  return TSearchResourcesRegistry::Get()->FindOrCreateEntry(KeyOf(mapId, keyHigh));
}

}  // namespace

IRoadNetworkReader* C3DFile::Acquire(uint32 mapId, uint32 keyHigh) {
  TSearchResourcesEntry* e = EntryOf(mapId, keyHigh, true);
  if (!e) return nullptr;
  if (!e->sharedReader) {
    e->sharedReader = new C3DFile(mapId, keyHigh);
    if (!e->sharedReader) return nullptr;
    e->readerInstalled = false;
  }
  ++e->referenceCount;
  return e->sharedReader;
}

void C3DFile::Release(IRoadNetworkReader* reader, uint32 mapId, uint32 keyHigh) {
  if (!reader) return;
  TSearchResourcesEntry* e = EntryOf(mapId, keyHigh, false);
  if (!e || e->sharedReader != reader) {
    // A private reader: its own buffers go with it. A reader the caller
    // owns (installed for a test) is never freed here.
    const bool own = IsLive(static_cast<const void*>(reader));
    TQ7_ASSERT_TEXT(own, "reader released under a map id it was not acquired with");
    if (own) delete reader;
    return;
  }
  if (e->referenceCount > 0) --e->referenceCount;
  if (e->referenceCount == 0 && !e->readerInstalled) {
    e->sharedReader = nullptr;
    delete reader;
  }
}

CAlgorithmsBuffer* C3DFile::GetSearchBuffer(uint32 mapId) {
  TSearchResourcesEntry* e = EntryOf(mapId, 0, true);
  return e ? &e->algorithmsBuffer : nullptr;
}

int32 C3DFile::GetReferenceCount(uint32 mapId) {
  TSearchResourcesEntry* e = EntryOf(mapId, 0, false);
  return e ? int32(e->referenceCount) : -1;
}

bool C3DFile::InstallForTest(uint32 mapId, IRoadNetworkReader* reader) {
  TSearchResourcesEntry* e = EntryOf(mapId, 0, true);
  if (!reader || !e || e->sharedReader) return false;
  e->sharedReader = reader;
  e->readerInstalled = true;
  e->referenceCount = 0;
  e->algorithmsBuffer.Release();
  return true;
}

void C3DFile::RemoveForTest(uint32 mapId) {
  TSearchResourcesEntry* e = EntryOf(mapId, 0, false);
  if (!e || !e->readerInstalled) return;
  e->sharedReader = nullptr;
  e->readerInstalled = false;
  e->referenceCount = 0;
  e->algorithmsBuffer.Release();
}

C3DFile::TUpperLevelCache::~TUpperLevelCache() {
  for (TBlock& b : blocks) TQ7Free(b.data);
}

C3DFile::C3DFile(uint32 mapId, uint32 keyHigh) {
  m_mapKey[0] = mapId;
  m_mapKey[1] = keyHigh;
  SetWorld();
  std::lock_guard<std::mutex> g(g_liveMutex);
  g_live.push_back(static_cast<const IRoadNetworkReader*>(this));
}

C3DFile::~C3DFile() {
  {
    std::lock_guard<std::mutex> g(g_liveMutex);
    auto it = std::find(g_live.begin(), g_live.end(), static_cast<const IRoadNetworkReader*>(this));
    if (it != g_live.end()) g_live.erase(it);
  }
  m_pReader = nullptr;
  if (m_bOwnsBuffers) delete m_pWorkBuffer;
  m_pWorkBuffer = nullptr;
  TSearchResourcesEntry* e = EntryOf(m_mapKey[0], m_mapKey[1], false);
  if (e && e->referenceCount != 0) TQ7_LOG(TQ7_LOG_ERROR, "~C3DFile() Forced delete");
  delete m_pUpperLevelCache;
  delete m_pBaseValues;
  TQ7Free(m_pTileWork);
}

void C3DFile::SetWorld() {
  m_nMapWidth = kWorldWidth;
  m_nMapHeight = kWorldHeight;
  m_mapRect.left = -18000000;
  m_mapRect.top = 9000000;
  m_mapRect.right = 18000000;
  m_mapRect.bottom = -9000000;
}

bool C3DFile::Init(IReader* reader, IUIString* strings, bool noUpperLevelCache) {
  return Bind(reader, strings, !noUpperLevelCache, false, false);
}

bool C3DFile::InitPrivate(IReader* reader, IUIString* strings, bool noMainMinimum) {
  return Bind(reader, strings, true, true, noMainMinimum);
}

bool C3DFile::AttachReader(IReader* reader, IUIString* strings, bool routing) {
  return Init(reader, strings, routing);
}

bool C3DFile::Bind(IReader* reader, IUIString* strings, bool makeCache, bool ownBuffers, bool noMainMinimum) {
  m_pReader = reader;
  m_pStrings = strings;
  if (!m_pTileWork) {
    m_pTileWork = static_cast<uint32*>(TQ7Alloc(kTileWorkEntries * 3 * sizeof(uint32)));
    if (!m_pTileWork) return false;
    for (uint32 i = 0; i < kTileWorkEntries * 3; ++i) m_pTileWork[i] = 0;
  }
  if (reader) {
    if (ownBuffers) {
      if (!m_bOwnsBuffers) {
        m_pWorkBuffer = new CReadingBuffers();
        if (!m_pWorkBuffer) return false;
        m_bOwnsBuffers = true;
      }
    } else if (!m_bOwnsBuffers) {
      TSearchResourcesEntry* e = EntryOf(m_mapKey[0], m_mapKey[1], true);
      if (!e) return false;
      m_pWorkBuffer = &e->readingBuffers;
    }
    if (!m_pBaseValues && !(m_pBaseValues = new CMapBaseValues())) return false;
    if (const CMapBaseValues* base = reader->GetMapBaseVal()) *m_pBaseValues = *base;
    reader->GetDecodeTrees(m_trees);
    SizeBuffers(noMainMinimum);
    m_nMapWidth = m_pBaseValues->MAP_RECT[2] - m_pBaseValues->MAP_RECT[0];
    m_nMapHeight = m_pBaseValues->MAP_RECT[3] - m_pBaseValues->MAP_RECT[1];
    m_mapRect.left = TQ7RoundHalfAway(m_pBaseValues->GetOriginLongitude() * 100000.0);
    m_mapRect.top = TQ7RoundHalfAway(m_pBaseValues->GetOriginLatitude() * 100000.0);
    m_mapRect.right = m_mapRect.left + m_nMapWidth;
    m_mapRect.bottom = m_mapRect.top - m_nMapHeight;
  } else {
    delete m_pBaseValues;
    m_pBaseValues = nullptr;
    m_trees = IReader::TDecodeTrees();
    SetWorld();
  }
  if (!m_pUpperLevelCache && makeCache && !(m_pUpperLevelCache = new TUpperLevelCache())) return false;
  m_wgs84.Init(m_pBaseValues);
  m_bInitialised = true;
  return true;
}

void C3DFile::SizeBuffers(bool noMainMinimum) {
  if (!m_pWorkBuffer || !m_pBaseValues) return;
  uint32 sizes[CReadingBuffers::kKinds];
  CReadingBuffers::SizesFor(*m_pBaseValues, noMainMinimum, sizes);
  m_pWorkBuffer->SetBufferSizes(sizes[0], sizes[1], sizes[2], sizes[3]);
}

void C3DFile::SetReader(IReader* reader) {
  m_pReader = reader;
  if (m_bOwnsBuffers) {
    delete m_pWorkBuffer;
    m_bOwnsBuffers = false;
  }
  TSearchResourcesEntry* e = EntryOf(m_mapKey[0], m_mapKey[1], true);
  m_pWorkBuffer = e ? &e->readingBuffers : nullptr;
  SizeBuffers(false);
}

void C3DFile::ReloadDecodeTables() {
  if (m_pReader) m_pReader->GetDecodeTrees(m_trees);
}

uint16 C3DFile::GetFormatVersion() const { return m_pBaseValues ? m_pBaseValues->GetFormatVersion() : 0; }

uint32 C3DFile::GetUFComponentCapacity() const {
  return m_pBaseValues ? m_pBaseValues->GetMaxUpperLevelComponents() : 0;
}

bool C3DFile::IsTileAvailable(uint32 tileId) { return m_pReader && m_pReader->IsTileDataAvailable(tileId); }

bool C3DFile::FindNearestMapObjects(const vec2i&, TLinkAllData*& link, int32& linkDistance, TNodeAllData*& node,
                                    int32& nodeDistance, uint16, bool, TMatchType) {
  link = nullptr;
  node = nullptr;
  linkDistance = nodeDistance = 0x7FFFFFFF;
  return false;
}

bool C3DFile::IsPointOnMap(const vec2i& mapPosition) { return m_pReader && m_pReader->IsPositionOnMap(mapPosition); }

bool C3DFile::IsPositionOnMap(const vec2i& mapPosition, int32) { return IsPointOnMap(mapPosition); }

TReadMapResult C3DFile::ReadNodeRecord(const uint8* block, uint32 size, uint32& position, TNodeAllData* node,
                                       uint32 tile) {
  if (!m_pReader || !node || !block) {
    TQ7_ASSERT_TEXT(false, "false");
    return kRME_FAILED;
  }
  IReader::ITileData* data = m_pReader->GetTileData(tile, false);
  if (!data || !data->IsValid()) return kRME_TILE_MISSING;
  if (data->GetOffset(kTT_Nodes) == 0xFFFFFFFFu) {
    TQ7_ASSERT_TEXT(false, "false");
    return kRME_FAILED;
  }
  const recti r = data->GetRect();
  return TQ7DecodeNodeRecord(block, size, position, node, r.left - m_mapRect.left, m_mapRect.top - r.top);
}
