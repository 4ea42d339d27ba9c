// The map reader's location index (a sorted table of name records searched
// by prefix or whole name) and the points of interest of a tile.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Engine/MapRes/Huffman.h"
#include "Engine/MapRes/IMultiFileLocations.h"
#include "Engine/MapRes/MapBaseValues.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Logger.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {
// The same all-ones value marks a missing offset or size in the map data and is passed as the tile
// id for reads that belong to no tile.
const uint32 kNoData = 0xFFFFFFFFu;
// A POI block holds one counted list for each class from 0 to this one, in that order.
const uint32 kLastPoiClass = 12;
}  // namespace

// ---- Location index ---------------------------------------------------------------

uint32 C3DFile::LocIndexEntryCount() {
  // A map set of several files describes its index in its own sections; otherwise the size comes
  // from the base values. Both sizes are in bytes and an entry takes four, so a trailing partial
  // entry is dropped: 4003 bytes give 1000 entries.
  IMultiFileLocations* locations = m_pReader ? m_pReader->GetMultiFileLocations() : nullptr;
  if (locations && locations->GetCount() != 0) {
    const IMultiFileLocations::TSections& s = locations->GetSections(-1);
    return s.sectionB[1] == kNoData ? 0 : s.sectionB[1] / 4;
  }
  const uint64 bytes = m_pBaseValues ? m_pBaseValues->GetLocationIndexSize() : 0;
  const uint64 n = bytes / 4;
  return n > 0x7FFFFFFFu ? 0x7FFFFFFFu : uint32(n);  // entries are numbered with int32
}

// Gives the end of the last record, which has no following index entry to bound it.
// SearchLocIndexTable needs it when a match reaches the end of the table.
uint32 C3DFile::LocRecordDataSize() {
  IMultiFileLocations* locations = m_pReader ? m_pReader->GetMultiFileLocations() : nullptr;
  if (locations && locations->GetCount() != 0) {
    const IMultiFileLocations::TSections& s = locations->GetSections(-1);
    return s.sectionC[1] == kNoData ? 0 : s.sectionC[1];
  }
  const uint64 bytes = m_pBaseValues ? m_pBaseValues->PAIRS[10].first : 0;
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32(bytes);
}

// An index entry is the offset of a name record in the record data. The caller must have checked
// m_pReader and must keep index below LocIndexEntryCount(), since only negative values are refused
// here. On failure value is left unchanged.
bool C3DFile::ReadLocIndexEntry(int32 index, uint32& value) {
  uint8 bytes[4];
  if (index < 0 ||
      m_pReader->ReadMapData(bytes, uint32(index) * 4, 4, kMDT_Location9, kNoData, false) != IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_ERROR, "SearchLocIndexTable: Failed reading base table record(%i)", int32(uint32(index) * 4));
    return false;
  }
  // The entry is stored lowest byte first, whatever the host's byte order: 10 27 00 00 (hex) gives
  // 0x2710, or 10000.
  value = uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24;
  return true;
}

// For a key already held as bytes. SearchLocIndexTable converts its wide name once and calls
// CompareLocKey directly for every probe.
int32 C3DFile::CompareLocRecord(const tq7PAString& key, uint32 recordOffset, bool wholeName) {
  const char* text = key.GetString();
  return CompareLocKey(text, uint32(std::strlen(text)), recordOffset, wholeName);
}

// Decodes the record at recordOffset and gives the sign of key against it, as strcmp does.
// 0x7FFFFFFF means the record could not be read or decoded; it is positive, so callers must test
// for it before they look at the sign.
int32 C3DFile::CompareLocKey(const char* key, uint32 keyLength, uint32 recordOffset, bool wholeName) {
  if (!m_pReader) return 0;
  // The record buffer is a different one from the link buffer in which SearchLocIndexTable keeps
  // its key, so the key survives the reads made while searching.
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_RECORD);
  uint8* buffer = m_pWorkBuffer ? m_pWorkBuffer->GetBuffer(CReadingBuffers::EBUF_RECORD) : nullptr;
  const CHuffman* tree = m_trees.second;
  const uint32 largest = m_pBaseValues ? m_pBaseValues->GetMaxLocationRecordSize() : 0;
  // The raw record takes the first half of the record buffer, its text the
  // rest (a text takes at least one bit per two characters).
  const uint32 room = buffer ? m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_RECORD) : 0;
  // With a largest record of 100 bytes the buffer needs 201: 100 for the raw record, at least 100
  // for its text and one for the terminator.
  if (!buffer || !tree || !tree->IsLoaded() || largest == 0 || room < 2 * uint32(largest) + 1) return 0x7FFFFFFF;
  // The offset does not tell how long the record is, so the largest size is read; the tail may
  // belong to the records after it.
  if (m_pReader->ReadMapData(buffer, recordOffset, largest, kMDT_Location10, kNoData, false) !=
      IReader::kRME_Success)
    return 0x7FFFFFFF;
  uint8* text = buffer + largest;
  const uint32 capacity = room - largest - 1;
  // Clearing one byte more than DecodePairs may fill keeps the text terminated even when it takes
  // the whole capacity.
  std::memset(text, 0, capacity + 1);
  TQ7BitReader bits(buffer, largest);
  tree->DecodePairs(bits, text, capacity);
  const char* record = reinterpret_cast<const char*>(text);
  if (wholeName) return std::strcmp(key, record);
  // A prefix match compares no more than the key's own bytes, so "Ber" gives 0 against "Berlin",
  // where the whole-name comparison gives a negative result.
  const uint32 n = keyLength < largest ? keyLength : largest;
  return std::strncmp(key, record, n);
}

// Finds the inclusive range first..last of matching entries with two binary searches, one for each
// end, which rely on the table being sorted in strcmp order. No match gives 0 and -1. When the
// result is false, a probe or a conversion failed and the range must not be used.
bool C3DFile::SearchLocIndexTable(const tq7PWString& name, int32& first, int32& last, bool wholeName, bool toEnd,
                                  uint32* dataSize, bool* found) {
  if (!m_pReader) return false;
  const int32 n = int32(LocIndexEntryCount());
  first = 0;
  last = n - 1;
  if (found) *found = false;
  // An empty name selects the whole table and returns before dataSize is written.
  if (name.IsEmpty()) return true;

  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_LINK);
  uint8* keyBuffer = m_pWorkBuffer ? m_pWorkBuffer->GetBuffer(CReadingBuffers::EBUF_LINK) : nullptr;
  const int32 keyRoom = keyBuffer ? int32(m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_LINK)) - 1 : 0;
  const int32 keyLength = keyRoom > 0 ? TQ7WideToUTF8(name.GetString(), int32(name.GetLength()),
                                                      reinterpret_cast<char*>(keyBuffer), keyRoom)
                                      : 0;
  if (keyLength <= 0) return false;  // the key does not fit the link buffer
  const char* key = reinterpret_cast<const char*>(keyBuffer);

  bool ok = true;
  // <0, 0, >0 as the key sorts before, matches or sorts after entry i.
  auto compare = [&](int32 i, int32& result) {
    // Any matching probe sets found, not just those that end up as first or last.
    uint32 offset = 0;
    if (!ReadLocIndexEntry(i, offset)) return false;
    result = CompareLocKey(key, uint32(keyLength), offset, wholeName);
    if (result == 0x7FFFFFFF) {
      TQ7_LOG(TQ7_LOG_ERROR, "SearchLocIndexTable: Failed reading base table record(%i)", int32(uint32(i) * 4));
      return false;
    }
    if (result == 0 && found) *found = true;
    return true;
  };

  // One probe of [lo, hi]: the range shrinks past mid unless mid matches.
  auto probe = [&](int32& lo, int32& hi, int32& mid, int32& r) {
    // A match leaves lo and hi as they are, so the caller must narrow the range itself or leave
    // the loop; otherwise the same entry would be probed again.
    mid = (lo + hi) / 2;
    if (!compare(mid, r)) return false;
    if (r > 0) lo = mid + 1;
    else if (r < 0) hi = mid - 1;
    return true;
  };

  // Lowest match; a probe that sorts after the key also bounds the second search.
  int32 lo = first, hi = last, upper = n - 1, lowest = -1, candidate = -1;
  // With ten entries of which 2 and 3 match, entry 4 sorts after the key, so hi and upper become
  // 3. Entry 1 sorts before it, so lo becomes 2. Entry 2 then matches while entry 1 does not,
  // which makes it the lowest.
  while (ok && lo <= hi) {
    int32 mid = 0, r = 0;
    if (!(ok = probe(lo, hi, mid, r))) break;
    if (r < 0) {
      upper = mid - 1;
    } else if (r > 0) {
      continue;
    } else if (lo + hi >= -1 && lo + hi <= 1) {
      // A sum of at most 1 makes mid 0, and entry 0 has no entry before it to compare.
      lowest = mid;
      break;
    } else {
      int32 before = 0;
      // A match is the lowest one only if its neighbour below does not match, so that neighbour is
      // read as well.
      if (!(ok = compare(mid - 1, before))) break;
      if (before != 0) {
        lowest = mid;
        break;
      }
      if (mid - 1 == 0) {
        lowest = 0;
        break;
      }
      // The range still includes the neighbour just found to match, so narrowing it cannot lose
      // the lowest match.
      hi = mid - 1;
      candidate = mid - 1;
    }
  }
  if (ok && lowest < 0) lowest = candidate;
  if (ok && lowest < 0) {
    // This pair is the empty range; the -1 also keeps toEnd from extending it below.
    first = 0;
    last = -1;
  } else if (ok) {
    first = lowest;
    int32 highest = first;
    // When upper equals first, the entry after it is already known to sort after the key and no
    // second search is needed.
    if (first < upper) {
      lo = first + 1;
      hi = upper;
      // Continuing the example, first is 2 and upper is 3, so entry 3 is probed and matches. Entry
      // 4 does not, and last becomes 3.
      while (lo <= hi) {
        int32 mid = 0, r = 0;
        if (!(ok = probe(lo, hi, mid, r))) break;
        if (r == 0) {
          highest = mid;
          // The table's last entry has no neighbour above to read.
          if (mid == n - 1) break;
          int32 after = 0;
          if (!(ok = compare(mid + 1, after))) break;
          if (after == 0) highest = mid + 1;
          if (mid + 1 == n - 1 || after != 0) break;
          // The neighbour matched too, so the search goes on from it towards higher entries.
          lo = mid + 1;
        }
      }
    }
    last = highest;
  }
  if (!ok) return false;

  // The size is the distance from the first matching record to the start of the one after the
  // last. With offsets 0, 40 and 95, a match on entry 1 alone gives 95 - 40 = 55 bytes.
  if (dataSize) {
    if (first > last) {
      *dataSize = 0;
    } else {
      uint32 start = 0, end = 0;
      // Entry 0 is not read: its record is taken to start at offset 0.
      if (first != 0 && !ReadLocIndexEntry(first, start)) return false;
      if (last + 1 >= n) end = LocRecordDataSize();
      else if (!ReadLocIndexEntry(last + 1, end)) return false;
      *dataSize = end >= start ? end - start : 0;
    }
  }
  // Done after the size is worked out, so dataSize covers the matching records and not the ones
  // added here.
  if (last != -1 && toEnd) last = n - 1;
  return true;
}

// Turns a row-by-row index over the finest grid into a tile id made of the row, a marker bit for
// the level and the column. With 4 levels and 32 columns, index 70 is row 2, column 6: 2 << 8, the
// marker 0x8000 and 6 give 0x8206.
uint32 C3DFile::GetGridTileId(uint32 index) {
  if (!m_pBaseValues) return kNoData;
  const uint32 levels = m_pBaseValues->QTREE_LEVELS;
  const int64 width = int64(m_pBaseValues->MAP_RECT[2]) - m_pBaseValues->MAP_RECT[0];
  const uint32 columns0 = m_pBaseValues->GetLevel0Columns();
  if (columns0 == 0 || width <= 0 || levels > kMaxQTreeLevels) return kNoData;
  const int64 side = (width / columns0) >> levels;
  // A map too narrow for this many halvings has a side of 0, which would be a division by zero in
  // the next step.
  if (side <= 0) return kNoData;
  const uint32 columns = uint32(width / side);
  const uint32 column = index % columns, row = index / columns;
  return (row << (levels + 4)) | (0x80000000u >> (2 * (12 - levels))) | column;
}

// ---- Points of interest --------------------------------------------------------------

bool C3DFile::PoiBlockOf(int32 tileIndex, TPoiBlock& block) {
  // Collects what is needed to read and decode a tile's POI block. False means there is no valid
  // tile; true with an offset of kNoData means the tile has no such block, so callers test for
  // both. They must also have checked m_pReader.
  IReader::ITileData* td = tileIndex >= 0 ? m_pReader->GetTileData(uint32(tileIndex), true) : nullptr;
  if (!td || !td->IsValid()) return false;
  block.offset = td->GetOffset(kTT_Nodes);
  block.size = td->GetSize(kTT_Nodes);
  block.tileId = td->GetTileId();
  block.level = td->GetTileLevel();
  const recti r = td->GetRect();
  // Decoded positions count from the map's top left corner with y growing downwards. A map with
  // left 1000 and top 9000 puts a tile with left 1500 and top 8600 at (500, 400).
  block.corner = vec2i(r.left - m_mapRect.left, m_mapRect.top - r.top);
  block.stringBase = 0;
  // The strings may lie in another tile than the records, so their base is looked up separately
  // and stays 0 when that tile is not there.
  block.stringTile = GetStringTileId(block.tileId, false);
  if (IReader::ITileData* strings = m_pReader->GetTileData(block.stringTile, false))
    block.stringBase = strings->GetOffset(kTT_Strings);
  return true;
}

namespace {

// The records of a tile's POI block that GetTilePOIs keeps: each decoded
// into slot(count) and, when kept, handed to kept(poi, record offset)
// before it is counted. The answer: 1 when the capacity was reached, -1
// when a record runs past the block, else 0.
template <typename Slot, typename Kept>
int32 ScanTilePOIs(const uint8* data, uint32 size, const vec2i& corner, uint32 stringBase, bool remap,
                   const uint8* categories, uint8 minClass, uint8 maxClass, int32 capacity, int32& count, Slot slot,
                   Kept kept) {
  // The lists follow one another without offsets, so the scan starts at class 0 whatever minClass
  // is and may stop early only at the top. With remap the stored class does not settle the final
  // one, and the lists are read to the end.
  const uint32 upper = remap ? kLastPoiClass : (maxClass < kLastPoiClass ? maxClass : kLastPoiClass);
  TQ7MapBytes in(data, size);
  for (uint32 cls = 0; cls <= upper; ++cls) {
    const uint32 n = in.Short();
    for (uint32 k = 0; in.ok && k < n; ++k) {
      // each record is decoded into the next free place and kept there by
      // counting it; one that is not kept is overwritten by the next
      TPoiStruct& poi = slot(count);
      poi.TPoiStruct::Reset();
      // The start is taken before decoding moves the reader; counted from the block's start, it
      // lets a single record be found again later.
      const uint32 at = uint32(in.pos - data);
      if (!TQ7DecodePoiRecord(in, uint8(cls), corner.x, corner.y, stringBase, poi)) break;
      const bool place = cls == 11 || cls == 12;
      // The filter is a bit set indexed by category and applies to the two place classes alone.
      // Category 19 is bit 3 of byte 2.
      if (place && categories && !(categories[poi.nCategory >> 3] & (1u << (poi.nCategory & 7)))) continue;
      if (place && remap) {
        // Category 0 becomes class 11 and the others class 12, whichever list they came from. This
        // has to come before the class test below, which goes by the new class.
        poi.nClass = poi.nCategory == 0 ? 11 : 12;
        if (poi.nClass == 12 && maxClass == 11) continue;
      }
      if (poi.nClass >= minClass && count < capacity) {
        kept(poi, at);
        ++count;
      }
      // The scan ends once the last place is filled: a capacity of 3 stops right after the third
      // kept record.
      if (count >= capacity) {
        TQ7_LOG(TQ7_LOG_WARNING, "GetTilePOIs: Not all records could be saved. Maximum allowed(%i)!", capacity);
        return 1;
      }
    }
    if (!in.ok) {
      TQ7_LOG(TQ7_LOG_ERROR, "GetTilePOIs: parsing data - buffer overflow!");
      return -1;
    }
  }
  return 0;
}

}  // namespace

// count carries the capacity in and the number of records out. A missing, empty or unreadable tile
// is a success with none. False means no reader or buffer, or a record running past the block; in
// the latter case the records before it are still counted.
bool C3DFile::GetTilePOIs(int32 tileIndex, TPoiStruct* pois, int32& count, uint32& tileId, uint8* categories,
                          uint8 minClass, uint8 maxClass) {
  if (!m_pReader || !m_pWorkBuffer) return false;
  const int32 capacity = count;
  count = 0;
  TPoiBlock block;
  if (!PoiBlockOf(tileIndex, block)) return true;  // no such tile: nothing in it
  tileId = block.tileId;
  if (block.offset == kNoData) return true;

  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  uint8* data = m_pWorkBuffer->GetBuffer(CReadingBuffers::EBUF_MAIN);
  if (!data || block.size > m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_MAIN) ||
      m_pReader->ReadMapData(data, block.offset, block.size, kMDT_Nodes, block.tileId, false) !=
          IReader::kRME_Success)
    return true;  // an unreadable block is an empty tile
  m_pWorkBuffer->SetUsed(block.size);
  // Clears the used size on every way out from here. Declared after the lock, it is destroyed
  // first, so the size is reset while the buffer is still held.
  struct UsedReset {
    CReadingBuffers* buffers;
    ~UsedReset() { buffers->SetUsed(0); }
  } reset{m_pWorkBuffer};

  // Maps of one early format number their place classes by category.
  const bool remap = m_pReader->GetMapId() == 36133 && m_pReader->GetMapInfoValue2() <= 760;
  TPoiStruct spare;  // where a record goes without room in pois
  // A full list (1) counts as success like a complete scan (0); a block that breaks off (-1) is
  // the one failure.
  return ScanTilePOIs(data, block.size, block.corner, block.stringBase, remap, categories, minClass, maxClass,
                      capacity, count, [&](int32 n) -> TPoiStruct& { return n < capacity ? pois[n] : spare; },
                      [](const TPoiStruct&, uint32) {}) >= 0;
}

// Lists positions, classes and record offsets and leaves the block in the caller's bytes, so that
// DecodeTilePOI can decode single records later. A true result with fits false means bytes is too
// small and nothing was listed.
bool C3DFile::GetTilePOIPlaces(int32 tileIndex, uint8* bytes, uint32 bytesCapacity, TPoiPlace* places,
                               int32& count, uint32& tileId, uint8* categories, uint8 minClass, uint8 maxClass,
                               bool& fits, TPlaceDistances* measure) {
  fits = true;
  if (measure) measure->farthest = 0;
  if (!m_pReader || !m_pWorkBuffer) return false;
  const int32 capacity = count;
  count = 0;
  TPoiBlock block;
  if (!PoiBlockOf(tileIndex, block)) return true;
  tileId = block.tileId;
  if (block.offset == kNoData) return true;
  if (block.size > bytesCapacity) {
    fits = false;
    return true;
  }
  // read under the main buffer's lock as GetTilePOIs reads it, whose block
  // must also fit that buffer
  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  if (!bytes || block.size > m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_MAIN) ||
      m_pReader->ReadMapData(bytes, block.offset, block.size, kMDT_Nodes, block.tileId, false) !=
          IReader::kRME_Success)
    return true;
  // The same test as in GetTilePOIs. The two must change together, or the same tile would be
  // listed with different classes.
  const bool remap = m_pReader->GetMapId() == 36133 && m_pReader->GetMapInfoValue2() <= 760;
  // Both the filter and the remapping depend on a record's category, which takes a full decode to
  // get.
  if (!categories && !remap) {
    // kept by class alone: only the positions are read
    const uint32 upper = maxClass < kLastPoiClass ? maxClass : kLastPoiClass;
    TQ7MapBytes in(bytes, block.size);
    const int32 tileX = block.corner.x, tileY = block.corner.y;
    TPoiPlace spare;  // where a record goes without room in places
    // The distances are measured beside the listing, whose records' starts
    // wait for one another: the measures fill execution slots it leaves free.
    uint64* const distances = measure ? measure->distances : nullptr;
    const int64 px = measure ? measure->around.x : 0, py = measure ? measure->around.y : 0;
    uint64 farthest = 0, spareDistance = 0;
    auto measured = [&](const vec2i& at, bool kept) {
      // The distance is the sum of both axis differences, taken in 64 bits because two int32
      // values can lie further apart than int32 holds. From (10, 80) to (30, 50) it is 20 + 30 =
      // 50.
      const uint64 d = uint64(std::abs(int64(at.x) - px) + std::abs(int64(at.y) - py));
      (distances && count < capacity ? distances[count] : spareDistance) = d;
      if (kept) farthest = std::max(farthest, d);
    };
    for (uint32 cls = 0; cls <= upper; ++cls) {
      const uint32 n = in.Short();
      // Records below minClass are still stepped over, as the next list starts where they end.
      const bool kept = cls >= minClass;
      // a record read into place counted; true when the list is full
      auto listed = [&](TPoiPlace& place) {
        place.cls = uint8(cls);
        measured(place.position, kept);
        if (kept && count < capacity) ++count;
        if (count < capacity) return false;
        if (measure) measure->farthest = farthest;
        TQ7_LOG(TQ7_LOG_WARNING, "GetTilePOIs: Not all records could be saved. Maximum allowed(%i)!", capacity);
        return true;
      };
      uint32 k = 0;
      // records far enough from the end are listed without a bounds check,
      // their start kept in a register
      const uint8* p = in.pos;
      const uint8* const end = in.end;
      // While at least the longest possible record remains before the end, no record can run past
      // it. The last few go through the checked loop below.
      for (; in.ok && k < n && uint32(end - p) >= kTQ7LongestPoiRecord; ++k) {
        TPoiPlace& place = count < capacity ? places[count] : spare;
        place.offset = uint32(p - bytes);
        p = TQ7SkipPoiRecordAt(p, uint8(cls), tileX, tileY, place.position);
        if (listed(place)) return true;
      }
      // The reader takes over the position reached, so the checked loop continues with the next
      // record.
      if (in.ok) in.pos = p;
      for (; in.ok && k < n; ++k) {
        TPoiPlace& place = count < capacity ? places[count] : spare;
        place.offset = uint32(in.pos - bytes);
        if (!TQ7SkipPoiRecord(in, uint8(cls), tileX, tileY, place.position)) break;
        if (listed(place)) return true;
      }
      // Stored before the error test, so a block that breaks off still reports the distance of
      // what was listed.
      if (measure) measure->farthest = farthest;
      if (!in.ok) {
        TQ7_LOG(TQ7_LOG_ERROR, "GetTilePOIs: parsing data - buffer overflow!");
        return false;
      }
    }
    return true;
  }
  TPoiStruct poi;  // each record in turn, decoded in full to be filtered
  return ScanTilePOIs(bytes, block.size, block.corner, block.stringBase, remap, categories, minClass, maxClass,
                      capacity, count, [&](int32) -> TPoiStruct& { return poi; },
                      [&](const TPoiStruct& p, uint32 at) {
                        // ScanTilePOIs calls this only while count is below capacity and counts
                        // the record afterwards, so places[count] is the next free place.
                        TPoiPlace& place = places[count];
                        place.position = p.ptPosition;
                        place.offset = at;
                        place.cls = p.nClass;
                        if (!measure || !measure->distances) return;
                        const uint64 d = uint64(std::abs(int64(p.ptPosition.x) - measure->around.x) +
                                                std::abs(int64(p.ptPosition.y) - measure->around.y));
                        measure->distances[count] = d;
                        measure->farthest = std::max(measure->farthest, d);
                      }) >= 0;
}

// bytes must still hold the block that GetTilePOIPlaces read for the same tile. Corner and string
// base are looked up again, as a place does not carry them.
bool C3DFile::DecodeTilePOI(int32 tileIndex, const uint8* bytes, const TPoiPlace& place, TPoiStruct& poi) {
  TPoiBlock block;
  if (!m_pReader || !PoiBlockOf(tileIndex, block) || place.offset >= block.size) return false;
  TQ7MapBytes in(bytes + place.offset, block.size - place.offset);
  poi.TPoiStruct::Reset();
  // the class as listed: a remapped record keeps its new class
  if (!TQ7DecodePoiRecord(in, place.cls, block.corner.x, block.corner.y, block.stringBase, poi)) return false;
  poi.nClass = place.cls;
  return true;
}

// Keeps the POIs within nWidth of the link's polyline, with their distance to it, distance along
// it and side. Only tiles of the deepest level are searched. Unlike in GetTilePOIs, an unreadable
// block is a failure here.
bool C3DFile::GetTilePOIsAlongLink(int32 tileIndex, TPoiStructLink* pois, int32& count, TPoiSearchLinkData& link) {
  if (!m_pReader || !m_pWorkBuffer || !m_pBaseValues) return false;
  const int32 capacity = count;
  count = 0;
  TPoiBlock block;
  if (!PoiBlockOf(tileIndex, block)) return true;
  if (block.offset == kNoData || block.level != m_pBaseValues->QTREE_LEVELS) return true;

  CReadingBuffersLock lock(m_pWorkBuffer, CReadingBuffers::EBUF_MAIN);
  uint8* data = m_pWorkBuffer->GetBuffer(CReadingBuffers::EBUF_MAIN);
  if (!data || block.size > m_pWorkBuffer->GetBufferSize(CReadingBuffers::EBUF_MAIN) ||
      m_pReader->ReadMapData(data, block.offset, block.size, kMDT_Nodes, block.tileId, false) !=
          IReader::kRME_Success) {
    TQ7_LOG(TQ7_LOG_ERROR, "GetTilePOIsAlongLink : Tile at offset %i could not be read! ", int32(block.offset));
    return false;
  }
  // Records are decoded straight into pois[count], so there must be room for at least one.
  if (capacity <= 0 || !link.pPoints || link.nPointCount <= 0) return true;

  const int32 points = link.nPointCount;
  const int64 width = link.nWidth;

  TQ7MapBytes in(data, block.size);
  for (uint32 cls = 0; cls <= kLastPoiClass; ++cls) {
    const uint32 n = in.Short();
    for (uint32 k = 0; in.ok && k < n; ++k) {
      TPoiStructLink& poi = pois[count];
      poi.ResetLinkFields();
      poi.dwStringTile = block.stringTile;
      const uint32 at = uint32(in.pos - data);
      if (!TQ7DecodePoiRecord(in, uint8(cls), block.corner.x, block.corner.y, block.stringBase, poi)) break;
      const vec2i& q = poi.ptPosition;
      const vec2i p = m_wgs84.MapUnitsToMetres(q);
      for (int32 i = 0; i + 1 < points; ++i) {
        const vec2i &a = link.pPoints[i], &b = link.pPoints[i + 1];
        // A box around the segment, widened by the search width, rejects distant records before
        // the costlier conversion and projection. The bounds are 64-bit so that adding the width
        // cannot overflow.
        const int64 left = std::min(a.x, b.x) - width, right = std::max(a.x, b.x) + width;
        const int64 top = std::min(a.y, b.y) - width, bottom = std::max(a.y, b.y) + width;
        if (q.x < left || q.x >= right || q.y < top || q.y >= bottom) continue;
        const vec2i ma = m_wgs84.MapUnitsToMetres(a), mb = m_wgs84.MapUnitsToMetres(b);
        vec2i projection;
        tq7PGeometry2D::ProjectPointOnSegment(projection, ma, mb, p);
        const int32 d = tq7PGeometry2D::Distance(p, projection);
        // The nearest segment wins, and on a tie the earlier one stays.
        if (d > link.nWidth || uint32(d) >= poi.dwDistanceToLink) continue;
        poi.dwDistanceToLink = uint32(d);
        const int32 along = link.pDistances ? link.pDistances[i] : 0;
        // A point 30 past the start of a segment that itself begins 120 into the link, with a base
        // of 1000, lies at 1150.
        poi.dwDistanceAlong = uint32(tq7PGeometry2D::Distance(ma, projection) + link.nBaseDistance + along);
        poi.dwRecordPosition = block.offset + at;
        // The sign tells the side. For a segment from (0, 0) to (10, 0), a point at (4, -5) gives
        // 50 and sets the flag, while (4, 5) gives -50. The flag is also cleared, since a farther
        // segment may have set it before.
        const int64 cross = int64(p.x - ma.x) * (mb.y - ma.y) - int64(p.y - ma.y) * (mb.x - ma.x);
        if (cross > 0) poi.nFlags |= TPoiStruct::kLeftOfLink;
        else poi.nFlags &= uint8(~TPoiStruct::kLeftOfLink);
      }
      // A distance still all ones means no segment came close enough. A record that projects onto
      // distance 0 along the link is dropped too.
      if (poi.dwDistanceToLink != 0xFFFFFFFFu && poi.dwDistanceAlong != 0) {
        if (++count >= capacity) {
          TQ7_LOG(TQ7_LOG_WARNING, "GetTilePOIsAlongLink: Not all records could be saved. Maximum allowed(%i)!",
                  capacity);
          return true;
        }
      }
    }
    if (!in.ok) {
      TQ7_LOG(TQ7_LOG_ERROR, "GetTilePOIsAlongLink: parsing data - buffer overflow!");
      return false;
    }
  }
  return true;
}
