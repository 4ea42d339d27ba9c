// Map files block by block. The bytes after the first are the map file
// "7_1.map" of a scratch folder; the reader opens it and reads block after
// block until none is left (with the file position of each block when bit 0
// of the first byte is set). Every block handed out lies within the file.
#include <sys/stat.h>

#include <string>

#include "Engine/Managers/InitMapData.h"
#include "Platform/Streams/MemStream.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  static const std::string folder = [] {
    std::string f = fuzz::WaylinePlatform() + "blocks/";
    mkdir(f.c_str(), 0700);
    return f;
  }();
  const size_t length = size - 1;
  fuzz::WriteFile(folder + "7_1.map", data + 1, length);
  const std::u16string wide = fuzz::Wide(folder);
  CInitMapData init(wide.c_str());
  if (!init.Load(7)) return 0;
  const bool positions = (data[0] & 1) != 0;
  uint64_t end = 1;  // the flags byte
  uint8_t sum = init.GetFlags();
  for (int k = 0; k < 256; ++k) {
    uint32 position = 0;
    tq7PBinMem* block = init.GetNextData(positions ? &position : nullptr);
    if (!block) break;
    const uint32 n = uint32(block->GetSize());
    end += 4 + uint64_t(n);
    FUZZ_CHECK(end <= length);
    if (positions && n) FUZZ_CHECK(uint64_t(position) + n == end);
    uint8_t byte = 0;
    while (block->Read(&byte, 1) == 1) sum = uint8_t(sum + byte);
  }
  (void)sum;
  return 0;
}
