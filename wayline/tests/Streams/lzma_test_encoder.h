// Makes LZMA chunks (13-byte header with the real unpacked size, data with
// the end marker) with the LZMA SDK encoder, for the tests only.
#pragma once
#include <cstdlib>
#include <vector>

extern "C" {
#include "LzmaEnc.h"
}

namespace streams_test {

inline void* EncAlloc(void*, size_t n) { return std::malloc(n); }
inline void EncFree(void*, void* p) { std::free(p); }

inline std::vector<unsigned char> MakeLzmaChunk(const std::vector<unsigned char>& data,
                                                unsigned dictSize = 1u << 16) {
  ISzAlloc alloc = {&EncAlloc, &EncFree};
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.level = 5;
  props.dictSize = dictSize;
  props.writeEndMark = 1;
  SizeT outLen = data.size() + data.size() / 2 + 1024;
  std::vector<unsigned char> out(13 + outLen);
  SizeT propsSize = 5;
  int r = LzmaEncode(out.data() + 13, &outLen, data.data(), data.size(), &props, out.data(), &propsSize, 1,
                     nullptr, &alloc, &alloc);
  if (r != SZ_OK) return {};
  unsigned long long n = data.size();
  for (int i = 0; i < 8; ++i) out[5 + i] = (unsigned char)(n >> (8 * i));
  out.resize(13 + outLen);
  return out;
}

// Bytes that compress, with some variety.
inline std::vector<unsigned char> SampleBytes(size_t n, unsigned seed = 1) {
  std::vector<unsigned char> v(n);
  unsigned x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    v[i] = (i % 97 < 60) ? (unsigned char)("streams of the navigation engine "[i % 33]) : (unsigned char)(x >> 24);
  }
  return v;
}

}  // namespace streams_test
