// Benchmarks of the stream layer against the libraries and C calls beneath:
// MD5 against OpenSSL, the zlib wrapper against zlib, the chunked LZMA
// decoder against liblzma's raw LZMA1 decoder, typed reads against memcpy
// and fread.
#include <benchmark/benchmark.h>
#include <lzma.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Streams/Compression.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MD5.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/TQ7Platform.h"
#include "lzma_test_encoder.h"
#include "support/lzma_chunk_recorder.h"

namespace {

// Keeps the platform up for one benchmark. Declare it before any stream: locals are destroyed in
// reverse order, so the streams are gone before Shutdown runs.
struct PlatformScope {
  PlatformScope() { tq7Platform::Init(0); }
  ~PlatformScope() { tq7Platform::Shutdown(0); }
};

// Built on the first call and then shared. The benchmarks fetch it ahead of their timed loop, so
// generating the 64 MiB is not measured.
const std::vector<uint8>& Buffer64M() {
  static std::vector<uint8> b = streams_test::SampleBytes(64u << 20, 11);
  return b;
}

void BM_MD5_Engine(benchmark::State& state) {
  const auto& b = Buffer64M();
  for (auto _ : state) {
    MD5 m;
    m.Update(b.data(), uint32(b.size()));
    m.Finalize();
    // 32 hex digits for the 16 bytes of the digest, plus the terminating null.
    char hex[33];
    m.HexDigest(hex);
    benchmark::DoNotOptimize(hex[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_MD5_Engine)->Unit(benchmark::kMillisecond);

void BM_MD5_OpenSSL(benchmark::State& state) {
  const auto& b = Buffer64M();
  for (auto _ : state) {
    unsigned char out[16];
    unsigned int len = 0;
    EVP_Digest(b.data(), b.size(), out, &len, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(out[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_MD5_OpenSSL)->Unit(benchmark::kMillisecond);

const std::vector<uint8>& Plain() {
  static std::vector<uint8> p = streams_test::SampleBytes(8u << 20, 3);
  return p;
}

const std::vector<uint8>& Zipped() {
  static std::vector<uint8> z = [] {
    const auto& p = Plain();
    // compressBound gives the worst case, so compress2 has room enough; it then sets n to the real
    // length, to which the vector is cut.
    uLongf n = compressBound(uLong(p.size()));
    std::vector<uint8> out(n);
    compress2(out.data(), &n, p.data(), uLong(p.size()), 6);
    out.resize(n);
    return out;
  }();
  return z;
}

void BM_Inflate_Wrapper(benchmark::State& state) {
  PlatformScope platform;
  const auto& z = Zipped();
  tq7PBinMem out;
  // Sized once ahead of the loop, and each pass rewinds and overwrites the same bytes, so growing
  // the block is not part of the time.
  out.SetSize(Plain().size());
  for (auto _ : state) {
    tq7PZStream h = nullptr;
    ZLibStreamBegin(h, true);
    out.SeekToBegin();
    uint32 in = uint32(z.size());
    ZLibStreamInflateToStream(h, z.data(), in, out);
    ZLibStreamEnd(h);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
}
BENCHMARK(BM_Inflate_Wrapper)->Unit(benchmark::kMillisecond);

void BM_Inflate_Zlib(benchmark::State& state) {
  const auto& z = Zipped();
  std::vector<uint8> out(Plain().size());
  std::vector<uint8> piece(102400);
  for (auto _ : state) {
    z_stream s;
    memset(&s, 0, sizeof s);
    // 47 is 15 + 32: the largest window, 32 KiB, plus automatic detection of a zlib or gzip
    // header.
    inflateInit2(&s, 47);
    s.next_in = const_cast<Bytef*>(z.data());
    s.avail_in = uInt(z.size());
    size_t at = 0;
    int r;
    do {
      s.next_out = piece.data();
      s.avail_out = uInt(piece.size());
      r = inflate(&s, Z_NO_FLUSH);
      // The piece is copied out before r is tested, because the call that returns Z_STREAM_END
      // usually delivers bytes too. Testing first would lose the tail of the data.
      size_t n = piece.size() - s.avail_out;
      memcpy(out.data() + at, piece.data(), n);
      at += n;
    } while (r == Z_OK);
    inflateEnd(&s);
    benchmark::DoNotOptimize(out[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
}
BENCHMARK(BM_Inflate_Zlib)->Unit(benchmark::kMillisecond);

const std::vector<uint8>& LzmaChunk() {
  static std::vector<uint8> c = streams_test::MakeLzmaChunk(Plain(), 1u << 20);
  return c;
}

using Sink = wayline_test::LzmaByteCounter;

void BM_Lzma_ChunkedDecoder(benchmark::State& state) {
  PlatformScope platform;
  const auto& c = LzmaChunk();
  for (auto _ : state) {
    // The decoder holds a pointer to the sink, so the sink is declared first and outlives it.
    Sink sink;
    LZMAChunkedDecoder d(&sink);
    uint32 size = uint32(c.size());
    d.Decode(c.data(), size);
    benchmark::DoNotOptimize(sink.bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
}
BENCHMARK(BM_Lzma_ChunkedDecoder)->Unit(benchmark::kMillisecond);

void BM_Lzma_LiblzmaRaw(benchmark::State& state) {
  const auto& c = LzmaChunk();
  // Despite its name this is the output buffer, overwritten from its start on each call; liblzma
  // keeps its own dictionary.
  std::vector<uint8> dict(1u << 20);
  for (auto _ : state) {
    lzma_options_lzma opt;
    // The preset fills in all the options; the fields that must match the chunk are then replaced.
    lzma_lzma_preset(&opt, 6);
    // The chunk's own properties.
    uint8 p = c[0];
    // The byte packs three values as (pb * 5 + lp) * 9 + lc. For example 93 gives lc = 93 % 9 = 3,
    // then 93 / 9 = 10, so lp = 10 % 5 = 0 and pb = 10 / 5 = 2.
    opt.lc = p % 9;
    p /= 9;
    opt.lp = p % 5;
    opt.pb = p / 5;
    opt.dict_size = 1u << 20;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&s, filters) != LZMA_OK) state.SkipWithError("raw decoder");
    // A raw decoder expects no header, so the chunk's first 13 bytes, beginning with the property
    // byte read above, are skipped.
    s.next_in = c.data() + 13;
    s.avail_in = c.size() - 13;
    lzma_ret r;
    do {
      s.next_out = dict.data();
      s.avail_out = dict.size();
      r = lzma_code(&s, LZMA_RUN);
      benchmark::DoNotOptimize(dict[0]);
    } while (r == LZMA_OK && s.avail_in > 0);
    lzma_end(&s);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Plain().size()));
}
BENCHMARK(BM_Lzma_LiblzmaRaw)->Unit(benchmark::kMillisecond);

constexpr uint32 kValues = 1u << 20;

void BM_TypedReads_Mem(benchmark::State& state) {
  PlatformScope platform;
  tq7PBinMem m;
  // Filled ahead of the timed loop, so the writes and the growth they cause stay out of the
  // result.
  for (uint32 i = 0; i < kValues; ++i) m.WriteUInt32(i);
  for (auto _ : state) {
    m.SeekToBegin();
    uint32 v, sum = 0;
    while (m.ReadUInt32(&v)) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_TypedReads_Mem);

void BM_TypedReads_Memcpy(benchmark::State& state) {
  std::vector<uint32> src(kValues);
  for (uint32 i = 0; i < kValues; ++i) src[i] = i;
  const uint8* p = reinterpret_cast<const uint8*>(src.data());
  for (auto _ : state) {
    uint32 v, sum = 0;
    for (uint32 i = 0; i < kValues; ++i) {
      // memcpy reads the value without assuming that the byte pointer is aligned or breaking the
      // aliasing rules.
      memcpy(&v, p + 4 * i, 4);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_TypedReads_Memcpy);

std::string BenchFile() {
  static std::string path = [] {
    std::string p = "/tmp/wl_streams_bench_" + std::to_string(getpid()) + ".bin";
    FILE* f = fopen(p.c_str(), "wb");
    for (uint32 i = 0; i < kValues; ++i) fwrite(&i, 4, 1, f);
    fclose(f);
    return p;
  }();
  // Static locals are destroyed in reverse order of construction. The remover is built after path,
  // so its destructor runs while path is still alive and can delete the file at exit.
  static struct Remover {
    ~Remover() { unlink(path.c_str()); }
  } remover;
  return path;
}

void BM_TypedReads_File(benchmark::State& state) {
  PlatformScope platform;
  std::string path = BenchFile();
  // Widening char by char is right for ASCII, and the path is built from nothing else.
  std::u16string w(path.begin(), path.end());
  tq7PBinFile f(w.c_str(), 2);
  for (auto _ : state) {
    f.SeekToBegin();
    uint32 v, sum = 0;
    while (f.ReadUInt32(&v)) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_TypedReads_File)->Unit(benchmark::kMillisecond);

void BM_TypedReads_Fread(benchmark::State& state) {
  FILE* f = fopen(BenchFile().c_str(), "rb");
  if (!f) {
    state.SkipWithError("no file");
    return;
  }
  for (auto _ : state) {
    // Each pass ends by hitting the end of the file. fseek also clears that end-of-file state, so
    // the next pass can read again.
    fseek(f, 0, SEEK_SET);
    uint32 v, sum = 0;
    while (fread(&v, 4, 1, f) == 1) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  fclose(f);
  state.SetItemsProcessed(int64_t(state.iterations()) * kValues);
}
BENCHMARK(BM_TypedReads_Fread)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
