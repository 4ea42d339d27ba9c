// The search locations of a map's region files.
#include "Engine/MapRes/MultiFileLocations.h"

#include "Engine/Managers/MapScene.h"
#include "Engine/MapRes/ListInstalledMaps.h"
#include "Engine/MapRes/MapDB.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/LanguageCode.h"
#include "Platform/Logger.h"

namespace {
// The header is 17 words of 4 bytes, 68 bytes in all. kUnset in either coordinate marks a position
// as absent, both in what Build takes and in what GetReferencePosition hands out.
enum : uint32 { kHeaderBytes = 4 * CMultiFileLocations::kHeaderValues, kUnset = 0x7FFFFFFF };

// Each byte is widened to uint32 before its shift, so a top byte of 0x80 or more cannot run into
// the sign bit of int. Reading byte by byte also makes the result independent of alignment and
// host byte order.
uint32 LE32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
}  // namespace

bool CMultiFileLocations::IsAvailable() {
  CInstalledMapsList* list = m_pOwner ? m_pOwner->GetInstalledMaps() : nullptr;
  return list && list->GetCountryBlockCount() > 0;
}

// The selection goes with the records, because m_current is an index into them.
void CMultiFileLocations::Clear() {
  m_current = -1;
  m_records.clear();
}

// Reads one record per region of the owner's map that has a location part, optionally only those
// naming the country. A country of 0xFFFFFFFF takes them all. A region without the part is passed
// over, while a failed read of its start word or header, or positions that don't fit the file, end
// the build with false. True with no records is a normal result.
bool CMultiFileLocations::Build(uint32 country, const vec2i& reference) {
  Clear();
  CInstalledMapsList* list = m_pOwner ? m_pOwner->GetInstalledMaps() : nullptr;
  if (!list) return false;
  // One unset coordinate is enough to turn sorting off. The records then keep the order of the
  // region list and a distance of -1.
  const bool sorted = reference.x != int32(kUnset) && reference.y != int32(kUnset);
  int32 home = -1;
  if (sorted) {
    // The lookup gives a pointer, so the index is found by comparing pointers. home stays -1 when
    // no region holds the reference, and then no record gets precedence on a tie.
    CInstalledMapsList::TRegion* at = list->FindRegionAtPosition(reference);
    for (uint32 i = 0; at && i < list->GetRegionCount() && home < 0; ++i)
      if (list->GetRegion(i, false) == at) home = int32(i);
  }
  for (uint32 i = 0; i < list->GetRegionCount(); ++i) {
    CInstalledMapsList::TRegion* region = list->GetRegion(i, false);
    if (!region || region->mapId != m_pOwner->GetMapId()) continue;
    const uint32 s = region->locationStart;
    uint8 word[4];
    if (m_pOwner->ReadMapData_Offbrd(i, word, s, 4, kMDT_RegionRaw, false, true, nullptr) != 4) return false;
    if (LE32(word) == 0) continue;
    // The sum is made in 64 bits so that a start near the top of the range cannot wrap past the
    // checks. With locationStart 1000 and levelIndexPosition 5000, base is 1004 and size 3996; the
    // test for levelIndexPosition below base has to come before that subtraction.
    const uint64 base = uint64(s) + 4;
    if (base > region->fileSize || region->levelIndexPosition < base) return false;
    const uint32 size = region->levelIndexPosition - uint32(base);
    if (base + size > region->fileSize) return false;
    if (size == 0) continue;
    uint8 head[kHeaderBytes];
    if (m_pOwner->ReadMapData_Offbrd(i, head, uint32(base), kHeaderBytes, kMDT_RegionRaw, false, true, nullptr) !=
        int32(kHeaderBytes))
      return false;
    uint32 h[kHeaderValues];
    for (uint32 k = 0; k < kHeaderValues; ++k) h[k] = LE32(head + 4 * k);
    TRecord r;
    r.regionIndex = i;
    r.base = uint32(base);
    r.size = size;
    // The header offsets count from base, and each section ends where the next begins; the strings
    // run to the end of the part. With h0 = 68 and h1 = 100 the country list is 32 bytes at offset
    // 68.
    r.countries[0] = h[0], r.countries[1] = h[1] - h[0];
    r.sectionB[0] = h[1], r.sectionB[1] = h[2] - h[1];
    r.sectionC[0] = h[2], r.sectionC[1] = h[3] - h[2];
    r.sectionD[0] = h[3], r.sectionD[1] = h[4] - h[3];
    r.strings[0] = h[4], r.strings[1] = size - h[4];
    // Header words 12 and 11 move ahead of 8, 9 and 10, so values[5] is h8 and values[7] is h10,
    // the pair HasOpenRange compares.
    const uint32 order[8] = {5, 6, 7, 12, 11, 8, 9, 10};
    for (uint32 k = 0; k < 8; ++k) r.values[k] = h[order[k]];
    r.box = recti(int32(h[13]), int32(h[14]), int32(h[15]), int32(h[16]));
    if (country != 0xFFFFFFFFu) {
      // kept only when its country list (1 to 60 bytes) names the country
      const uint32 n = r.countries[1];
      // The list holds one byte per country, so a number above 255 cannot match. h[0] is compared
      // with size first, which keeps size - h[0] from wrapping.
      if (country > 255 || n < 1 || n > kMaxCountryList || h[0] > size || n > size - h[0]) continue;
      uint8 list[kMaxCountryList];
      // A failed read of the country list drops only this region; the build goes on with the next.
      if (m_pOwner->ReadMapData_Offbrd(i, list, uint32(base) + h[0], n, kMDT_RegionRaw, false, true, nullptr) !=
          int32(n))
        continue;
      bool holds = false;
      for (uint32 k = 0; k < n && !holds; ++k) holds = list[k] == country;
      if (!holds) continue;
    }
    if (!sorted) {
      if (!m_records.push_back(r)) return false;
      continue;
    }
    // The box comes from the file: its centre is taken without overflow.
    const vec2i centre(int32((int64(r.box.left) + r.box.right) / 2), int32((int64(r.box.top) + r.box.bottom) / 2));
    r.distance = vec2i::FastDistance(reference, centre);
    uint32 at = 0;
    const bool isHome = int32(i) == home;
    // Finds the insertion point that keeps distances ascending. Ties keep region order, except
    // that the home region goes ahead of its equals: into 10, 20, 20 a new 20 goes to index 3, but
    // the home region's goes to index 1.
    while (at < m_records.size() && !(m_records[at].distance > r.distance ||
                                      (isHome && m_records[at].distance == r.distance)))
      ++at;
    if (!m_records.insert(at, r)) return false;
  }
  return true;
}

bool CMultiFileLocations::HasOpenRange() const {
  for (uint32 i = 0; i < m_records.size(); ++i)
    if (m_records[i].values[5] < m_records[i].values[7]) return true;  // h8 below h10
  return false;
}

// A negative index is accepted and leaves no record current; Current() then answers with the
// default record.
bool CMultiFileLocations::Select(int32 index) {
  if (index > int32(m_records.size())) return false;
  m_current = index;
  return true;
}

// The reference points into m_records or at m_default, so it must not be kept across Build or
// Clear.
const IMultiFileLocations::TSections& CMultiFileLocations::Current() const {
  if (m_current < 0 || uint32(m_current) >= m_records.size()) return m_default;
  return m_records[uint32(m_current)];
}

// Not a plain getter: the index asked for also becomes the current one. -1 means the current
// record and leaves the selection as it is.
const IMultiFileLocations::TSections& CMultiFileLocations::GetSections(int32 index) {
  if (index == -1) index = m_current;
  if (!Select(index) || index < 0 || uint32(index) >= m_records.size()) return m_default;
  return m_records[uint32(index)];
}

// The return value repeats position.x, so a caller can compare it with kUnset to learn that there
// is no vehicle position.
int32 CMultiFileLocations::GetReferencePosition(bool mapView, vec2i& position) {
  position = vec2i(int32(kUnset), int32(kUnset));
  CMapScene* scene = m_pOwner && m_pOwner->GetLoader() ? m_pOwner->GetLoader()->GetScene() : nullptr;
  if (mapView) {
    // the map position at the centre of the map view
    int32 x = 0, y = 0;
    float k = 0;
    if (scene) scene->GetCamera(x, y, k);
    position = vec2i(x, y);
    return position.x;
  }
  // the navigation system's position while it has a fix
  vec2i fixed;
  if (scene && scene->GetVehiclePosition(fixed)) position = fixed;
  return position.x;
}

bool CMultiFileLocations::GetCountryCode(uint8 country, tq7PWString& code) {
  code.Empty();
  const char* iso = CountryIso3FromIndex(country);
  // The cast to uint8 keeps a char above 0x7F from being sign-extended into a different wide
  // character.
  for (; iso && *iso; ++iso) code.AppendChar(wchar(uint8(*iso)));
  return !code.IsEmpty();
}

int32 CMultiFileLocations::GetCountryNumber(const tq7PWString& code) {
  // The zeroed fourth element ends the code whatever its length; characters after the third are
  // ignored.
  char iso[4] = {};
  for (uint32 i = 0; i < 3 && i < code.GetLength(); ++i) {
    wchar c = code.GetString()[i];
    if (c > 0x7F) return -1;
    iso[i] = char(c);
  }
  return CountryIndexFromIso3(iso);
}

uint32 CMultiFileLocations::GetStringBase() {
  if (m_current < 0) return 0;
  CMapBaseValues* mbv = m_pOwner ? m_pOwner->GetMBV() : nullptr;
  if (!mbv) return 0;
  // Each record gets its own span of 2^24 numbers: index 2 adds 0x2000000 to the base. The sum is
  // made in 64 bits, and one that does not fit 32 bits gives 0, the same answer as having no
  // current record.
  uint64 v = uint64(mbv->LOCATION_ID_BASE.first) + (uint64(uint32(m_current)) << 24) + mbv->LOCATION_ID_BASE.second;
  return v > 0xFFFFFFFFu ? 0 : uint32(v);
}

// Tests the four corners only, and each may fall in the box of a different record.
bool CMultiFileLocations::IsInsideLocationsArea(const recti& rect) {
  if (m_records.empty()) return false;
  CMapScene* scene = m_pOwner && m_pOwner->GetLoader() ? m_pOwner->GetLoader()->GetScene() : nullptr;
  if (!scene || !scene->GetMultiMapMgr().GetMap(m_pOwner->GetMapId())) {
    TQ7_LOG(TQ7_LOG_ERROR,
            "Unexpected error in function CMultiFileLocations::IsInsideLocationsArea() - search operation is aborted !");
    return false;
  }
  const vec2i corners[4] = {vec2i(rect.left, rect.top), vec2i(rect.right, rect.top), vec2i(rect.right, rect.bottom),
                            vec2i(rect.left, rect.bottom)};
  for (const vec2i& c : corners) {
    bool inside = false;
    for (uint32 i = 0; i < m_records.size() && !inside; ++i) inside = m_records[i].box.Contains(c);
    if (!inside) return false;
  }
  return true;
}

uint32 CMultiFileLocations::GetValueA() { return m_pOwner && m_pOwner->GetMBV() ? m_pOwner->GetMBV()->EXT_8_1 : 0; }
uint32 CMultiFileLocations::GetValueB() {
  return m_pOwner && m_pOwner->GetMBV() ? m_pOwner->GetMBV()->BASE_VALUE_13 : 0;
}
uint32 CMultiFileLocations::GetMaxLinkRecordSize() {
  return m_pOwner && m_pOwner->GetMBV() ? m_pOwner->GetMBV()->GetMaxLinkRecordSize() : 0;
}

bool CMultiFileLocations::IsNearLocation(uint32 index, const vec2i& p, int32 distance) {
  if (index >= m_records.size()) return false;
  const recti& b = m_records[index].box;
  // A point in the box or on its edge is near whatever the distance; outside it, the distance to
  // one of the four edges must be strictly smaller.
  if (b.left <= p.x && p.x <= b.right && b.top <= p.y && p.y <= b.bottom) return true;
  const vec2i c[4] = {vec2i(b.left, b.top), vec2i(b.right, b.top), vec2i(b.right, b.bottom), vec2i(b.left, b.bottom)};
  // The modulo joins the last corner to the first, which closes the outline.
  for (uint32 k = 0; k < 4; ++k)
    if (tq7PGeometry2D::DistanceToSegment(c[k], c[(k + 1) % 4], p) < distance) return true;
  return false;
}

bool CMultiFileLocations::GetGroupBounds(int32 index, uint32 bounds[8]) {
  if (index == -1) index = m_current;
  if (index < 0 || uint32(index) >= m_records.size()) return false;
  const TRecord& r = m_records[uint32(index)];
  // values hold h5, h6, h7, h12, h11, h8, h9, h10: the groups in number order
  for (uint32 k = 0; k < 8; ++k) bounds[k] = r.values[k];
  return true;
}

bool CMultiFileLocations::GetLocationBox(int32 index, recti& box) {
  if (index == -1) index = m_current;
  if (index < 0 || uint32(index) >= m_records.size()) return false;
  box = m_records[uint32(index)].box;
  return true;
}

uint32 CMultiFileLocations::GetLocationBufferEstimate() {
  return m_pOwner && m_pOwner->GetMBV() ? m_pOwner->GetMBV()->MaxLinkRecordSize() : 0;
}
