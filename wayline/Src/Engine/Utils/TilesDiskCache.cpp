#include "Engine/Utils/TilesDiskCache.h"

#include <cstdio>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/MapRes/MapFormat.h"
#include "Engine/Utils/QTreeZones.h"
#include "Platform/Files/FileUtils.h"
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

namespace {
enum : uint32 { kRegionMapBlock = 107, kZoneTiles0 = 21, kRecordAlign = 512 };

bool CopyBytes(tq7PStream& from, tq7PStream& to, uint32 count) {
  uint8 buffer[4096];
  while (count) {
    uint32 n = count < sizeof buffer ? count : uint32(sizeof buffer);
    if (from.Read(buffer, n) != n || to.Write(buffer, n) != n) return false;
    count -= n;
  }
  return true;
}

void AppendName(tq7PWString& path, const wchar* folder, const char* name) {
  path.Assign(folder);
  for (const char* c = name; *c; ++c) path.AppendChar(wchar(*c));
}

// The region file offset of the zone's last tile (its own level-0 tile) in a
// zone table of n tiles; 0 when the zone does not hold it.
uint32 LastTileOffset(tq7PStream& file, uint32 tableAt, uint32 n) {
  uint8 full = 0;
  if (!file.Seek(tableAt, 0) || !file.ReadUInt8(&full)) return 0;
  uint32 offset = 0;
  if (full) {
    if (!file.Seek(int64(tableAt) + 1 + 4 * (n - 1), 0) || !file.ReadUInt32(&offset)) return 0;
    return offset;
  }
  uint8 bits[3] = {};
  uint32 bytes = (n - 1) / 8 + 1;
  if (bytes > sizeof bits || file.Read(bits, bytes) != bytes) return 0;
  if (!(bits[(n - 1) / 8] & (1u << ((n - 1) % 8)))) return 0;
  uint32 before = 0;
  for (uint32 i = 0; i + 1 < n; ++i) before += (bits[i / 8] >> (i % 8)) & 1;
  if (!file.Seek(int64(tableAt) + 1 + bytes + 4 * before, 0) || !file.ReadUInt32(&offset)) return 0;
  return offset;
}
}  // namespace

bool TTilesDiskCache::SaveRegionLevel0_Data(const CInstalledMapsList::TRegion* region, tq7PStream& file,
                                            const wchar* folder) {
  if (!region || !folder) return false;
  tq7PWString path;
  tq7PBinFile out;
  auto fail = [&]() {
    TQ7_LOG(TQ7_LOG_ERROR, "Error saving level 0 data: %d", -1);
    out.Close();
    if (!path.IsEmpty()) tq7PFiles::DeleteFile(path.GetString());
    return false;
  };
  // the map file: the flag, then the S - 2 bytes after the map block's head
  uint8 flag = 0;
  int32 s = 0;
  if (!file.Seek(kRegionMapBlock, 0) || !file.ReadUInt8(&flag) || !file.ReadInt32(&s) || s < 2 ||
      uint64(kRegionMapBlock) + 7 + uint64(s - 2) > file.GetSize())
    return fail();
  char name[48];
  std::snprintf(name, sizeof name, "%u_%u.map", region->mapId, region->version);
  AppendName(path, folder, name);
  if (!out.Open(path.GetString(), 5, 0, 0) || !out.IsOpen()) return fail();
  if (!file.Seek(kRegionMapBlock + 7, 0) || out.Write(&flag, 1) != 1 || !CopyBytes(file, out, uint32(s - 2)))
    return fail();
  // the number of levels from the map's base values
  CMapBaseValues mbv;
  if (!out.Seek(5, 0) || !mbv.Read(out)) return fail();
  out.Close();
  path.Empty();
  if (mbv.QTREE_LEVELS <= 5) {
    TQ7_ASSERT_TEXT(false, "false");
    return false;
  }
  uint32 largest = 1;
  for (uint32 i = 0; i < uint32(mbv.QTREE_LEVELS) - 5 && largest < 0x40000000u; ++i) largest *= 4;
  largest = (largest - 1) / 3;
  if (largest < kZoneTiles0) largest = kZoneTiles0;
  const uint32 tableBytes = (largest * 4 + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
  // the level-0 zones of the region's tile index
  uint32 zones = 0;
  if (!file.Seek(region->tileIndexPosition, 0) || !file.ReadUInt32(&zones) ||
      uint64(zones) * 8 > file.GetSize() - file.GetPosition())
    return fail();
  for (uint32 z = 0; z < zones; ++z) {
    uint32 zone = 0, tableAt = 0;
    if (!file.Seek(int64(region->tileIndexPosition) + 4 + 8 * z, 0) || !file.ReadUInt32(&zone) ||
        !file.ReadUInt32(&tableAt))
      return fail();
    if (TQ7TileLevel(zone) != 0) continue;
    uint32 at = LastTileOffset(file, tableAt, kZoneTiles0);
    if (!at) continue;
    uint32 size = 0;
    if (!file.Seek(at, 0) || !file.ReadUInt32(&size) || size < 9 || uint64(at) + size > file.GetSize()) return fail();
    std::snprintf(name, sizeof name, "%u_%u.dat1", region->mapId, zone);
    AppendName(path, folder, name);
    if (!out.Open(path.GetString(), 5, 0, 0) || !out.IsOpen()) return fail();
    tq7std::vector<uint8> table;
    if (!table.resize(tableBytes, 0)) return fail();
    uint32 entry = kZoneTiles0 - 1;
    for (uint32 k = 0; k < 4; ++k) table[entry * 4 + k] = uint8(tableBytes >> (8 * k));
    const uint32 padded = (size + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
    if (out.Write(table.data(), tableBytes) != tableBytes || !file.Seek(at, 0) || !CopyBytes(file, out, size))
      return fail();
    tq7std::vector<uint8> pad;
    if (!pad.resize(padded - size, 0) || (padded > size && out.Write(pad.data(), padded - size) != padded - size))
      return fail();
    out.Close();
    path.Empty();
  }
  return true;
}
