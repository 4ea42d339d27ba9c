// dbtable: one named table of a record database: a B-tree of order N (the
// most keys a node holds) of 32-bit keys, each key with one or more records.
//
// Node slot in the file (S = 2 + 8N + 4(N + 1) bytes): uint16 key count
// with the leaf bit 8, then count x {key, int32 reference}, then for inner
// nodes count + 1 child offsets. The reference is the record's offset
// (unique keys), the record's value (no record bodies), or the first
// record's offset with bit 31 set when it is the key's only record
// (non-unique keys; each record but the last then starts with a link to the
// next, bit 31 set on the link to the last).
//
// Files come from outside (colour schemes may be downloaded): every offset
// read is checked against the file, node keys must ascend within the range
// their parent gives them, trees are at most 32 levels deep, a key's chain
// is no longer than the table's record count, and free lists are walked and
// checked when a table opens.
//
// Compaction: flush the table, create the copy's entry in the target
// database (target.OpenTable(name, nullptr, true)), call CopyTo with the
// target's stream, then Detach the table: the target holds the compacted
// table, the source file is unchanged.
#pragma once
#include "Platform/Database/db_key.h"
#include "Platform/Database/db_table_base.h"
#include "Platform/Database/mru_lru_list.h"
#include "Platform/Streams/MemStream.h"

template <typename KEY, uint32 N>
struct _dbnode {
  enum : uint32 {
    kCountMask = 0xFF,
    kIndexShift = 8,
    kLeaf = 1u << 16,
    kDirty = 1u << 17,
    kPinShift = 18,
    kPinMask = 0x3Fu << 18,
  };
  struct child_t {
    int32 _offset;
    _dbnode* _node;
  };

  uint32 hdr;
  child_t children[N + 1];
  _dbnode* parent;
  KEY keys[N];

  _dbnode() : hdr(kLeaf), children(), parent(nullptr), keys() {}

  uint32 count() const { return hdr & kCountMask; }
  void set_count(uint32 n) { hdr = (hdr & ~kCountMask) | n; }
  uint32 index() const { return (hdr >> kIndexShift) & 0xFF; }
  void set_index(uint32 i) { hdr = (hdr & ~(0xFFu << kIndexShift)) | (i << kIndexShift); }
  bool leaf() const { return (hdr & kLeaf) != 0; }
  void set_leaf(bool l) { hdr = l ? (hdr | kLeaf) : (hdr & ~kLeaf); }
  bool dirty() const { return (hdr & kDirty) != 0; }
  void set_dirty(bool d) { hdr = d ? (hdr | kDirty) : (hdr & ~kDirty); }
  uint32 pins() const { return (hdr & kPinMask) >> kPinShift; }
  void pin() { hdr += 1u << kPinShift; }
  void unpin() {
    if (pins()) hdr -= 1u << kPinShift;
  }
};

template <typename KEY, uint32 N>
class dbtable : public dbtable_base {
 public:
  typedef typename KEY::key_type key_type;
  typedef _dbnode<KEY, N> node_type;
  typedef dbDatabase::offset_cell cell_type;
  enum : uint32 {
    kOrder = N,
    kMinDegree = (N + 1) / 2,
    kSlotSize = 2 + 8 * N + 4 * (N + 1),
    // A node of the handset's build: header, children, parent, keys.
    kDeviceNodeSize = 4 + 8 * (N + 1) + 4 + 12 * N,
    kLeastBudget = 10 * kDeviceNodeSize,
    kMaxDepth = 32,
    // The most one preallocation may append (a chunk read from a damaged
    // file could otherwise grow the file by gigabytes).
    kMaxPreallocBytes = 1u << 20,
    // Clusters up to this size are taken whatever the file's size.
    kMaxSmallCluster = 1u << 16,
  };

  class _nodes_cache_type : public mru_lru_list<node_type> {
   public:
    explicit _nodes_cache_type(dbtable* table) : m_table(table) {}
    int CanRecycle(node_type* n) override { return m_table->CanRecycleNode(n); }
    void Discard(node_type* n) override { m_table->EmptyNode(n); }

   private:
    dbtable* m_table;
  };

  class iterator {
   public:
    iterator() : _table(nullptr), _node(nullptr), _idx(0), _cell(nullptr) {}
    iterator(const iterator& o) : _table(o._table), _node(o._node), _idx(o._idx), _cell(o._cell) {
      if (_node) _node->pin();
    }
    iterator& operator=(const iterator& o) {
      if (this != &o) {
        if (o._node) o._node->pin();
        Release();
        _table = o._table;
        _node = o._node;
        _idx = o._idx;
        _cell = o._cell;
      }
      return *this;
    }
    ~iterator() { Release(); }

    bool empty() const { return _node == nullptr; }
    key_type key() const { return _node->keys[_idx].key; }
    // The record's offset (its value in tables without bodies).
    int32 value() const { return _cell->value; }
    void Next() { _table->Advance(*this); }
    void Release() {
      if (_node) _node->unpin();
      _node = nullptr;
      _idx = 0;
      _cell = nullptr;
    }

   private:
    friend class dbtable;
    dbtable* _table;
    node_type* _node;
    uint32 _idx;
    cell_type* _cell;
  };

  dbtable();
  ~dbtable() override;

  int Create(dbDatabase& db, const wchar* name, uint32 cacheBudget, bool uniqueKeys, bool fixedRecords,
             uint32 clusterSize, uint32 preallocBytes, bool noRecordBody);
  int Open(dbDatabase& db, const wchar* name, uint32 cacheBudget, bool untagged);
  int Insert(const key_type& key, dbrecord& record, uint32 minFreeSpace, int arg);
  iterator Find(const key_type& key);
  iterator Begin();
  int ReadRecord(const iterator& it, dbrecord& record, int arg);
  int LoadRecord(const key_type& key, dbrecord& record);
  int Erase(iterator& it);
  // Rewrites the record at the iterator. Refused when the table is closed or
  // read-only, and, with growth allowed, when a file database's volume has
  // less free space than asked. Records in clusters are written over their
  // own chain (a longer record takes more clusters, a shorter one gives the
  // rest back); inline records are written in place, or, with growth
  // allowed, at the end of the stream (the old bytes become garbage).
  int UpdateAt(iterator& it, dbrecord& record, bool allowGrowth, uint32 minFreeSpace, int arg);

  int Flush() override;
  int Detach() override;
  int Close() override;
  int CopyTo(tq7PStream& dest) override;
  uint32 GetMemoryUsage(uint32* nodeCount) override;

  // For tests and tools.
  _nodes_cache_type& NodeCache() { return m_cache; }
  node_type* Root() const { return m_root; }
  // Loads child i of a cached node (null on failure).
  node_type* Child(node_type* parent, uint32 i) { return LoadChild(parent, i) ? parent->children[i]._node : nullptr; }

 protected:
  friend class _nodes_cache_type;
  friend class iterator;

  int CanRecycleNode(node_type* n);
  bool HasFreeSpace(uint32 bytes) const;
  void EmptyNode(node_type* n);
  void ReleaseKey(KEY& k);
  void ClearCache();
  dbDatabase::offset_cache_type& Cells() { return m_db->offs_cache(); }

  int32 OffsetOf(node_type* n) const;
  bool InFile(int64 offset, uint64 bytes) const;
  // A node slot there lies in the file and off the database's header,
  // directory entries and table headers.
  bool NodeSlotAt(int64 offset) const;
  int ReadNode(node_type* n, int32 offset, const key_type* lo, const key_type* hi);
  int WriteNode(tq7PStream& s, node_type* n, int32 offset, bool force);
  int WriteTree(node_type* n, int32 offset);
  int LoadChild(node_type* p, uint32 i);
  void KeyRange(node_type* p, uint32 i, const key_type*& lo, const key_type*& hi) const;
  uint32 Depth(node_type* n) const;
  int LoadRecords(KEY& k);
  int AllocNode(int32& offset);
  int FreeNodeSlot(int32 offset);
  int CheckFreeLists();
  int CheckFreeClusters();
  uint32 LowerBound(node_type* n, const key_type& key) const;
  // Searches without changing the tree: the key's node and index. A node
  // that could not be read sets failed (the key may exist).
  bool Search(const key_type& key, node_type*& n, uint32& i, bool& failed);
  int InsertKey(const key_type& key, node_type*& n, uint32& i);
  int SplitChild(node_type* p, uint32 i);
  void SetChildLinks(node_type* p, uint32 from);
  int StoreRecord(dbrecord& record, int arg, int32& ref, int32& reusedSlot, int32& oldFreeHead);
  int FreeRecordSpace(int32 ref);
  int DeleteKey(const key_type& key);
  // Frees a key's records and its list.
  void DropKeyRecords(KEY& k);
  // Key i of x becomes its predecessor (the last key below sub) or its
  // successor (leftmost: the first key below sub), records included.
  int ReplaceWithNeighbour(node_type* x, uint32 i, node_type* sub, bool leftmost);
  int Merge(node_type* x, uint32 i);
  void ShrinkRoot();
  void Advance(iterator& it);
  void Point(iterator& it, node_type* n, uint32 i);
  int32 CopyNode(tq7PStream& dest, node_type* n, dbrecord* rec);
  uint32 LinkSpace() const { return m_hdr.unique ? 0 : 4; }

  node_type* m_root;
  _nodes_cache_type m_cache;
  // The body length of a fixed-size table, learnt from its first record.
  uint32 m_fixedLength;
};

// The three table instances of the engine.
typedef dbtable<dbkey<unsigned int, int>, 7u> dbTable7;
typedef dbtable<dbkey<unsigned int, int>, 13u> dbTable13;
typedef dbtable<dbkey<int, int>, 15u> dbTable15;

#include "Platform/Database/db_table_impl.h"
