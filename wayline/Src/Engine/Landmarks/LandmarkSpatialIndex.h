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
// Files come from outside: the header is checked at open (depth 2..16,
// offsets inside the stream), every offset read is checked, a node offset
// is loaded at most once, and chains are no longer than the record count.
#pragma once
#include <unordered_set>
#include <vector>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/Landmarks/ForeignTable.h"
#include "Platform/Database/db_table_base.h"
#include "Platform/Imaging/Vector.h"

typedef CJSRLandmark::CLmkForeignTblKey TLmkSpatialRecord;

// Receives the records of the nodes a query visits.
class ISpatialResultSink {
 public:
  virtual ~ISpatialResultSink() {}
  // Anything but 1 aborts the query; stop ends it early with success.
  virtual int32 AddResult(const TLmkSpatialRecord& record, const recti& query, bool& stop) = 0;
};

class CLandmarksSpIdxTbl : public dbtable_base, public IForeignTable {
 public:
  enum : uint32 {
    kHeaderSize = 44,
    kInnerSize = 40,
    kLeafSize = 4,
    kBlockSize = 16,
    kMaxDepth = 16,
    kErrorHeader = 27,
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
  // The six cells' column and row spans of a node rectangle.
  static void Cells(const recti& r, int32 colL[3], int32 colR[3], int32 rowT[3], int32 rowB[3]);

 private:
  struct TBlock {
    int32 offset;
    TLmkSpatialRecord rec;
  };
  struct TNode {
    int32 offset = 0;
    bool leaf = false;
    bool dirty = false;
    int32 firstBlock = 0;
    int32 child[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    TNode* kids[9] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    bool recsLoaded = false;
    std::vector<TBlock> recs;
  };

  bool Writable() const;
  bool InStream(int64 offset, uint32 bytes) const;
  bool ReadNode(TNode* n, int32 offset, bool leaf);
  TNode* LoadChild(TNode* n, uint32 i, uint32 depth);
  bool LoadRecords(TNode* n);
  bool WriteNode(TNode* n);
  bool WriteTree(TNode* n);
  bool WriteHeaderBlock(tq7PStream& s, int32 at, const THeader& h);
  bool TakeSlot(int32& head, uint32 size, int32& slot);
  bool FreeSlot(int32& head, int32 slot);
  bool InsertAt(TNode* n, const recti& r, uint32 depth, const TLmkSpatialRecord& rec);
  bool RemoveAt(TNode* n, const recti& r, uint32 depth, const TLmkSpatialRecord& rec, bool& found);
  bool QueryAt(TNode* n, const recti& r, uint32 depth, const recti& q, ISpatialResultSink& sink, bool& stop,
               TQueryMode mode);
  bool Append(TNode* n, const TLmkSpatialRecord& rec);
  int32 CopyNode(tq7PStream& dest, TNode* n, uint32 depth);
  void DropTree(TNode* n);
  void Reset();
  bool HasLoadedOrStoredChildren(const TNode* n) const;

  THeader m_h;
  TNode* m_root = nullptr;
  std::unordered_set<int32> m_loaded;
  uint32 m_nodes = 0;
};
