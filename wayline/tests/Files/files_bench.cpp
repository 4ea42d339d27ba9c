// Benchmarks of the resource containers: 4-byte reads through the buffered
// resource file against pread on the same file, section look-ups in a bundle
// of 10,000 sections, and commits and reads of 1,000 small streams in the
// streams cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Platform/Files/BuffBinFile.h"
#include "Platform/Files/FileBundle.h"
#include "Platform/Files/StreamsCache.h"
#include "Platform/Streams/PlatformRegistries.h"
#include "Platform/TQ7Platform.h"

namespace {

// Starts the platform before the registries and stops them in the reverse order, then deletes the
// temporary folder. Each benchmark declares its Scope first, so the files, bundles and caches
// declared after it are destroyed while the platform and the folder still exist.
struct Scope {
  Scope() {
    tq7Platform::Init(0);
    tq7PRegistries::Init();
    char d[] = "/tmp/wl_files_bench_XXXXXX";
    dir = std::string(mkdtemp(d)) + "/";
  }
  ~Scope() {
    tq7PRegistries::Shutdown();
    tq7Platform::Shutdown(0);
    std::filesystem::remove_all(dir);
  }
  // Widens byte by byte, which gives correct UTF-16 only for ASCII, as the paths built here are.
  std::u16string W(const std::string& s) const { return std::u16string(s.begin(), s.end()); }
  std::string dir;
};

const uint32 kFileSize = 8u << 20;

std::string MakeFile(const Scope& s) {
  std::string path = s.dir + "res.bin";
  std::vector<char> bytes(kFileSize);
  // Keeps the top byte of the 32-bit product: i = 1 gives 0x9E, i = 2 wraps and gives 0x3C.
  for (uint32 i = 0; i < kFileSize; ++i) bytes[i] = char(i * 2654435761u >> 24);
  // The temporary stream closes at the end of the statement, so the file is complete when its path
  // is returned.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

// Offsets of the reads: state.range(0) 0 scatters them over the file, 1
// walks through it in small steps back and forth as the map readers do.
std::vector<uint32> Offsets(int64_t mode) {
  // The fixed seed gives the buffered and the pread benchmark the same offsets for the same mode.
  std::mt19937 rng(5);
  std::vector<uint32> v(1 << 16);
  uint32 at = 0;
  for (auto& o : v) {
    if (mode == 0) {
      o = rng() % (kFileSize - 4);
    } else {
      // Adding kFileSize keeps the sum from ending below zero. Modulo kFileSize - 4 it also adds
      // 4, so a step moves by -28 to 35: from 100 with a random part of 0 the next offset is 72.
      at = (at + 64 + rng() % 64 - 96 + kFileSize) % (kFileSize - 4);
      o = at;
    }
  }
  return v;
}

void BM_BuffBinFile_Read4(benchmark::State& state) {
  Scope s;
  std::string path = MakeFile(s);
  std::vector<uint32> offsets = Offsets(state.range(0));
  tq7PBuffBinFile f;
  f.Open(s.W(path).c_str(), 2, 16384, 0);
  size_t i = 0;
  uint32 sum = 0;
  for (auto _ : state) {
    uint32 v = 0;
    // The mask fits the 65,536 offsets, so long runs start the list again.
    f.Seek(offsets[i++ & 0xFFFF], 0);
    f.ReadUInt32(&v);
    sum += v;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BuffBinFile_Read4)->Arg(0)->Arg(1);

void BM_Pread_Read4(benchmark::State& state) {
  Scope s;
  std::string path = MakeFile(s);
  std::vector<uint32> offsets = Offsets(state.range(0));
  int fd = open(path.c_str(), O_RDONLY);
  size_t i = 0;
  uint32 sum = 0;
  for (auto _ : state) {
    uint32 v = 0;
    if (pread(fd, &v, 4, off_t(offsets[i++ & 0xFFFF])) == 4) sum += v;
  }
  close(fd);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_Pread_Read4)->Arg(0)->Arg(1);

uint32 Hash(const std::string& name) { return CFileBundle::HashName(name.c_str()); }

void BM_Bundle_FindSection(benchmark::State& state) {
  Scope s;
  const uint32 n = 10000;
  std::vector<std::string> names;
  for (uint32 i = 0; i < n; ++i) names.push_back("section_" + std::to_string(i) + ".bin");
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return Hash(a) < Hash(b); });
  // The header takes 78 bytes and each section 12 more, a 4-byte hash and an 8-byte offset, so the
  // bodies start at 78 + 120,000 = 120,078.
  std::string blob(78 + 12 * n, '\0');
  blob[64] = 'B';
  blob[65] = 'D';
  uint16 count = uint16(n);
  std::memcpy(&blob[66], &count, 2);
  std::string body;
  uint64 base = blob.size();
  for (uint32 i = 0; i < n; ++i) {
    uint32 h = Hash(sorted[i]);
    // Offsets count from the start of the file, not of the body. Each section is a 4-byte name
    // length, the name without a terminator and 100 filler bytes, so section_7.bin takes 4 + 13 +
    // 100 = 117 bytes.
    uint64 off = base + body.size();
    std::memcpy(&blob[78 + 12 * i], &h, 4);
    std::memcpy(&blob[78 + 12 * i + 4], &off, 8);
    uint32 l = uint32(sorted[i].size());
    body.append(reinterpret_cast<char*>(&l), 4);
    body += sorted[i];
    body += std::string(100, char(i));
  }
  // The end offset is known only once all bodies are appended; its 8 bytes at 70 fill the header
  // up to the table at 78.
  uint64 end = base + body.size();
  std::memcpy(&blob[70], &end, 8);
  std::string path = s.dir + "big.bundle";
  std::ofstream(path, std::ios::binary) << blob << body;
  CFileBundle bundle;
  bundle.Open(s.W(path).c_str());
  std::mt19937 rng(3);
  for (auto _ : state) {
    CFileReader* r = bundle.FindSection(names[rng() % n].c_str());
    benchmark::DoNotOptimize(r);
    delete r;
  }
}
BENCHMARK(BM_Bundle_FindSection);

void BM_StreamsCache_Commit1000(benchmark::State& state) {
  Scope s;
  std::vector<uint8> data(300, 7);
  std::u16string path = s.W(s.dir + "cache.dat");
  // An iteration times the whole life of a cache, opening and destruction included. A 300-byte
  // stream fits one 512-byte chunk, so 1,000 of the 4,096 chunks are used and nothing is evicted.
  for (auto _ : state) {
    CStreamsCache cache;
    cache.Open(4096, 512, path.c_str(), false);
    for (uint32 id = 0; id < 1000; ++id) {
      CStreamsCache::CWriter* w = cache.CreateStream(id, tq7PTime(id));
      w->Write(data.data(), uint32(data.size()));
      w->Close(true);
      delete w;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_StreamsCache_Commit1000)->Unit(benchmark::kMillisecond);

void BM_StreamsCache_Read1000(benchmark::State& state) {
  Scope s;
  std::vector<uint8> data(300, 7), out(300);
  std::u16string path = s.W(s.dir + "cache.dat");
  CStreamsCache cache;
  cache.Open(4096, 512, path.c_str(), false);
  for (uint32 id = 0; id < 1000; ++id) {
    CStreamsCache::CWriter* w = cache.CreateStream(id, tq7PTime(id));
    w->Write(data.data(), uint32(data.size()));
    w->Close(true);
    delete w;
  }
  for (auto _ : state) {
    for (uint32 id = 0; id < 1000; ++id) {
      CStreamsCache::CReader* r = cache.OpenStream(id);
      benchmark::DoNotOptimize(r->Read(out.data(), 300));
      // The reader must go before the next round, because a stream that is being read cannot be
      // opened a second time.
      delete r;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_StreamsCache_Read1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
