// The listener of the chunked LZMA decoder that records what it is handed:
// "begin <size>", "data" (once per run of data), "end", and the bytes; each
// piece of data is answered with the result a test sets.
#pragma once
#include <string>
#include <vector>

#include "Platform/Streams/Compression.h"

namespace wayline_test {

struct LzmaChunkRecorder : LZMAChunkedDecoder::LZMAChunkedDecoderListener {
  void ChunkBegin(const uint64& size) override { events.push_back("begin " + std::to_string(size)); }
  int ChunkData(const void* bytes, uint32 size) override {
    const uint8* b = static_cast<const uint8*>(bytes);
    out.insert(out.end(), b, b + size);
    if (events.empty() || events.back() != "data") events.push_back("data");
    return failWith;
  }
  void ChunkEnd() override { events.push_back("end"); }
  std::vector<std::string> events;
  std::vector<uint8> out;
  int failWith = 0;
};

// Counts the bytes handed on and keeps none (for measured loops).
struct LzmaByteCounter : LZMAChunkedDecoder::LZMAChunkedDecoderListener {
  void ChunkBegin(const uint64&) override {}
  int ChunkData(const void* b, uint32 n) override {
    last = static_cast<const uint8*>(b)[0];
    bytes += n;
    return 0;
  }
  void ChunkEnd() override {}
  uint64 bytes = 0;
  volatile uint8 last = 0;
};

}  // namespace wayline_test
