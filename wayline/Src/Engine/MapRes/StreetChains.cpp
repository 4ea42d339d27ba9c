/*
 * Joins neighbouring links of one street into chains and lays out where the street's name may
 * stand along them. Build makes the chains per road class, keeping them in a ring and their memory
 * in the set's arena; UpdateVisibility then decides from the links' visible flags, the horizon and
 * the size on screen which chains count. On the chain itself FindName picks the text and
 * UpdateLayout turns the points into a polyline with sections and label positions. Build records
 * in each link's kLF_Reversed flag how the chain runs through it, and the layout reads that flag
 * later.
 */
#include "Engine/MapRes/StreetChains.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/MapScene.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/TQ7MemMgr.h"

namespace {

vec2i Shifted(const vec2i& p, int32 level) { return vec2i(p.x >> level, p.y >> level); }

const vec2i& First(const CLink& l) { return l.m_pPoints[0]; }
const vec2i& Last(const CLink& l) { return l.m_pPoints[l.m_uiNumPoints - 1]; }
bool Named(const CLink& l) { return l.m_nameOffset != CLink::kNone; }

}  // namespace

// ---- the controller's view ---------------------------------------------------

float CMapControllerChainView::GetScale() { return float(m_controller.GetMapUnitsPerPixel()); }

bool CMapControllerChainView::HorizonTestOff() { return m_controller.IsFlatView(); }

// The guided links are read on first need; m_routeRead is set even for an empty answer, so that
// they are not asked for again.
bool CMapControllerChainView::FollowsRoute() {
  if (!m_pRoutes || m_recordBase < 0 || !HorizonTestOff()) return false;
  if (!m_routeRead) m_pRoutes->GetGuidedLinks(m_tileId, m_routeLinks);
  m_routeRead = true;
  return !m_routeLinks.empty();
}

// Needs the list FollowsRoute read, in ascending order for the binary search. With a record base
// of 1000, link id 1040 is looked up as 40; the 64-bit difference cannot overflow.
bool CMapControllerChainView::IsRouteLink(int32 linkId) {
  const int64 offset = int64(linkId) - m_recordBase;
  return offset >= 0 && std::binary_search(m_routeLinks.begin(), m_routeLinks.end(), int32(offset));
}

bool CMapControllerChainView::IsRectBeyondHorizon(const recti& box) {
  return m_controller.IsRectBeyondHorizon(0, box, 4, true);
}

// ---- chain set -------------------------------------------------------------

CStreetChainSet::CStreetChainSet(TTileArena* tileArena) : m_pTileArena(tileArena) {
  if (m_pTileArena) m_pTileArena->refs.fetch_add(1, std::memory_order_relaxed);
}

// The set lives in TQ7Alloc memory, so it must end through Release, not delete. Null when the
// memory runs out.
CStreetChainSet* CStreetChainSet::Create(TTileArena* tileArena) {
  void* mem = TQ7Alloc(uint32(sizeof(CStreetChainSet)));
  return mem ? new (mem) CStreetChainSet(tileArena) : nullptr;
}

bool CStreetChainSet::Release() {
  // fetch_sub gives the count before the decrement, so 1 means this was the last reference. The
  // ordering lets the last owner see the other threads' writes before it destroys the set.
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return false;
  this->~CStreetChainSet();
  TQ7Free(this);
  return true;
}

CStreetChainSet::~CStreetChainSet() {
  for (int32 k = 0; k < kClasses; ++k) {
    TClassHead* h = m_heads[k];
    if (!h) continue;
    while (h->ring.m_next != &h->ring) DestroyChain(*h, h->ring.m_next);
    // DestroyChain leaves a newly constructed chain on the free list, so this loop also runs the
    // destructors of the chains just taken off the ring. The memory itself belongs to the arena
    // and is not freed piece by piece.
    for (CStreetChain* c = h->freeList; c;) {
      CStreetChain* next = c->m_next;
      c->~CStreetChain();
      c = next;
    }
    h->~TClassHead();
  }
  TQ7ReleaseTileArena(m_pTileArena);
}

// A recycled node still holds its old link and neighbours, so the caller must set all three
// fields. Null when the arena has no memory.
CStreetChain::TLinkNode* CStreetChainSet::NewNode() {
  CStreetChain::TLinkNode* n = m_freeNodes;
  if (n) {
    m_freeNodes = n->next;
    return n;
  }
  return static_cast<CStreetChain::TLinkNode*>(m_arena.Alloc(sizeof(CStreetChain::TLinkNode)));
}

CStreetChain* CStreetChainSet::NewChain(TClassHead& head) {
  CStreetChain* c = head.freeList;
  if (c) {
    head.freeList = c->m_next;
  } else {
    void* mem = m_arena.Alloc(sizeof(CStreetChain));
    if (!mem) return nullptr;
    c = new (mem) CStreetChain();
  }
  CStreetChain::TLinkNode* sentinel = NewNode();
  if (!sentinel) {
    // The chain goes to the free list rather than being lost, and the ring has not been touched
    // yet.
    c->m_next = head.freeList;
    head.freeList = c;
    return nullptr;
  }
  sentinel->link = nullptr;
  sentinel->next = sentinel->prev = sentinel;
  c->m_links = sentinel;
  // New chains are appended at the end of the ring, because Build looks for the chain to extend at
  // ring.m_prev.
  c->m_prev = head.ring.m_prev;
  c->m_next = &head.ring;
  head.ring.m_prev->m_next = c;
  head.ring.m_prev = c;
  ++head.count;
  return c;
}

void CStreetChainSet::DestroyChain(TClassHead& head, CStreetChain* c) {
  c->m_prev->m_next = c->m_next;
  c->m_next->m_prev = c->m_prev;
  if (c->m_links) {
    CStreetChain::TLinkNode* s = c->m_links;
    for (CStreetChain::TLinkNode* n = s->next; n != s;) {
      CStreetChain::TLinkNode* next = n->next;
      n->next = m_freeNodes;
      m_freeNodes = n;
      n = next;
    }
    s->next = m_freeNodes;
    m_freeNodes = s;
  }
  // Back to the state of a new chain, on the free list.
  c->~CStreetChain();
  // Must come before m_next is set: constructing the chain anew would wipe the free list link. The
  // nodes were saved above, as this also clears m_links.
  new (c) CStreetChain();
  c->m_next = head.freeList;
  head.freeList = c;
  --head.count;
}

bool CStreetChainSet::AddLink(CStreetChain& c, CLink* link, bool front) {
  CStreetChain::TLinkNode* n = NewNode();
  if (!n) return false;
  n->link = link;
  CStreetChain::TLinkNode* s = c.m_links;
  // The node goes in behind this one: the sentinel for the front, the last node for the back. In
  // an empty chain both are the sentinel.
  CStreetChain::TLinkNode* after = front ? s : s->prev;
  n->prev = after;
  n->next = after->next;
  after->next->prev = n;
  after->next = n;
  ++c.m_linkCount;
  return true;
}

// A link is tried against the last chain of its class alone, so links of one street join only
// while they follow one another in the class's order; links skipped here do not break the run. A
// failed allocation marks the class as failed and the loop goes on with the next link.
void CStreetChainSet::Build(TRoadClass* classes, int32 level) {
  m_level = level;
  const int32 taken = level == 0 ? 11 : level == 1 ? 5 : 4;
  for (int32 k = 0; k < taken && k < kClasses; ++k) {
    if (!m_heads[k]) {
      void* mem = m_arena.Alloc(sizeof(TClassHead));
      if (!mem) continue;
      m_heads[k] = new (mem) TClassHead();
      m_heads[k]->ring.m_next = m_heads[k]->ring.m_prev = &m_heads[k]->ring;
    }
    TClassHead& head = *m_heads[k];
    for (int32 i = 0; i < classes[k].count; ++i) {
      CLink* link = &classes[k].links[i];
      if (!Named(*link) || link->m_uiNumPoints == 0 || !link->m_pPoints) continue;
      // A flag left from an earlier build would turn the link's ends around; a link that starts a
      // chain runs in stored order.
      link->m_flags &= uint8(~kLF_Reversed);
      CStreetChain* last = head.ring.m_prev != &head.ring ? head.ring.m_prev : nullptr;
      bool front = false, reversed = false, joined = false;
      if (last && last->m_linkCount && last->m_links->prev->link->m_nameOffset == link->m_nameOffset) {
        const CLink& a = *last->m_links->next->link;
        const CLink& b = *last->m_links->prev->link;
        // S and E are the chain's outer ends in chain order, so a reversed link gives its other
        // end. The shift lets ends meet that differ by less than the level resolves: at level 2,
        // 1001 and 1003 both become 250.
        const vec2i S = Shifted((a.m_flags & kLF_Reversed) ? Last(a) : First(a), level);
        const vec2i E = Shifted((b.m_flags & kLF_Reversed) ? First(b) : Last(b), level);
        const vec2i f = Shifted(First(*link), level), l = Shifted(Last(*link), level);
        joined = true;
        // For a chain A-B, a link A-C goes in front reversed (C-A-B), C-A in front as stored, B-C
        // at the back as stored and C-B at the back reversed. The start is tested first, so it
        // wins when a link touches both ends.
        if (f == S) front = reversed = true;
        else if (l == S) front = true;
        else if (f == E) front = false;
        else if (l == E) reversed = true;
        else joined = false;
      }
      if (!joined) {
        last = NewChain(head);
        if (!last) {
          head.failed = true;
          continue;
        }
      }
      if (reversed) link->m_flags |= kLF_Reversed;
      if (!AddLink(*last, link, front)) head.failed = true;
    }
  }
}

CStreetChain* CStreetChainSet::FirstChain(int32 k) const {
  if (k < 0 || k >= kClasses || !m_heads[k] || m_heads[k]->ring.m_next == &m_heads[k]->ring) return nullptr;
  return m_heads[k]->ring.m_next;
}

// c must be on class k's ring, and the head is not tested; loops start from FirstChain, which
// answers null for a class without chains.
CStreetChain* CStreetChainSet::NextChain(int32 k, CStreetChain* c) const {
  return c->m_next == &m_heads[k]->ring ? nullptr : c->m_next;
}

void CStreetChainSet::MarkAll(uint32 bits) {
  for (int32 k = 0; k < kClasses; ++k)
    for (CStreetChain* c = FirstChain(k); c; c = NextChain(k, c)) c->flags |= bits;
}

// Reads the links' kLF_Visible flags, so those must be up to date before the call. One visible
// link is enough to consider the whole chain.
void CStreetChainSet::UpdateVisibility(IStreetChainView& scene, int32 roadClass, bool soleOwner) {
  const bool route = scene.FollowsRoute();
  const float s = 1.0f / scene.GetScale();
  for (CStreetChain* c = FirstChain(roadClass); c; c = NextChain(roadClass, c)) {
    c->flags &= ~CStreetChain::kOnRoute;
    bool shown = false;
    const CStreetChain::TLinkNode* sentinel = c->m_links;
    for (const CStreetChain::TLinkNode* n = sentinel->next; n != sentinel; n = n->next) {
      if (!(n->link->m_flags & kLF_Visible)) continue;
      shown = true;
      if (route && !(c->flags & CStreetChain::kOnRoute) && scene.IsRouteLink(n->link->m_recordPosition))
        c->flags |= CStreetChain::kOnRoute;
    }
    if (!shown) {
      c->flags &= ~CStreetChain::kVisible;
      continue;
    }
    // 0 stands for not computed yet; the box used by the horizon test is filled by the same call.
    if (c->m_diagonal == 0) c->ComputeDiagonal();
    if (!scene.HorizonTestOff() && scene.IsRectBeyondHorizon(c->m_box)) {
      // Chains whose box diagonal is under 15 pixels are dropped as well: at 10 map units per
      // pixel a diagonal of 140 gives 14 and is hidden, 150 is kept.
      c->flags &= ~CStreetChain::kVisible;
    } else if (float(c->m_diagonal) * s < 15.0f) {
      c->flags &= ~CStreetChain::kVisible;
    } else {
      if (!(c->flags & CStreetChain::kVisible)) c->flags &= ~CStreetChain::kReversedLinks;
      c->flags |= CStreetChain::kVisible;
      // If the set is shared, the request stays in the flags for a later pass, since resetting
      // would change a layout that another owner may be reading.
      if ((c->flags & CStreetChain::kResetLayout) && soleOwner) {
        c->ResetLayout();
        c->flags &= ~CStreetChain::kResetLayout;
      }
    }
  }
}

// ---- chain -------------------------------------------------------------------

void CStreetChain::ComputeDiagonal() {
  recti box;
  bool first = true;
  for (const TLinkNode* n = m_links->next; n != m_links; n = n->next) {
    const recti r = n->link->GetBoundingBox();
    // The first box is copied, as a union with the default rectangle could add an area that no
    // link covers.
    if (first) box = r;
    else box.Union(r);
    first = false;
  }
  m_box = box;
  // In double: the squares of a large box do not fit 32 bits.
  const double w = double(box.right) - double(box.left), h = double(box.bottom) - double(box.top);
  const double d = std::trunc(std::sqrt(w * w + h * h));
  m_diagonal = d > 2147483647.0 ? 2147483647 : int32(d);
}

void CStreetChain::ResetLayout() {
  // A scale of 0 makes the next UpdateLayout measure the name and count the labels again. The
  // sections and their positions are kept.
  m_scale = 0.0f;
  m_placed.clear();
  for (uint32 i = 0; i < m_sections.size(); ++i) {
    m_sections[i].labellerPosition = 0;
    m_sections[i].labelsFit = 0;
    m_sections[i].labellerFlags = 0;
  }
}

namespace {
// Whether the link's names are read and hold a non-empty entry.
bool HasValidNames(CLink& l, CRoaTileData* tile) {
  if (!l.FillValidNames(tile) || !l.GetNames()) return false;
  const TLinkNameList& list = *l.GetNames();
  for (uint32 i = 0; i < list.count; ++i)
    if (list.items[i].text && list.items[i].text[0]) return true;
  return false;
}
}  // namespace

// Fails unless every link has a readable name. The text then comes from the first link, as all
// links of a chain share one name offset. Of the non-empty entries the first of type -1 is taken;
// without one the answer is false, though m_name may already hold another entry.
bool CStreetChain::FindName(CRoaTileData* tile) {
  if (m_links->next == m_links) return false;
  for (const TLinkNode* n = m_links->next; n != m_links; n = n->next)
    if (!Named(*n->link) || !HasValidNames(*n->link, tile)) return false;
  const TLinkNameList& list = *m_links->next->link->GetNames();
  for (uint32 i = 0; i < list.count; ++i) {
    if (!list.items[i].text || !list.items[i].text[0]) continue;
    m_name = tq7PWString(list.items[i].text);
    if (list.items[i].type == -1) return true;
  }
  return false;
}

// Positions are label centres, measured from the chain's start. A section of length 300 with 3
// repetitions and a name 40 wide gives d = (300 - 120) / 3 + 40 = 100, hence 50, 150 and 250; one
// without repetitions gets its middle.
bool CStreetChain::ComputePositions() {
  uint32 total = 0;
  for (uint32 i = 0; i < m_sections.size(); ++i)
    total += m_sections[i].repetitions > 0 ? uint32(m_sections[i].repetitions) : 1u;
  m_positions.clear();
  if (total == 0) return false;
  m_positions.reserve(total);
  float offset = 0;
  for (uint32 i = 0; i < m_sections.size(); ++i) {
    const TChainSection& s = m_sections[i];
    const int32 n = s.repetitions;
    if (n > 0) {
      const float d = (s.length - float(n) * m_nameWidth) / float(n) + m_nameWidth;
      for (int32 k = 0; k < n; ++k) m_positions.push_back(offset + d / 2 + float(k) * d);
    } else {
      m_positions.push_back(offset + s.length / 2);
    }
    offset += s.length;
  }
  return m_positions.size() == total;
}

// m_order points into m_sections, so adding or removing sections makes it invalid until this runs
// again. Equal lengths keep their order along the chain.
void CStreetChain::SortSections() {
  m_order.clear();
  for (uint32 i = 0; i < m_sections.size(); ++i) m_order.push_back(&m_sections[i]);
  std::stable_sort(m_order.begin(), m_order.end(),
                   [](const TChainSection* a, const TChainSection* b) { return a->length > b->length; });
}

// Labels are granted in whole levels. With length 500, a name 60 wide and a gap of 20, 6 labels
// fit; if the levels held 1, 2 and 4, the first two would be taken and labelsToPlace would be 3.
void CStreetChain::CountLabelsToPlace(IStreetChainScene& scene, TChainSection& s) {
  const float per = m_nameWidth + scene.GetLabelGap();
  const float fit = per > 0 ? std::trunc(s.length / per) : 0.0f;
  s.labelsFit = int16(fit > 32767.0f ? 32767.0f : (fit < 0 ? 0.0f : fit));
  const int32 positions = s.repetitions > 0 ? s.repetitions : 1;
  int32 placed = 0;
  for (int32 level = 0;; ++level) {
    const int32 n = scene.GetLevelCount(positions, level);
    if (n <= 0 || placed + n > s.labelsFit) break;
    placed += n;
  }
  s.labelsToPlace = int16(placed);
}

bool CStreetChain::UpdateLayout(IStreetChainScene& scene) {
  if (flags & kUnusable) return false;
  const float textScale = scene.GetTextScale();
  const bool rescaled = textScale != m_scale;
  if (rescaled) {
    m_scale = textScale;
    m_nameWidth = scene.MeasureName(m_name, textScale, m_advances);
  }
  const vec2i origin = scene.GetOrigin();
  const float hf = scene.GetHorizontalFactor();
  auto convert = [&](const vec2i& p) { return vec2(hf * float(p.x - origin.x), float(origin.y - p.y)); };
  // Without kRebuild just the first point is converted to the present origin; the other points
  // stay as the last rebuild left them.
  if (!(flags & kRebuild) && !m_sections.empty()) {
    if (!m_polyline.empty()) m_polyline[0] = convert(m_firstPoint);
  } else {
    flags &= ~kRebuild;
    const bool hadSections = !m_sections.empty();
    tq7std::vector<vec2i> points;
    bool firstLink = true;
    for (const TLinkNode* n = m_links->next; n != m_links; n = n->next) {
      const CLink& l = *n->link;
      const bool rev = (l.m_flags & kLF_Reversed) != 0;
      const int32 np = l.m_pPoints ? int32(l.m_uiNumPoints) : 0;
      const bool whole = np == 2 && l.m_pPoints[0] == l.m_pPoints[1];
      // Joined links share a point, so later links skip their first: links of 4 and 3 points give
      // 6. A two-point link whose points are equal is kept whole.
      for (int32 k = (firstLink || whole) ? 0 : 1; k < np; ++k) points.push_back(l.m_pPoints[rev ? np - 1 - k : k]);
      firstLink = false;
    }
    // Point indices are kept as int16, which sets the upper limit. kUnusable makes later calls
    // give up at once.
    if (points.size() < 2 || points.size() > 32767) {
      flags |= kUnusable;
      return false;
    }
    if (!hadSections) {
      TChainSection all;
      all.lastPoint = int16(points.size() - 1);
      m_sections.push_back(all);
    }
    m_polyline.clear();
    for (uint32 i = 0; i < points.size(); ++i) m_polyline.push_back(convert(points[i]));
    m_firstPoint = points[0];
    if (!hadSections) {
      const float W = m_nameWidth;
      const float unit = scene.GetUnit();
      const float D = scene.GetLabelSpacing() + (unit != 0 ? W / unit : 0.0f) * scene.GetFactor();
      int32 first = 0, from = 0;
      const int32 lastIndex = int32(m_polyline.size()) - 1;
      for (uint32 i = 0; i < m_sections.size(); ++i) {
        TChainSection& s = m_sections[i];
        s.firstPosition = int16(first);
        const int32 to = std::min<int32>(s.lastPoint, lastIndex);
        float length = 0;
        for (int32 k = from; k < to; ++k) {
          const float dx = m_polyline[k + 1].x - m_polyline[k].x, dy = m_polyline[k + 1].y - m_polyline[k].y;
          length += std::sqrt(dx * dx + dy * dy);
        }
        s.length = length;
        // A spacing of 0 (or less) places one label per section.
        const double r = D > 0 ? std::trunc(double(length) / double(D)) : 0.0;
        // Takes the largest power of two not above r, less one: r = 5 gives 3, r = 8 gives 7, and
        // r below 2 gives 0, which stands for a single position.
        int32 bits = 1;
        while (bits < 31 && r >= double(int64(1) << bits)) ++bits;
        int32 reps = (1 << (bits - 1)) - 1;
        if (reps > kMaxRepetitions) reps = kMaxRepetitions;
        s.repetitions = int16(reps);
        s.labelsToPlace = 0;
        // Must count as ComputePositions does, so that firstPosition is the section's index in
        // m_positions.
        first += reps > 0 ? reps : 1;
        from = to;
      }
      if (!ComputePositions()) {
        flags |= kUnusable;
        return false;
      }
      SortSections();
    }
    // Comes after the measuring, because lastPoint indexes the polyline as it was built above.
    scene.Simplify(m_polyline);
  }
  if (rescaled)
    for (uint32 i = 0; i < m_sections.size(); ++i) CountLabelsToPlace(scene, m_sections[i]);
  return true;
}

// Compares label centres, so the limit is one name width plus the wanted distance: with width 60
// and distance 20, centres at 50 and 120 are too close. skipSame ignores the position itself if it
// is already placed.
bool CStreetChain::IsTooClose(int32 index, float distance, bool skipSame) const {
  if (index < 0 || uint32(index) >= m_positions.size()) return false;
  const float at = m_positions[uint32(index)], limit = m_nameWidth + distance;
  for (uint32 i = 0; i < m_placed.size(); ++i) {
    const int32 p = m_placed[i];
    if (p < 0 || uint32(p) >= m_positions.size() || (skipSame && p == index)) continue;
    const float d = m_positions[uint32(p)] - at;
    if ((d < 0 ? -d : d) < limit) return true;
  }
  return false;
}
