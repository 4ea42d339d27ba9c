// Icon handles in their stream form: the first byte picks a database icon
// (a uint32 id) or a file icon (a length-prefixed UTF-16 path); the rest is
// the stream. What is read is written again and read back to the same
// handle; a refused read leaves the handle as it was.
#include <vector>

#include "Icon/IconHandles.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1) return 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  tq7PBinMem in(bytes.data(), uint32(bytes.size()));
  if (data[0] & 1) {
    tq7Api::IconFileImpl icon(u"keep", 4);
    const uint32 before = icon.GetId();
    if (!icon.ReadFrom(in)) {
      FUZZ_CHECK(icon.GetId() == before);
      return 0;
    }
    FUZZ_CHECK(icon.GetPath().GetLength() <= tq7Api::IconFileImpl::kMaxPathUnits);
    FUZZ_CHECK(icon.GetId() == tq7Api::IconFileImpl::IdOfPath(icon.GetPath()));
    tq7PBinMem out;
    FUZZ_CHECK(icon.WriteTo(out) == 1);
    FUZZ_CHECK(out.GetSize() == icon.GetSerialSize());
    out.SeekToBegin();
    tq7Api::IconFileImpl again;
    FUZZ_CHECK(again.ReadFrom(out) == 1 && again.GetId() == icon.GetId());
  } else {
    tq7Api::IconImpl icon(7u);
    if (!icon.ReadFrom(in)) {
      FUZZ_CHECK(icon.GetId() == 7u);
      return 0;
    }
    tq7PBinMem out;
    FUZZ_CHECK(icon.WriteTo(out) == 1 && out.GetSize() == 4);
    out.SeekToBegin();
    tq7Api::IconImpl again;
    FUZZ_CHECK(again.ReadFrom(out) == 1 && again.GetId() == icon.GetId());
    FUZZ_CHECK(icon.GetIndex() < tq7Api::IconImpl::GetMaxIndexCount());
  }
  return 0;
}
