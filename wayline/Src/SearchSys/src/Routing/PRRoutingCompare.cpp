// Comparison of alternative routes with the best route and the route ids
// of the alternatives.
#include "SearchSys/inc/Routing/PRRouting.h"

namespace {
// Packs the tile into the high half and the link offset into the low half, with tile -1 counted as
// 0. Travel direction is left out, so a link driven the other way compares equal.
int64 LinkOf(const TLinkPathData& r) {
  uint32 tile = r.m_nTileID == -1 ? 0 : uint32(r.m_nTileID);
  return int64(r.m_nLinkOffset) | (int64(tile) << 32);
}
bool Same(const TLinkPathData& a, const TLinkPathData& b) { return LinkOf(a) == LinkOf(b); }

// Walks the candidate from its start together with the references; returns
// the number of candidate records in the shared part, its length, and per
// reference the cursor where it stopped (-1 when it dropped out, its size
// when it ran out while matching).
struct TPrefix {
  uint32 count = 0;
  int64 length = 0;
  int32 cursor[2] = {-1, -1};
  // Set when a reference ends while the candidate still has records to compare; if both end
  // together the loop stops on count instead.
  bool ranOut = false;
};

TPrefix SharedPrefix(const CPathLinkArray& cand, const CPathLinkArray* refs[2]) {
  TPrefix p;
  bool alive[2] = {refs[0] != nullptr, refs[1] != nullptr};
  for (int r = 0; r < 2; ++r) p.cursor[r] = alive[r] ? 0 : -1;
  while (p.count < cand.size() && (alive[0] || alive[1])) {
    bool any = false;
    for (int r = 0; r < 2; ++r) {
      if (!alive[r]) continue;
      if (uint32(p.cursor[r]) >= refs[r]->size()) {
        p.ranOut = true;
        alive[r] = false;
        continue;
      }
      if (Same((*refs[r])[uint32(p.cursor[r])], cand[p.count])) {
        ++p.cursor[r];
        any = true;
      } else {
        // The cursor stays at the first differing record, and the reference cannot rejoin later.
        // For candidate A B X against A B C and A D, count is 2 and the cursors are 2 and 1; -1 is
        // left to a null reference.
        alive[r] = false;
      }
    }
    if (!any) break;
    p.length += cand[p.count].m_nLinkLength;
    ++p.count;
  }
  return p;
}
}  // namespace

// Accepts a candidate that leaves enough of the best route's length unshared. With bestLength
// 10000 and threshold 2000, a shared start of 5000 passes, but a shared end of 3500 makes 10500
// and rejects it.
bool CRoutingEngine::ComparePathLinks(int32, const CPathLinkArray& candidate, int32 bestLength,
                                      const CPathLinkArray& best, const CPathLinkArray* other, int32 threshold) {
  if (candidate.empty()) return false;
  const CPathLinkArray* refs[2] = {&best, other};
  TPrefix pre = SharedPrefix(candidate, refs);
  // Also turns away an empty reference, which counts as run out at once, so the end indexes of the
  // references below start at 0 or more.
  if (pre.count >= candidate.size() || pre.ranOut) return false;
  const int64 t = threshold, L = bestLength;
  if (pre.length + t > L) return false;
  // Shared suffix from the other end.
  int32 cc = int32(candidate.size()) - 1;
  int32 end[2] = {refs[0] ? int32(refs[0]->size()) - 1 : -1, refs[1] ? int32(refs[1]->size()) - 1 : -1};
  bool alive[2] = {refs[0] != nullptr, refs[1] != nullptr};
  int64 suffix = 0;
  while (alive[0] || alive[1]) {
    bool any = false;
    for (int r = 0; r < 2; ++r) {
      if (!alive[r]) continue;
      if (Same((*refs[r])[uint32(end[r])], candidate[uint32(cc)])) {
        any = true;
      } else {
        alive[r] = false;
      }
    }
    if (!any) break;
    for (int r = 0; r < 2; ++r)
      if (alive[r]) {
        if (end[r] == 0) return false;
        --end[r];
      }
    suffix += candidate[uint32(cc)].m_nLinkLength;
    if (cc == 0) return false;
    --cc;
  }
  if (pre.length + suffix + t > L) return false;
  // Middle parts of the references: between the prefix and suffix cursors.
  for (int r = 0; r < 2; ++r)
    if (refs[r] && !(end[r] >= pre.cursor[r] && pre.cursor[r] >= 0)) return false;
  // Looks through the candidate's own part until the threshold length is covered. A link that also
  // lies in a reference's middle part rejects it, unless the 0x0002 flag differs.
  int64 sum = 0;
  for (int32 i = int32(pre.count); i <= cc && sum < t; ++i) {
    const TLinkPathData& c = candidate[uint32(i)];
    for (int r = 0; r < 2; ++r) {
      if (!refs[r]) continue;
      for (int32 j = pre.cursor[r]; j <= end[r]; ++j) {
        const TLinkPathData& m = (*refs[r])[uint32(j)];
        if (Same(m, c) && (m.m_nLinkFlags & 0x0002) == (c.m_nLinkFlags & 0x0002)) return false;
      }
    }
    sum += c.m_nLinkLength;
  }
  return true;
}

// Ids are zeroed first, so an alternative that does not leave the shared part keeps 0.
void CRoutingEngine::MarkAlternativeDivergence() {
  m_nRouteId = 0;
  for (uint32 i = 0; i < m_nAltFound && i < 2; ++i)
    if (m_Alternatives[i].pEngine) m_Alternatives[i].pEngine->m_nRouteId = 0;
  for (uint32 i = 0; i < m_nAltFound && i < 2; ++i) {
    CRoutingEngine* alt = m_Alternatives[i].pEngine;
    if (!alt) continue;
    const CPathLinkArray* other = nullptr;
    if (i >= 1 && m_Alternatives[0].pEngine) other = &m_Alternatives[0].pEngine->m_ArrPathLinks;
    if (i == 0 && m_nAltFound >= 2 && m_Alternatives[1].pEngine) other = &m_Alternatives[1].pEngine->m_ArrPathLinks;
    const CPathLinkArray* refs[2] = {&m_ArrPathLinks, other};
    TPrefix pre = SharedPrefix(alt->m_ArrPathLinks, refs);
    if (pre.count >= alt->m_ArrPathLinks.size()) continue;
    const TLinkPathData& r = alt->m_ArrPathLinks[pre.count];
    // Doubling the offset frees the lowest bit for the 0x0002 flag: offset 100 with the flag in
    // tile 3 gives low 201 and high 3.
    uint32 low = uint32(r.m_nLinkOffset) * 2 + ((r.m_nLinkFlags & 0x0002) ? 1 : 0);
    uint32 high = (r.m_nLinkOffset & 0x40000000) ? 0xFFFFFFFFu : uint32(r.m_nTileID);
    alt->m_nRouteId = (uint64(high) << 32) | low;
  }
}
