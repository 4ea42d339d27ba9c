// Landmark store files ("*.lmk") and landmark records in their stored byte
// form: see wayline/tests/Landmarks/lmk_fuzz_entry.h for how the input is
// read (the first byte chooses a record or a whole store file).
#include "Platform/Startup/StaticData.h"
#include "lmk_fuzz_entry.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  ReadLandmarkBytes(data, size, dir);
  return 0;
}
