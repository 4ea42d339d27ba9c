// Makes LZMA chunks (13-byte header with the real unpacked size, data with
// the end marker) with the LZMA SDK encoder, and deflate streams with zlib,
// for the tests (and the fuzz seeds) only.
#pragma once
#include <zlib.h>

#include <cstdlib>
#include <cstring>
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

// deflate with the given window bits: 15 zlib, -15 raw, 31 gzip.
inline std::vector<unsigned char> Deflate(const std::vector<unsigned char>& data, int windowBits) {
  z_stream z;
  memset(&z, 0, sizeof z);
  deflateInit2(&z, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(deflateBound(&z, uLong(data.size())) + 32);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace streams_test
