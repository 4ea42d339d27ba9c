// Template bodies of dbtable (included by db_table.h).
#pragma once
#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/Streams/FileStream.h"
#include "Platform/System.h"

namespace dbtable_detail {
const wchar kTableFile[] = u"Platform/db_table_impl";
// Bytes are placed by shifts, so the file is little-endian whatever the processor's byte order.
inline void PutLE32(uint8* p, uint32 v) {
  p[0] = uint8(v);
  p[1] = uint8(v >> 8);
  p[2] = uint8(v >> 16);
  p[3] = uint8(v >> 24);
}
inline uint32 GetLE32(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24; }
}  // namespace dbtable_detail

#define DBT_TEMPLATE template <typename KEY, uint32 N>
#define DBT dbtable<KEY, N>

DBT_TEMPLATE
DBT::dbtable() : m_root(nullptr), m_cache(this), m_fixedLength(0) {}

// An open, writable table is flushed here and the result is lost; a caller that needs it calls
// Close first.
DBT_TEMPLATE
DBT::~dbtable() { Close(); }

// --- cache elements ---

DBT_TEMPLATE
void DBT::ReleaseKey(KEY& k) {
  // Gives back only the memory of the list. The records on disk and the counts in the header stay
  // as they are; DropKeyRecords is the one that changes those.
  if (k._rec_list) {
    TQ7_ASSERT_TEXT(m_db != nullptr, "rec_allocator != NULL");
    if (m_db) Cells().GiveList(k._rec_list, 0);
  }
  k._rec_list = nullptr;
  k._rec_data = 0;
}

// Turns a node into an empty, clean, unpinned leaf without writing it. It releases the lists of
// the first count() keys, so code that has moved keys to another node must lower the count first,
// as Merge does, or the moved lists would be given back while still in use.
DBT_TEMPLATE
void DBT::EmptyNode(node_type* n) {
  for (uint32 i = 0; i < n->count(); ++i) ReleaseKey(n->keys[i]);
  n->hdr = node_type::kLeaf;
  for (uint32 i = 0; i <= N; ++i) n->children[i] = typename node_type::child_t{0, nullptr};
  n->parent = nullptr;
}

// Unwritten changes are dropped. The database must still be set, because releasing a key's list
// goes through its offset cache.
DBT_TEMPLATE
void DBT::ClearCache() {
  for (uint32 i = 0; i < m_cache.size(); ++i) EmptyNode(m_cache.at(i));
  m_cache.Clear();
  m_root = nullptr;
}

// Asked by the node cache before it reuses a node. Pinned nodes and the root stay; a dirty node is
// written first, and a node that cannot be written is kept, so any call that loads a node may also
// write to the file.
DBT_TEMPLATE
int DBT::CanRecycleNode(node_type* n) {
  if (n->pins() || n == m_root) return 0;
  if (!n->leaf()) {
    // A cached child finds its parent and its own file offset through this node, so an inner node
    // leaves only after its children have.
    for (uint32 i = 0; i <= n->count(); ++i)
      if (n->children[i]._node) return 0;
  }
  node_type* p = n->parent;
  if (!p) {
    EmptyNode(n);
    return 1;
  }
  typename node_type::child_t& c = p->children[n->index()];
  TQ7_ASSERT_TEXT(c._node == n, "child._node == node");
  if (c._node != n) return 0;
  if (n->dirty() && !WriteNode(*m_db->GetStream(), n, c._offset, false)) {
    TQ7_ASSERT_TEXT(false, "false");
    return 0;
  }
  // Only the pointer is cleared. The offset stays in the parent, and LoadChild can read the node
  // again from there.
  c._node = nullptr;
  EmptyNode(n);
  return 1;
}

// --- offsets and node I/O ---

DBT_TEMPLATE
int32 DBT::OffsetOf(node_type* n) const {
  // A node does not store its own offset: the parent's child entry holds it, or the header for the
  // root.
  return n->parent ? n->parent->children[n->index()]._offset : m_hdr.root;
}

DBT_TEMPLATE
bool DBT::InFile(int64 offset, uint64 bytes) const {
  // The lower bound is tested first, so a negative offset is refused before it is turned into an
  // unsigned number.
  int64 low = int64(m_db->GetBase()) + dbDatabase::kHeaderSize;
  return offset >= low && uint64(offset) + bytes <= m_db->StreamSize();
}

DBT_TEMPLATE
bool DBT::NodeSlotAt(int64 offset) const {
  return InFile(offset, kSlotSize) && !m_db->Reserved(offset, kSlotSize);
}

DBT_TEMPLATE
uint32 DBT::LowerBound(node_type* n, const key_type& key) const {
  // Binary search for the first key not less than the wanted one. With keys 10, 20, 30, key 20
  // gives 1, key 25 gives 2 and key 40 gives 3, which is count(). In an inner node the result is
  // also the child to descend into when the key is not there.
  uint32 lo = 0, hi = n->count();
  while (lo < hi) {
    uint32 mid = (lo + hi) / 2;
    if (n->keys[mid].key < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Checks the whole slot image before it touches n, so a refused slot leaves n as it was. The full
// slot size is read even when few keys are used, which is why AllocNode extends the file by whole
// slots.
DBT_TEMPLATE
int DBT::ReadNode(node_type* n, int32 offset, const key_type* lo, const key_type* hi) {
  tq7PStream& s = *m_db->GetStream();
  uint8 buf[kSlotSize];
  if (!NodeSlotAt(offset) || !s.Seek(offset, 0) || s.Read(buf, kSlotSize) != kSlotSize) return 0;
  uint32 word = uint32(buf[0]) | uint32(buf[1]) << 8;
  uint32 count = word & 0xFF;
  bool leaf = (word & 0x100) != 0;
  if (count > N) return 0;
  // Keys ascend strictly inside the range the parent gives.
  for (uint32 i = 0; i < count; ++i) {
    // Both bounds are exclusive. Under a parent with keys 10 and 20, the middle child may hold 11
    // to 19; a 10 or 20 there would be a repeated key and the node is refused.
    key_type k = key_type(dbtable_detail::GetLE32(buf + 2 + 8 * i));
    if ((i > 0 && !(key_type(dbtable_detail::GetLE32(buf + 2 + 8 * (i - 1))) < k)) || (lo && !(*lo < k)) ||
        (hi && !(k < *hi)))
      return 0;
  }
  EmptyNode(n);
  n->set_leaf(leaf);
  for (uint32 i = 0; i < count; ++i) {
    cell_type* c = Cells().Take();
    if (!c) {
      // The count covers only the keys finished so far, so EmptyNode releases exactly their lists.
      n->set_count(i);
      EmptyNode(n);
      return 0;
    }
    KEY& k = n->keys[i];
    k.key = key_type(dbtable_detail::GetLE32(buf + 2 + 8 * i));
    uint32 ref = dbtable_detail::GetLE32(buf + 6 + 8 * i);
    k._rec_list = nullptr;
    // For unique keys and tables without bodies all 32 bits are the reference. Otherwise bit 31 is
    // split off: 0x80000400 is offset 0x400 with the full list known, while 0x400 is the first of
    // several records, and the missing cached bit makes LoadRecords follow the chain.
    if (m_hdr.unique || m_hdr.noBody) {
      c->value = int32(ref);
      k._rec_data = DBK_CACHED_BIT | 1;
    } else {
      c->value = int32(ref & 0x7FFFFFFFu);
      k._rec_data = (ref & 0x80000000u) ? (DBK_CACHED_BIT | 1) : 1;
    }
    Cells().Append(k._rec_list, c);
    n->set_count(i + 1);
  }
  if (!leaf) {
    // Child offsets follow the keys in use, not a fixed place: with 2 keys they start at byte 2 +
    // 16 = 18.
    const uint8* p = buf + 2 + 8 * count;
    for (uint32 i = 0; i <= count; ++i) n->children[i] = typename node_type::child_t{int32(dbtable_detail::GetLE32(p + 4 * i)), nullptr};
  }
  n->set_dirty(false);
  return 1;
}

// Writes the node's slot and then the links of the chains that changed. A clean node is skipped
// unless forced; CopyNode forces it because the node is clean for its own file but absent from the
// target.
DBT_TEMPLATE
int DBT::WriteNode(tq7PStream& s, node_type* n, int32 offset, bool force) {
  if (!n->dirty() && !force) return 1;
  uint32 count = n->count();
  uint8 buf[kSlotSize];
  // A leaf with 3 keys gives 0x103, stored as the bytes 03 01.
  uint32 word = count | (n->leaf() ? 0x100u : 0u);
  buf[0] = uint8(word);
  buf[1] = uint8(word >> 8);
  for (uint32 i = 0; i < count; ++i) {
    KEY& k = n->keys[i];
    // A key without its record list would lose its records on disk.
    TQ7_ASSERT_TEXT(k._rec_list != nullptr, "base_type::_rec_list != NULL");
    if (!k._rec_list) return 0;
    uint32 ref = uint32(k._rec_list->value);
    // The cached bit is tested as well as the count: a chain not loaded yet also carries a count
    // of 1, and marking it as a single record would cut off the rest of the chain.
    if (!m_hdr.unique && !m_hdr.noBody && DBK_IS_CACHED(k._rec_data) && DBK_GET_REC_NO(k._rec_data) == 1)
      ref |= 0x80000000u;
    dbtable_detail::PutLE32(buf + 2 + 8 * i, uint32(k.key));
    dbtable_detail::PutLE32(buf + 6 + 8 * i, ref);
  }
  // Only the used part is written. For N = 7 the slot is 90 bytes, a leaf with 3 keys writes 26
  // and an inner node with 3 keys 42; the bytes behind keep their old content, and ReadNode
  // ignores them.
  uint32 len = 2 + 8 * count;
  if (!n->leaf()) {
    for (uint32 i = 0; i <= count; ++i) dbtable_detail::PutLE32(buf + len + 4 * i, uint32(n->children[i]._offset));
    len += 4 * (count + 1);
  }
  if (!s.Seek(offset, 0) || s.Write(buf, len) != len) return 0;
  for (uint32 i = 0; i < count; ++i) {
    KEY& k = n->keys[i];
    if (!m_hdr.unique && !m_hdr.noBody && DBK_IS_CACHED(k._rec_data) && DBK_IS_MODIFIED(k._rec_data) &&
        DBK_GET_REC_NO(k._rec_data) > 1) {
      // Each record but the last gets the offset of its successor. For records at 100, 200 and
      // 300, offset 100 receives 200 and offset 200 receives 300 with bit 31 set, which tells
      // LoadRecords to stop there. The link space of the last record is not written.
      for (cell_type* c = k._rec_list; c; c = Cells().Next(c)) {
        cell_type* next = Cells().Next(c);
        if (!next) break;
        uint32 link = uint32(next->value) | (Cells().Next(next) ? 0u : 0x80000000u);
        // A record offset from a damaged file never makes the file grow.
        if (c->value <= 0 || uint64(c->value) + 4 > s.GetSize()) return 0;
        if (!s.Seek(c->value, 0) || !s.WriteUInt32(link)) return 0;
      }
    }
    k._rec_data &= ~DBK_MODIFIED_BIT;
  }
  // Cleared only after the slot and all links are written, so a failure leaves the node dirty and
  // the next flush tries again.
  n->set_dirty(false);
  return 1;
}

DBT_TEMPLATE
int DBT::WriteTree(node_type* n, int32 offset) {
  if (!WriteNode(*m_db->GetStream(), n, offset, false)) return 0;
  if (n->leaf()) return 1;
  // The walk goes on below clean nodes too, since a dirty child can hang under a clean parent.
  // Children that are not cached need no visit: CanRecycleNode wrote them when they left.
  for (uint32 i = 0; i <= n->count(); ++i)
    if (n->children[i]._node && !WriteTree(n->children[i]._node, n->children[i]._offset)) return 0;
  return 1;
}

DBT_TEMPLATE
uint32 DBT::Depth(node_type* n) const {
  uint32 d = 0;
  for (; n->parent; n = n->parent) ++d;
  return d;
}

DBT_TEMPLATE
void DBT::KeyRange(node_type* p, uint32 i, const key_type*& lo, const key_type*& hi) const {
  // Takes the nearest bounds from p and climbs for those p cannot give; null means unbounded. With
  // root keys 100 and 200, and p as child 1 holding 120 and 150, child 0 of p gets 120 from p and
  // 100 from the root. The pointers lead into the nodes' key arrays and are valid only while those
  // keys stay in place.
  lo = hi = nullptr;
  for (;;) {
    if (!lo && i > 0) lo = &p->keys[i - 1].key;
    if (!hi && i < p->count()) hi = &p->keys[i].key;
    if ((lo && hi) || !p->parent) return;
    i = p->index();
    p = p->parent;
  }
}

DBT_TEMPLATE
int DBT::LoadChild(node_type* p, uint32 i) {
  // Makes child i present in the cache and linked to p. On failure the child entry of p is
  // unchanged, so a later call may try again.
  if (p->leaf() || i > p->count()) return 0;
  if (p->children[i]._node) {
    m_cache.MoveToFront(p->children[i]._node);
    return 1;
  }
  // The root has depth 0, so the deepest node allowed has depth 31. This also ends the descent in
  // a file whose child offsets form a loop.
  if (Depth(p) + 1 >= kMaxDepth) return 0;
  // GetFree may reuse a node, and p could be chosen when it has no cached child yet. The ancestors
  // of p need no pin, because each has a cached child on this path.
  p->pin();
  node_type* c = m_cache.GetFree();
  p->unpin();
  if (!c) return 0;
  const key_type* lo;
  const key_type* hi;
  KeyRange(p, i, lo, hi);
  if (!ReadNode(c, p->children[i]._offset, lo, hi)) {
    EmptyNode(c);
    return 0;
  }
  // Linked only after a good read. Parent, index and the entry in p have to agree, as
  // CanRecycleNode and the offset lookup rely on all three.
  c->parent = p;
  c->set_index(i);
  p->children[i]._node = c;
  m_cache.MoveToFront(c);
  return 1;
}

DBT_TEMPLATE
int DBT::LoadRecords(KEY& k) {
  // Completes a key's list by following links from its last known record. A first record at 100
  // with link 200, and there a link of 300 with bit 31, gives the list 100, 200, 300 and the count
  // 3. On failure the cached bit stays clear and the cells read so far remain, so another call
  // goes on from the last one.
  if (DBK_IS_CACHED(k._rec_data)) return 1;
  if (!k._rec_list) {
    k._rec_data = DBK_CACHED_BIT;
    return 1;
  }
  tq7PStream& s = *m_db->GetStream();
  uint32 n = Cells().Count(k._rec_list);
  // A chain is never longer than the table's record count, nor than the
  // links the file has room for (a looping chain ends there).
  uint64 room = m_db->StreamSize() / 4;
  for (;;) {
    int32 at = dbDatabase::offset_cache_type::Last(k._rec_list)->value;
    uint32 link;
    // The list starts with one record, so a table of 3 records allows at most 2 links to be read
    // for a key before the chain is refused.
    if (n >= m_hdr.recordCount || n >= room || !InFile(at, 4) || !s.Seek(at, 0) || !s.ReadUInt32(&link)) return 0;
    cell_type* c = Cells().Take();
    if (!c) return 0;
    c->value = int32(link & 0x7FFFFFFFu);
    Cells().Append(k._rec_list, c);
    ++n;
    if (link & 0x80000000u) break;
  }
  k._rec_data = DBK_CACHED_BIT | n;
  return 1;
}

DBT_TEMPLATE
int DBT::AllocNode(int32& offset) {
  tq7PStream& s = *m_db->GetStream();
  // Slots come from the free list first, then from the end of the file, singly or in chunks. The
  // header fields change in memory only and reach the file with the next SaveHeader.
  if (m_hdr.freeNode) {
    int32 at = m_hdr.freeNode;
    int32 next;
    if (!InFile(at, kSlotSize) || !s.Seek(at, 0) || !s.ReadInt32(&next)) return 0;
    // The next link is checked before the head moves, so a bad link leaves the list as it was.
    if (next && !InFile(next, kSlotSize)) return 0;
    m_hdr.freeNode = next;
    offset = at;
    return 1;
  }
  if (m_hdr.preallocChunk == 0) {
    if (!s.SeekToEnd()) return 0;
    uint64 p = s.GetPosition();
    // Offsets are stored as signed 32-bit numbers, so a slot has to end within 0x7FFFFFFF.
    if (p > 0x7FFFFFFFu - kSlotSize || !s.Extend(kSlotSize)) return 0;
    offset = int32(p);
    return 1;
  }
  // A used-up chunk is replaced by a new one at the end of the file. For N = 7, Create turns 1024
  // bytes into 11 slots of 90 bytes, so the file grows by 990 bytes once in 11 allocations.
  if (m_hdr.preallocLeft == 0) {
    if (uint64(m_hdr.preallocChunk) * kSlotSize > kMaxPreallocBytes || !s.SeekToEnd()) return 0;
    uint64 p = s.GetPosition();
    uint64 bytes = uint64(m_hdr.preallocChunk) * kSlotSize;
    if (p + bytes > 0x7FFFFFFFu || !s.Extend(bytes)) return 0;
    m_hdr.nextPrealloc = int32(p);
    m_hdr.preallocLeft = m_hdr.preallocChunk;
  }
  offset = m_hdr.nextPrealloc;
  m_hdr.nextPrealloc += kSlotSize;
  --m_hdr.preallocLeft;
  return 1;
}

DBT_TEMPLATE
int DBT::FreeNodeSlot(int32 offset) {
  tq7PStream& s = *m_db->GetStream();
  // The old head goes into the first 4 bytes of the freed slot, where AllocNode reads it back. The
  // head moves only after that write, so a failed write loses this slot but keeps the list whole.
  if (!s.Seek(offset, 0) || !s.WriteInt32(m_hdr.freeNode)) return 0;
  m_hdr.freeNode = offset;
  return 1;
}

DBT_TEMPLATE
int DBT::CheckFreeLists() {
  tq7PStream& s = *m_db->GetStream();
  uint64 size = m_db->StreamSize();
  // Each list is walked once; more steps than slots fit in the file means a
  // cycle.
  uint64 steps = 0;
  for (int32 at = m_hdr.freeNode; at; ++steps) {
    // The same variable is the position to seek to and the target of the read: the loop steps to
    // the next link, and 0 ends it.
    if (steps > size / kSlotSize || !NodeSlotAt(at) || !s.Seek(at, 0) || !s.ReadInt32(&at)) return 0;
  }
  steps = 0;
  for (int32 at = m_hdr.freeRecord; at; ++steps) {
    if (steps > size / 4 || !InFile(at, 4) || m_db->Reserved(at, 4) || !s.Seek(at, 0) || !s.ReadInt32(&at)) return 0;
  }
  const uint64 prealloc = uint64(m_hdr.preallocLeft) * kSlotSize;
  // The unused rest of a preallocated chunk is one run of slots, so one range check covers what
  // AllocNode will hand out without a check of its own.
  if (m_hdr.preallocLeft && (!InFile(m_hdr.nextPrealloc, prealloc) || m_db->Reserved(m_hdr.nextPrealloc, prealloc)))
    return 0;
  return m_hdr.clusterSize ? CheckFreeClusters() : 1;
}

DBT_TEMPLATE
int DBT::CheckFreeClusters() {
  // Every free cluster (its 4-byte link and its data) lies past the header
  // and inside the file, the list has no cycle (more steps than clusters fit
  // in the file), and no two free clusters overlap: a cluster handed out
  // twice, or over the header, would overwrite what other records hold.
  tq7PStream& s = *m_db->GetStream();
  // A free cluster takes its link and its data, so a cluster size of 64 means 68 bytes in the
  // file.
  uint64 cluster = uint64(m_hdr.clusterSize) + 4;
  uint64 room = m_db->StreamSize() / cluster;
  std::vector<int32> at;
  for (int32 link = m_hdr.firstFreeCluster; link != -1;) {
    if (at.size() > room || !InFile(link, cluster) || m_db->Reserved(link, cluster)) return 0;
    at.push_back(link);
    if (!s.Seek(link, 0) || !s.ReadInt32(&link)) return 0;
  }
  // Once sorted, only neighbours need comparing. With 68-byte clusters, 1000 and 1068 just touch
  // and pass, 1000 and 1040 overlap, and an offset met twice has the difference 0 and is refused.
  std::sort(at.begin(), at.end());
  for (size_t i = 1; i < at.size(); ++i) {
    if (uint64(int64(at[i]) - at[i - 1]) < cluster) return 0;
  }
  return 1;
}

// --- open, create, flush, close ---

DBT_TEMPLATE
int DBT::Create(dbDatabase& db, const wchar* name, uint32 cacheBudget, bool uniqueKeys, bool fixedRecords,
                uint32 clusterSize, uint32 preallocBytes, bool noRecordBody) {
  TQ7_ASSERT_TEXT(db.is_open() && !db.is_read_only(),
                  "database.is_open() && !database.is_read_only() && sizeof( typename database_type::offset_type ) == "
                  "sizeof( _offset_type )");
  // Without bodies the reference is the value itself, and there is no record on disk that could
  // carry the link to a second one.
  if (noRecordBody && !uniqueKeys) {
    TQ7_ASSERT_TEXT(false, "!no_record_body || unique_key");
    return 0;
  }
  if (preallocBytes > kMaxPreallocBytes) return 0;
  Close();
  if (!db.is_open() || db.is_read_only()) return 0;
  int32 d = db.OpenTable(name, this, true);
  if (d < 0) return 0;
  m_db = &db;
  m_D = d;
  m_hdr.Reset();
  m_hdr.unique = uniqueKeys;
  m_hdr.noBody = noRecordBody;
  m_hdr.fixed = fixedRecords;
  // Clusters serve only bodies of varying length; fixed records reuse whole slots through their
  // free list.
  m_hdr.clusterSize = (fixedRecords || noRecordBody) ? 0 : clusterSize;
  m_hdr.preallocChunk = preallocBytes / kSlotSize;
  // The root slot is expected right behind the header: with D = 100 and a 46-byte header it is
  // 146. For N = 7 and a chunk of 11, the next free slot is then 236 with 10 left.
  m_hdr.root = d + int32(m_hdr.Size() + GetHeaderExtSize());
  if (m_hdr.preallocChunk) {
    m_hdr.nextPrealloc = m_hdr.root + kSlotSize;
    m_hdr.preallocLeft = m_hdr.preallocChunk - 1;
  }
  ForgetSavedHeader();
  tq7PStream& s = *db.GetStream();
  if (!SaveHeader(s)) return 0;
  // Set to 0 so that AllocNode really appends the chunk the header already describes. It then
  // counts back to the same values, provided the header was the last thing in the stream.
  m_hdr.preallocLeft = 0;
  int32 root;
  if (!AllocNode(root)) return 0;
  m_hdr.root = root;
  // Count 0 and the leaf bit, the form ReadNode expects of an empty leaf.
  static const uint8 kEmptyLeaf[2] = {0x00, 0x01};
  if (!s.Seek(root, 0) || s.Write(kEmptyLeaf, 2) != 2) return 0;
  // The header on disk already holds these values (the root and the
  // preallocation state after the root's slot).
  m_db = nullptr;
  // The database pointer is cleared beforehand, so the Close at the start of Open finds nothing to
  // flush or unbind. Open then reads everything back from the file, which puts a new table through
  // the same checks as an old one.
  db.UnbindTable(this);
  return Open(db, name, cacheBudget, false);
}

DBT_TEMPLATE
int DBT::Open(dbDatabase& db, const wchar* name, uint32 cacheBudget, bool untagged) {
  TQ7_ASSERT_TEXT(db.is_open(),
                  "database.is_open() && sizeof( typename database_type::offset_type ) == sizeof( _offset_type )");
  Close();
  if (!db.is_open()) return 0;
  int32 d = db.OpenTable(name, this, false);
  if (d < 0) return 0;
  m_db = &db;
  m_D = d;
  // The length is not part of the header, so it is learnt again after each open from the first
  // record stored.
  m_fixedLength = 0;
  ForgetSavedHeader();
  tq7PStream& s = *db.GetStream();
  if (!ReadHeader(s, d, untagged) || !ReadHeaderExt(s)) return 0;
  // Nodes and records keep off the header from here on.
  db.ReserveHeader(this, m_hdr.Size() + GetHeaderExtSize());
  if (!AcceptHeader()) {
    // The table is unbound before the exception is raised, so it is closed whichever way control
    // leaves.
    m_hdr.Reset();
    db.UnbindTable(this);
    m_db = nullptr;
    tq7PException::RaiseUnchecked(tq7PSystem::Get(), kErrorHeader, 0, __LINE__, dbtable_detail::kTableFile, nullptr);
    return 0;
  }
  uint64 size = db.StreamSize();
  // A cluster buffer is allocated at the cluster size: a large one must fit
  // the file (a new table's small clusters may be larger than the file yet).
  if (m_hdr.clusterSize && uint64(m_hdr.clusterSize) + 4 > size && m_hdr.clusterSize > kMaxSmallCluster) return 0;
  if (!CheckFreeLists()) return 0;
  // The budget is counted in handset node sizes. For N = 7 a node is 156 bytes plus 8, so the
  // least budget of 1560 gives 1 + 9 = 10 nodes, and a budget of 16384 gives 100.
  uint32 capacity = 1 + (cacheBudget > kLeastBudget ? cacheBudget : uint32(kLeastBudget)) / (kDeviceNodeSize + 8);
  if (!m_cache.SetCapacity(capacity, true)) return 0;
  node_type* root = m_cache.GetFree();
  if (!root) return 0;
  EmptyNode(root);
  if (m_hdr.clusterSize) {
    m_recStream.Open(&s, m_hdr.clusterSize, m_hdr.firstFreeCluster, false);
    m_recStream.SetLowestCluster(int64(db.GetBase()) + dbDatabase::kHeaderSize);
  }
  // The root has no parent to bound its keys. m_root is set only after this read succeeds, and
  // searching, inserting and flushing all refuse a table without a root.
  if (!ReadNode(root, m_hdr.root, nullptr, nullptr)) return 0;
  m_root = root;
  m_cache.MoveToFront(root);
  // The header as read is what the file holds.
  tq7PBinMem mem;
  if (mem.Create(m_hdr.Size() + GetHeaderExtSize(), true) && WriteHeader(mem) && WriteHeaderExt(mem) &&
      mem.GetSize() <= sizeof m_saved) {
    m_savedSize = uint32(mem.GetSize());
    std::memcpy(m_saved, mem.GetData(), m_savedSize);
  }
  return 1;
}

DBT_TEMPLATE
int DBT::Flush() {
  if (!m_db || !m_root || m_db->is_read_only()) return 0;
  // Nodes go first and the header last, so the header that names the root and the free lists is
  // not written when a node failed.
  if (!WriteTree(m_root, m_hdr.root)) return 0;
  // While the table is open the cluster stream owns the free-cluster head; the header's copy is
  // out of date until it is taken over here.
  if (m_hdr.clusterSize) m_hdr.firstFreeCluster = int32(m_recStream.GetFreeListHead());
  return SaveHeader(*m_db->GetStream());
}

DBT_TEMPLATE
int DBT::Detach() {
  // The cache is cleared while the database is still set, because the record lists belong to its
  // offset cache; unbinding needs the pointer too, so it is cleared last.
  if (m_db) ClearCache();
  m_root = nullptr;
  m_hdr.Reset();
  m_recStream.Close();
  ForgetSavedHeader();
  if (m_db) m_db->UnbindTable(this);
  m_db = nullptr;
  return 1;
}

DBT_TEMPLATE
int DBT::Close() {
  int result = 1;
  // Without a root the open did not finish and there is nothing to write. The table is detached
  // even when the flush fails, so the changes are gone and only the result tells of it.
  if (m_db && m_root && !m_db->is_read_only()) result = Flush();
  Detach();
  return result;
}

DBT_TEMPLATE
uint32 DBT::GetMemoryUsage(uint32* nodeCount) {
  if (nodeCount) *nodeCount = m_cache.capacity();
  return m_cache.storage_bytes();
}

// --- search and iteration ---

DBT_TEMPLATE
bool DBT::Search(const key_type& key, node_type*& n, uint32& i, bool& failed) {
  // On success n and i name the key. When the key is absent, n is the leaf where the search ended;
  // when a node could not be read, failed is set, so callers do not take the key for absent.
  failed = false;
  n = m_root;
  while (n) {
    m_cache.MoveToFront(n);
    i = LowerBound(n, key);
    if (i < n->count() && !(key < n->keys[i].key)) return true;
    if (n->leaf()) return false;
    if (!LoadChild(n, i)) {
      failed = true;
      return false;
    }
    n = n->children[i]._node;
  }
  return false;
}

DBT_TEMPLATE
void DBT::Point(iterator& it, node_type* n, uint32 i) {
  // Puts the iterator on the first record of key i, or leaves it empty when n is null or the chain
  // cannot be read. The pin keeps the node cached for as long as the iterator stands on it. The
  // whole chain is loaded here because Advance steps through the cells alone.
  it.Release();
  it._table = this;
  if (!n) return;
  n->pin();
  if (!LoadRecords(n->keys[i]) || !n->keys[i]._rec_list) {
    n->unpin();
    return;
  }
  it._node = n;
  it._idx = i;
  it._cell = n->keys[i]._rec_list;
}

DBT_TEMPLATE
typename DBT::iterator DBT::Find(const key_type& key) {
  iterator it;
  it._table = this;
  node_type* n;
  uint32 i;
  bool failed;
  // An unreadable node gives the same empty iterator as a missing key; LoadRecord tells the two
  // apart.
  if (m_db && m_root && Search(key, n, i, failed)) Point(it, n, i);
  return it;
}

DBT_TEMPLATE
typename DBT::iterator DBT::Begin() {
  iterator it;
  it._table = this;
  if (!m_db || !m_root) return it;
  // The smallest key is the first one of the leftmost leaf. An empty table or an unreadable node
  // gives an empty iterator.
  node_type* n = m_root;
  while (!n->leaf()) {
    if (!LoadChild(n, 0)) return it;
    n = n->children[0]._node;
  }
  if (n->count()) Point(it, n, 0);
  return it;
}

DBT_TEMPLATE
void DBT::Advance(iterator& it) {
  TQ7_ASSERT_TEXT(it._node && it._cell,
                  "base_type::_rec_list != NULL && rec != NULL && DBK_IS_CACHED( base_type::_rec_data )");
  if (!it._node || !it._cell) return;
  // The remaining records of the same key come first, in list order; only then does the iterator
  // move to the next key.
  cell_type* next = Cells().Next(it._cell);
  if (next) {
    it._cell = next;
    m_cache.MoveToFront(it._node);
    return;
  }
  node_type* x = it._node;
  uint32 i = it._idx;
  key_type prev = x->keys[i].key;
  node_type* y = nullptr;
  uint32 yi = 0;
  if (!x->leaf()) {
    // The leftmost key of the right subtree.
    node_type* c = x;
    uint32 ci = i + 1;
    for (;;) {
      // A child that cannot be read leaves y null, so the walk ends as it does after the last key.
      if (!LoadChild(c, ci)) break;
      c = c->children[ci]._node;
      if (c->leaf()) {
        if (c->count()) y = c;
        break;
      }
      ci = 0;
    }
  } else if (i + 1 < x->count()) {
    y = x;
    yi = i + 1;
  } else {
    // Past the last key of a leaf, the next key is the separator right of the nearest subtree that
    // is not its parent's last child. From child 1 of a parent with keys 10 and 20 that is 20.
    // Climbing past the root means the table is finished.
    node_type* c = x;
    while (c->parent && c->index() >= c->parent->count()) c = c->parent;
    if (c->parent) {
      y = c->parent;
      yi = c->index();
    }
  }
  // Keys ascend: a file whose tree repeats or reorders keys ends the walk.
  if (y && !(prev < y->keys[yi].key)) y = nullptr;
  Point(it, y, yi);
}

DBT_TEMPLATE
int DBT::ReadRecord(const iterator& it, dbrecord& record, int arg) {
  if (!m_db || !it._cell) return 0;
  int32 ref = it._cell->value;
  if (m_hdr.noBody) {
    record.SetValue(ref);
    return 1;
  }
  tq7PStream& s = *m_db->GetStream();
  if (m_hdr.clusterSize) {
    // StoreRecord keeps the offset just behind the cluster's own 4-byte link, so the chain starts
    // 4 bytes before the reference.
    if (!InFile(int64(ref) - 4, 4) || !s.Seek(int64(ref) - 4, 0) || !m_recStream.BeginRead(LinkSpace())) return 0;
    return record.ReadFromTable(m_recStream, arg) ? 1 : 0;
  }
  // The reference points at the chain link, if the table has one: with non-unique keys a reference
  // of 500 has its link at 500 and its body at 504, with unique keys the body is at 500.
  if (!InFile(ref, LinkSpace()) || !s.Seek(int64(ref) + LinkSpace(), 0)) return 0;
  return record.ReadFromTable(s, arg) ? 1 : 0;
}

DBT_TEMPLATE
int DBT::LoadRecord(const key_type& key, dbrecord& record) {
  if (!m_db) return 0;
  node_type* n;
  uint32 i;
  bool failed;
  if (!m_root) return 0;
  // An absent key counts as success and leaves the record untouched; 0 means that something could
  // not be read. For a key with several records only the first is loaded.
  if (!Search(key, n, i, failed)) return failed ? 0 : 1;
  iterator it;
  Point(it, n, i);
  if (it.empty()) return 0;
  return ReadRecord(it, record, 0);
}

// --- insertion ---

DBT_TEMPLATE
void DBT::SetChildLinks(node_type* p, uint32 from) {
  // Has to follow each shift of child entries, because a cached child knows its place only by
  // parent and index. Entries without a cached node are skipped.
  for (uint32 j = from; j <= p->count(); ++j) {
    node_type* c = p->children[j]._node;
    if (c) {
      c->parent = p;
      c->set_index(j);
    }
  }
}

DBT_TEMPLATE
int DBT::SplitChild(node_type* p, uint32 i) {
  // Splits the full, cached child i of p; p must have room for one more key. For N = 7, keys 0 to
  // 2 stay, key 3 moves up into p and keys 4 to 6 go to a new right neighbour.
  node_type* c = p->children[i]._node;
  // A child without cached children of its own could otherwise be reused by GetFree while it is
  // being split.
  c->pin();
  p->pin();
  node_type* n = m_cache.GetFree();
  p->unpin();
  c->unpin();
  if (!n) return 0;
  EmptyNode(n);
  int32 off;
  // Both things that can fail, the cache node and the file slot, are obtained before any key
  // moves, so a failure leaves the tree unchanged.
  if (!AllocNode(off)) return 0;
  const uint32 t = kMinDegree;
  n->set_leaf(c->leaf());
  uint32 moved = N - t;
  // Copying a key hands its record list to n. The count of c is then lowered without releasing
  // those keys, since their lists are no longer its own.
  for (uint32 j = 0; j < moved; ++j) n->keys[j] = c->keys[t + j];
  n->set_count(moved);
  if (!c->leaf()) {
    for (uint32 j = 0; j <= moved; ++j) {
      n->children[j] = c->children[t + j];
      c->children[t + j] = typename node_type::child_t{0, nullptr};
    }
    SetChildLinks(n, 0);
  }
  KEY up = c->keys[t - 1];
  c->set_count(t - 1);
  for (uint32 j = p->count() + 1; j > i + 1; --j) p->children[j] = p->children[j - 1];
  p->children[i + 1] = typename node_type::child_t{off, n};
  for (uint32 j = p->count(); j > i; --j) p->keys[j] = p->keys[j - 1];
  p->keys[i] = up;
  p->set_count(p->count() + 1);
  SetChildLinks(p, i + 1);
  n->set_dirty(true);
  c->set_dirty(true);
  p->set_dirty(true);
  m_cache.MoveToFront(n);
  return 1;
}

DBT_TEMPLATE
int DBT::InsertKey(const key_type& key, node_type*& out, uint32& outIdx) {
  // A full root gets a new root above it and is then split like any other child. The tree grows
  // only here, at the top, so its leaves stay on one level. Should the split fail, the new root
  // without keys still leads searches to child 0.
  if (m_root->count() == N) {
    node_type* old = m_root;
    node_type* nr = m_cache.GetFree();
    if (!nr) return 0;
    EmptyNode(nr);
    int32 off;
    if (!AllocNode(off)) return 0;
    nr->set_leaf(false);
    nr->children[0] = typename node_type::child_t{m_hdr.root, old};
    old->parent = nr;
    old->set_index(0);
    m_hdr.root = off;
    m_root = nr;
    nr->set_dirty(true);
    m_cache.MoveToFront(nr);
    if (!SplitChild(nr, 0)) return 0;
  }
  node_type* x = m_root;
  for (;;) {
    m_cache.MoveToFront(x);
    uint32 i = LowerBound(x, key);
    if (x->leaf()) {
      for (uint32 j = x->count(); j > i; --j) x->keys[j] = x->keys[j - 1];
      // The key goes in without a list. Insert adds the first record at once, which it must do
      // before the node is written, because WriteNode refuses a key without a list.
      x->keys[i] = KEY{key, nullptr, DBK_CACHED_BIT};
      x->set_count(x->count() + 1);
      x->set_dirty(true);
      out = x;
      outIdx = i;
      return 1;
    }
    if (!LoadChild(x, i)) return 0;
    // Full children are split on the way down, so a parent always has room for the key that moves
    // up and no step back is needed.
    if (x->children[i]._node->count() == N) {
      if (!SplitChild(x, i)) return 0;
      // The middle key now sits at i; a greater key belongs in the new right half.
      if (x->keys[i].key < key) ++i;
    }
    x = x->children[i]._node;
  }
}

DBT_TEMPLATE
int DBT::StoreRecord(dbrecord& record, int arg, int32& ref, int32& reusedSlot, int32& oldFreeHead) {
  reusedSlot = 0;
  if (m_hdr.noBody) {
    ref = int32(record.GetValue());
    return 1;
  }
  tq7PStream& s = *m_db->GetStream();
  uint32 link = LinkSpace();
  if (m_hdr.clusterSize) {
    // The chain starts at the host stream's position: at the end for a new record, at the old
    // chain in UpdateAt.
    if (!s.SeekToEnd()) return 0;
    int64 start = m_recStream.BeginWrite(link);
    if (start < 0) return 0;
    bool ok = record.WriteToTable(m_recStream, arg);
    // FinishWriting comes first in the condition, so the cluster stream is finished even when the
    // record failed to write itself.
    if (!m_recStream.FinishWriting() || !ok || start + 4 > 0x7FFFFFFF) return 0;
    ref = int32(start + 4);
    return 1;
  }
  // The body is built in memory first, so its length is known and a record that fails to write
  // itself leaves the file untouched.
  tq7PBinMem body;
  if (!body.Create(64, true)) return 0;
  static const uint8 kZeroLink[4] = {};
  if (link && body.Write(kZeroLink, link) != link) return 0;
  if (!record.WriteToTable(body, arg)) return 0;
  uint32 total = uint32(body.GetSize());
  uint32 length = total - link;
  if (m_hdr.fixed) {
    // Every record of a fixed-size table has the same length, and a freed
    // slot must hold its 4-byte free-list link.
    if ((m_fixedLength && length != m_fixedLength) || total < 4) return 0;
  }
  if (m_hdr.fixed && m_hdr.freeRecord) {
    int32 slot = m_hdr.freeRecord;
    // The link to the next free slot lies in the slot's first 4 bytes and has to be read before
    // the body can cover it. In a table with chain links the body starts behind these bytes.
    int32 next;
    if (!InFile(slot, total) || !s.Seek(slot, 0) || !s.ReadInt32(&next)) return 0;
    if (next && !InFile(next, 4)) return 0;
    if (!s.Seek(int64(slot) + link, 0) || (length && s.Write(body.GetData() + link, length) != length)) return 0;
    oldFreeHead = m_hdr.freeRecord;
    reusedSlot = slot;
    m_hdr.freeRecord = next;
    ref = slot;
  } else {
    if (!s.SeekToEnd()) return 0;
    uint64 p = s.GetPosition();
    if (p > 0x7FFFFFFFu - total || (total && s.Write(body.GetData(), total) != total)) return 0;
    ref = int32(p);
  }
  if (m_hdr.fixed) m_fixedLength = length;
  return 1;
}

// The volume of the database file has at least `bytes` free. A free space
// that cannot be determined (all bits set, -1 as a signed count) has none.
DBT_TEMPLATE
bool DBT::HasFreeSpace(uint32 bytes) const {
  // The cast holds only for file databases; Insert and UpdateAt test the kind before they call
  // this.
  const wchar* path = m_db->GetStream() ? static_cast<tq7PBinFile*>(m_db->GetStream())->GetPath().GetString()
                                        : m_db->GetPath().GetString();
  return int64(tq7PBinFile::FreeSpaceOf(path)) >= int64(bytes);
}

DBT_TEMPLATE
int DBT::Insert(const key_type& key, dbrecord& record, uint32 minFreeSpace, int arg) {
  if (!m_db || !m_root || m_db->is_read_only()) return 0;
  // A least free space of 0 turns this test off.
  if (minFreeSpace && m_db->GetKind() == dbDatabase::kKindFile && !HasFreeSpace(minFreeSpace)) return 0;
  node_type* n;
  uint32 i;
  bool failed;
  bool found = Search(key, n, i, failed);
  // A failed search refuses the insertion: the key may exist in the node that could not be read,
  // and adding it would give the tree the same key twice.
  if (failed || (found && m_hdr.unique)) return 0;
  if (found) {
    n->pin();
    // The new record is appended to the list and counted, so the list has to be complete first;
    // otherwise the rewritten chain would lose the records not yet loaded.
    if (!LoadRecords(n->keys[i])) {
      n->unpin();
      return 0;
    }
  }
  // The record is stored before its key goes in, so that a failed write
  // never leaves a key without records.
  cell_type* c = Cells().Take();
  int32 ref = 0, reused = 0, oldHead = 0;
  if (!c || !StoreRecord(record, arg, ref, reused, oldHead)) {
    if (c) Cells().GiveList(c, 1);
    if (found) n->unpin();
    return 0;
  }
  if (!found) {
    // InsertKey sets n and i afresh, because splits may have moved keys since the search.
    if (!InsertKey(key, n, i)) {
      Cells().GiveList(c, 1);
      if (reused) {
        // The slot goes back on the free list.
        tq7PStream& s = *m_db->GetStream();
        if (s.Seek(reused, 0) && s.WriteInt32(m_hdr.freeRecord)) m_hdr.freeRecord = reused;
      }
      return 0;
    }
    ++m_hdr.keyCount;
    n->pin();
  }
  KEY& k = n->keys[i];
  TQ7_ASSERT_TEXT(DBK_IS_CACHED(k._rec_data), "DBK_IS_CACHED( base_type::_rec_data )");
  c->value = ref;
  Cells().Append(k._rec_list, c);
  // A new key goes from count 0 to 1. The modified bit makes WriteNode write the links that join
  // the new record to the chain.
  k._rec_data = DBK_CACHED_BIT | DBK_MODIFIED_BIT | (DBK_GET_REC_NO(k._rec_data) + 1);
  n->set_dirty(true);
  n->unpin();
  ++m_hdr.recordCount;
  return 1;
}

DBT_TEMPLATE
int DBT::UpdateAt(iterator& it, dbrecord& record, bool allowGrowth, uint32 minFreeSpace, int arg) {
  if (!m_db || !m_root || m_db->is_read_only() || it._table != this || !it._node || !it._cell) return 0;
  if (allowGrowth && minFreeSpace && m_db->GetKind() == dbDatabase::kKindFile && !HasFreeSpace(minFreeSpace)) return 0;
  node_type* n = it._node;
  KEY& k = n->keys[it._idx];
  if (m_hdr.noBody) {
    // Without bodies the cell is the record, so the change reaches the file when the node is
    // written.
    it._cell->value = int32(record.GetValue());
    k._rec_data |= DBK_MODIFIED_BIT;
    n->set_dirty(true);
    return 1;
  }
  tq7PStream& s = *m_db->GetStream();
  const int32 ref = it._cell->value;
  const uint32 link = LinkSpace();
  if (m_hdr.clusterSize) {
    if (!InFile(int64(ref) - 4, 4) || !s.Seek(int64(ref) - 4, 0)) return 0;
    int64 start = m_recStream.BeginWrite(link);
    if (start < 0) return 0;
    bool ok = record.WriteToTable(m_recStream, arg);
    // The chain has to begin where the key's reference already points; the node is then unchanged
    // and need not be written.
    return m_recStream.FinishWriting() && ok && start + 4 == int64(ref) ? 1 : 0;
  }
  tq7PBinMem body;
  if (!body.Create(64, true) || !record.WriteToTable(body, arg)) return 0;
  const uint32 length = uint32(body.GetSize());
  if (m_hdr.fixed && m_fixedLength && length != m_fixedLength) return 0;
  if (m_hdr.fixed || !allowGrowth) {
    // Written in place, so the reference stays valid. The table keeps no record lengths: a caller
    // that forbids growth has to pass a body no longer than the stored one.
    if (!InFile(ref, link + length) || !s.Seek(int64(ref) + link, 0) ||
        (length && s.Write(body.GetData(), length) != length))
      return 0;
    return 1;
  }
  // New space at the end: the link space (written when the key's chain is
  // relinked), then the body.
  static const uint8 kZeroLink[4] = {};
  if (!s.SeekToEnd()) return 0;
  uint64 p = s.GetPosition();
  if (p > 0x7FFFFFFFu - (link + length) || (link && s.Write(kZeroLink, link) != link) ||
      (length && s.Write(body.GetData(), length) != length))
    return 0;
  // The record has moved, so its chain must be linked anew. If the middle one of 100, 200, 300
  // moves to 900, WriteNode puts 900 at offset 100, and 300 with bit 31 at offset 900.
  it._cell->value = int32(p);
  k._rec_data |= DBK_MODIFIED_BIT;
  n->set_dirty(true);
  m_hdr.garbage = true;
  return 1;
}

// --- erasing ---

DBT_TEMPLATE
int DBT::FreeRecordSpace(int32 ref) {
  // Cluster chains return to the cluster stream and fixed slots to the free list. An inline record
  // of varying length frees nothing here; Erase marks the table as holding garbage instead.
  if (m_hdr.noBody) return 1;
  tq7PStream& s = *m_db->GetStream();
  if (m_hdr.clusterSize) {
    if (!InFile(int64(ref) - 4, 4) || !s.Seek(int64(ref) - 4, 0)) return 0;
    return m_recStream.FreeChainAtPosition();
  }
  if (m_hdr.fixed) {
    // The free link must never land on the database or table header.
    TQ7_ASSERT_TEXT(ref != 0, "pos->_data");
    if (int64(ref) < int64(m_D) + m_hdr.Size() + GetHeaderExtSize() || !InFile(ref, 4)) return 0;
    // The link overwrites the first 4 bytes of the record, the reason why StoreRecord refuses
    // fixed records shorter than that.
    if (!s.Seek(ref, 0) || !s.WriteInt32(m_hdr.freeRecord)) return 0;
    m_hdr.freeRecord = ref;
  }
  return 1;
}

DBT_TEMPLATE
int DBT::Merge(node_type* x, uint32 i) {
  // Only neighbours of one level, both cached, can merge (a damaged tree
  // may offer others).
  if (i >= x->count() || !x->children[i]._node || !x->children[i + 1]._node) return 0;
  node_type* y = x->children[i]._node;
  node_type* z = x->children[i + 1]._node;
  if (y->leaf() != z->leaf()) return 0;
  const uint32 t = kMinDegree;
  TQ7_ASSERT_TEXT(y->count() == t - 1 && z->count() == t - 1,
                  "BTN_GET_KEYS_COUNT( c1 ) == nobjs && BTN_GET_KEYS_COUNT( c2 ) == nobjs");
  if (y->count() + z->count() + 1 > N) return 0;
  // Saved now, because the child entries of x shift before the slot is freed at the end.
  int32 zoff = x->children[i + 1]._offset;
  uint32 yc = y->count();
  // Joins y, the separator and z in y. For N = 7 two nodes of 3 keys make 3 + 1 + 3 = 7, exactly a
  // full node.
  y->keys[yc] = x->keys[i];
  for (uint32 j = 0; j < z->count(); ++j) y->keys[yc + 1 + j] = z->keys[j];
  if (!y->leaf()) {
    for (uint32 j = 0; j <= z->count(); ++j) {
      y->children[yc + 1 + j] = z->children[j];
      z->children[j] = typename node_type::child_t{0, nullptr};
    }
  }
  y->set_count(yc + 1 + z->count());
  if (!y->leaf()) SetChildLinks(y, yc + 1);
  for (uint32 j = i; j + 1 < x->count(); ++j) x->keys[j] = x->keys[j + 1];
  for (uint32 j = i + 1; j < x->count(); ++j) x->children[j] = x->children[j + 1];
  x->children[x->count()] = typename node_type::child_t{0, nullptr};
  x->set_count(x->count() - 1);
  SetChildLinks(x, i + 1);
  // z's keys now live in y: it is emptied without giving their lists back.
  z->set_count(0);
  EmptyNode(z);
  m_cache.MoveToBack(z);
  x->set_dirty(true);
  y->set_dirty(true);
  return FreeNodeSlot(zoff);
}

DBT_TEMPLATE
void DBT::ShrinkRoot() {
  node_type* r = m_root;
  // After a merge the root may have no key and a single child, which then becomes the root, and
  // the tree is one level lower. If the child cannot be read the root stays as it is, and searches
  // still pass through it.
  if (r->leaf() || r->count() > 0) return;
  if (!LoadChild(r, 0)) return;
  node_type* c = r->children[0]._node;
  int32 oldOff = m_hdr.root;
  m_hdr.root = r->children[0]._offset;
  // A root is recognised by its missing parent, and its offset is taken from the header.
  c->parent = nullptr;
  c->set_index(0);
  m_root = c;
  m_cache.MoveToFront(c);
  r->children[0] = typename node_type::child_t{0, nullptr};
  EmptyNode(r);
  m_cache.MoveToBack(r);
  FreeNodeSlot(oldOff);
}

DBT_TEMPLATE
void DBT::DropKeyRecords(KEY& k) {
  // When Erase removes a key, the list is already empty, so nothing is freed or counted here a
  // second time.
  for (cell_type* c = k._rec_list; c; c = Cells().Next(c)) {
    FreeRecordSpace(c->value);
    if (m_hdr.recordCount) --m_hdr.recordCount;
  }
  ReleaseKey(k);
}

DBT_TEMPLATE
int DBT::ReplaceWithNeighbour(node_type* x, uint32 i, node_type* sub, bool leftmost) {
  sub->pin();
  node_type* p = sub;
  while (!p->leaf()) {
    uint32 c = leftmost ? 0 : p->count();
    if (!LoadChild(p, c)) {
      sub->unpin();
      return 0;
    }
    p = p->children[c]._node;
  }
  sub->unpin();
  if (!p->count()) return 0;
  // A reference into the leaf: the key's list moves to x, and the leaf's copy is cleared through
  // it.
  KEY& n = p->keys[leftmost ? 0 : p->count() - 1];
  DropKeyRecords(x->keys[i]);
  x->keys[i] = n;
  // The copy left in the leaf is deleted next; its records moved up.
  n._rec_list = nullptr;
  n._rec_data = DBK_CACHED_BIT;
  p->set_dirty(true);
  x->set_dirty(true);
  return 1;
}

DBT_TEMPLATE
int DBT::DeleteKey(const key_type& key0) {
  // Deletes in one pass from the root. Before the descent enters a child, that child is brought to
  // at least t keys by lending or merging, so removing one never forces a step back up. For N = 7,
  // t is 4 and a node other than the root keeps at least 3.
  const uint32 t = kMinDegree;
  key_type key = key0;
  node_type* x = m_root;
  // Steps normally go down a level, so 128 are more than a tree of 32 levels needs; a damaged tree
  // ends the loop here.
  for (uint32 guard = 0; guard < 4 * kMaxDepth; ++guard) {
    m_cache.MoveToFront(x);
    uint32 i = LowerBound(x, key);
    bool found = i < x->count() && !(key < x->keys[i].key);
    if (found && x->leaf()) {
      DropKeyRecords(x->keys[i]);
      for (uint32 j = i; j + 1 < x->count(); ++j) x->keys[j] = x->keys[j + 1];
      x->set_count(x->count() - 1);
      x->set_dirty(true);
      return 1;
    }
    if (found) {
      if (!LoadChild(x, i)) return 0;
      node_type* y = x->children[i]._node;
      if (y->count() >= t) {
        // The predecessor moves up, with its records.
        if (!ReplaceWithNeighbour(x, i, y, false)) return 0;
        // The neighbour key now stands in x, and the descent goes on to delete its old copy. With
        // 50 in x over a leaf 10, 20, 30, 40, key 40 replaces 50 and is then removed from the
        // leaf.
        key = x->keys[i].key;
        x = y;
        continue;
      }
      // Loading z may reuse nodes, and y may be a leaf nobody has pinned.
      y->pin();
      int loaded = LoadChild(x, i + 1);
      y->unpin();
      if (!loaded) return 0;
      node_type* z = x->children[i + 1]._node;
      if (z->count() >= t) {
        if (!ReplaceWithNeighbour(x, i, z, true)) return 0;
        key = x->keys[i].key;
        x = z;
        continue;
      }
      if (!Merge(x, i)) return 0;
      // The wanted key moved down into y with the merge, so the search for it continues there.
      x = y;
      continue;
    }
    if (x->leaf()) return 0;
    if (!LoadChild(x, i)) return 0;
    node_type* c = x->children[i]._node;
    if (c->count() < t) {
      c->pin();
      node_type* l = nullptr;
      node_type* r = nullptr;
      if (i > 0) {
        if (!LoadChild(x, i - 1)) {
          c->unpin();
          return 0;
        }
        l = x->children[i - 1]._node;
        // Siblings on different levels occur only in a damaged tree; moving keys between them
        // would mix leaf and inner nodes.
        if (l->leaf() != c->leaf()) {
          c->unpin();
          return 0;
        }
      }
      if (l && l->count() >= t) {
        // The separator moves down to c's front, l's last key moves up.
        for (uint32 j = c->count(); j > 0; --j) c->keys[j] = c->keys[j - 1];
        // With c 60, 70, 80, separator 50 and left sibling 10, 20, 30, 40, c becomes 50, 60, 70,
        // 80 and the separator 40. Passing through x keeps the keys in order.
        c->keys[0] = x->keys[i - 1];
        x->keys[i - 1] = l->keys[l->count() - 1];
        if (!c->leaf()) {
          for (uint32 j = c->count() + 1; j > 0; --j) c->children[j] = c->children[j - 1];
          c->children[0] = l->children[l->count()];
          l->children[l->count()] = typename node_type::child_t{0, nullptr};
        }
        l->set_count(l->count() - 1);
        c->set_count(c->count() + 1);
        if (!c->leaf()) SetChildLinks(c, 0);
        l->set_dirty(true);
        c->set_dirty(true);
        x->set_dirty(true);
      } else {
        if (i < x->count()) {
          if (l) l->pin();
          int ok = LoadChild(x, i + 1);
          if (l) l->unpin();
          if (!ok) {
            c->unpin();
            return 0;
          }
          r = x->children[i + 1]._node;
          if (r->leaf() != c->leaf()) {
            c->unpin();
            return 0;
          }
        }
        if (r && r->count() >= t) {
          // The mirror case: the separator goes to the end of c and the first key of r moves up.
          // All children of r change their index, so all are linked again.
          c->keys[c->count()] = x->keys[i];
          x->keys[i] = r->keys[0];
          for (uint32 j = 0; j + 1 < r->count(); ++j) r->keys[j] = r->keys[j + 1];
          if (!c->leaf()) {
            c->children[c->count() + 1] = r->children[0];
            for (uint32 j = 0; j < r->count(); ++j) r->children[j] = r->children[j + 1];
            r->children[r->count()] = typename node_type::child_t{0, nullptr};
          }
          c->set_count(c->count() + 1);
          r->set_count(r->count() - 1);
          if (!c->leaf()) SetChildLinks(c, c->count());
          if (!r->leaf()) SetChildLinks(r, 0);
          r->set_dirty(true);
          c->set_dirty(true);
          x->set_dirty(true);
        } else if (r) {
          c->unpin();
          if (!Merge(x, i)) return 0;
          c->pin();
        } else if (l) {
          // Here c is the right-hand node and Merge empties it, so its pin goes first and the
          // descent continues in l, which now holds its keys.
          c->unpin();
          if (!Merge(x, i - 1)) return 0;
          c = l;
          c->pin();
        }
        // Without any sibling (an inner node without keys) there is nothing
        // to lend or merge: the descent goes on.
      }
      c->unpin();
    }
    x = c;
  }
  return 0;
}

DBT_TEMPLATE
int DBT::Erase(iterator& it) {
  if (!m_db || !m_root || m_db->is_read_only() || !it._node || !it._cell) return 0;
  node_type* x = it._node;
  uint32 idx = it._idx;
  cell_type* cell = it._cell;
  // Next releases the iterator's own pin on x, and loading further nodes could then reuse x while
  // its key is still needed.
  x->pin();
  it.Next();
  bool moved = !it.empty();
  // The next key is remembered by value, since a deletion may move it to another node or index.
  key_type nextKey = moved ? it.key() : key_type();
  KEY& k = x->keys[idx];
  key_type key = k.key;
  // A record whose space cannot be freed (a damaged offset) stays.
  if (!FreeRecordSpace(cell->value)) {
    x->unpin();
    return 0;
  }
  int ok = 1;
  x->set_dirty(true);
  TQ7_ASSERT_TEXT(DBK_IS_CACHED(k._rec_data) && DBK_GET_REC_NO(k._rec_data),
                  "rec_allocator != NULL && DBK_IS_CACHED( base_type::_rec_data ) && DBK_GET_REC_NO( "
                  "base_type::_rec_data )");
  Cells().Remove(k._rec_list, cell);
  uint32 left = DBK_GET_REC_NO(k._rec_data) ? DBK_GET_REC_NO(k._rec_data) - 1 : 0;
  if (k._rec_list) {
    // The rest of the chain is linked anew. When 300 is erased from 100, 200, 300, WriteNode puts
    // 200 with bit 31 at offset 100, so the chain ends at 200.
    k._rec_data = DBK_CACHED_BIT | DBK_MODIFIED_BIT | left;
    x->unpin();
  } else {
    k._rec_data = DBK_CACHED_BIT;
    x->unpin();
    // The tree changes shape: the iterator lets go and finds its key again.
    it.Release();
    if (!DeleteKey(key)) ok = 0;
    ShrinkRoot();
    if (m_hdr.keyCount) --m_hdr.keyCount;
    // Merges and lending may have moved the next key, so it is searched for again.
    if (moved) it = Find(nextKey);
  }
  if (m_hdr.recordCount) --m_hdr.recordCount;
  // Tables with neither fixed slots nor clusters cannot reuse record space, so they are marked for
  // compaction.
  if (!m_hdr.fixed && !m_hdr.clusterSize) m_hdr.garbage = true;
  return ok;
}

// --- compaction ---

DBT_TEMPLATE
int32 DBT::CopyNode(tq7PStream& dest, node_type* n, dbrecord* rec) {
  // Copies the subtree below n, children first, because a node can be written only when the new
  // offsets of its children are known. Returns the new offset of n, or -1. The pin keeps n in the
  // cache while its children are loaded.
  n->pin();
  if (!n->leaf()) {
    for (uint32 i = 0; i <= n->count(); ++i) {
      if (!LoadChild(n, i)) {
        n->unpin();
        return -1;
      }
      int32 off = CopyNode(dest, n->children[i]._node, rec);
      if (off < 0) {
        n->unpin();
        return -1;
      }
      n->children[i]._offset = off;
    }
  }
  for (uint32 i = 0; i < n->count(); ++i) {
    // The chains are read from the source before the loop below replaces their offsets with those
    // in the target.
    if (!LoadRecords(n->keys[i])) {
      n->unpin();
      return -1;
    }
  }
  if (!dest.SeekToEnd()) {
    n->unpin();
    return -1;
  }
  uint64 at = dest.GetPosition();
  // The slot is reserved before the records are written, so a node lies in front of its records.
  // The full size is needed because ReadNode reads whole slots.
  if (at > 0x7FFFFFFFu - kSlotSize || !dest.Extend(kSlotSize)) {
    n->unpin();
    return -1;
  }
  uint32 link = LinkSpace();
  if (!m_hdr.noBody) {
    for (uint32 i = 0; i < n->count(); ++i) {
      KEY& k = n->keys[i];
      for (cell_type* c = k._rec_list; c; c = Cells().Next(c)) {
        // Carries only the table and the cell, all that ReadRecord needs; without a node there is
        // nothing to pin or unpin.
        iterator one;
        one._table = this;
        one._cell = c;
        if (!rec || !ReadRecord(one, *rec, 0)) {
          n->unpin();
          return -1;
        }
        if (!dest.SeekToEnd()) {
          n->unpin();
          return -1;
        }
        uint64 p = dest.GetPosition();
        static const uint8 kZeroLink[4] = {};
        if (p > 0x7FFFFFFFu || (link && dest.Write(kZeroLink, link) != link) || !rec->WriteToTable(dest, 0)) {
          n->unpin();
          return -1;
        }
        c->value = int32(p);
      }
      // The records were written with zero links; this makes WriteNode fill in the chain in the
      // target.
      k._rec_data |= DBK_MODIFIED_BIT;
    }
  }
  if (!WriteNode(dest, n, int32(at), true)) {
    n->unpin();
    return -1;
  }
  for (uint32 i = 0; i < n->count(); ++i) {
    KEY& k = n->keys[i];
    if (DBK_GET_REC_NO(k._rec_data) > 1) {
      // Only the first record offset stays: the chain is read again when
      // needed.
      Cells().KeepFirst(k._rec_list);
      // Count 1 without the cached bit is the form ReadNode gives a key whose chain is still to be
      // read.
      k._rec_data = 1;
    }
  }
  n->unpin();
  return int32(at);
}

DBT_TEMPLATE
int DBT::CopyTo(tq7PStream& dest) {
  if (!m_db || !m_root) return 0;
  // Unwritten nodes first: the copy changes the cached offsets.
  if (!m_db->is_read_only() && !Flush()) return 0;
  if (!dest.SeekToEnd()) return 0;
  uint64 p = dest.GetPosition();
  // A local header serves to compute the size: the copy holds its records inline, so the 4 bytes
  // of the free-cluster field drop out, while m_hdr still has to describe the source during the
  // copy.
  dbTableHeader h = m_hdr;
  h.clusterSize = 0;
  h.firstFreeCluster = -1;
  uint32 size = h.Size() + GetHeaderExtSize();
  if (p > 0x7FFFFFFFu || !dest.Extend(size)) return 0;
  dbrecord* rec = m_hdr.noBody ? nullptr : GetCopyRecord();
  if (!m_hdr.noBody && !rec) return 0;
  int32 root = CopyNode(dest, m_root, rec);
  if (root < 0) return 0;
  // From here the table describes the copy, as the cached offsets already do. They may point into
  // the target even after a failed copy, so what remains for the caller is Detach, not further
  // use.
  m_D = int32(p);
  m_hdr.root = root;
  m_hdr.clusterSize = 0;
  m_hdr.firstFreeCluster = -1;
  m_hdr.nextPrealloc = 0;
  // The copy starts without free slots. The chunk size is kept, so the first node added to it
  // later appends a new chunk.
  m_hdr.preallocLeft = 0;
  m_hdr.freeNode = 0;
  m_hdr.freeRecord = 0;
  m_hdr.garbage = false;
  ForgetSavedHeader();
  return SaveHeader(dest);
}

#undef DBT
#undef DBT_TEMPLATE
