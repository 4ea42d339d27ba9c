// LZMA chunks and the zlib wrappers over fuzzed bytes. The first byte picks
// the slice size (1 + low 6 bits) in which the chunked decoder and the
// stream inflaters are fed; the rest is the compressed data.
#include <vector>

#include "Platform/Streams/Compression.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

namespace {

struct Sink : LZMAChunkedDecoder::LZMAChunkedDecoderListener {
  void ChunkBegin(const uint64&) override { inChunk = 0; }
  int ChunkData(const void*, uint32 size) override {
    inChunk += size;
    return inChunk > (64u << 20) ? -1 : 0;  // a bomb is stopped by the listener
  }
  void ChunkEnd() override {}
  uint64 inChunk = 0;
};

// As a reply reader feeds it: what the decoder leaves is offered again with the next slice.
void FeedLzma(const uint8* data, size_t size, size_t slice) {
  Sink sink;
  LZMAChunkedDecoder decoder(&sink);
  std::vector<uint8> pending;
  for (size_t at = 0; at < size; at += slice) {
    const size_t n = std::min(slice, size - at);
    pending.insert(pending.end(), data + at, data + at + n);
    for (;;) {
      uint32 used = uint32(pending.size());
      if (decoder.Decode(pending.data(), used) != 0) return;
      FUZZ_CHECK(used <= pending.size());
      pending.erase(pending.begin(), pending.begin() + used);
      if (used == 0 || pending.empty()) break;
    }
  }
}

// True when the stream's end was reached; false after an error, at the
// output bound, or when the input ends first.
bool InflateInSlices(const uint8* data, size_t size, size_t slice, bool autoHeader) {
  tq7PZStream z = nullptr;
  if (!ZLibStreamBegin(z, autoHeader)) return false;
  uint8 out[4096];
  size_t produced = 0;
  bool failed = false;
  for (size_t at = 0; at < size && produced < (16u << 20) && !ZLibStreamEnded(z);) {
    uint32 in = uint32(std::min(slice, size - at)), room = sizeof(out);
    if (!ZLibStreamInflate(z, data + at, in, out, room)) {
      failed = true;
      break;
    }
    FUZZ_CHECK(in <= slice && room <= sizeof(out));
    if (in == 0 && room == 0) break;
    at += in;
    produced += room;
  }
  const bool ended = !failed && ZLibStreamEnded(z);
  ZLibStreamEnd(z);
  return ended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1 || size > 1 << 16) return 0;
  const size_t slice = 1 + (data[0] & 63);
  const uint8* body = data + 1;
  const uint32 n = uint32(size - 1);
  FeedLzma(body, n, slice);
  std::vector<uint8> out(1 << 16);
  for (int mode : {0, 1}) {
    uint32 room = uint32(out.size());
    int result = 0;
    if (ZLibUncompress(body, n, out.data(), room, mode, &result)) FUZZ_CHECK(room <= out.size());
  }
  const bool slicedEnded = InflateInSlices(body, n, slice, true);
  InflateInSlices(body, n, slice, false);
  tq7PZStream z = nullptr;
  if (ZLibStreamBegin(z, true)) {
    tq7PBinMem sink;
    uint32 in = n;
    // A stream that ends whole in slices ends whole in one call, however it
    // was cut.
    const bool ok = ZLibStreamInflateToStream(z, body, in, sink);
    if (slicedEnded) FUZZ_CHECK(ok && ZLibStreamEnded(z));
    ZLibStreamEnd(z);
  }
  return 0;
}
