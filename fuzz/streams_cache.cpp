// The streams cache over a file of fuzzed bytes: opened, every stream it
// adopted read, one stream written and read back, then closed, reopened and
// read again.
//
// Input: chunk count - 1 (u16, modulo 64), chunk size - 1 (u16, modulo 4096),
// then the bytes of the cache file.
#include <vector>

#include "Platform/Files/StreamsCache.h"
#include "wayline_fuzz.h"

namespace {

std::vector<uint8> ReadStream(CStreamsCache& cache, uint32 id) {
  std::vector<uint8> out;
  CStreamsCache::CReader* r = cache.OpenStream(id);
  if (!r) return out;
  uint8 buffer[512];
  for (uint32 n; (n = r->Read(buffer, sizeof(buffer))) > 0;) {
    out.insert(out.end(), buffer, buffer + n);
    FUZZ_CHECK(out.size() <= r->GetSize());
  }
  delete r;
  return out;
}

// Reads every stream whose id appears among the first bytes of the file.
void ReadAdopted(CStreamsCache& cache, const uint8_t* file, size_t size) {
  for (size_t i = 0; i + 4 <= size && i < 512; ++i) {
    uint32 id = uint32(file[i]) | uint32(file[i + 1]) << 8 | uint32(file[i + 2]) << 16 | uint32(file[i + 3]) << 24;
    if (cache.Contains(id)) ReadStream(cache, id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  if (size < 4 || size > 1 << 16) return 0;
  const uint16 count = uint16(1 + fuzz::Le16(data) % 64);
  const uint32 chunkSize = 1 + fuzz::Le16(data + 2) % 4096;
  const uint8_t* file = data + 4;
  const size_t fileSize = size - 4;
  const std::string path = dir + "cache.dat";
  fuzz::WriteFile(path, file, fileSize);
  const std::u16string wpath = fuzz::Wide(path);

  // Fits the cache whatever its size: a full cache would only refuse it.
  std::vector<uint8> mine(std::min<uint32>(chunkSize + 17, uint32(count) * chunkSize));
  for (size_t i = 0; i < mine.size(); ++i) mine[i] = uint8(i * 7 + 3);
  {
    CStreamsCache cache;
    if (!cache.Open(count, chunkSize, wpath.c_str(), true)) return 0;
    ReadAdopted(cache, file, fileSize);
    CStreamsCache::CWriter* w = cache.CreateStream(0x7FFFFFF0u, tq7PTime(5));
    if (w) {
      bool wrote = w->Write(mine.data(), uint32(mine.size())) == mine.size();
      w->Close(wrote);
      delete w;
      if (wrote && cache.Contains(0x7FFFFFF0u)) FUZZ_CHECK(ReadStream(cache, 0x7FFFFFF0u) == mine);
    }
  }
  CStreamsCache again;
  if (again.Open(count, chunkSize, wpath.c_str(), true)) {
    ReadAdopted(again, file, fileSize);
    if (again.Contains(0x7FFFFFF0u)) FUZZ_CHECK(ReadStream(again, 0x7FFFFFF0u) == mine);
  }
  return 0;
}
