// Landmark exchange documents and binary landmark list files: see
// wayline/tests/Landmarks/lmx_fuzz_entry.h for how the input is read (the
// first byte chooses a document or a list file).
#include "lmx_fuzz_entry.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WaylinePlatform();
  ReadExchangeBytes(data, size, dir);
  return 0;
}
