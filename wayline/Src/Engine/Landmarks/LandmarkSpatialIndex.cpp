/*
 * Keeps points with ids in a tree of nodes stored in a database stream, so that those near a
 * rectangle are found without reading the whole table. An inner node splits its rectangle into
 * three by three overlapping cells; a point sinks to the smallest cell that holds it, and records
 * hang off their node as a chain of blocks. Nodes are read into a bounded cache when first reached
 * and written when evicted or flushed, while record blocks go to the stream at once. The counts
 * and free-list heads change in memory until a flush writes the header. A table must be created or
 * opened before use, and the transaction hooks at the end keep it in step with the landmark
 * records.
 */
#include "Engine/Landmarks/LandmarkSpatialIndex.h"

#include <cstdlib>

#include "Platform/System.h"

const wchar CLandmarksSpIdxTbl::kTableName[] = u"LmkSpaceIdx.tbl";

namespace {

const wchar kFile[] = u"Engine/Landmarks/LandmarkSpatialIndex";

// All four edges are inclusive, so a point on a border shared by two cells lies in both.
bool Contains(int32 l, int32 t, int32 r, int32 b, const recti& p) {
  return l <= p.left && p.right <= r && t <= p.top && p.bottom <= b;
}

// Rectangles that only touch along an edge or corner meet as well.
bool Meets(int32 l, int32 t, int32 r, int32 b, const recti& q) {
  return l <= q.right && q.left <= r && t <= q.bottom && q.top <= b;
}

}  // namespace

CLandmarksSpIdxTbl::CLandmarksSpIdxTbl() {}

CLandmarksSpIdxTbl::~CLandmarksSpIdxTbl() { Close(); }

// Splits a rectangle into three columns and three rows, neighbours overlapping by a tenth of a
// cell. For left 0 and right 3000, w is 1000 and mx 50, which gives columns 0 to 1050, 950 to 2050
// and 1950 to 3000. Cell bounds are not stored but computed again on each walk, so another margin
// or rounding would send a search for an existing point into the wrong cell. In tiny rectangles
// the cells may not reach the far edge: 0 to 5 gives ends 1, 2 and 3, and a point at 4 stays in
// the node itself.
void CLandmarksSpIdxTbl::Cells(const recti& r, int32 colL[3], int32 colR[3], int32 rowT[3], int32 rowB[3]) {
  // The subtraction is done in 64 bits because the span of two int32 edges can exceed an int32.
  int32 w = int32(std::llabs(int64(r.right) - r.left) / 3);
  int32 h = int32(std::llabs(int64(r.bottom) - r.top) / 3);
  int32 mx = int32(float(w) * 0.05f);
  int32 my = int32(float(h) * 0.05f);
  colL[0] = r.left;
  colR[0] = r.left + w + mx;
  for (int i = 1; i < 3; ++i) {
    colL[i] = colR[i - 1] - 2 * mx;
    colR[i] = std::min(colR[i - 1] + w, r.right);
  }
  rowT[0] = r.top;
  rowB[0] = r.top + h + my;
  for (int i = 1; i < 3; ++i) {
    rowT[i] = rowB[i - 1] - 2 * my;
    rowB[i] = std::min(rowB[i - 1] + h, r.bottom);
  }
}

bool CLandmarksSpIdxTbl::Writable() const { return m_db && m_db->is_open() && !m_db->is_read_only() && m_root; }

bool CLandmarksSpIdxTbl::InStream(int64 offset, uint32 bytes) const {
  // Nothing of the index lies before its own header's end.
  return m_db && offset >= int64(m_D) + kHeaderSize && uint64(offset) + bytes <= m_db->StreamSize();
}

// Writes a header and an empty root directly behind it, then lets go of the table and goes through
// Open, so a new table passes the same checks as an old one. Depth counts levels with the root
// included; the root is an inner node, so 2 (a root over leaves) is the least. Answers 1, or 0 on
// failure.
int CLandmarksSpIdxTbl::Create(dbDatabase& db, const wchar* name, uint32 cacheBudget, const recti& world,
                               uint32 depth) {
  if (!db.is_open() || db.is_read_only()) return 0;
  TQ7_ASSERT_TEXT(depth >= 2, "max_depth >= 2");
  if (depth < 2 || depth > kMaxDepth) return 0;
  Close();
  int32 d = db.OpenTable(name, this, true);
  if (d < 0) return 0;
  m_db = &db;
  m_D = d;
  THeader h;
  h.world = world;
  h.depth = depth;
  h.root = d + int32(kHeaderSize);
  h.nodeCount = 1;
  tq7PStream& s = *db.GetStream();
  // All zero is a valid empty node: offset 0 stands for no record block and no child.
  uint8 root[kInnerSize] = {};
  bool ok = WriteHeaderBlock(s, d, h) && s.Seek(h.root, 0) && s.Write(root, kInnerSize) == kInnerSize;
  db.UnbindTable(this);
  m_db = nullptr;
  if (!ok) return 0;
  return Open(db, name, cacheBudget);
}

// Stores eleven 32-bit values low byte first, whatever the machine's byte order; a depth of 5
// becomes the bytes 5, 0, 0, 0 from offset 16. Open reads the same offsets, so both must change
// together.
bool CLandmarksSpIdxTbl::WriteHeaderBlock(tq7PStream& s, int32 at, const THeader& h) {
  uint8 b[kHeaderSize];
  auto put = [&](uint32 o, uint32 v) {
    b[o] = uint8(v);
    b[o + 1] = uint8(v >> 8);
    b[o + 2] = uint8(v >> 16);
    b[o + 3] = uint8(v >> 24);
  };
  put(0, uint32(h.world.left));
  put(4, uint32(h.world.top));
  put(8, uint32(h.world.right));
  put(12, uint32(h.world.bottom));
  put(16, h.depth);
  put(20, uint32(h.root));
  put(24, h.nodeCount);
  put(28, h.recordCount);
  put(32, uint32(h.freeInner));
  put(36, uint32(h.freeLeaf));
  put(40, uint32(h.freeBlock));
  return s.Seek(at, 0) && s.Write(b, kHeaderSize) == kHeaderSize;
}

// Answers 1 with the root loaded, or 0 with the table unbound again. A table already open in this
// object is closed first, its changes flushed.
int CLandmarksSpIdxTbl::Open(dbDatabase& db, const wchar* name, uint32 cacheBudget) {
  if (!db.is_open()) return 0;
  Close();
  int32 d = db.OpenTable(name, this, false);
  if (d < 0) return 0;
  m_db = &db;
  m_D = d;
  tq7PStream& s = *db.GetStream();
  uint8 b[kHeaderSize];
  bool ok = s.Seek(d, 0) && s.Read(b, kHeaderSize) == kHeaderSize;
  auto get = [&](uint32 o) { return uint32(b[o]) | uint32(b[o + 1]) << 8 | uint32(b[o + 2]) << 16 | uint32(b[o + 3]) << 24; };
  THeader h;
  if (ok) {
    h.world = recti(int32(get(0)), int32(get(4)), int32(get(8)), int32(get(12)));
    h.depth = get(16);
    h.root = int32(get(20));
    h.nodeCount = get(24);
    h.recordCount = get(28);
    h.freeInner = int32(get(32));
    h.freeLeaf = int32(get(36));
    h.freeBlock = int32(get(40));
  }
  // Validation: a header that does not describe a tree inside this stream
  // is refused.
  uint64 size = db.StreamSize();
  auto slotOk = [&](int32 off, uint32 bytes) { return off == 0 || InStream(off, bytes); };
  // The counts are held against the stream size, since each node takes at least kLeafSize bytes
  // and each record one block. The node count matters beyond statistics: it later limits how many
  // nodes a walk may visit.
  if (!ok || h.world.left >= h.world.right || h.world.top >= h.world.bottom || h.depth < 2 || h.depth > kMaxDepth ||
      !InStream(h.root, kInnerSize) || h.nodeCount == 0 || h.nodeCount > size / kLeafSize ||
      h.recordCount > size / kBlockSize || !slotOk(h.freeInner, kInnerSize) || !slotOk(h.freeLeaf, kLeafSize) ||
      !slotOk(h.freeBlock, kBlockSize)) {
    tq7PException::Raise(tq7PSystem::Get(), kErrorHeader, 0, __LINE__, kFile, nullptr);
    db.UnbindTable(this);
    m_db = nullptr;
    m_D = 0;
    return 0;
  }
  m_h = h;
  // 2 + budget / 96 nodes in the ring, the spare included.
  if (cacheBudget < kLeastBudget) cacheBudget = kLeastBudget;
  _db_gnode* root = nullptr;
  if (m_cache.Reserve(cacheBudget, 0)) root = TakeNode(nullptr);
  if (!root || !ReadNode(root, h.root, false)) {
    Reset();
    return 0;
  }
  // Set only once the read has succeeded: Forget takes this flag to mean that the node is counted
  // and its offset is in m_loaded.
  root->flags |= _db_gnode::kInUse;
  m_cache.MoveToFront(root);
  m_root = root;
  m_loaded.insert(h.root);
  m_nodes = 1;
  return 1;
}

// --- the node cache ---

bool CLandmarksSpIdxTbl::HasLoadedChildren(const _db_gnode* n) const {
  for (const _db_gnode* c : n->children)
    if (c) return true;
  return false;
}

void CLandmarksSpIdxTbl::ReleaseNode(_db_gnode* n) { n->ReleaseRecords(); }

// Drops a node without writing it; a caller that needs its changes kept writes them first. The
// offset must leave m_loaded, or LoadChild would refuse to read that node again.
void CLandmarksSpIdxTbl::Forget(_db_gnode* n) {
  if (n->flags & _db_gnode::kInUse) {
    m_loaded.erase(OffsetOf(n));
    if (m_nodes) --m_nodes;
  }
  ReleaseNode(n);
  *n = _db_gnode{};
}

// Frees a cache element if it can go: 1 when freed, 0 when it must stay. The root, pinned nodes
// and nodes with loaded children stay, so a branch leaves the cache from its lower end upwards. A
// changed node whose write fails stays too, with its changes.
int CLandmarksSpIdxTbl::TryEvict(_db_gnode* n) {
  if (n == m_root || (n->flags & _db_gnode::kPinned) || HasLoadedChildren(n)) return 0;
  if (n->flags & _db_gnode::kInUse) {
    // Written first when it changed; its parent keeps the offset only.
    if ((n->flags & _db_gnode::kDirty) && !WriteNode(n)) return 0;
    _db_gnode* p = n->parent;
    // The parent's values entry still holds the offset, from which LoadChild can read the node
    // again.
    if (p && p->children[Slot(n)] == n) p->children[Slot(n)] = nullptr;
  }
  Forget(n);
  return 1;
}

// Gets an empty cache element, possibly by evicting another node, or null. The caller passes the
// node it is working on as keep: without loaded children that node could otherwise be evicted and
// its pointer reused under the caller. Its ancestors need no pin, since each has a loaded child on
// the path.
_db_gnode* CLandmarksSpIdxTbl::TakeNode(_db_gnode* keep) {
  const uint32 pinned = keep ? keep->flags & _db_gnode::kPinned : 0;
  if (keep) keep->flags |= _db_gnode::kPinned;
  _db_gnode* n = m_cache.Acquire();
  // Puts back the earlier pin state instead of clearing it, so a node that was pinned before the
  // call stays pinned.
  if (keep) keep->flags = (keep->flags & ~uint32(_db_gnode::kPinned)) | pinned;
  if (n) {
    n->ReleaseRecords();
    *n = _db_gnode{};
  }
  return n;
}

// Counts down the nodes a query or copy may still enter. A sound tree needs each node once, so
// with a node count of 4 a fifth visit means damage and ends the walk with a failure. This also
// catches loops through nodes that have been evicted and so are no longer in m_loaded.
bool CLandmarksSpIdxTbl::Visit() {
  if (m_visitsLeft == 0) return false;
  --m_visitsLeft;
  return true;
}

// Gives the node a list of one placeholder whose offset names the first block of its chain, 0 for
// none. The list thus has an element even when the node has no records.
bool CLandmarksSpIdxTbl::StartRecords(_db_gnode* n, int32 first) {
  n->rec_allocator = &m_recs;
  n->_nrecs = 0;
  if (!n->ReserveRecords(1)) return false;
  n->_recs[0] = _db_gnode::kNewRecord;
  n->_recs[0].offset = first;
  n->_nrecs = 1;
  return true;
}

// Reads the node's own offsets but not its records, which wait for LoadRecords. A leaf stores no
// child offsets, so its values are zeroed here.
bool CLandmarksSpIdxTbl::ReadNode(_db_gnode* n, int32 offset, bool leaf) {
  tq7PStream& s = *m_db->GetStream();
  if (!InStream(offset, leaf ? kLeafSize : kInnerSize)) return false;
  if (!n->LoadHeader(s, offset, &m_recs, leaf)) return false;
  if (leaf) std::fill(std::begin(n->values), std::end(n->values), 0);
  const int32 first = FirstBlock(n);
  if (first && !InStream(first, kBlockSize)) {
    n->ReleaseRecords();
    return false;
  }
  return true;
}

// Answers the child in cell i, reading it if needed; depth is that of n, so the children of a node
// at depth 2 are leaves. Null stands for an empty cell as well as for a failure, so callers test
// values[i] first and then treat null as a failure.
_db_gnode* CLandmarksSpIdxTbl::LoadChild(_db_gnode* n, uint32 i, uint32 depth) {
  if (n->children[i]) {
    m_cache.MoveToFront(n->children[i]);
    return n->children[i];
  }
  int32 off = n->values[i];
  if (off == 0) return nullptr;
  // One loaded node per offset: two parents naming one node (or a node
  // naming an ancestor) are damage.
  if (m_loaded.count(off)) return nullptr;
  _db_gnode* c = TakeNode(n);
  if (!c) return nullptr;
  if (!ReadNode(c, off, depth - 1 == 1)) {
    *c = _db_gnode{};
    m_cache.MoveToBack(c);
    return nullptr;
  }
  // The cell number is kept as row and column, 7 as row 2 and column 1, for finding the child's
  // slot in its parent.
  c->flags = (c->flags & _db_gnode::kHeaderOnly) | _db_gnode::kInUse | (i / 3) << _db_gnode::kRowShift | (i % 3);
  c->parent = n;
  m_loaded.insert(off);
  n->children[i] = c;
  ++m_nodes;
  m_cache.MoveToFront(c);
  return c;
}

bool CLandmarksSpIdxTbl::LoadRecords(_db_gnode* n) {
  // With this flag set the list in memory is complete and the stream is not read again. New nodes
  // get it at birth, having nothing stored to read.
  if (n->flags & _db_gnode::kRecordsLoading) return true;
  const int32 first = FirstBlock(n);
  if (n->LoadRecords(*m_db->GetStream())) return true;
  // The node keeps the offset of its chain (a later write of the node must
  // not lose it).
  StartRecords(n, first);
  return false;
}

// Takes a slot from the free list, whose links lie in the first four bytes of each free slot, or
// else extends the stream. With head 500 and the value 300 stored there, the slot is 500 and head
// becomes 300. Each slot size has its own list, so a reused slot fits.
bool CLandmarksSpIdxTbl::TakeSlot(int32& head, uint32 size, int32& slot) {
  tq7PStream& s = *m_db->GetStream();
  if (head) {
    int32 next;
    if (!InStream(head, size) || !s.Seek(head, 0) || !s.ReadInt32(&next)) return false;
    if (next && !InStream(next, size)) return false;
    slot = head;
    head = next;
    return true;
  }
  if (!s.SeekToEnd()) return false;
  uint64 p = s.GetPosition();
  // Offsets are stored as signed 32-bit values, so the slot must end within that range.
  if (p > 0x7FFFFFFFu - size || !s.Extend(size)) return false;
  slot = int32(p);
  return true;
}

// Overwrites the slot's first four bytes with the old head, so whatever they held must no longer
// be needed.
bool CLandmarksSpIdxTbl::FreeSlot(int32& head, int32 slot) {
  tq7PStream& s = *m_db->GetStream();
  if (!s.Seek(slot, 0) || !s.WriteInt32(head)) return false;
  head = slot;
  return true;
}

// Adds a record at the end of the node's chain. The new block is written in full, with no
// successor, before anything links to it, so the chain never leads to a half-written block.
bool CLandmarksSpIdxTbl::Append(_db_gnode* n, const TLmkSpatialRecord& rec) {
  if (!LoadRecords(n)) return false;
  const bool had = RecordCount(n) != 0;
  // The placeholder of an empty list takes the record, else a new one at
  // the end (its room taken before anything is written).
  if (had && !n->ReserveRecords(n->_nrecs + 1)) return false;
  int32 slot;
  if (!TakeSlot(m_h.freeBlock, kBlockSize, slot)) return false;
  tq7PStream& s = *m_db->GetStream();
  if (!s.Seek(slot, 0) || !s.WriteInt32(0) || !s.WriteUInt32(rec.id) || !s.WriteInt32(rec.x) || !s.WriteInt32(rec.y))
    return false;
  TDbRecord r;
  std::memcpy(r.data, &rec, sizeof rec);
  r.offset = slot;
  // With earlier records only the last block's link changes in the stream. For a first record the
  // node's own offset changes, so the node is marked for writing.
  if (had) {
    if (!s.Seek(n->LastRecord()->offset, 0) || !s.WriteInt32(slot)) return false;
    n->AppendRecord(r);
  } else {
    n->flags |= _db_gnode::kDirty;
    n->_recs[0] = r;
  }
  return true;
}

// Sinks the record into the first cell, row by row, that holds its point. With the columns 0 to
// 1050 and 950 to 2050, x = 1000 fits both and goes to the first. RemoveAt looks through the cells
// in the same order, which must stay so or records would not be found again.
bool CLandmarksSpIdxTbl::InsertAt(_db_gnode* n, const recti& r, uint32 depth, const TLmkSpatialRecord& rec) {
  m_cache.MoveToFront(n);
  recti p(rec.x, rec.y, rec.x, rec.y);
  if (depth <= 1) return Append(n, rec);
  int32 cl[3], cr[3], rt[3], rb[3];
  Cells(r, cl, cr, rt, rb);
  for (uint32 row = 0; row < 3; ++row) {
    if (!Contains(r.left, rt[row], r.right, rb[row], p)) continue;
    for (uint32 col = 0; col < 3; ++col) {
      if (!Contains(cl[col], rt[row], cr[col], rb[row], p)) continue;
      uint32 i = row * 3 + col;
      _db_gnode* c = n->children[i];
      // An empty cell gets a new node. Its list and its slot in the stream are obtained before the
      // parent refers to it, so a failure up to there leaves the parent unchanged.
      if (!c && n->values[i] == 0) {
        bool leaf = depth - 1 == 1;
        c = TakeNode(n);
        if (!c) return false;
        int32 slot;
        if (!StartRecords(c, 0) ||
            !TakeSlot(leaf ? m_h.freeLeaf : m_h.freeInner, leaf ? kLeafSize : kInnerSize, slot)) {
          ReleaseNode(c);
          *c = _db_gnode{};
          m_cache.MoveToBack(c);
          return false;
        }
        c->flags = _db_gnode::kInUse | _db_gnode::kDirty | _db_gnode::kRecordsLoading |
                   (leaf ? uint32(_db_gnode::kHeaderOnly) : 0u) | row << _db_gnode::kRowShift | col;
        c->parent = n;
        n->values[i] = slot;
        n->children[i] = c;
        n->flags |= _db_gnode::kDirty;
        m_loaded.insert(slot);
        ++m_nodes;
        ++m_h.nodeCount;
        m_cache.MoveToFront(c);
        // Written at once: a reused slot must not keep its free-list link.
        if (!WriteNode(c)) return false;
      } else if (!c) {
        c = LoadChild(n, i, depth);
        if (!c) return false;
      }
      return InsertAt(c, recti(cl[col], rt[row], cr[col], rb[row]), depth - 1, rec);
    }
  }
  return Append(n, rec);
}

bool CLandmarksSpIdxTbl::HasLoadedOrStoredChildren(const _db_gnode* n) const {
  if (IsLeaf(n)) return false;
  for (int i = 0; i < 9; ++i)
    if (n->values[i] || n->children[i]) return true;
  return false;
}

// Follows the point down and removes the first record with the same id. A missing record is no
// failure: the answer is true and found stays unset. On the way back each child left without
// records and children is freed, so one removal can free a leaf and then its parent; the root
// remains.
bool CLandmarksSpIdxTbl::RemoveAt(_db_gnode* n, const recti& r, uint32 depth, const TLmkSpatialRecord& rec,
                                  bool& found) {
  m_cache.MoveToFront(n);
  recti p(rec.x, rec.y, rec.x, rec.y);
  if (depth > 1) {
    int32 cl[3], cr[3], rt[3], rb[3];
    Cells(r, cl, cr, rt, rb);
    for (uint32 row = 0; row < 3; ++row) {
      if (!Contains(r.left, rt[row], r.right, rb[row], p)) continue;
      for (uint32 col = 0; col < 3; ++col) {
        uint32 i = row * 3 + col;
        if (!Contains(cl[col], rt[row], cr[col], rb[row], p) || n->values[i] == 0) continue;
        _db_gnode* c = LoadChild(n, i, depth);
        if (!c || !RemoveAt(c, recti(cl[col], rt[row], cr[col], rb[row]), depth - 1, rec, found)) return false;
        // When the removal happened further down, this child's own records may not have been read
        // yet, and it may be freed only if it has none.
        if (!LoadRecords(c)) return false;
        if (!RecordCount(c) && !HasLoadedOrStoredChildren(c)) {
          // The slot is freed before Forget, which wipes the offset needed here.
          if (!FreeSlot(IsLeaf(c) ? m_h.freeLeaf : m_h.freeInner, OffsetOf(c))) return false;
          // Its cache element is reused first.
          Forget(c);
          m_cache.MoveToBack(c);
          n->children[i] = nullptr;
          n->values[i] = 0;
          n->flags |= _db_gnode::kDirty;
          // The root counts as a node, and Open refuses a count of 0.
          if (m_h.nodeCount > 1) --m_h.nodeCount;
        }
        return true;
      }
    }
  }
  if (!LoadRecords(n)) return false;
  if (!RecordCount(n)) return true;
  tq7PStream& s = *m_db->GetStream();
  for (uint32 i = 0; i < n->_nrecs; ++i) {
    const TDbRecord& c = n->_recs[i];
    if (Record(c).id != rec.id) continue;
    // Closes the gap in the chain: with blocks at 100, 200 and 300, removing the second writes 300
    // into the block at 100. This comes before FreeSlot, which reuses the removed block's link for
    // the free list.
    const int32 next = i + 1 < n->_nrecs ? n->_recs[i + 1].offset : 0;
    if (i && (!s.Seek(n->_recs[i - 1].offset, 0) || !s.WriteInt32(next))) return false;
    if (!FreeSlot(m_h.freeBlock, c.offset)) return false;
    if (!i) n->flags |= _db_gnode::kDirty;  // its first block changes
    if (n->_nrecs == 1) {
      // The last record: the list keeps its placeholder, naming no block.
      n->_recs[0] = _db_gnode::kNewRecord;
    } else {
      n->RemoveRecord(i);
    }
    found = true;
    return true;
  }
  return true;
}

// Visits the cells that meet q, or in contain mode those that hold all of it, then hands over the
// node's own records. These are passed on whatever their position, together with q, so testing
// each point is left to the sink. False means a failure; an early end wished by the sink sets stop
// and is a success.
bool CLandmarksSpIdxTbl::QueryAt(_db_gnode* n, const recti& r, uint32 depth, const recti& q, ISpatialResultSink& sink,
                                 bool& stop, TQueryMode mode) {
  if (!Visit()) return false;
  m_cache.MoveToFront(n);
  if (depth > 1) {
    auto takes = mode == kContain ? Contains : Meets;
    int32 cl[3], cr[3], rt[3], rb[3];
    Cells(r, cl, cr, rt, rb);
    for (uint32 row = 0; row < 3; ++row) {
      if (!takes(r.left, rt[row], r.right, rb[row], q)) continue;
      bool queried = false;
      for (uint32 col = 0; col < 3; ++col) {
        uint32 i = row * 3 + col;
        if (n->values[i] == 0 && !n->children[i]) continue;
        if (!takes(cl[col], rt[row], cr[col], rb[row], q)) {
          // Columns run from left to right, so after a visited one the first that misses q ends
          // the row. With q from 100 to 200, column 0 is visited and column 1, from 950, ends it.
          if (queried && mode == kIntersect) break;
          continue;
        }
        _db_gnode* c = LoadChild(n, i, depth);
        if (!c || !QueryAt(c, recti(cl[col], rt[row], cr[col], rb[row]), depth - 1, q, sink, stop, mode))
          return false;
        if (stop) return true;
        queried = true;
      }
    }
  }
  if (!LoadRecords(n)) return false;
  const uint32 count = RecordCount(n);
  if (!count) return true;
  // The node's records lie in one array in chain order: the sink takes
  // them at once.
  const TLmkSpatialRecord* first = reinterpret_cast<const TLmkSpatialRecord*>(n->_recs[0].data);
  // The step is the size of a whole list element, as each record lies at the start of a larger
  // one.
  return sink.AddResults(first, ptrdiff_t(sizeof(TDbRecord)), count, q, stop) == 1;
}

// Refuses points outside the world rectangle but does not look for duplicates: inserting the same
// id and point twice stores two records, and Remove takes one at a time.
bool CLandmarksSpIdxTbl::Insert(const TLmkSpatialRecord& rec) {
  if (!Writable()) return false;
  const recti& w = m_h.world;
  if (!Contains(w.left, w.top, w.right, w.bottom, recti(rec.x, rec.y, rec.x, rec.y))) return false;
  if (!InsertAt(m_root, w, m_h.depth, rec)) return false;
  ++m_h.recordCount;
  return true;
}

// True also when no such record exists; the count then stays as it is.
bool CLandmarksSpIdxTbl::Remove(const TLmkSpatialRecord& rec) {
  if (!Writable()) return false;
  const recti& w = m_h.world;
  if (!Contains(w.left, w.top, w.right, w.bottom, recti(rec.x, rec.y, rec.x, rec.y))) return false;
  bool found = false;
  if (!RemoveAt(m_root, w, m_h.depth, rec, found)) return false;
  if (found && m_h.recordCount) --m_h.recordCount;
  return true;
}

// Works on a read-only database too, since it changes nothing in the index. The visit limit is set
// anew for each query.
bool CLandmarksSpIdxTbl::Query(const recti& q, ISpatialResultSink& sink, TQueryMode mode) {
  if (!m_root) return false;
  bool stop = false;
  m_visitsLeft = uint64(m_h.nodeCount);
  return QueryAt(m_root, m_h.world, m_h.depth, q, sink, stop, mode);
}

// Writes the node's offsets only; its records are already in the stream. The dirty mark goes last,
// so a failed write is tried again at the next flush or eviction.
bool CLandmarksSpIdxTbl::WriteNode(_db_gnode* n) {
  tq7PStream& s = *m_db->GetStream();
  if (!s.Seek(OffsetOf(n), 0) || !s.WriteInt32(FirstBlock(n))) return false;
  if (!IsLeaf(n))
    for (int32 c : n->values)
      if (!s.WriteInt32(c)) return false;
  n->flags &= ~uint32(_db_gnode::kDirty);
  return true;
}

// Goes on below unchanged nodes, because a clean parent can have a changed child. Nodes not loaded
// need nothing, as eviction wrote them.
bool CLandmarksSpIdxTbl::WriteTree(_db_gnode* n) {
  if ((n->flags & _db_gnode::kDirty) && !WriteNode(n)) return false;
  for (_db_gnode* c : n->children)
    if (c && !WriteTree(c)) return false;
  return true;
}

// Writes the changed nodes first and the header last. With no table open or a read-only database
// there is nothing to write, which counts as success.
int CLandmarksSpIdxTbl::Flush() {
  if (!m_root || !m_db || m_db->is_read_only()) return 1;
  return WriteTree(m_root) && WriteHeaderBlock(*m_db->GetStream(), m_D, m_h) ? 1 : 0;
}

void CLandmarksSpIdxTbl::Reset() {
  // Every node gives its record blocks back, then the pool goes.
  m_cache.Reserve(0, 1);
  TQ7_ASSERT_TEXT(m_recs.size() == 0, "_recs_cache.size() == _recs_cache.free_size()");
  m_root = nullptr;
  m_loaded.clear();
  m_nodes = 0;
  m_h = THeader();
  if (m_db) m_db->UnbindTable(this);
  m_db = nullptr;
  m_D = 0;
}

// Lets go of the table without writing, so changes since the last flush to nodes still in memory
// and to the header are dropped; Close flushes first.
int CLandmarksSpIdxTbl::Detach() {
  Reset();
  return 1;
}

// Resets even when the flush failed; the answer 0 is then the only sign of it.
int CLandmarksSpIdxTbl::Close() {
  int ok = 1;
  if (m_root && m_db && m_db->is_open() && !m_db->is_read_only()) ok = Flush();
  Reset();
  return ok;
}

// Copies the subtree below n and answers the node's offset in dest, or -1. Children go first
// because the node must store their new offsets. Records follow in adjacent blocks: with three of
// them from 1000 the blocks start at 1000, 1016 and 1032, their links are 1016, 1032 and 0, and
// the node itself lands at 1048.
int32 CLandmarksSpIdxTbl::CopyNode(tq7PStream& dest, _db_gnode* n, uint32 depth) {
  if (!Visit()) return -1;
  m_cache.MoveToFront(n);
  int32 kids[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (!IsLeaf(n)) {
    for (uint32 i = 0; i < 9; ++i) {
      if (!n->values[i]) continue;
      _db_gnode* c = LoadChild(n, i, depth);
      if (!c) return -1;
      kids[i] = CopyNode(dest, c, depth - 1);
      if (kids[i] < 0) return -1;
    }
  }
  if (!LoadRecords(n) || !dest.SeekToEnd()) return -1;
  const uint64 p = dest.GetPosition();
  const uint32 count = RecordCount(n);
  int32 first = count ? int32(p) : 0;
  for (uint32 k = 0; k < count; ++k) {
    const TLmkSpatialRecord r = Record(n->_recs[k]);
    int32 next = k + 1 < count ? int32(p + (k + 1) * kBlockSize) : 0;
    if (!dest.WriteInt32(next) || !dest.WriteUInt32(r.id) || !dest.WriteInt32(r.x) || !dest.WriteInt32(r.y)) return -1;
  }
  uint64 at = dest.GetPosition();
  if (at > 0x7FFFFFF0u || !dest.WriteInt32(first)) return -1;
  if (!IsLeaf(n))
    for (int32 kid : kids)
      if (!dest.WriteInt32(kid)) return -1;
  return int32(at);
}

// Appends a compact copy that includes changes not yet flushed, because it walks the nodes in
// memory. Room for the header is taken first and filled last, when the root's new offset is known.
int CLandmarksSpIdxTbl::CopyTo(tq7PStream& dest) {
  if (!m_root || !m_db || m_db->is_read_only()) return 0;
  if (!dest.SeekToEnd()) return 0;
  uint64 p = dest.GetPosition();
  if (p > 0x7FFFFFF0u || !dest.Extend(kHeaderSize)) return 0;
  m_visitsLeft = uint64(m_h.nodeCount);
  int32 root = CopyNode(dest, m_root, m_h.depth);
  if (root < 0) return 0;
  THeader h = m_h;
  h.root = root;
  // The copy holds no free slots, and the old list heads are offsets in the source stream.
  h.freeInner = h.freeLeaf = h.freeBlock = 0;
  return WriteHeaderBlock(dest, int32(p), h) ? 1 : 0;
}

// The node count given back is that of the nodes now in memory, not of the whole tree. The sum is
// made in 64 bits and capped at the largest uint32.
uint32 CLandmarksSpIdxTbl::GetMemoryUsage(uint32* nodeCount) {
  // The node cache's storage and the record-block pool.
  uint64 bytes = uint64(m_cache.storage_bytes()) + uint64(m_recs.size()) * sizeof(TDbRecord);
  if (nodeCount) *nodeCount = m_nodes;
  return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32(bytes);
}

// --- following the items table ---

CLandmarksSpIdxTbl::CInsertTransactionOperation::CInsertTransactionOperation(CLandmarksSpIdxTbl& table,
                                                                             const TLmkSpatialRecord& record)
    : m_table(table), m_record(record), m_rect(record.x, record.y, record.x, record.y) {}

// Takes the point out again through Remove, not through the hooks, so undoing adds no step to a
// transaction. The operation refers to the table, which must outlive it.
bool CLandmarksSpIdxTbl::CInsertTransactionOperation::Undo() {
  const recti& w = m_table.m_h.world;
  if (!m_table.Writable() || !Contains(w.left, w.top, w.right, w.bottom, m_rect)) return false;
  return m_table.Remove(m_record);
}

CLandmarksSpIdxTbl::CDeleteTransactionOperation::CDeleteTransactionOperation(CLandmarksSpIdxTbl& table,
                                                                             const TLmkSpatialRecord& record)
    : m_table(table), m_record(record), m_rect(record.x, record.y, record.x, record.y) {}

// The restored record goes to the end of its node's chain, so the order of records can differ from
// before.
bool CLandmarksSpIdxTbl::CDeleteTransactionOperation::Undo() {
  const recti& w = m_table.m_h.world;
  if (!m_table.Writable() || !Contains(w.left, w.top, w.right, w.bottom, m_rect)) return false;
  return m_table.Insert(m_record);
}

bool CLandmarksSpIdxTbl::OnInsert(dbrecord& /*record*/, const void* key, CLandmarkTransaction& transaction) {
  const TLmkSpatialRecord& rec = *static_cast<const TLmkSpatialRecord*>(key);
  if (!Insert(rec)) return false;
  return transaction.Append(new CInsertTransactionOperation(*this, rec));
}

// The stored position is needed because the walk down the tree follows the point; with another one
// the record would be sought in the wrong cell. No undo step is added here, so OnUpdate adds its
// own.
bool CLandmarksSpIdxTbl::OnDelete(dbrecord& record, const void* key) {
  // The point comes from the stored landmark, the id from the key.
  const CJSRLandmark& stored = static_cast<const CJSRLandmark&>(record);
  TLmkSpatialRecord rec = stored.GetForeignKey();
  rec.id = static_cast<const TLmkSpatialRecord*>(key)->id;
  return Remove(rec);
}

// A changed position can belong to another node, so an update is a delete at the old point
// followed by an insert at the new one, each with its own undo step. If the step for the delete
// cannot be added, the old point is inserted again before the failure is reported.
bool CLandmarksSpIdxTbl::OnUpdate(dbrecord& oldRecord, dbrecord& newRecord, const void* oldKey, const void* newKey,
                                  CLandmarkTransaction& transaction) {
  if (!OnDelete(oldRecord, oldKey)) return false;
  const CJSRLandmark& old = static_cast<const CJSRLandmark&>(oldRecord);
  TLmkSpatialRecord was = old.GetForeignKey();
  was.id = static_cast<const TLmkSpatialRecord*>(oldKey)->id;
  if (!transaction.Append(new CDeleteTransactionOperation(*this, was))) {
    Insert(was);
    return false;
  }
  return OnInsert(newRecord, newKey, transaction);
}
