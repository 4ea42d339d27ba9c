#include "Engine/Utils/HTTPOffboardDownloadSatellite.h"

#include "Platform/Logger.h"

using namespace tq7Online;

namespace {
uint32 GetLE32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
uint64 GetLE64(const uint8* p) { return uint64(GetLE32(p)) | uint64(GetLE32(p + 4)) << 32; }
const ISatelliteSquareCache::TDataType kType = ISatelliteSquareCache::kImagery;
}  // namespace

DownloadSatellite_Observer::DownloadSatellite_Observer(ISatelliteSquareCache* cache, const TReqTilesList& keys)
    : m_pCache(cache) {
  for (uint32 i = 0; i < keys.size(); ++i) m_keys.insert(keys[i]);
}

bool DownloadSatellite_Observer::StartItem(const uint8* p, uint32& consumed) {
  const uint32 length = GetLE32(p);
  m_key = GetLE64(p + 4);
  // The length comes from the network: shorter than its own header, past
  // its chunk or past any sane size is refused.
  if (length < kHeaderSize || length > kMaxLength || (m_chunkSize && length > m_chunkSize)) return Reject(false) == 0;
  int32 start = m_pCache->NewSquareStart(m_key, length - kLengthSize, kType);
  if (start < 0) return Reject(true) == 0;
  m_writeOffset = uint32(start);
  m_start = start;
  m_left = length - kLengthSize;
  consumed = kLengthSize;  // the key stays part of the stored data
  return true;
}

bool DownloadSatellite_Observer::WriteItem(const uint8* data, uint32& n, bool last) {
  return m_pCache->NewSquareData(m_key, m_writeOffset, data, n, kType, last ? m_start : -1);
}

void DownloadSatellite_Observer::ItemFailed() {
  m_pCache->CancelSquare(m_key, 0);
  m_keys.erase(m_key);
}

void DownloadSatellite_Observer::ItemDone(bool stored) {
  if (!stored) m_pCache->CancelSquare(m_key, 0);
  m_keys.erase(m_key);
  m_pCache->SquaresCompleted();
}

void DownloadSatellite_Observer::HttRequestCompleted(int result) {
  if (!m_pCache) return;
  result = Outcome(result);
  for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
    if (result != 0) {
      m_pCache->CancelSquare(*it, 0);
      continue;
    }
    // not sent by the service: an empty square
    int32 start = m_pCache->NewSquareStart(*it, 0, kType);
    uint32 none = 0;
    if (start < 0 || !m_pCache->NewSquareData(*it, uint32(start), nullptr, none, kType, start))
      m_pCache->CancelSquare(*it, 0);
  }
  m_keys.clear();
  m_pCache->SquaresCompleted();
}

tq7PStreamPtr HTTPOffboardDownloadSatellite::Encode(uint32 variant, const TReqTilesList& keys) {
  return HTTPOffboard::BuildBody([&](TEncodeCursor& c) {
    StructureOutputStream staging;
    TEncodeCursor packed;
    packed.stream = &staging;
    bool ok = c.PutVarint(1 << 3) && c.PutVarint(variant);
    for (uint32 i = 0; ok && i < keys.size(); ++i) ok = packed.PutVarint(keys[i]);
    return ok && packed.Flush() && EncodeBytes(c, 2 << 3 | 2, staging.GetData(), staging.GetDataLength()) == 1;
  });
}

bool HTTPOffboardDownloadSatellite::DownloadTiles(const TReqTilesList& keys, TOffboardDataTransferStatistics* statistics,
                                                  ISatelliteSquareCache* cache) {
  if (keys.size() == 0 || !cache) return false;
  DownloadSatellite_Observer* observer = new DownloadSatellite_Observer(cache, keys);
  if (!observer) return false;
  HTTPOffboard::THost& host = m_pOwner->Host();
  tq7PAString base;
  if (!host.GetServiceAddress(kServiceSatellite, -1, base) || base.GetLength() == 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Satellite tiles service unavailable");
    delete observer;
    return false;
  }
  tq7PStreamPtr body = Encode(host.GetAppVariant(), keys);
  tq7PAString url;
  url.Format(kSatellitePath, base.GetString());
  HTTPConnectionPool* pool = m_pOwner->GetPool();
  if (!body || !pool || pool->Request(url, body, observer, kOwnerSatellite, 0, true, statistics, 0, 0, nullptr) != 1) {
    delete observer;
    return false;
  }
  return true;
}
