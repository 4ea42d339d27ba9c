/*
 * Keeps paths in collections, finds which of their links are in view and draws these as a border
 * with a fill on top, followed by numbered markers. Culling maintains m_visible, a map from link
 * index to loaded points, and Render draws from that map, so Culling has to run first. A path
 * takes its points either from a coordinate list, as one single link, or from a position stream,
 * as one link per chunk. Collections sit in a global list, through which a path that changes or
 * dies reaches those that hold it.
 */
#include "Engine/MapRes/DrawnPaths.h"

#include <algorithm>
#include <cmath>

#include "Engine/MapRes/LineOutline.h"
#include "Platform/Logger.h"
#include "Platform/System.h"

namespace {

const wchar kPathsFile[] = u"Engine/MapRes/DrawnPaths";

// A static inside the function is made on first use, so even a collection constructed during
// static initialisation finds the list ready.
std::vector<CPathsCollection*>& Collections() {
  static std::vector<CPathsCollection*> all;
  return all;
}

// Mirrors negative values, so that 2.5 gives 3 and -2.5 gives -3; floor(v + 0.5) alone would give
// -2.
int32 RoundHalfAway(double v) { return int32(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---------------------------------------------------------------------------
// Collection

CPathsCollection::CPathsCollection(IOwner* owner) : m_pOwner(owner) { Collections().push_back(this); }

CPathsCollection::~CPathsCollection() {
  std::vector<CPathsCollection*>& all = Collections();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Stores the pointer without taking ownership; the path's destructor takes it out again. A path
// can be in a collection once, and running out of memory comes back as a code, not as an
// exception.
int32 CPathsCollection::Add(CPathBase* path, uint32 border, uint32 fill) {
  if (Contains(path)) return kAlreadyPresent;
  try {
    m_entries.push_back(TEntry{fill, border, path});
  } catch (...) {
    return kAllocationFailure;
  }
  return 0;
}

// An index past the end is an error, but a negative one is accepted and does nothing.
int32 CPathsCollection::Remove(int32 index) {
  if (index >= int32(m_entries.size())) return kIndexOutOfRange;
  if (index < 0) return 0;
  m_entries.erase(m_entries.begin() + index);
  return 0;
}

bool CPathsCollection::Contains(const CPathBase* path) const {
  for (const TEntry& e : m_entries)
    if (e.path == path) return true;
  return false;
}

bool CPathsCollection::Culling(IPathCanvas& canvas) {
  bool ok = true;
  // The call stands before ok in the expression, so the remaining paths are still culled after one
  // has failed. Render does the same.
  for (TEntry& e : m_entries) ok = e.path->Culling(canvas) && ok;
  return ok;
}

bool CPathsCollection::Render(IPathCanvas& canvas) {
  bool ok = true;
  for (TEntry& e : m_entries) ok = e.path->Render(canvas, e.fill, e.border) && ok;
  return ok;
}

void CPathsCollection::ForEach(void (*fn)(CPathsCollection&, CPathBase*), CPathBase* path) {
  // Walks a copy, because a callback that creates a collection would change the global list during
  // the loop.
  std::vector<CPathsCollection*> all = Collections();
  for (CPathsCollection* c : all) fn(*c, path);
}

// ---------------------------------------------------------------------------
// Base

CPathBase::~CPathBase() {
  // Takes the dying path out of every collection, so none keeps a dangling pointer. The links
  // cannot be released here: the derived part with its ReleaseLink is already gone, so each
  // derived destructor deals with m_visible itself.
  CPathsCollection::ForEach(
      [](CPathsCollection& c, CPathBase* p) {
        // Goes backwards, as Remove shifts the later entries down.
        for (int32 i = int32(c.GetCount()) - 1; i >= 0; --i)
          if (c.GetPath(uint32(i)) == p) c.Remove(i);
      },
      this);
}

void CPathBase::Notify() {
  CPathsCollection::ForEach(
      [](CPathsCollection& c, CPathBase* p) {
        if (c.Contains(p)) c.RefreshOwner();
      },
      this);
}

// ReleaseLink is virtual, so a derived destructor must call this itself while its override is
// still in force.
void CPathBase::ReleaseVisible() {
  for (auto& v : m_visible) ReleaseLink(v.first, v.second);
  m_visible.clear();
}

// Returns false in every case, so that callers can end with it. The code read back from the raised
// exception picks the log text.
bool CPathBase::Fail() {
  tq7PException::Raise(tq7PSystem::Get(), 1, 1, __LINE__, kPathsFile, nullptr);
  const tq7PException* e = tq7PException::GetLast();
  const int32 code = e ? e->code : 0;
  if (code == 1)
    TQ7_LOG(TQ7_LOG_ERROR, "Error adding path link to visible list");
  else if (code == 0)
    TQ7_LOG(TQ7_LOG_ERROR, "Error accessing path link");
  return false;
}

// Compares each link's visibility now with its presence in m_visible: still visible is updated,
// gone is released, newly visible is made. A failure ends the pass at once and leaves the later
// links as they were.
bool CPathBase::Culling(IPathCanvas& canvas) {
  const int32 n = GetLinkCount();
  for (int32 i = 0; i < n; ++i) {
    // A link without a rectangle counts as hidden.
    const recti* rect = GetLinkRect(i);
    const bool visible = rect && canvas.IsRectVisible(*rect);
    auto it = m_visible.find(i);
    if (it != m_visible.end()) {
      if (visible) {
        if (!UpdateLink(i, it->second, canvas)) {
          // The link is released and erased before the failure is reported, so the map does not
          // keep one whose update failed.
          ReleaseLink(i, it->second);
          m_visible.erase(it);
          return Fail();
        }
      } else {
        ReleaseLink(i, it->second);
        m_visible.erase(it);
      }
    } else if (visible) {
      TLink* link = MakeLink(i, canvas);
      if (!link) return Fail();
      m_visible[i] = link;
    }
  }
  return true;
}

bool CPathBase::Render(IPathCanvas& canvas, uint32 fill, uint32 border) {
  // Colour 0 stands for "not set" and selects the canvas's route colours.
  if (fill == 0) fill = canvas.GetRouteColour(1);
  if (border == 0) border = canvas.GetRouteColour(3);
  const float w1 = canvas.GetRouteLineWidth(0), w2 = canvas.GetRouteLineWidth(1);
  CLineTables tables;
  tables.SetLongitudeScale(canvas.GetLongitudeScale());
  // These are half widths. With w1 = 8 and w2 = 4 the fill reaches 4 to each side and the border
  // 6, which leaves 2 of the border visible along either edge.
  tables.SetWidths(w1 * 0.5f, (w1 + w2) * 0.5f);
  canvas.BeginBatch();
  // Sized for one run and used again for all of them; this is why longer links are cut up below.
  std::vector<vec2i> wide(size_t(LineOutline::Capacity(kRunPoints))), narrow(wide.size());
  for (auto& v : m_visible) {
    const std::vector<vec2i>& pts = v.second->points;
    const int32 count = int32(pts.size());
    if (count == 1 || count == 0) continue;
    const bool runs = count > kRunPoints;
    if (runs) {
      canvas.Flush();
      canvas.BeginBatch();
    }
    // Neighbouring runs share a point, or the line would have a gap between them. If kRunPoints
    // were 100, 250 points would give runs starting at 0, 99 and 198, the last with 52 points. The
    // condition guarantees at least two points in a run.
    for (int32 start = 0; start < count - 1; start += kRunPoints - 1) {
      const int32 n = std::min(kRunPoints, count - start);
      int32 written = 0;
      if (!LineOutline::Outline2D(tables, pts.data() + start, n, written, wide.data(), narrow.data(), false) ||
          written <= 1) {
        TQ7_LOG(TQ7_LOG_ERROR, "Compute margine points failed!");
        return false;
      }
      // The border goes first, as the narrower fill has to cover its middle.
      canvas.DrawArea(wide.data(), written - 1, border);
      canvas.DrawArea(narrow.data(), written - 1, fill);
      if (runs) {
        canvas.Flush();
        canvas.BeginBatch();
      }
    }
  }
  // Flushed before the markers, so that these end up above the lines.
  canvas.Flush();
  const std::vector<vec2d>* markers = GetMarkers();
  if (markers && !markers->empty()) {
    canvas.BeginMarkers();
    for (size_t k = 0; k < markers->size(); ++k) {
      vec2 s;
      // A marker that does not project is left out, but the others keep their numbers, since the
      // label is the list position plus one.
      if (!canvas.ProjectToScreen((*markers)[k].x, (*markers)[k].y, s)) continue;
      // A square of 48 centred on the marker: a point at 100, 100 covers 76 to 124 both ways.
      const rectf square(s.x - 24, s.y - 24, s.x + 24, s.y + 24);
      canvas.DrawIcon(kMarkerIcon, square, 0xFFFFFFFF);
      canvas.DrawNumber(int32(k + 1), vec2(s.x - 3, s.y - 3), 16, 1, fill);
      canvas.AddOccupied(square);
    }
    canvas.EndMarkers();
  }
  return true;
}

// ---------------------------------------------------------------------------
// Coordinate paths

CCoordListPath::CCoordListPath(std::vector<vec2d>* coordinates, std::vector<vec2d>* markers, bool owns)
    : m_pCoordinates(coordinates), m_pMarkers(markers), m_owns(owns) {
  // Markers alone are enough to notify the owners, although the link then has no points.
  if ((m_pCoordinates && !m_pCoordinates->empty()) || (m_pMarkers && !m_pMarkers->empty())) {
    Rebuild();
    Notify();
  }
}

CCoordListPath::~CCoordListPath() {
  // Must not go through ReleaseVisible: m_link is a member and not a separate allocation.
  m_visible.clear();  // the single link is the path's own
  if (m_owns) {
    delete m_pCoordinates;
    delete m_pMarkers;
  }
}

// Copies the list into integer points of 1/100000 unit, so 13.404954 becomes 1340495, and
// recomputes the bounds. An empty list gives empty points and a zero rectangle.
bool CCoordListPath::Rebuild() {
  const size_t n = m_pCoordinates ? m_pCoordinates->size() : 0;
  try {
    m_link.points.assign(n, vec2i(0, 0));
  } catch (...) {
    return false;
  }
  bool first = true;
  m_bounds = recti(0, 0, 0, 0);
  for (size_t k = 0; k < n; ++k) {
    const vec2d& c = (*m_pCoordinates)[k];
    const vec2i p(RoundHalfAway(c.x * 100000.0), RoundHalfAway(c.y * 100000.0));
    m_link.points[k] = p;
    // The first point starts the rectangle; growing it from 0, 0 would stretch it to the map's
    // origin.
    if (first) {
      m_bounds = recti(p.x, p.y, p.x, p.y);
      first = false;
    } else {
      m_bounds.left = std::min(m_bounds.left, p.x);
      m_bounds.right = std::max(m_bounds.right, p.x);
      m_bounds.top = std::min(m_bounds.top, p.y);
      m_bounds.bottom = std::max(m_bounds.bottom, p.y);
    }
  }
  return true;
}

// The link holds a converted copy, so changes to the list do not show until this is called.
void CCoordListPath::OnListChanged() {
  Rebuild();
  Notify();
}

int32 CCoordListPath::Assign(CPathBase& other) {
  if (other.GetKind() != 0) return -4;
  CCoordListPath& o = static_cast<CCoordListPath&>(other);
  if (m_owns && m_pCoordinates != o.m_pCoordinates) delete m_pCoordinates;
  m_owns = m_owns && m_pMarkers != nullptr;  // only the markers stay ours
  m_pCoordinates = o.m_pCoordinates;
  return Rebuild() ? 0 : -14;
}

// Compares the list pointers, not the coordinates: two equal lists are different sources.
bool CCoordListPath::SameSource(const CPathBase& other) const {
  return other.GetKind() == 0 && static_cast<const CCoordListPath&>(other).m_pCoordinates == m_pCoordinates;
}

// ---------------------------------------------------------------------------
// Position-stream paths

CPosStreamPath::~CPosStreamPath() {
  ReleaseVisible();
  // After this the stream can no longer call back into the destroyed path.
  if (m_pStream) m_pStream->RemoveListener(this);
}

// Gives 0 on success, -15 without a stream, the stream's own code when indexing fails, and -14
// when the listener is not accepted. Indexing comes first, so a stream that fails it gets no
// listener.
int32 CPosStreamPath::Attach() {
  if (!m_pStream) return -15;
  const int32 r = m_pStream->Index();
  if (r != 0) return r;
  return m_pStream->AddListener(this) ? 0 : -14;
}

int32 CPosStreamPath::Assign(CPathBase& other) {
  if (other.GetKind() != 1) return -4;
  // The loaded links hold points of the old stream under the same chunk numbers, so they must go
  // before the stream is replaced.
  ReleaseVisible();
  if (m_pStream) m_pStream->RemoveListener(this);
  m_pStream = static_cast<CPosStreamPath&>(other).m_pStream;
  return Attach();
}

bool CPosStreamPath::SameSource(const CPathBase& other) const {
  return other.GetKind() == 1 && static_cast<const CPosStreamPath&>(other).m_pStream == m_pStream;
}

const recti* CPosStreamPath::GetLinkRect(int32 index) { return m_pStream ? m_pStream->GetChunkRect(index) : nullptr; }

CPathBase::TLink* CPosStreamPath::MakeLink(int32 index, IPathCanvas& canvas) {
  if (!m_pStream) return nullptr;
  TLink* link = new TLink();
  if (!link) return nullptr;
  link->simplified = canvas.GetAltitude() > kSimplifyAltitude;
  // On a failed read the link is deleted here, since Culling receives null and has nothing to
  // release.
  if (!m_pStream->ReadChunk(index, link->simplified, link->points)) {
    delete link;
    return nullptr;
  }
  return link;
}

// Does work only when the altitude has crossed kSimplifyAltitude since the link was loaded. Going
// down, the full points must be read again; going up, the first and last point are kept without a
// read. At exactly the limit the full points are used.
bool CPosStreamPath::UpdateLink(int32 index, TLink* link, IPathCanvas& canvas) {
  const float a = canvas.GetAltitude();
  if (a <= kSimplifyAltitude && link->simplified) {
    if (!m_pStream->ReadChunk(index, false, link->points)) return false;
    link->simplified = false;
  } else if (a > kSimplifyAltitude && !link->simplified) {
    if (link->points.size() >= 3) link->points = {link->points.front(), link->points.back()};
    link->simplified = true;
  }
  return true;
}

void CPosStreamPath::ReleaseLink(int32, TLink* link) { delete link; }

// Rereads the visible link with the highest index, at its present level of detail, as new
// positions extend the end of the stream. Chunks not yet in m_visible are loaded by the next
// Culling.
void CPosStreamPath::OnNewPositions() {
  if (!m_visible.empty() && m_pStream) {
    auto last = std::prev(m_visible.end());
    m_pStream->ReadChunk(last->first, last->second->simplified, last->second->points);
  }
  Notify();
}
