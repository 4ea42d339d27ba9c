// Nodes of the record database's general tables as they are loaded from
// file, their records kept in one array per node, and the node cache that
// reuses the least recently used node.
//
// On file a node is the 32-bit offset of its first record and nine 32-bit
// values (a node stored as its header only, a leaf of a grid table, has just
// the first record's offset); a record is the 32-bit offset of the next
// record (0 ends the chain) and 12 bytes of data. A node's record list always
// starts with one record: before the chain is loaded it only holds the
// offset of the first record (0 for a node without records).
#pragma once
#include "Platform/Database/mru_lru_list.h"
#include "Platform/Streams/Stream.h"

// A record in memory: its data, then its own file offset.
struct TDbRecord {
  int32 data[3];
  int32 offset;
};

// The records of a table's loaded nodes. Each node keeps its records in one
// array of its own, in the order of their chain on file, so that a node's
// records are read as an array. The arrays come from the memory manager; an
// array that is full grows to twice its room (or to the room asked for when
// that is more), and goes back to the memory manager when its node lets its
// records go. The pool counts the room of the arrays it handed out.
class TDbRecordPool {
 public:
  TDbRecordPool() {}
  TDbRecordPool(const TDbRecordPool&) = delete;
  TDbRecordPool& operator=(const TDbRecordPool&) = delete;

  // Gives array (room for capacity records, null for none) room for at
  // least count records, its records kept. 0 (array unchanged) when the
  // memory manager has no block for it.
  int32 Grow(TDbRecord*& array, uint32& capacity, uint32 count);
  // Gives the array back; array and capacity are cleared.
  void Give(TDbRecord*& array, uint32& capacity);
  // Records the arrays handed out have room for (0 once all came back).
  uint32 size() const { return m_held; }
  uint32 arrays() const { return m_arrays; }

 private:
  uint32 m_held = 0;
  uint32 m_arrays = 0;
};

struct _db_gnode {
  enum : uint32 {
    // The node's cell in its parent: column in bits 0-7, row in bits 8-15.
    kColumnMask = 0xFF,
    kRowShift = 8,
    kRowMask = 0xFF00,
    kHeaderOnly = 0x10000,  // only the header was loaded: a leaf
    kDirty = 0x20000,       // the node on file must be written again
    kPinned = 0x40000,      // kept while a child of it is loaded or created
    kRecordsLoading = 0x100000,
    kInUse = 0x200000,  // holds a node of its table
  };
  enum { kDataValues = 9, kRecordBytes = 12 };
  static const TDbRecord kNewRecord;

  uint32 flags;
  int32 values[kDataValues];
  int32* _data;  // values once they were read
  // The node's records in chain order, _nrecs of them in an array with room
  // for _caprecs, from rec_allocator.
  TDbRecord* _recs;
  uint32 _nrecs;
  uint32 _caprecs;
  TDbRecordPool* rec_allocator;
  // The table's tree: the parent node (null for the root) and the children
  // loaded for the nine values when they are child offsets.
  _db_gnode* parent;
  _db_gnode* children[kDataValues];

  // Positions the stream at offset, starts the record list with one record
  // holding the offset of the node's first record and (unless headerOnly)
  // reads the node data. 0 on a failed seek or read (no records kept).
  int32 LoadHeader(tq7PStream& stream, int32 offset, TDbRecordPool* allocator, bool headerOnly);
  // Follows the record chain from the first record. 1 also for a node
  // whose records were loaded before. On a failure the soft error is
  // raised (4 seek, 5 read or a damaged chain, 1 memory) and the node keeps
  // no records.
  int32 LoadRecords(tq7PStream& stream);
  // Gives the node's records back to its allocator.
  void ReleaseRecords();
  // Room for count records (those held are kept); 0 when memory fails.
  int32 ReserveRecords(uint32 count);
  // Appends r at the end of the records; 0 (nothing added) when memory fails.
  int32 AppendRecord(const TDbRecord& r);
  // Removes record i; the ones after it move up.
  void RemoveRecord(uint32 i);
  TDbRecord* LastRecord() const { return _nrecs ? _recs + (_nrecs - 1) : nullptr; }
};

// The node cache of a table: a ring from the most to the least recently used
// node (its owner moves a node to the front when it uses it). The ring's
// spare, behind the least recently used node, is the sentinel and never
// handed out; a request tests at most ten nodes from the least recently used
// one towards the front and grows the pool by the owner's step when none of
// them may be reused.
class db_gnode_cache : public mru_lru_list<_db_gnode> {
 public:
  enum { kNodeBytes = 96 };
  db_gnode_cache() {}
  ~db_gnode_cache() override;

  _db_gnode* Acquire();
  // flag 0: count is a byte budget (1 + count / 96 nodes); 1: a node count
  // (0 empties the pool). 0 when the pool cannot grow.
  int32 Reserve(uint32 count, int32 flag);
  _db_gnode* Sentinel() { return spare(); }

  // The owner's rule for reuse (default: every node) and growth step.
  int CanRecycle(_db_gnode* /*node*/) override { return 1; }
  void Discard(_db_gnode* node) override { node->ReleaseRecords(); }
  uint32 GrowStep() override { return 10; }
};
