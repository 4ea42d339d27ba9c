// Records of places built in a raw piece of the search work buffer: as many
// whole records as the bytes hold, constructed on entry, destroyed on exit.
#pragma once
#include <new>

#include "Platform/TQ7Types.h"

template <typename Record>
class TPoiArea {
 public:
  TPoiArea(void* memory, uint32 bytes) : m_records(static_cast<Record*>(memory)) {
    m_capacity = memory ? int32(bytes / sizeof(Record)) : 0;
    for (int32 i = 0; i < m_capacity; ++i) new (&m_records[i]) Record();
  }
  ~TPoiArea() {
    // each was built as a Record here: no virtual call is needed
    for (int32 i = 0; i < m_capacity; ++i) m_records[i].Record::~Record();
  }
  TPoiArea(const TPoiArea&) = delete;
  TPoiArea& operator=(const TPoiArea&) = delete;
  Record* Records() { return m_records; }
  int32 Capacity() const { return m_capacity; }

 private:
  Record* m_records;
  int32 m_capacity = 0;
};
