#include "Engine/Utils/TilesDiskCache.h"

#include <cstdio>

#include "Engine/Utils/QTreeZones.h"
#include "Platform/Logger.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"

TTilesDiskCache::TTilesDiskCache(const wchar* folder, uint32 mapId, uint32 uniqueIndex)
    : m_mapId(mapId), m_uniqueIndex(uniqueIndex & 31) {
  m_folder.Assign(folder);
}

TTilesDiskCache::~TTilesDiskCache() {
  for (auto& z : m_zones) Release(z);
  delete m_pIndex;
}

bool TTilesDiskCache::SetupIndex(uint32 capacity, int32 mode, float load) {
  delete m_pIndex;
  m_pIndex = nullptr;
  m_indexCapacity = 0;
  if (!(load > 0.0f)) return false;
  uint64 buckets = uint64(double(capacity) / double(load)) + 1;
  if (buckets > 0x7FFFFFFFull) return false;
  m_pIndex = new (std::nothrow) tq7std_ex::shash_map<uint64, uint32>(uint32(buckets));
  if (!m_pIndex || m_pIndex->slot_count() == 0) {
    delete m_pIndex;
    m_pIndex = nullptr;
    return false;
  }
  m_indexCapacity = capacity;
  m_indexMode = mode;
  m_indexLoad = load;
  return true;
}

void TTilesDiskCache::Release(TZoneData& z) {
  delete z.file;
  TQ7Free(z.table);
  z = TZoneData();
}

bool TTilesDiskCache::Init(CQTMapLoader* loader, CQTreeZones* zones) {
  m_pLoader = loader;
  m_pZones = zones;
  return true;
}

bool TTilesDiskCache::SetMap(uint32 mapId) {
  for (auto& z : m_zones) Release(z);
  m_zones.clear();
  m_mapId = mapId;
  return true;
}

void TTilesDiskCache::ReleaseZone(uint32 zone) {
  for (uint32 i = 0; i < m_zones.size(); ++i)
    if (m_zones[i].zone == zone) {
      Release(m_zones[i]);
      m_zones.erase(m_zones.begin() + i);
      return;
    }
}

void TTilesDiskCache::ZoneFilePath(uint32 zone, tq7PWString& path) const {
  char name[48];
  std::snprintf(name, sizeof name, "%u_%u.dat1", m_mapId, zone);
  path.Assign(m_folder.GetString());
  for (const char* c = name; *c; ++c) path.AppendChar(wchar(*c));
}

TTilesDiskCache::TZoneData* TTilesDiskCache::GetZoneData(uint32 zone) {
  ++m_clock;
  for (auto& z : m_zones)
    if (z.zone == zone) {
      z.stamp = m_clock;
      return z.missing ? nullptr : &z;
    }
  if (!m_pZones) return nullptr;
  // reuse the least recently used slot when all are taken
  TZoneData* slot = nullptr;
  if (m_zones.size() < kMaxOpenZones) {
    if (!m_zones.push_back(TZoneData())) return nullptr;
    slot = &m_zones.back();
  } else {
    slot = &m_zones[0];
    for (auto& z : m_zones)
      if (z.stamp < slot->stamp) slot = &z;
    Release(*slot);
  }
  slot->zone = zone;
  slot->stamp = m_clock;
  slot->tiles = m_pZones->GetTilesPerZone(zone);
  tq7PWString path;
  ZoneFilePath(zone, path);
  tq7PBinFile* f = new tq7PBinFile();
  slot->table = static_cast<uint32*>(TQ7Alloc(slot->tiles * 4));
  // unbuffered: the block cache above keeps what is read
  if (!f || !slot->table || !f->Open(path.GetString(), 2, tq7PBinFile::kUnbuffered, 0)) {
    delete f;
    TQ7Free(slot->table);
    slot->table = nullptr;
    slot->missing = true;
    return nullptr;
  }
  uint64 size = f->GetSize();
  bool ok = size >= uint64(slot->tiles) * 4 && size <= 0xFFFFFFFFu &&
            f->Read(slot->table, slot->tiles * 4) == slot->tiles * 4;
  for (uint32 i = 0; ok && i < slot->tiles; ++i) {
    const uint8* raw = reinterpret_cast<const uint8*>(&slot->table[i]);
    slot->table[i] = uint32(raw[0]) | uint32(raw[1]) << 8 | uint32(raw[2]) << 16 | uint32(raw[3]) << 24;
  }
  if (!ok) {
    TQ7_LOG(TQ7_LOG_ERROR, "Error loading zone %d tile %d ( Err : %d )", int(zone), 0, 5);
    delete f;
    TQ7Free(slot->table);
    slot->table = nullptr;
    slot->missing = true;
    return nullptr;
  }
  slot->file = f;
  slot->size = uint32(size);
  return slot;
}

tq7PBinFile* TTilesDiskCache::GetTileDataInfo(uint32 zone, uint32 tileIndex, int32& offset, uint32& region,
                                              uint32& fileSize) {
  TZoneData* z = GetZoneData(zone);
  if (!z || tileIndex >= z->tiles) return nullptr;
  uint32 at = z->table[tileIndex];
  if (at == 0 || at == 0xFFFFFFFFu || at >= z->size) return nullptr;
  offset += int32(at);
  region = kOwnFile;
  fileSize = z->size;
  m_source = 2;
  return z->file;
}

int32 TTilesDiskCache::GetTileOffset(uint32 zone, uint32 tileIndex) {
  TZoneData* z = GetZoneData(zone);
  if (!z || tileIndex >= z->tiles) return -1;
  uint32 at = z->table[tileIndex];
  return (at == 0 || at == 0xFFFFFFFFu) ? -1 : int32(at);
}

tq7PStream* TMultiFileCache::ResolveStream(const TReadDescriptor& d, unsigned int, uint32* fileSize, uint32& offset,
                                           uint32& location, bool directFile) {
  // Region files of the installed-maps list are not read by this cache.
  if (directFile || !m_pDiskCache) return nullptr;
  int32 off = int32(offset);
  uint32 region = 0, size = 0;
  tq7PBinFile* f = m_pDiskCache->GetTileDataInfo(d.zone, d.tileIndex, off, region, size);
  if (!f) return nullptr;
  offset = uint32(off);
  location = region;
  *fileSize = size;
  return f;
}

uint64 TMultiFileCache::BlockKey(const TReadDescriptor& d, uint32 location, uint32 blockIndex) {
  TQ7_ASSERT_TEXT(blockIndex < (1u << 19) && location < (1u << 8), "nZone < ( 1 << 19 ) && nLocation < ( 1 << 8 )");
  uint32 unique = m_pDiskCache ? m_pDiskCache->GetUniqueIndex() : 0;
  uint32 low = (blockIndex & 0x7FFFF) | (((unique & 31) + 32 * (location & 0xFF)) << 19);
  return uint64(d.zone) << 32 | low;
}
