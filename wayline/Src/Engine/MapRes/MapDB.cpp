/*
 * Serves the data of one open map: raw sections, decoded strings and names, and the handing over
 * of newly received tiles to the disk cache. ReadMapData_Offbrd is the hub; it sends tile sections
 * through the main cache and the disk cache, and location, local link and region data to the
 * installed region files through ReadRegionFile. The string methods build on it and return text in
 * shared work buffers. Init_Offbrd has to succeed before strings can be read, and the reading
 * methods hold the scene's map data lock while they use the shared buffers, cursors and caches.
 */
#include "Engine/MapRes/MapDB.h"

#include "Engine/MapRes/NodTileData.h"

#include "Engine/Managers/InitMapData.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Engine/Utils/TilesDiskCache.h"
#include "Platform/Files/BuffBinFile.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

// Takes over mbv, which Release deletes; ufHeader is not deleted there. A null mbv is reported
// here, and Init_Offbrd then returns false.
CMapDB::CMapDB(CQTMapLoader* owner, CMapBaseValues* mbv, TUFHeader* ufHeader)
    : m_pMBV(mbv), m_pOwner(owner), m_pUFHeader(ufHeader) {
  if (!m_pMBV) TQ7_ASSERT_TEXT(false, "m_pMBV != NULL");
}

CMapDB::~CMapDB() { Release(); }

// Runs from the destructor and from the failure paths of Init_Offbrd, so each pointer is nulled to
// let a second call pass. As the base values go too, Init_Offbrd cannot succeed again on the same
// object.
void CMapDB::Release() {
  m_locations.Clear();
  delete m_pMapInfo;
  m_pMapInfo = nullptr;
  delete m_pLanes;
  m_pLanes = nullptr;
  delete m_pStrings;
  m_pStrings = nullptr;
  // The disk cache is not owned. SetDataSources gave it pointers to the loader and to m_zones,
  // which it must drop before this object goes.
  if (m_pDiskCache) m_pDiskCache->Init(nullptr, nullptr);
  m_pDiskCache = nullptr;
  delete m_pMBV;
  m_pMBV = nullptr;
  delete m_pRouteHuffman;
  m_pRouteHuffman = nullptr;
  delete m_pLocHuffman;
  m_pLocHuffman = nullptr;
}

// Null when the loader has no scene. The same thread takes the lock repeatedly in nested calls,
// such as ReadStringCopy, ReadString_Offbrd and ReadMapData_Offbrd, so it has to be re-entrant.
tq7PCriticalSection* CMapDB::MapLock() const {
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  return scene ? &scene->GetMapDataLock() : nullptr;
}

// Once the base values are known to exist, every failure releases all that was set up, the base
// values included, and returns false.
bool CMapDB::Init_Offbrd(uint32 mapId, CInitMapData& header) {
  if (!m_pMBV) return false;
  m_mapId = mapId;
  TQ7_LOG(TQ7_LOG_INFO, "Map builder version: %i", int32(m_pMBV->MAP_BUILDER_VERSION));
  if (!m_zones.Init(m_pMBV)) {
    TQ7_RAISE(9, 0, u"" __FILE__);
    Release();
    return false;
  }
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  // The zones are set up by now; SetDataSources passes a pointer to them on to the disk cache.
  if (!scene || !scene->GetMultiMapMgr().SetMapDataSources(*this)) {
    TQ7_RAISE(1, 0, u"" __FILE__);
    Release();
    return false;
  }
  // MaxLinkRecordSize is derived from this value: without lanes or signs, 5000 points give 5000 *
  // 10 + 20 = 50020 bytes. A stored 4 or 10001 is replaced, while 5 and 10000 are kept.
  if (m_pMBV->LINK_MAX_SHAPE_POINTS < 5 || m_pMBV->LINK_MAX_SHAPE_POINTS > 10000) m_pMBV->LINK_MAX_SHAPE_POINTS = 5000;
  // Two blocks follow in fixed order, first the strings and then the lane patterns. Without the
  // flag m_pStrings stays null, so ReadString_Offbrd yields empty text and FindName yields null.
  if (header.GetFlags() & kSendDecoder) {
    tq7PBinMem* block = header.GetNextData(nullptr);
    if (!block) {
      Release();
      return false;
    }
    m_pStrings = new CStringReader(reinterpret_cast<const char*>(block->GetData()), uint32(block->GetSize()));
    if (!m_pStrings) {
      TQ7_RAISE(1, 0, u"" __FILE__);
      Release();
      return false;
    }
    block = header.GetNextData(nullptr);
    if (!block) {
      Release();
      return false;
    }
    // An empty second block is no error: the map then has no lane patterns and m_pLanes stays
    // null.
    if (block->GetSize() != 0) {
      m_pLanes = new CLanePatterns(m_pMBV);
      if (!m_pLanes || !m_pLanes->Load(block->GetData(), uint32(block->GetSize()))) {
        TQ7_RAISE(1, 0, u"" __FILE__);
        Release();
        return false;
      }
    }
  }
  m_pMapInfo = new CTQ7MapInfo();
  if (!m_pMapInfo) {
    TQ7_RAISE(1, 0, u"" __FILE__);
    Release();
    return false;
  }
  // The buffers get their full size once, and the zero in front makes them start as empty text.
  // ReadString_Offbrd picks between them by thread.
  m_mainString.SetLength(kWorkStringUnits);
  m_otherString.SetLength(kWorkStringUnits);
  m_mainString.GetBuffer()[0] = 0;
  m_otherString.GetBuffer()[0] = 0;
  // Two bytes per character; the factor in the log line is 1 / 1048576, so 2097152 bytes show as
  // 2.00 MB.
  uint32 bytes = (m_mainString.GetCapacity() + m_otherString.GetCapacity()) * 2;
  TQ7_LOG(TQ7_LOG_INFO, "The memory used by MapDB is %2d(%.2f MB)", int32(bytes), double(bytes) * 9.536743e-7);
  return true;
}

void CMapDB::SetDataSources(TMultiFileCache* mainCache, TMultiFileCache* auxCache, TTilesDiskCache* diskCache) {
  m_pMainCache = mainCache;
  m_pAuxCache = auxCache;
  m_pDiskCache = diskCache;
  if (m_pDiskCache) m_pDiskCache->Init(m_pOwner, &m_zones);
}

// Scheme 4, for example, gives 2 and 3. A scheme above 7 is logged and gives 0 and 0, so the
// outputs are set in either case.
void CMapDB::GetConLinks(uint8 scheme, uint8& first, uint8& second) {
  static const uint8 table[8][2] = {{2, 2}, {2, 1}, {1, 2}, {1, 1}, {2, 3}, {3, 2}, {2, 0}, {0, 2}};
  if (scheme > 7) {
    first = second = 0;
    TQ7_LOG(TQ7_LOG_ERROR, "Connection scheme is not valid %d", int32(scheme));
    return;
  }
  first = table[scheme][0];
  second = table[scheme][1];
}

// The old table is deleted before the new one loads, so after a failure the member is null rather
// than the former table.
bool CMapDB::ReplaceHuffman(CHuffman*& table, const uint8* block, uint32 size) {
  delete table;
  table = new CHuffman();
  if (!table) return false;
  const uint8* p = block;
  if (!table->Load(p, block + size)) {
    delete table;
    table = nullptr;
    return false;
  }
  return true;
}

bool CMapDB::InitRouteHuffman(const uint8* block, uint32 size) { return ReplaceHuffman(m_pRouteHuffman, block, size); }
bool CMapDB::InitLocHuffman(const uint8* block, uint32 size) { return ReplaceHuffman(m_pLocHuffman, block, size); }

// Returns the bytes read, 0 when there is nothing to read, or -1 on an error. For the region kinds
// tile is a region index, and the location kinds ignore it. Reads from region files leave location
// at kNothingRead.
int32 CMapDB::ReadMapData_Offbrd(uint32 tile, uint8* buffer, uint32 offset, uint32 size, TMapDataTypes kind,
                                 bool mapOffset, bool mainCache, TDataLocation* location) {
  TOptionalLock lock(MapLock());
  if (location) *location = kNothingRead;
  TReadDescriptor d;
  uint32 pos = offset;
  switch (kind) {
    case kMDT_Roads:
    case kMDT_DetailedLinks:
    case kMDT_Nodes:
    case kMDT_Areas:
    case kMDT_Strings:
    case kMDT_Admin: {
      if (kind == kMDT_DetailedLinks && m_pMBV && TQ7TileLevel(tile) == m_pMBV->LocalLinkLevel()) {
        // served by the level tile index of the installed region files: the
        // size's low 2 bits give its level
        uint32 region = 0, values[4];
        // Here size is packed: 402 means level 2 and 402 >> 2 = 100 bytes. The offset is a
        // position in the region file, not in the tile.
        if (!LevelIndex().Find(size & 3, tile, region, values)) return 0;
        return ReadRegionFile(region, offset, buffer, size >> 2);
      }
      CQTreeNode* node = m_pOwner ? m_pOwner->GetNode(tile, true, mainCache) : nullptr;
      if (!node) return -1;
      // The section positions come from the tile header, so until it is read the answer is
      // "nothing" rather than an error.
      if (!node->IsHeaderRead()) return 0;
      uint32 base = 0, at = 0;
      switch (kind) {
        case kMDT_Roads: base = node->m_roadBase, at = node->m_roadOffset; break;
        case kMDT_DetailedLinks: base = node->m_detailedBase, at = node->m_detailedOffset; break;
        case kMDT_Nodes: base = node->m_nodeBase, at = node->m_nodeOffset; break;
        case kMDT_Areas: base = node->m_areaBase, at = node->m_areaOffset; break;
        case kMDT_Strings: base = node->m_stringBase, at = node->m_stringOffset; break;
        default: base = node->m_adminBase, at = node->m_adminOffset; break;
      }
      if (base == kNoTile) return 0;  // the tile has no such section
      // With mapOffset the caller counts from the section's map-wide base: base 1000, section at
      // 64 and offset 1010 give 74. Without it, offset 10 gives the same 74.
      pos = offset - (mapOffset ? base : 0) + at;
      d.zone = m_zones.GetZone(tile, &d.tileIndex);
      break;
    }
    case kMDT_LocalLinks: {
      uint32 region = 0, values[4];
      CInstalledMapsList::TLevelTileIndex& index = LevelIndex();
      // Level 1 is tried first and level 0 only when level 1 has no record of the tile.
      if (!index.Find(1, tile, region, values) && !index.Find(0, tile, region, values)) return 0;
      return ReadRegionFile(region, offset, buffer, size);
    }
    case kMDT_TileBlock:
      // The offset is used as it stands, so this kind needs no node with a header already read.
      d.zone = m_zones.GetZone(tile, &d.tileIndex);
      break;
    case kMDT_Location8:
    case kMDT_Location9:
    case kMDT_Location10:
    case kMDT_Location23:
    case kMDT_LocationStrings: {
      // the current location again; the default record (all bits set) stands in
      m_locations.Select(m_locations.GetCurrent());
      const IMultiFileLocations::TSections& r = m_locations.Current();
      // Each pair holds the section's start, counted from the location's base, and its length.
      const uint32* pair = kind == kMDT_Location8    ? r.sectionD
                           : kind == kMDT_Location9  ? r.sectionB
                           : kind == kMDT_Location10 ? r.sectionC
                           : kind == kMDT_Location23 ? r.sectionE
                                                     : r.strings;
      if (offset > pair[1]) return -1;
      // Summed in 64 bits, because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and read from
      // the wrong place.
      uint64 at = uint64(r.base) + pair[0] + offset;
      if (at > 0xFFFFFFFFu) return -1;
      return ReadRegionFile(r.regionIndex, uint32(at), buffer, size);
    }
    case kMDT_RegionAdminStrings: {
      CInstalledMapsList* list = GetInstalledMaps();
      // The file need not be open for the directory position; ReadRegionFile opens it for the read
      // itself.
      CInstalledMapsList::TRegion* region = list && int32(tile) >= 0 ? list->GetRegion(tile, false) : nullptr;
      if (!region) return -1;
      uint64 at = uint64(region->countryDirectory) + offset;
      if (at > 0xFFFFFFFFu) return -1;
      return ReadRegionFile(tile, uint32(at), buffer, size);
    }
    case kMDT_RegionRaw:
    case kMDT_RegionRawAux:
      return ReadRegionFile(tile, offset, buffer, size);
    default:
      TQ7_ASSERT_TEXT(false, "false");
      return -1;
  }
  // Only the kinds that read through the caches get here; the others have returned above.
  if (!m_pMainCache || !m_pDiskCache) return 0;
  // Set before each read, so that the read runs against this map's disk cache.
  m_pMainCache->SetDiskCache(m_pDiskCache);
  int32 n = m_pMainCache->Read(d, d.zone, pos, buffer, size, false);
  if (n < 0) {
    TQ7_RAISE(5, 0, u"" __FILE__);
    TQ7_LOG(TQ7_LOG_ERROR, "Failed reading data with offset(%d) and size(%d) from tile %d!", int32(pos), int32(size),
            int32(tile));
    return -1;
  }
  // The source indicator is asked right after the read, with the lock still held, so that it tells
  // of this read.
  if (location && n > 0)
    *location = m_pDiskCache->GetSourceIndicator() == TTilesDiskCache::kLocalSource ? kLocalData : kOnlineCache;
  return n;
}

// Receives the key and three values of the record and leaves the level's cursor on it, which
// FindNextLevelRecord and PrevLevelRecord move on from.
bool CMapDB::FindLevelRecord(uint8 level, uint32 tile, uint32 header[4]) {
  TOptionalLock lock(MapLock());
  uint32 region = 0;
  return LevelIndex().Find(level, tile, region, header);
}

// For tiles with several records: FindLevelRecord gives the first, then this method is called
// until it returns 0. NextSame has to move the cursor before Find fills the header.
int32 CMapDB::FindNextLevelRecord(uint8 level, uint32 tile, uint32 header[4]) {
  TOptionalLock lock(MapLock());
  uint32 region = 0;
  CInstalledMapsList::TLevelTileIndex& index = LevelIndex();
  return index.NextSame(level, tile) && index.Find(level, tile, region, header) ? 1 : 0;
}

void CMapDB::PrevLevelRecord(uint8 level) {
  TOptionalLock lock(MapLock());
  LevelIndex().Previous(level);
}

CInstalledMapsList* CMapDB::GetInstalledMaps() const {
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  return scene ? scene->GetInstalledMaps() : nullptr;
}

// Opens the region file when needed. A missing region or a file that is not open gives -1, while a
// position at or past the end gives 0.
int32 CMapDB::ReadRegionFile(uint32 region, uint32 pos, uint8* buffer, uint32 size) {
  CInstalledMapsList* list = GetInstalledMaps();
  CInstalledMapsList::TRegion* r = list && int32(region) >= 0 ? list->GetRegion(region, true) : nullptr;
  if (!r || !r->file || !r->file->IsOpen()) return -1;
  uint64 length = r->file->GetSize();
  if (pos >= length) return 0;
  // Cuts the read at the end of the file: at position 990 of 1000 bytes, a request for 50 becomes
  // 10. The test above keeps the subtraction from going below zero.
  uint32 n = uint64(size) > length - pos ? uint32(length - pos) : size;
  if (!r->file->Seek(int64(pos), 0)) return 0;
  return int32(r->file->Read(buffer, n));
}

// This method and the next three pass the steps of storing a received tile on to the disk cache
// without taking the map lock themselves. Without a disk cache the result is -1 here and false in
// NewTileData.
int32 CMapDB::NewTileStart(uint32 tile, uint32 size, bool second) {
  return m_pDiskCache ? m_pDiskCache->NewTileStart(tile, size, second) : -1;
}

bool CMapDB::NewTileData(uint32 tile, uint32 offset, const uint8* data, uint32& size, bool second,
                         int32 recordStart) {
  return m_pDiskCache && m_pDiskCache->NewTileData(tile, offset, data, size, second, recordStart);
}

void CMapDB::EndTileData() {
  if (m_pDiskCache) m_pDiskCache->EndBatch();
}

void CMapDB::CancelTileData(uint32 tile, int32 mode) {
  if (m_pDiskCache) m_pDiskCache->TileFailed(tile, mode != 0);
}

// The zones turn the tile id into a zone and an index within it, so they must be initialised
// first. An offset of -1 means that the disk cache has no data for the tile.
bool CMapDB::IsTileCached(uint32 tile) {
  TOptionalLock lock(MapLock());
  if (!m_pDiskCache || !m_zones.IsInitialized()) return false;
  uint32 index = 0;
  uint32 zone = m_zones.GetZone(tile, &index);
  return m_pDiskCache->GetTileOffset(zone, index) != -1;
}

bool CMapDB::IsInstalledOnDevice() {
  TOptionalLock lock(MapLock());
  return m_pDiskCache && m_pDiskCache->HasInstalledRegions();
}

// GetAdminFields takes value before tile, the reverse of the order here.
bool CMapDB::FillAddress(TNodeDetails& out, uint32 tile, uint32 value) {
  return CNodData::GetAdminFields(this, out, value, tile);
}

// Drops the bytes from offset up to offset + size in both memory caches, since either may still
// hold a copy of the old data.
void CMapDB::InvalidateTileData(uint32 zone, uint32 offset, uint32 size) {
  TOptionalLock lock(MapLock());
  TReadDescriptor d;
  d.zone = zone;
  if (m_pMainCache) m_pMainCache->InvalidateRange(d, 255, offset, offset + size);
  if (m_pAuxCache) m_pAuxCache->InvalidateRange(d, 255, offset, offset + size);
}

// Holds the lock over both decoding and copying, because the text lies in a shared work buffer
// that another call may overwrite. Text that is too long is cut: capacity 5 turns "Berlin" into
// "Berl" and returns 4.
uint32 CMapDB::ReadStringCopy(uint32 offset, uint32 tile, bool afterMark, wchar* out, uint32 capacity) {
  if (!out || !capacity) return 0;
  TOptionalLock lock(MapLock());
  const wchar* t = ReadString_Offbrd(offset, tile, afterMark, nullptr, nullptr, false, 255, nullptr);
  uint32 n = 0;
  for (; t && t[n] && n + 1 < capacity; ++n) out[n] = t[n];
  out[n] = 0;
  return n;
}

// With count it decodes all names of the string, otherwise one string in the wanted language. A
// caller's out buffer must hold kWorkStringUnits characters; without it the text lies in a work
// buffer and lasts until the next call that uses the same buffer.
wchar* CMapDB::ReadString_Offbrd(uint32 offset, uint32 tile, bool afterMark, uint8* count, uint8** languages,
                                 bool voice, uint8 country, wchar* out) {
  TOptionalLock lock(MapLock());
  bool main = CQTMap::IsMainThread();
  // The main thread has a buffer of its own, so calls on other threads do not overwrite text it is
  // still using. Those other threads share the second buffer.
  tq7PWString& work = main ? m_mainString : m_otherString;
  wchar* result = out ? out : work.GetBuffer();
  uint32 capacity = out ? uint32(kWorkStringUnits) : work.GetCapacity();
  static wchar s_empty[1] = {0};
  if (!result) return s_empty;
  result[0] = 0;
  if (!m_pStrings || !m_pStrings->IsLoaded()) return result;
  // tile kNoTile: a string of the current search location, numbered from
  // the location's string base; without a location the empty result
  const int32 current = m_locations.GetCurrent();
  if (tile == kNoTile && (current < 0 || uint32(current) >= m_locations.GetCount())) return result;
  uint32 want = uint32(m_pStrings->GetMaxEncodedSize()) + 2;
  uint8* buffer = m_pStrings->GetReadBuffer();
  // Location strings are numbered from the location's own base, so it is subtracted here. Tile
  // strings keep their map-wide offset, and ReadMapData_Offbrd subtracts the section base.
  int32 n = tile == kNoTile ? ReadMapData_Offbrd(tile, buffer, offset - m_locations.GetStringBase(), want,
                                                 kMDT_LocationStrings, false, true, nullptr)
                            : ReadMapData_Offbrd(tile, buffer, offset, want, kMDT_Strings, true, out != nullptr, nullptr);
  if (n <= 0) {
    TQ7_LOG(TQ7_LOG_ERROR, "Fail read string from (%d) in tile (%u)!", int32(offset), tile);
    return result;
  }
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  TLanguageCode wanted = scene ? scene->GetMapLanguage() : TLanguageCode();
  // languages works both ways: a nonzero first byte selects a language on entry, otherwise the
  // pointer is replaced by the language mask when all names are asked for.
  bool selected = languages && *languages && **languages != 0;
  if (selected) {
    // Selector s means record s - 1: 5 gives record 4, and 1 gives record 0 because the unsigned
    // sum wraps around. FindName writes its selector by the inverse rule.
    const CMapLanguagesList::TRecord* rec = m_pStrings->GetLanguages()->GetRecord(uint32(**languages - 2) + 1);
    if (rec) wanted = rec->code;
  }
  if (count) {
    TQ7_ASSERT_TEXT(voice == false, "bReturnVoice == false");
    wchar* names = nullptr;
    uint8* mask = nullptr;
    if (!m_pStrings->DecodeAllNames(buffer, uint32(n), wanted, &names, count, &mask)) {
      TQ7_LOG(TQ7_LOG_ERROR, "Failed decompressing string from offset(%i) in tile (%u)!", int32(offset), tile);
      if (names) names[0] = 0;
      *count = 0;
      return names ? names : result;
    }
    if (languages && !selected) *languages = mask;
    return names;
  }
  if (!m_pStrings->DecodeString(buffer, uint32(n), wanted, result, capacity, voice, country)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed decompressing string from offset(%i) in tile (%u)!", int32(offset), tile);
    result[0] = 0;
    return result;
  }
  // A leading U+0008 marks text with a prefix: afterMark removes that prefix, otherwise it alone
  // is kept. Voice text is returned untouched.
  if (!voice && result[0] == 0x0008) {
    if (afterMark)
      TQ7StrDropMarkedPrefix(result);
    else
      TQ7StrKeepMarkedPrefix(result);
  }
  return result;
}

// Looks for key inside the string's names and returns the first match in its original spelling.
// Only the names are normalised, so key must come in normalised already. The result lies in
// m_findWork and lasts until the next call.
wchar* CMapDB::FindName(const wchar* key, uint32 offset, uint32 tile, uint32* languageSelector) {
  TOptionalLock lock(MapLock());
  if (!key || !m_pStrings) return nullptr;
  // Stays 1 when no selector is wanted, so the loop below then checks just the one name in the
  // map's language.
  uint8 count = 1;
  uint8* mask = nullptr;
  wchar* names = languageSelector ? ReadString_Offbrd(offset, tile, false, &count, &mask, false, 255, nullptr)
                                  : ReadString_Offbrd(offset, tile, false, nullptr, nullptr, false, 255, nullptr);
  if (!names || names[0] == 0 || (languageSelector && !mask)) return nullptr;
  uint32 bit = 0;  // the set bits of the mask name the alternatives' languages in order
  for (uint32 i = 0; i < count; ++i) {
    uint32 len = 0;
    while (names[len]) ++len;
    uint32 record = 0;
    if (languageSelector) {
      if (i == 0) {
        // The first name's record number has its own byte, after the 11 bytes that hold the 88
        // language bits.
        record = mask[11];
      } else {
        while (bit < 88 && !(mask[bit / 8] & (1u << (bit % 8)))) ++bit;
        // Record numbers are one above the bit, and the increment also moves past it: with bits 0
        // and 2 set, the second name gets record 1 and the third record 3.
        record = bit < 88 ? ++bit : 0;
      }
    }
    // Works on a copy, as the step to the next name needs the original list unchanged.
    m_findWork.AssignN(names, len);
    if (m_findWork.GetBuffer()) {
      TQ7StrKeepMarkedPrefix(m_findWork.GetBuffer());
      m_findWork.SetLength(TQ7StrLen(m_findWork.GetString()));
      tq7PWString folded(m_findWork.GetString());
      if (folded.GetBuffer()) {
        TQ7StrNormalizeForSearch(folded.GetBuffer(), false);
        folded.SetLength(TQ7StrLen(folded.GetString()));
      }
      folded.TrimLeft();
      folded.TrimRight();
      if (TQ7StrStr(folded.GetString(), key)) {
        // Record 4 gives selector 5, which ReadString_Offbrd turns back into record 4. Selector 0
        // stands for no selection.
        if (languageSelector) *languageSelector = record ? record - 1 + 2 : 0;
        return m_findWork.GetBuffer();
      }
    }
    names += len + 1;
  }
  return nullptr;
}

// Brings a node in line with newly stored tile data; without a node only the redraw is requested.
void CMapDB::TileReloaded(uint32 tile, bool headerOnly) {
  TOptionalLock lock(MapLock());
  CQTreeNode* node = m_pOwner ? m_pOwner->GetNode(tile, false, true) : nullptr;
  if (node) {
    if (headerOnly) {
      node->ClearStatus(kTS_SecondaryPending);
    } else {
      node->ClearStatus(kTS_Pending | kTS_NoTile);
      // What was built from the old data has to go before the new header is read. A header-only
      // reload keeps it.
      node->ReleaseResources();
    }
    // Marks the header as unread first, so that the next call reads it anew instead of relying on
    // the old one.
    node->SetStatus(kTS_HeaderUnread);
    node->ReadTileHeader(m_pOwner);
  }
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  if (scene) scene->SetRedrawFlags(3);
}

// Ends the waiting state of a tile without reading its header again, unlike TileReloaded.
// headerOnly selects which of the two pending marks is cleared.
void CMapDB::TileRequestDone(uint32 tile, bool headerOnly) {
  CQTreeNode* node = m_pOwner ? m_pOwner->FindCachedNode(tile, true) : nullptr;
  if (node) node->ClearStatus(headerOnly ? kTS_SecondaryPending : kTS_Pending);
  CMapScene* scene = m_pOwner ? m_pOwner->GetScene() : nullptr;
  if (scene) scene->SetRedrawFlags(3);
}
