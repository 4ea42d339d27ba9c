/*
 * Unpacks a byte stream of country outlines into rings of map points and answers indexed queries
 * on them. The constructor fixes how many countries Load expects, and Load then fills each one
 * level by level. The queries for a single country's rings go through Rings, whose null result for
 * a bad index or level they turn into a count of 0.
 */
#include "Engine/QTMap/MapPolygons.h"

#include "Engine/MapRes/LinkRecord.h"
#include "Platform/System.h"

namespace {
// Sign and magnitude compact: bit 0 of the value is the sign.
int32 CompactSM(TQ7MapBytes& in) {
  // The magnitude sits above the sign bit: 6 decodes to 3 and 7 to -3.
  uint32 v = in.Compact();
  int32 m = int32(v >> 1);
  return (v & 1) ? -m : m;
}
}  // namespace

// With more than 65535 countries or a failed allocation m_count stays 0, so Load reads nothing and
// the getters answer 0.
CMapPolygons::CMapPolygons(uint32 countries) {
  TQ7_ASSERT_TEXT(countries > 0, "nNumberOfCountries > 0");
  if (countries > 0xFFFF || !m_countries.resize(countries)) return;
  m_count = uint16(countries);
}

bool CMapPolygons::Load(CTQ7MapInfo* info, const uint8* buffer, uint32 size, uint32 position, uint32* consumed) {
  TQ7_ASSERT_TEXT(buffer != nullptr && info != nullptr, "pBuffer != NULL && pMapInfo != NULL");
  if (consumed) *consumed = 0;
  if (!buffer || !info || position > size) return false;
  TQ7MapBytes in(buffer + position, size - position);
  for (uint32 c = 0; c < m_count; ++c) {
    TCountry& country = m_countries[c];
    country.country = in.U8();
    for (uint32 level = 0; level < KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS; ++level) {
      uint32 v = in.Compact();
      // One value carries both the ring count and a flag bit: 5 means two rings with the flag set.
      uint32 rings = v >> 1;
      country.flag = uint8(v & 1);
      // every ring takes at least one byte
      if (!in.ok || rings > in.Left()) return false;
      tq7std::vector<TRing>& set = country.rings[level];
      set.clear();
      if (!set.resize(rings)) return false;
      for (uint32 r = 0; r < rings; ++r) {
        uint32 count = in.Compact();
        // every point takes at least two bytes
        if (!in.ok || count > in.Left() / 2) return false;
        if (!set[r].points.resize(count)) return false;
        vec2i at(0, 0);
        for (uint32 i = 0; i < count; ++i) {
          int32 x = CompactSM(in), y = CompactSM(in);
          // The first point is absolute and each later one is a step from its predecessor: (10,
          // 20) followed by (-3, 4) gives (7, 24).
          at = i == 0 ? vec2i(x, y) : at + vec2i(x, y);  // wraps on damaged data
          set[r].points[i] = at;
        }
        if (!in.ok) return false;
      }
    }
    if (!in.ok) return false;
  }
  // Set only after full success. On failure it stays 0, while countries decoded so far keep their
  // new rings.
  if (consumed) *consumed = uint32(in.pos - (buffer + position));
  return true;
}

const tq7std::vector<CMapPolygons::TRing>* CMapPolygons::Rings(uint32 index, uint32 level) const {
  TQ7_ASSERT_TEXT(index < m_count, "nIndex < m_nNumberOfCountries");
  TQ7_ASSERT_TEXT(level < KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS, "nLevel < KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS");
  if (index >= m_count || level >= KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS) return nullptr;
  // Points into the object's own storage, so a later Load changes what it refers to.
  return &m_countries[index].rings[level];
}

uint8 CMapPolygons::GetCountry(uint32 index) const { return index < m_count ? m_countries[index].country : 0; }
uint8 CMapPolygons::GetFlag(uint32 index) const { return index < m_count ? m_countries[index].flag : 0; }

uint32 CMapPolygons::GetRingCount(uint32 index, uint32 level) const {
  const tq7std::vector<TRing>* set = Rings(index, level);
  return set ? set->size() : 0;
}

uint32 CMapPolygons::GetTotalRings(uint32 level) const {
  if (level >= KTQ7_MAP_POLYGONS_NUMBER_OF_LEVELS) return 0;
  uint32 n = 0;
  for (uint32 c = 0; c < m_count; ++c) n += m_countries[c].rings[level].size();
  return n;
}

uint32 CMapPolygons::GetPointCount(uint32 index, uint32 level, uint32 ring) const {
  const tq7std::vector<TRing>* set = Rings(index, level);
  return set && ring < set->size() ? (*set)[ring].points.size() : 0;
}

uint32 CMapPolygons::GetPoints(uint32 index, uint32 level, uint32 ring, vec2i* dest) const {
  TQ7_ASSERT_TEXT(dest != nullptr, "pDestBuffer != NULL");
  const tq7std::vector<TRing>* set = Rings(index, level);
  if (!dest || !set || ring >= set->size()) return 0;
  const TRing& r = (*set)[ring];
  for (uint32 i = 0; i < r.points.size(); ++i) dest[i] = r.points[i];
  return r.points.size();
}
