// Structure decoders: the message of structure_schema.h decoded from fuzzed
// bytes fed in slices (1 + low 4 bits of the first byte), then the single
// varint and fixed decoders over the same bytes.
#include "Platform/TQ7Platform.h"
#include "fuzz_support.h"
#include "structure_schema.h"

namespace {

// Feeds the bytes in slices until the decoder finishes or fails.
void Feed(AbstractDecoder& d, const uint8* data, size_t size, size_t slice) {
  for (size_t at = 0; at < size; at += slice) {
    TDecodeInput in{data + at, data + at + std::min(slice, size - at)};
    const int32 r = d.Decode(in);
    FUZZ_CHECK(in.pos >= data + at && in.pos <= in.end);
    if (r || d.HasError()) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = tq7Platform::Init(0) == 1;
  FUZZ_CHECK(ready);
  if (size < 1 || size > 1 << 16) return 0;
  const size_t slice = 1 + (data[0] & 15);
  const uint8* body = data + 1;
  const size_t n = size - 1;
  {
    fuzz::Message m;
    StructureDecoder<fuzz::Message> d(&m);
    Feed(d, body, n, slice);
    // A reset decoder takes the same bytes again.
    d.Reset();
    Feed(d, body, n, n ? n : 1);
  }
  uint64 u = 0;
  VarIntDecoder<uint64> v(&u);
  Feed(v, body, n, slice);
  int32 s = 0;
  VarIntDecoder<int32> zz(&s);
  Feed(zz, body, n, slice);
  double real = 0;
  DecoderFixed<double> f(&real);
  Feed(f, body, n, slice);
  return 0;
}
