// Record-database nodes: the fuzzed bytes are a table image; the first two
// bytes choose a node offset, the next one whether only the header is read.
// Node and record chains load into pooled record arrays, which all come back.
#include "Platform/Periphery/DbNode.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 3 || size > 1 << 16) return 0;
  const int32 offset = int32(data[0] | (data[1] << 8));
  const bool headerOnly = (data[2] & 1) != 0;
  tq7PBinMem stream(const_cast<uint8_t*>(data), uint32(size));
  TDbRecordPool records;
  {
    db_gnode_cache cache;
    FUZZ_CHECK(cache.Reserve(4, 1) == 1);
    _db_gnode* node = cache.Acquire();
    FUZZ_CHECK(node && node != cache.Sentinel());
    if (node->LoadHeader(stream, offset, &records, headerOnly)) {
      if (node->LoadRecords(stream)) {
        FUZZ_CHECK(node->_nrecs >= 1 && node->_nrecs <= size / 16 + 1);
        FUZZ_CHECK(node->_nrecs <= node->_caprecs && records.size() == node->_caprecs);
      } else {
        FUZZ_CHECK(node->_recs == nullptr && node->_nrecs == 0);
      }
    }
  }
  FUZZ_CHECK(records.size() == 0 && records.arrays() == 0);
  return 0;
}
