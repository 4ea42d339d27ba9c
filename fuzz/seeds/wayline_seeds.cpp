// Seeds of the navigation engine's harnesses, made with the test fixtures'
// writers: wayline_seeds KIND SEED_FOLDER, KIND one of cvg, compression,
// structure, chunked, cache.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/Files/StreamsCache.h"
#include "Platform/Internet/StructureEncoder.h"
#include "Platform/TQ7Platform.h"
#include "cvg_scenes.h"
#include "lzma_test_encoder.h"

namespace {

typedef std::vector<uint8_t> Bytes;

std::string g_folder;
int g_written = 0;

void Put(const std::string& name, const Bytes& prefix, const Bytes& bytes) {
  std::ofstream out(g_folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  g_written += out.good();
}

// The scenes of the rendering tests in every body kind.
void CvgSeeds() {
  for (const cvgtest::Scene& scene : cvgtest::Scenes()) {
    for (int kind = 0; kind <= 2; ++kind) {
      cvgtest::Writer w(kind);
      w.Size(scene.w, scene.h);
      scene.write(w);
      if (!scene.ended) w.Eof();
      Put(std::string("scene-") + scene.name + "-" + std::to_string(kind), {}, w.File());
    }
  }
}

void CompressionSeeds() {
  const Bytes sample = streams_test::SampleBytes(3000);
  Put("lzma-chunk", {7}, streams_test::MakeLzmaChunk(sample));
  Bytes two = streams_test::MakeLzmaChunk(streams_test::SampleBytes(500, 2), 1u << 12);
  Bytes second = streams_test::MakeLzmaChunk(streams_test::SampleBytes(200, 3), 1u << 12);
  two.insert(two.end(), second.begin(), second.end());
  Put("lzma-two-chunks", {0}, two);
  Put("zlib", {13}, streams_test::Deflate(sample, 15));
  Put("deflate-raw", {1}, streams_test::Deflate(sample, -15));
  Put("gzip", {63}, streams_test::Deflate(sample, 31));
  // A gzip stream without its last bytes (the size and check value).
  Bytes gz = streams_test::Deflate(sample, 31);
  gz.resize(gz.size() - 5);
  Put("gzip-cut-short", {20}, gz);
}

Bytes Out(const StructureOutputStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetDataLength()); }

// A message of structure_schema.h with every field set.
void StructureSeeds() {
  StructureOutputStream sink;
  StructureEncoder e(&sink);
  e.Begin();
  e.AddVarIntField<unsigned int>(1)->Write(300u);
  EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(2)->GetKey(), "hello", 5);
  e.AddVarIntField<long long>(3)->Write(-5000000000LL);
  const uint16 v[] = {1, 300, 65535};
  EncodePackedUInt16(*e.GetCursor(), e.AddLengthDelimitedField(4)->GetKey(), v, 3);
  e.AddVarIntField<int>(5)->Write(-123456);
  for (unsigned i = 0; i < 2; ++i) {
    StructureEncoder n(&e, 6);
    BaseEncoder* a = n.AddVarIntField<unsigned int>(1);
    a->Write(7u + i);
    EncodeBytes(*n.GetCursor(), n.AddLengthDelimitedField(2)->GetKey(), "leaf", 4);
    n.Close();
  }
  const uint32 raw[] = {0x04030201, 0x08070605};
  EncodeBytes(*e.GetCursor(), e.AddLengthDelimitedField(7)->GetKey(), raw, 8);
  TEncodeCursor& c = *e.GetCursor();
  const double real = 2.5;
  c.PutVarint(8 << 3 | 1);
  c.PutBytes(&real, 8);
  e.AddVarIntField<unsigned char>(9)->Write(static_cast<unsigned char>(1));
  const float single = -1.5f;
  c.PutVarint(10 << 3 | 5);
  c.PutBytes(&single, 4);
  {
    StructureEncoder n(&e, 11);
    n.AddVarIntField<unsigned int>(1)->Write(9u);
    n.Close();
  }
  e.AddVarIntField<unsigned long long>(12)->Write(~0ULL);
  e.Close();
  const Bytes message = Out(sink);
  Put("message-whole", {15}, message);
  Put("message-bytewise", {0}, message);
}

// A chunk frame: magic, varint payload length, compression, payload.
Bytes Frame(const Bytes& payload, int compression) {
  Bytes f = {'R', 'O', 'D', 'I', 'D'};
  size_t n = payload.size();
  do {
    uint8_t b = n & 0x7F;
    n >>= 7;
    f.push_back(n ? (b | 0x80) : b);
  } while (n);
  f.push_back(uint8_t(compression));
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

void ChunkedSeeds() {
  const Bytes text = {'a', 'b', 'c'};
  Bytes plain = Frame(text, 0);
  const Bytes empty = Frame({}, 0);
  plain.insert(plain.end(), empty.begin(), empty.end());
  Put("plain-frames", {0, 0}, plain);
  Put("lzma-frame", {17, 3}, Frame(streams_test::MakeLzmaChunk(streams_test::SampleBytes(2000)), 1));
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nX-TQ7-ENCODING: Chunked\r\n\r\n";
  Put("with-header", {0x80 | 5, 255}, Bytes(header.begin(), header.end()));
  std::ofstream(g_folder + "/with-header", std::ios::app | std::ios::binary)
      .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
}

uint32 LoadLE32(const Bytes& b, size_t at) {
  return uint32(b[at]) | uint32(b[at + 1]) << 8 | uint32(b[at + 2]) << 16 | uint32(b[at + 3]) << 24;
}

// The cache stamps each stream with the clock's time when it is created; the
// seeds carry the stream's own time stamp there instead, so that every run
// writes the same bytes. The index: "IRTS", chunk size, uint16 chunk count n,
// n chunk links, free-list head, uint32 entry count, 28-byte entries (the
// creation time at 20, after the time stamp at 12).
void FixCreationTimes(Bytes& file) {
  if (file.size() < 12) return;
  size_t at = LoadLE32(file, 8);
  if (at == 0 || at + 10 > file.size() || LoadLE32(file, at) != 0x53545249u) return;
  const size_t chunks = size_t(file[at + 8]) | size_t(file[at + 9]) << 8;
  at += 10 + 2 * chunks + 2;
  if (at + 4 > file.size()) return;
  const uint32 entries = LoadLE32(file, at);
  at += 4;
  for (uint32 i = 0; i < entries && at + 28 <= file.size(); ++i, at += 28) {
    std::copy(file.begin() + long(at + 12), file.begin() + long(at + 20), file.begin() + long(at + 20));
  }
}

// Caches written by the engine itself: chunk count and size first, as the harness takes them.
void CacheSeeds() {
  struct Layout {
    uint16 count;
    uint32 chunkSize;
    std::vector<uint32> streams;  // sizes
  };
  const Layout layouts[] = {{4, 64, {10, 100}}, {16, 512, {1500, 100, 1}}, {1, 4, {4}}, {3, 16, {20, 30}}};
  int k = 0;
  for (const Layout& l : layouts) {
    const std::string path = g_folder + "/.cache";
    const std::u16string wide(path.begin(), path.end());
    {
      CStreamsCache cache;
      if (!cache.Open(l.count, l.chunkSize, wide.c_str(), true)) continue;
      uint32 id = 1;
      for (uint32 size : l.streams) {
        const uint32 streamId = id++;
        CStreamsCache::CWriter* w = cache.CreateStream(streamId, tq7PTime(int64(streamId) * 1000));
        if (!w) continue;
        const Bytes bytes = streams_test::SampleBytes(size, id);
        w->Write(bytes.data(), uint32(bytes.size()));
        w->Close(true);
        delete w;
      }
    }
    std::ifstream in(path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FixCreationTimes(file);
    const uint32 count = l.count - 1u, size = l.chunkSize - 1u;
    Put("cache-" + std::to_string(k++), {uint8_t(count), uint8_t(count >> 8), uint8_t(size), uint8_t(size >> 8)}, file);
    std::remove(path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s cvg|compression|structure|chunked|cache SEED_FOLDER\n", argv[0]);
    return 2;
  }
  tq7Platform::Init(0);
  g_folder = argv[2];
  const std::string kind = argv[1];
  if (kind == "cvg") CvgSeeds();
  if (kind == "compression") CompressionSeeds();
  if (kind == "structure") StructureSeeds();
  if (kind == "chunked") ChunkedSeeds();
  if (kind == "cache") CacheSeeds();
  return g_written > 0 ? 0 : 1;
}
