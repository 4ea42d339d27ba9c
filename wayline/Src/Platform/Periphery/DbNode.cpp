/*
 * Loads a node's records from a stream, where they form a chain linked by file offsets, into one
 * array per node. LoadHeader must run first: it stores the chain's first offset in record 0, and
 * LoadRecords follows it from there. The arrays come from a shared pool that counts them and the
 * records they have room for, so they must go back through the same pool.
 */
#include "Platform/Periphery/DbNode.h"

#include <cstring>

#include "Platform/System.h"
#include "Platform/TQ7MemMgr.h"

namespace {
const wchar kSource[] = u"Platform/db_gnode";
}

// Offset 0 ends a chain, so a fresh record leads nowhere until an offset is set.
const TDbRecord _db_gnode::kNewRecord = {{-1, 0x7FFFFFFF, 0x7FFFFFFF}, 0};

int32 TDbRecordPool::Grow(TDbRecord*& array, uint32& capacity, uint32 count) {
  if (array && count <= capacity) return 1;
  // Doubles, or takes count if that is larger: capacity 4 becomes 8 for count 5, but 20 for count
  // 20. The 64-bit sum cannot wrap before the size check.
  uint64 room = uint64(capacity) * 2;
  if (room < count) room = count;
  if (room == 0) room = 1;
  const uint64 bytes = room * sizeof(TDbRecord);
  if (bytes > 0xFFFFFFFFu) return 0;
  void* block = tq7PMemMgr::Get()->Realloc(array, uint32(bytes));
  if (!block) return 0;
  if (!array) ++m_arrays;
  // Counts only the added room: growing from 4 to 8 adds 4.
  m_held += uint32(room) - (array ? capacity : 0);
  array = static_cast<TDbRecord*>(block);
  capacity = uint32(room);
  return 1;
}

void TDbRecordPool::Give(TDbRecord*& array, uint32& capacity) {
  if (array) {
    tq7PMemMgr::Get()->Free(array);
    m_held -= capacity;
    --m_arrays;
  }
  array = nullptr;
  capacity = 0;
}

void _db_gnode::ReleaseRecords() {
  if (_recs && rec_allocator) rec_allocator->Give(_recs, _caprecs);
  _recs = nullptr;
  _nrecs = 0;
  _caprecs = 0;
}

int32 _db_gnode::ReserveRecords(uint32 count) {
  if (!rec_allocator) {
    TQ7_ASSERT_TEXT(false, "rec_allocator != NULL");
    return 0;
  }
  return rec_allocator->Grow(_recs, _caprecs, count);
}

int32 _db_gnode::AppendRecord(const TDbRecord& r) {
  // At the largest count, adding 1 would wrap to 0 and Grow would see enough room.
  if (_nrecs == 0xFFFFFFFFu || !ReserveRecords(_nrecs + 1)) return 0;
  _recs[_nrecs++] = r;
  return 1;
}

void _db_gnode::RemoveRecord(uint32 i) {
  if (i >= _nrecs) return;
  std::memmove(_recs + i, _recs + i + 1, (_nrecs - i - 1) * sizeof(TDbRecord));
  --_nrecs;
}

int32 _db_gnode::LoadHeader(tq7PStream& stream, int32 offset, TDbRecordPool* allocator, bool headerOnly) {
  if (_recs || _nrecs) {
    TQ7_ASSERT_TEXT(false, "_recs == NULL && !_nrecs");
    return 0;
  }
  if (!allocator) {
    TQ7_ASSERT_TEXT(false, "rec_allocator != NULL");
    return 0;
  }
  rec_allocator = allocator;
  if (!stream.Seek(int64(offset), 0)) return 0;
  if (!AppendRecord(kNewRecord)) {
    ReleaseRecords();
    return 0;
  }
  int32 firstOffset = 0;
  if (!stream.ReadInt32(&firstOffset)) {
    ReleaseRecords();
    return 0;
  }
  _recs[0].offset = firstOffset;
  if (!headerOnly) {
    uint8 bytes[kDataValues * 4];
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes) {
      ReleaseRecords();
      return 0;
    }
    TQ7_ASSERT_TEXT(!_data, "!_data");
    std::memcpy(values, bytes, sizeof bytes);
    _data = values;
  } else {
    flags |= kHeaderOnly;
  }
  return 1;
}

int32 _db_gnode::LoadRecords(tq7PStream& stream) {
  if (!rec_allocator) {
    TQ7_ASSERT_TEXT(false, "rec_allocator != NULL");
    return 0;
  }
  // The flag stays set after success, so a second call does not append the chain again.
  if (flags & kRecordsLoading) return 1;
  if (!_recs) return 0;
  flags |= kRecordsLoading;
  // A chain longer than the file can hold records is damaged (a cycle).
  const uint64 maxRecords = stream.GetSize() / 16;
  uint64 taken = 0;
  int32 type = 0;
  // The records go into the node's array one after the other (it moves as
  // it grows: the current record is known by its index).
  for (uint32 i = 0; _recs[i].offset != 0; ++i) {
    if (++taken > maxRecords) {
      type = 5;
      break;
    }
    if (!stream.Seek(int64(_recs[i].offset), 0)) {
      type = 4;
      break;
    }
    int32 next = 0;
    uint8 bytes[kRecordBytes];
    if (!stream.ReadInt32(&next) || stream.Read(bytes, sizeof bytes) != sizeof bytes) {
      type = 5;
      break;
    }
    std::memcpy(_recs[i].data, bytes, sizeof bytes);
    if (next == 0) break;
    TDbRecord r = kNewRecord;
    r.offset = next;
    if (!AppendRecord(r)) {
      type = 1;
      break;
    }
  }
  if (!type) return 1;
  tq7PException::Raise(tq7PSystem::Get(), type, 0, __LINE__, kSource, nullptr);
  ReleaseRecords();
  flags &= ~kRecordsLoading;
  return 0;
}

db_gnode_cache::~db_gnode_cache() {
  // Arrays return to their pool here, so the pool must outlive the cache.
  for (uint32 i = 0; i < size(); ++i) at(i)->ReleaseRecords();
}

int32 db_gnode_cache::Reserve(uint32 count, int32 flag) {
  // With flag 0 count is a size in bytes, and the 1 added gives room for at least one node;
  // otherwise it is a number of nodes.
  if (flag == 0) return SetCapacity(1 + count / kNodeBytes, true);
  if (count == 0)
    for (uint32 i = 0; i < size(); ++i) at(i)->ReleaseRecords();
  return SetCapacity(count, true);
}

_db_gnode* db_gnode_cache::Acquire() { return GetFree(); }
