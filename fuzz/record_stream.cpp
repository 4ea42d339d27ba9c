// The byte form of the preference records: the input bytes are read as
// single bytes and 32-bit values (the first byte chooses the pattern) and
// written into an output buffer sized from the input, resized between
// writes. Reads never pass the end, writes never pass the limit, and what
// was written reads back the same.
#include <cstring>
#include <vector>

#include "Engine/JSR293/RecordStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The engine memory manager's own instance serves without a platform.
  if (size == 0) return 0;
  const uint8 pattern = data[0];
  TRecordInput in;
  in.position = data + 1;
  in.end = data + size;
  TRecordOutput out;
  TRecordStream s;
  s.input = &in;
  s.output = &out;
  FUZZ_CHECK(ResizeRecordBuffer(out, uint32(size % 61), 0));
  std::vector<uint8> copied;
  for (uint32 step = 0;; ++step) {
    const bool wide = (pattern >> (step % 8)) & 1;
    const uint8* before = in.position;
    if (wide) {
      uint32 v = 0xDEADBEEF;
      if (!ReadRecordUInt32(s, v)) {
        FUZZ_CHECK(in.position == before && v == 0xDEADBEEF && in.end - before < 4);
        break;
      }
      if (!WriteRecordUInt32(s, v)) {
        FUZZ_CHECK(out.limit - out.position < 4);
        FUZZ_CHECK(ResizeRecordBuffer(out, uint32(out.limit - out.start) + 8, 0));
        FUZZ_CHECK(WriteRecordUInt32(s, v));
      }
      for (int i = 0; i < 4; ++i) copied.push_back(uint8(v >> (8 * i)));
    } else {
      uint8 b = 0;
      if (!ReadRecordByte(s, b)) {
        FUZZ_CHECK(in.position == before && before == in.end);
        break;
      }
      if (!WriteRecordByte(s, b)) {
        FUZZ_CHECK(out.position == out.limit);
        FUZZ_CHECK(ResizeRecordBuffer(out, uint32(out.limit - out.start) + 3, 0));
        FUZZ_CHECK(WriteRecordByte(s, b));
      }
      copied.push_back(b);
    }
    FUZZ_CHECK(out.position <= out.limit && out.written <= out.position);
  }
  FUZZ_CHECK(size_t(out.position - out.start) == copied.size());
  FUZZ_CHECK(copied.empty() || std::memcmp(out.start, copied.data(), copied.size()) == 0);
  FUZZ_CHECK(copied.empty() || std::memcmp(copied.data(), data + 1, copied.size()) == 0);
  // A cut below the write position moves it to the new limit.
  const uint32 cut = uint32(copied.size() / 2);
  if (cut > 0) {
    FUZZ_CHECK(ResizeRecordBuffer(out, cut, 0));
    FUZZ_CHECK(out.position == out.limit && out.written <= out.position);
  }
  FUZZ_CHECK(ResizeRecordBuffer(out, 0, 0));
  FUZZ_CHECK(out.start == nullptr);
  return 0;
}
