// The satellite square download: the squares the satellite data misses are
// asked of the satellite service, its chunked reply carries one square per
// chunk, and each square is written into the square cache as it arrives.
// Several transfers may run at once; each has an observer of its own.
#pragma once
#include "Engine/Utils/SatelliteSquareCache.h"
#include "Engine/Utils/ChunkedDownload.h"
#include "Engine/Utils/HTTPOffboard.h"
#include "Platform/stl/tree.h"

class DownloadSatellite_Observer : public TChunkedDownload {
 public:
  enum : uint32 { kHeaderSize = 12, kLengthSize = 4, kMaxLength = 16u << 20 };
  DownloadSatellite_Observer(ISatelliteSquareCache* cache, const TReqTilesList& keys);

  void HttRequestCompleted(int result) override;

 private:
  bool Ready() const override { return m_pCache != nullptr; }
  uint32 HeaderSize() const override { return kHeaderSize; }
  bool StartItem(const uint8* header, uint32& consumed) override;
  bool WriteItem(const uint8* data, uint32& n, bool last) override;
  void ItemFailed() override;
  void ItemDone(bool stored) override;

  ISatelliteSquareCache* m_pCache;
  uint64 m_key = 0;
  tq7std::set<uint64> m_keys;
};

class HTTPOffboardDownloadSatellite : public tq7Alloc {
 public:
  explicit HTTPOffboardDownloadSatellite(HTTPOffboard* owner) : m_pOwner(owner) {}
  // True when the transfer was started or queued; false for an empty list,
  // no satellite address or a refused request.
  bool DownloadTiles(const TReqTilesList& keys, TOffboardDataTransferStatistics* statistics,
                     ISatelliteSquareCache* cache);
  // {1: application variant, 2: the keys packed, in request order}.
  static tq7PStreamPtr Encode(uint32 variant, const TReqTilesList& keys);

 private:
  HTTPOffboard* m_pOwner;
};
