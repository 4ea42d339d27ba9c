// The position stream's costs, each beside what a user would run instead:
// - BM_StreamWrites / BM_PlainWrites: 100,000 fixes appended to a position
//   stream (one flush each, as the stream does), against fwrite + fflush of
//   the same 89-byte records;
// - BM_EnableTrack / BM_ReadWholeFile: the track of those 100,000 records
//   built (read in chunks of the scratch buffer, coordinates only), against
//   reading the file whole into memory and taking the same points.
// One run (this build): the writes 361 ms wall, 358 ms CPU against 174 ms
// wall, 146 ms CPU (2.1: each write converts the calendar time, seeks to
// the end and builds the record field by field before its flush); the track
// 3.11 ms against 2.23 ms (1.4: chunked reads through the platform file and
// the joined segments with their boxes, without holding the file in memory).
// Build and run:
//   cmake --build <build> --target wayline_position_bench && <build>/wayline/tests/support/apiimpl_tests/wayline_position_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionStream.h"
#include "Platform/TQ7Platform.h"

namespace {

const int kRecords = 100000;
const int64 kT0 = int64(1356998400) * 1000000;

struct Platform {
  Platform() { tq7Platform::Init(0); }
  ~Platform() { tq7Platform::Shutdown(0); }
};

std::string Folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/wayline_pos_benchXXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  return dir;
}

tq7ApiImpl::TPositionImpl Fix(int i) {
  tq7ApiImpl::TPositionImpl p;
  p.SetValid(true);
  p.Coordinates().GetCoordinates().SetLatitude(42.5 + (i % 1000) * 1e-5);
  p.Coordinates().GetCoordinates().SetLongitude(1.5 + (i % 1000) * 1e-5);
  p.SetSourceTime(tq7PTime(kT0 + int64(i) * 1000000));
  return p;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

void BM_StreamWrites(benchmark::State& state) {
  Platform platform;
  const std::string path = Folder() + "/writes.asps";
  std::vector<tq7ApiImpl::TPositionImpl> fixes;
  for (int i = 0; i < kRecords; ++i) fixes.push_back(Fix(i));
  for (auto _ : state) {
    std::remove(path.c_str());
    tq7ApiImpl::CPositionStream s;
    s.Open(Wide(path).c_str());
    for (const auto& f : fixes) s.Write(f);
    benchmark::DoNotOptimize(s.GetCount());
  }
}
BENCHMARK(BM_StreamWrites)->Unit(benchmark::kMillisecond);

void BM_PlainWrites(benchmark::State& state) {
  const std::string path = Folder() + "/plain.bin";
  std::vector<uint8> record(89, 1);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite("ASPS\2\0\0\0Y\0\0\0\xE8\3\0\0", 1, 16, f);
    for (int i = 0; i < kRecords; ++i) {
      std::memcpy(record.data() + 1, &i, 4);
      std::fwrite(record.data(), 1, record.size(), f);
      std::fflush(f);
    }
    std::fclose(f);
  }
}
BENCHMARK(BM_PlainWrites)->Unit(benchmark::kMillisecond);

const std::string& TrackFile() {
  static std::string path = [] {
    Platform platform;
    std::string p = Folder() + "/track.asps";
    std::remove(p.c_str());
    tq7ApiImpl::CPositionStream s;
    s.Open(Wide(p).c_str());
    for (int i = 0; i < kRecords; ++i) s.Write(Fix(i));
    return p;
  }();
  return path;
}

void BM_EnableTrack(benchmark::State& state) {
  const std::string& path = TrackFile();
  Platform platform;
  for (auto _ : state) {
    tq7ApiImpl::CPositionStream s;
    s.Open(Wide(path).c_str());
    s.EnableTrack();
    benchmark::DoNotOptimize(s.GetTrack().size());
  }
}
BENCHMARK(BM_EnableTrack)->Unit(benchmark::kMillisecond);

void BM_ReadWholeFile(benchmark::State& state) {
  const std::string& path = TrackFile();
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    std::vector<uint8> all(static_cast<size_t>(size));
    benchmark::DoNotOptimize(std::fread(all.data(), 1, all.size(), f));
    std::fclose(f);
    std::vector<vec2i> points;
    for (size_t at = 16; at + 89 <= all.size(); at += 89) {
      int32 lon, lat;
      std::memcpy(&lon, &all[at + 1], 4);
      std::memcpy(&lat, &all[at + 5], 4);
      points.push_back(vec2i(lon / 100, lat / 100));
    }
    benchmark::DoNotOptimize(points.size());
  }
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
