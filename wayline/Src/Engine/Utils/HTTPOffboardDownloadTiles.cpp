#include "Engine/Utils/HTTPOffboardDownloadTiles.h"

#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Utils/OnlineDataStorage.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Internet/BinMemOutputStream.h"
#include "Platform/Logger.h"
#include "Platform/Timers.h"

using namespace tq7Online;

namespace {
uint32 GetLE32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }

bool PutPacked(TEncodeCursor& c, uint32 field, const tq7std::set<uint32>& ids) {
  if (ids.empty()) return true;
  StructureOutputStream staging;
  TEncodeCursor p;
  p.stream = &staging;
  for (auto it = ids.begin(); it != ids.end(); ++it)
    if (!p.PutVarint(*it)) return false;
  return p.Flush() && EncodeBytes(c, field << 3 | 2, staging.GetData(), staging.GetDataLength()) == 1;
}
}  // namespace

HTTPOffboardDownloadTiles::~HTTPOffboardDownloadTiles() {
  if (m_pOwner && m_pOwner->GetPool()) m_pOwner->GetPool()->Cancel(kOwnerTiles, false, 0, true, true);
}

tq7PStreamPtr HTTPOffboardDownloadTiles::Encode(uint32 mapId, uint32 version, const tq7std::set<uint32>& tiles,
                                                const tq7std::set<uint32>& tiles1) {
  return HTTPOffboard::BuildBody([&](TEncodeCursor& c) {
    return c.PutVarint(1 << 3) && c.PutVarint(mapId) && c.PutVarint(2 << 3) && c.PutVarint(version) &&
           PutPacked(c, 3, tiles) && PutPacked(c, 4, tiles1);
  });
}

void HTTPOffboardDownloadTiles::Attach(CMapDB* map, uint32 depth, const tq7std::vector<uint32>& tiles,
                                       const tq7std::vector<uint32>& tiles1) {
  m_tiles.clear();
  m_tiles1.clear();
  for (uint32 i = 0; i < tiles.size(); ++i) m_tiles.insert(tiles[i]);
  for (uint32 i = 0; i < tiles1.size(); ++i) m_tiles1.insert(tiles1[i]);
  m_pMapDB = map;
  m_pCache = map ? map->GetDiskCache() : nullptr;
  m_depth = depth;
  Reset();
}

void HTTPOffboardDownloadTiles::Refuse(const HTTPOffboard::TOperationObserver& observer, int32 code) {
  m_pOwner->NotifyOperationObserver(code, observer);
}

bool HTTPOffboardDownloadTiles::DownloadTiles(uint32 mapId, const CQTMap::TQTNodeVector* tiles,
                                              const CQTMap::TQTNodeVector* tiles1,
                                              TOffboardDataTransferStatistics* statistics,
                                              const HTTPOffboard::TOperationObserver& observer) {
  tq7std::vector<uint32> a, b;
  for (uint32 i = 0; tiles && i < tiles->size(); ++i)
    if ((*tiles)[i] && !a.push_back((*tiles)[i]->GetTileId())) return false;
  for (uint32 i = 0; tiles1 && i < tiles1->size(); ++i)
    if ((*tiles1)[i] && !b.push_back((*tiles1)[i]->GetTileId())) return false;
  return DownloadTileIds(mapId, a, b, statistics, observer);
}

bool HTTPOffboardDownloadTiles::DownloadTileIds(uint32 mapId, const tq7std::vector<uint32>& tiles,
                                                const tq7std::vector<uint32>& tiles1,
                                                TOffboardDataTransferStatistics* statistics,
                                                const HTTPOffboard::TOperationObserver& observer) {
  HTTPOffboard::THost& host = m_pOwner->Host();
  COnlineDataStorage* storage = host.GetStorage();
  if (!storage || storage->GetState() != COnlineDataStorage::kReadWrite) return false;
  if (m_running.load() != 0) {
    Refuse(observer, kBusy);
    return false;
  }
  CQTMapLoader* map = host.GetMap(mapId);
  TTilesDiskCache* cache = map ? map->GetMapDB().GetDiskCache() : nullptr;
  if (!cache) {
    Refuse(observer, kMapNotOpen);
    return false;
  }
  tq7PAString base;
  if (!host.GetServiceAddress(kServiceMap, mapId, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Tiles service unavailable");
    Refuse(observer, kNoAddress);
    return false;
  }
  CMapBaseValues* mbv = map->GetMapBaseVal();
  Attach(&map->GetMapDB(), mbv ? uint32(mbv->QTREE_LEVELS) : uint32(kMaxLevel), tiles, tiles1);
  m_mapId = mapId;
  int64 version = host.GetOnlineMapVersion(mapId);
  tq7PStreamPtr body = Encode(mapId, version < 0 ? 0xFFFFFFFFu : uint32(version), m_tiles, m_tiles1);
  tq7PAString url;
  url.Format(kTilesPath, base.GetString());
  m_observer = observer;
  // Counted before the pool may complete on a worker.
  m_running.fetch_add(1);
  HTTPConnectionPool* pool = m_pOwner->GetPool();
  if (!body || !pool || pool->Request(url, body, this, kOwnerTiles, mapId, false, statistics, 0, 0, nullptr) != 1) {
    m_running.fetch_sub(1);
    HTTPOffboard::TOperationObserver kept = m_observer;
    m_observer = HTTPOffboard::TOperationObserver();
    m_pCache = nullptr;
    m_pMapDB = nullptr;
    Refuse(kept, kRefused);
    return false;
  }
  return true;
}

bool HTTPOffboardDownloadTiles::StartItem(const uint8* p, uint32& consumed) {
  const uint32 flags = GetLE32(p), recordSize = GetLE32(p + 4), position = GetLE32(p + 8);
  const uint32 level = p[12], x = position & 0xFFFF, y = position >> 16;
  m_second = (flags & kSecondBlockFlag) != 0;
  // Header fields come from the network: a tile the map cannot have, or of
  // a size past its chunk or any sane size, is refused.
  if (level > kMaxLevel || level > m_depth || x >= (1u << level) || y >= (1u << level)) return Reject(false) == 0;
  const uint32 room = m_chunkSize > kFirstBlockHeader ? m_chunkSize - kFirstBlockHeader : 0;
  if (recordSize > kMaxRecordSize || (m_chunkSize && recordSize > room)) return Reject(false) == 0;
  m_tileId = TQ7MakeTileId(x, y, level);
  int32 start = m_pMapDB->NewTileStart(m_tileId, recordSize, m_second);
  if (start < 0) return Reject(true) == 0;
  m_start = start;
  m_writeOffset = uint32(start);
  m_left = recordSize;
  consumed = m_second ? kHeaderSize : kFirstBlockHeader;
  return true;
}

bool HTTPOffboardDownloadTiles::WriteItem(const uint8* data, uint32& n, bool last) {
  return m_pMapDB->NewTileData(m_tileId, m_writeOffset, data, n, m_second, last ? m_start : -1);
}

void HTTPOffboardDownloadTiles::ItemFailed() {
  m_pMapDB->CancelTileData(m_tileId, m_second ? 1 : 0);
  (m_second ? m_tiles1 : m_tiles).erase(m_tileId);
}

void HTTPOffboardDownloadTiles::ItemDone(bool stored) {
  if (!stored) {
    ItemFailed();
    return;
  }
  (m_second ? m_tiles1 : m_tiles).erase(m_tileId);
  m_pMapDB->EndTileData();
}

void HTTPOffboardDownloadTiles::HttRequestCompleted(int result) {
  result = Outcome(result);
  // Ended for its map (a refused write included): cancelled, no disk failure.
  if (m_pCache && m_pCache->AreWritesStopped()) result = HTTP_CANCELLED;
  if (CMapDB* map = m_pCache ? m_pMapDB : nullptr) {
    for (int list = 0; list < 2; ++list) {
      const bool second = list == 1;
      tq7std::set<uint32>& ids = second ? m_tiles1 : m_tiles;
      for (auto it = ids.begin(); it != ids.end(); ++it) {
        if (result != 0) {
          map->CancelTileData(*it, second ? 1 : 0);
          continue;
        }
        // not sent by the service: an empty tile (or an empty second block)
        int32 start = map->NewTileStart(*it, 0, second);
        uint32 none = 0;
        if (start < 0 || !map->NewTileData(*it, uint32(start), nullptr, none, second, start))
          map->CancelTileData(*it, second ? 1 : 0);
      }
      ids.clear();
    }
    map->EndTileData();
  }
  m_pCache = nullptr;
  m_pMapDB = nullptr;
  HTTPOffboard::TOperationObserver observer = m_observer;
  m_observer = HTTPOffboard::TOperationObserver();
  tq7PEmulTimer::CallLater(
      0, tq7std::procedure<void>(m_pOwner, &HTTPOffboard::NotifyOperationObserver, int32(result), observer));
  m_running.fetch_sub(1);
}
