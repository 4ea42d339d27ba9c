// The tile download of an online map: the tiles the map loader misses are
// asked of the tile service in one request, its chunked reply carries one
// tile per chunk, and every tile is written into the map's tile disk cache as
// it arrives. One download runs at a time.
#pragma once
#include <atomic>

#include "Engine/QTMap/QTMap.h"
#include "Engine/Utils/ChunkedDownload.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/stl/tree.h"

class CMapDB;
class TTilesDiskCache;

class HTTPOffboardDownloadTiles : public TChunkedDownload {
 public:
  enum : uint32 {
    kHeaderSize = 13,
    kFirstBlockHeader = 4,   // a first block is stored from its record size on
    kSecondBlockFlag = 0x80,
    kMaxLevel = 12,
    kMaxRecordSize = 16u << 20,
  };
  enum : int32 { kBusy = -10, kMapNotOpen = -39, kNoAddress = -24, kRefused = -21 };

  explicit HTTPOffboardDownloadTiles(HTTPOffboard* owner) : m_pOwner(owner) {}
  ~HTTPOffboardDownloadTiles() override;

  // True when the transfer was started or queued; refusals tell the
  // observer (-10, -39, -24, -21) before returning, except when the storage
  // is not writable.
  bool DownloadTiles(uint32 mapId, const CQTMap::TQTNodeVector* tiles, const CQTMap::TQTNodeVector* tiles1,
                     TOffboardDataTransferStatistics* statistics, const HTTPOffboard::TOperationObserver& observer);
  // The same with tile ids.
  bool DownloadTileIds(uint32 mapId, const tq7std::vector<uint32>& tiles, const tq7std::vector<uint32>& tiles1,
                       TOffboardDataTransferStatistics* statistics, const HTTPOffboard::TOperationObserver& observer);
  bool IsRunning() const { return m_running.load() != 0; }
  // Receives the next reply into the tile disk cache of a map, written
  // through the map's hooks (depth: the map's deepest level); the tiles
  // asked are those of the request.
  void Attach(CMapDB* map, uint32 depth, const tq7std::vector<uint32>& tiles,
              const tq7std::vector<uint32>& tiles1);

  // The request body: {1: map, 2: version, 3: ids of list 1, 4: ids of
  // list 2}, ids ascending without duplicates.
  static tq7PStreamPtr Encode(uint32 mapId, uint32 version, const tq7std::set<uint32>& tiles,
                              const tq7std::set<uint32>& tiles1);

  void HttRequestCompleted(int result) override;

 private:
  bool Ready() const override { return m_pCache != nullptr; }
  uint32 HeaderSize() const override { return kHeaderSize; }
  bool StartItem(const uint8* header, uint32& consumed) override;
  bool WriteItem(const uint8* data, uint32& n, bool last) override;
  void ItemFailed() override;
  void ItemDone(bool stored) override;
  void Refuse(const HTTPOffboard::TOperationObserver& observer, int32 code);

  HTTPOffboard* m_pOwner;
  CMapDB* m_pMapDB = nullptr;
  TTilesDiskCache* m_pCache = nullptr;  // the map's
  uint32 m_mapId = 0;
  uint32 m_depth = 0;
  uint32 m_tileId = 0;
  bool m_second = false;
  tq7std::set<uint32> m_tiles, m_tiles1;
  HTTPOffboard::TOperationObserver m_observer;
  std::atomic<uint32> m_running{0};
};
