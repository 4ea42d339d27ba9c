// The landmark spatial index: a grid tree kept as one table of the
// landmark database. Every node covers a rectangle split into 3 x 3 cells
// (neighbouring cells overlap by 5 % of a cell on each side); a landmark is
// kept in the deepest cell that contains its point, in a chain of 16-byte
// record blocks of that node. The grid is fixed: a child exists while its
// cell holds records somewhere below it.
//
// Layout (little-endian, absolute offsets in the database stream). Header
// (44 bytes at the table's data offset): world rectangle int32 left, top,
// right, bottom; uint32 depth; int32 root offset; uint32 node count; uint32
// record count; int32 heads of the free lists of inner nodes, leaves and
// record blocks (0 = empty). Inner node (40 bytes): int32 first record
// block, 9 x int32 child offsets row by row (0 = none). Leaf (depth 1, 4
// bytes): int32 first record block. Record block (16 bytes): int32 next
// block (0 = last), uint32 id, int32 x, int32 y. A freed slot keeps the
// next free slot of its kind in its first 4 bytes.
//
// Nodes are the record database's table nodes (_db_gnode: the nine values
// are the child offsets, a leaf is loaded as its header only), each keeps
// its record blocks in one array of the table's record pool, in chain
// order, and they are read on demand and
// kept in a bounded node cache (2 + budget / 96 nodes, 108 for the store's
// 10240 bytes); the root never leaves it. A node is evicted (written first
// when dirty) when it is not the root, not pinned and has no loaded
// children; when none of the ten least recently used nodes may go, the cache
// grows by ten.
//
// Files come from outside: the header is checked at open (depth 2..16,
// offsets inside the stream), every offset read is checked, a node offset
// is held by one loaded node at a time, a walk visits no more nodes than
// the header counts, and chains are no longer than the record count.
#pragma once
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Landmarks/ForeignTable.h"
#include "Platform/Database/db_table_base.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Periphery/DbNode.h"

typedef CJSRLandmark::CLmkForeignTblKey TLmkSpatialRecord;

// Receives the records of the nodes a query visits.
class ISpatialResultSink {
 public:
  virtual ~ISpatialResultSink() {}
  // Anything but 1 aborts the query; stop ends it early with success.
  virtual int32 AddResult(const TLmkSpatialRecord& record, const recti& query, bool& stop) = 0;
  // A node's records, count of them stride bytes apart (stride may be
  // negative: the records then lie one below the other), handed over at
  // once: the same as AddResult for each in turn (which this does), for a
  // sink that takes them faster together.
  virtual int32 AddResults(const TLmkSpatialRecord* first, ptrdiff_t stride, uint32 count, const recti& query,
                           bool& stop) {
    const uint8* at = reinterpret_cast<const uint8*>(first);
    for (uint32 i = 0; i < count; ++i, at += stride) {
      const int32 r = AddResult(*reinterpret_cast<const TLmkSpatialRecord*>(at), query, stop);
      if (r != 1 || stop) return r;
    }
    return 1;
  }
};

// The records among count (stride bytes apart) that lie in query, left and
// top edges in, right and bottom out, appended to out as take(record), in
// their order, without a branch per record: each axis is one unsigned
// comparison (x - left, modulo 2^32, is below right - left exactly when
// left <= x < right; an empty rectangle keeps nothing), every record is
// stored and the kept count advances by the test.
template <typename T, typename Take>
void AppendRecordsInside(const TLmkSpatialRecord* first, ptrdiff_t stride, uint32 count, const recti& query,
                         std::vector<T>& out, Take take) {
  if (query.left >= query.right || query.top >= query.bottom) return;
  enum : uint32 { kPiece = 256 };
  T kept[kPiece];
  const uint32 left = uint32(query.left), top = uint32(query.top);
  const uint32 width = uint32(query.right) - left, height = uint32(query.bottom) - top;
  const uint8* at = reinterpret_cast<const uint8*>(first);
  for (uint32 done = 0; done < count;) {
    const uint32 n = count - done < kPiece ? count - done : kPiece;
    uint32 k = 0;
    for (uint32 i = 0; i < n; ++i, at += stride) {
      const TLmkSpatialRecord& r = *reinterpret_cast<const TLmkSpatialRecord*>(at);
      kept[k] = take(r);
      k += uint32(uint32(r.x) - left < width) & uint32(uint32(r.y) - top < height);
    }
    out.insert(out.end(), kept, kept + k);
    done += n;
  }
}

class CLandmarksSpIdxTbl : public dbtable_base, public IForeignTable {
 public:
  enum : uint32 {
    kHeaderSize = 44,
    kInnerSize = 40,
    kLeafSize = 4,
    kBlockSize = 16,
    kMaxDepth = 16,
    kErrorHeader = 27,
    // Bytes of node cache budget per node, and the least budget.
    kNodeBudget = 96,
    kLeastBudget = 880,
  };
  static const wchar kTableName[];
  static recti World() { return recti(-18000000, -9000000, 18000000, 9000000); }

  CLandmarksSpIdxTbl();
  ~CLandmarksSpIdxTbl() override;

  int Create(dbDatabase& db, const wchar* name, uint32 cacheBudget, const recti& world, uint32 depth);
  int Open(dbDatabase& db, const wchar* name, uint32 cacheBudget);
  int Flush() override;
  int Detach() override;
  int Close() override;
  // Writes a compacted copy (no gaps, empty free lists) at the end of dest.
  int CopyTo(tq7PStream& dest) override;
  dbrecord* GetCopyRecord() override { return nullptr; }
  uint32 GetMemoryUsage(uint32* nodeCount) override;

  bool Insert(const TLmkSpatialRecord& record);
  bool Remove(const TLmkSpatialRecord& record);
  // kIntersect: every record of every node whose cell meets q (edges
  // inclusive) goes to the sink: children first, row by row, then the
  // node's own records. kContain: only cells (and row bands) that contain q
  // whole are entered, so the records of the nodes on the paths to the
  // deepest cells holding q are delivered.
  enum TQueryMode { kIntersect = 0, kContain = 1 };
  bool Query(const recti& q, ISpatialResultSink& sink, TQueryMode mode = kIntersect);

  // Undo steps of the index's changes (only while the index is open and
  // writable, and for a point inside the world).
  class CInsertTransactionOperation : public ITransactionOperation {
   public:
    CInsertTransactionOperation(CLandmarksSpIdxTbl& table, const TLmkSpatialRecord& record);
    // Removes the record again (the record count drops).
    bool Undo() override;

   private:
    CLandmarksSpIdxTbl& m_table;
    TLmkSpatialRecord m_record;
    recti m_rect;
  };
  class CDeleteTransactionOperation : public ITransactionOperation {
   public:
    CDeleteTransactionOperation(CLandmarksSpIdxTbl& table, const TLmkSpatialRecord& record);
    // Inserts the record again (the record count grows).
    bool Undo() override;

   private:
    CLandmarksSpIdxTbl& m_table;
    TLmkSpatialRecord m_record;
    recti m_rect;
  };

  bool OnInsert(dbrecord& record, const void* key, CLandmarkTransaction& transaction) override;
  bool OnDelete(dbrecord& record, const void* key) override;
  bool OnUpdate(dbrecord& oldRecord, dbrecord& newRecord, const void* oldKey, const void* newKey,
                CLandmarkTransaction& transaction) override;

  // The header fields (tests and tools).
  struct THeader {
    recti world;
    uint32 depth = 0;
    int32 root = 0;
    uint32 nodeCount = 0;
    uint32 recordCount = 0;
    int32 freeInner = 0, freeLeaf = 0, freeBlock = 0;
  };
  const THeader& GetHeader() const { return m_h; }
  bool IsLoaded() const { return m_root != nullptr; }
  // Elements of the node cache's ring (the spare included), and the nodes
  // loaded now.
  uint32 NodeCacheSize() const { return m_cache.size(); }
  uint32 LoadedNodes() const { return m_nodes; }
  // Whether the root node is in the cache.
  bool RootCached() const { return m_root && (m_root->flags & _db_gnode::kInUse) && !m_root->parent; }
  // The six cells' column and row spans of a node rectangle.
  static void Cells(const recti& r, int32 colL[3], int32 colR[3], int32 rowT[3], int32 rowB[3]);

 public:
  // The node cache: a ring of nodes from most to least recently used.
  class _nodes_cache_type : public db_gnode_cache {
   public:
    explicit _nodes_cache_type(CLandmarksSpIdxTbl& table) : m_table(table) {}
    // 1 when the node may be reused (it is written and dropped then).
    virtual int TryEvict(_db_gnode* node) { return m_table.TryEvict(node); }
    // Drops the node's records.
    virtual void ReleaseNode(_db_gnode* node) { m_table.ReleaseNode(node); }
    int CanRecycle(_db_gnode* node) override { return TryEvict(node); }
    void Discard(_db_gnode* node) override { ReleaseNode(node); }
    uint32 GrowStep() override { return 10; }

   private:
    CLandmarksSpIdxTbl& m_table;
  };

 private:
  int TryEvict(_db_gnode* n);
  void ReleaseNode(_db_gnode* n);
  // A node of the cache to fill (pinning keep while one is found), or null.
  _db_gnode* TakeNode(_db_gnode* keep);
  void Forget(_db_gnode* n);
  bool HasLoadedChildren(const _db_gnode* n) const;
  bool Visit();

  bool Writable() const;
  bool InStream(int64 offset, uint32 bytes) const;
  bool ReadNode(_db_gnode* n, int32 offset, bool leaf);
  _db_gnode* LoadChild(_db_gnode* n, uint32 i, uint32 depth);
  bool LoadRecords(_db_gnode* n);
  bool WriteNode(_db_gnode* n);
  bool WriteTree(_db_gnode* n);
  bool WriteHeaderBlock(tq7PStream& s, int32 at, const THeader& h);
  bool TakeSlot(int32& head, uint32 size, int32& slot);
  bool FreeSlot(int32& head, int32 slot);
  bool InsertAt(_db_gnode* n, const recti& r, uint32 depth, const TLmkSpatialRecord& rec);
  bool RemoveAt(_db_gnode* n, const recti& r, uint32 depth, const TLmkSpatialRecord& rec, bool& found);
  bool QueryAt(_db_gnode* n, const recti& r, uint32 depth, const recti& q, ISpatialResultSink& sink, bool& stop,
               TQueryMode mode);
  bool Append(_db_gnode* n, const TLmkSpatialRecord& rec);
  static uint32 Slot(const _db_gnode* n) {
    return ((n->flags & _db_gnode::kRowMask) >> _db_gnode::kRowShift) * 3 + (n->flags & _db_gnode::kColumnMask);
  }
  static bool IsLeaf(const _db_gnode* n) { return (n->flags & _db_gnode::kHeaderOnly) != 0; }
  // The node's own file offset (kept in its parent or the header).
  int32 OffsetOf(const _db_gnode* n) const { return n->parent ? n->parent->values[Slot(n)] : m_h.root; }
  // The offset of the node's first record block (0: none).
  static int32 FirstBlock(const _db_gnode* n) { return n->_nrecs ? n->_recs[0].offset : 0; }
  // Records held (the list's first record is only a placeholder while it
  // names no block).
  static uint32 RecordCount(const _db_gnode* n) { return FirstBlock(n) ? n->_nrecs : 0; }
  static TLmkSpatialRecord Record(const TDbRecord& c) {
    TLmkSpatialRecord r;
    std::memcpy(&r, c.data, sizeof r);
    return r;
  }
  // Starts the node's record list with a placeholder naming first.
  bool StartRecords(_db_gnode* n, int32 first);
  int32 CopyNode(tq7PStream& dest, _db_gnode* n, uint32 depth);
  void Reset();
  bool HasLoadedOrStoredChildren(const _db_gnode* n) const;

  THeader m_h;
  // The record blocks of the loaded nodes (declared before the node cache,
  // which gives its nodes' blocks back when it goes).
  TDbRecordPool m_recs;
  _db_gnode* m_root = nullptr;
  std::unordered_set<int32> m_loaded;  // offsets of the loaded nodes
  uint32 m_nodes = 0;
  _nodes_cache_type m_cache{*this};
  // Nodes left to visit in the running walk (a damaged file naming one
  // node from several parents cannot make a walk longer than the tree).
  uint64 m_visitsLeft = 0;
};
