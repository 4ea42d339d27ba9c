#include "Platform/Periphery/DbNode.h"

#include <cstring>

#include "Platform/System.h"

namespace {
const wchar kSource[] = u"Platform/db_gnode";
}

const TDbRecord _db_gnode::kNewRecord = {{-1, 0x7FFFFFFF, 0x7FFFFFFF}, 0};

void _db_gnode::ReleaseRecords() {
  if (_recs && rec_allocator) rec_allocator->GiveList(_recs, _nrecs ? _nrecs : 1);
  _recs = nullptr;
  _nrecs = 0;
}

int32 _db_gnode::LoadHeader(tq7PStream& stream, int32 offset, TDbRecordCache* allocator, bool headerOnly) {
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
  Record* first = allocator->Take();
  if (!first) return 0;
  first->value = kNewRecord;
  _recs = first;
  _nrecs = 1;
  int32 firstOffset = 0;
  if (!stream.ReadInt32(&firstOffset)) {
    ReleaseRecords();
    return 0;
  }
  first->value.offset = firstOffset;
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
  if (flags & kRecordsLoading) return 1;
  if (!_recs) return 0;
  flags |= kRecordsLoading;
  // A chain longer than the file can hold records is damaged (a cycle).
  const uint64 maxRecords = stream.GetSize() / 16;
  uint64 taken = 0;
  Record* current = _recs;
  int32 type = 0;
  while (current->value.offset != 0) {
    if (++taken > maxRecords) {
      type = 5;
      break;
    }
    if (!stream.Seek(int64(current->value.offset), 0)) {
      type = 4;
      break;
    }
    int32 next = 0;
    uint8 bytes[kRecordBytes];
    if (!stream.ReadInt32(&next) || stream.Read(bytes, sizeof bytes) != sizeof bytes) {
      type = 5;
      break;
    }
    std::memcpy(current->value.data, bytes, sizeof bytes);
    if (next == 0) break;
    Record* r = rec_allocator->Take();
    if (!r) {
      type = 1;
      break;
    }
    r->value = kNewRecord;
    r->value.offset = next;
    rec_allocator->Append(_recs, r);
    ++_nrecs;
    current = r;
  }
  if (!type) return 1;
  tq7PException::Raise(tq7PSystem::Get(), type, 0, __LINE__, kSource, nullptr);
  ReleaseRecords();
  flags &= ~kRecordsLoading;
  return 0;
}

db_gnode_cache::~db_gnode_cache() {
  for (uint32 i = 0; i < size(); ++i) at(i)->ReleaseRecords();
}

int32 db_gnode_cache::Reserve(uint32 count, int32 flag) {
  if (flag == 0) return SetCapacity(1 + count / kNodeBytes, true);
  if (count == 0)
    for (uint32 i = 0; i < size(); ++i) at(i)->ReleaseRecords();
  return SetCapacity(count, true);
}

_db_gnode* db_gnode_cache::Acquire() { return GetFree(); }
