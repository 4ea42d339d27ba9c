// The demonstration position source's text log: the input written as the
// log file and loaded; every record kept is of a replayed kind, the last one
// has no gap and no first accuracy, and advancing through the records (past
// the end: the log loops) fills fixes of the stated quality.
#include <cstdio>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiPositionSource.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WaylinePlatform() + "gpsdemo.txt";
  FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);
  tq7CommonUi::CGpsTextLog log(path.c_str());
  if (!log.Load()) {
    FUZZ_CHECK(log.GetCount() == 0);
    return 0;
  }
  const uint32 n = log.GetCount();
  for (uint32 i = 0; i < n; ++i) {
    const float kind = log.GetRecord(i).kind;
    FUZZ_CHECK(kind != 3.0f && kind != 4.0f && kind != -1.0f);
  }
  if (n) {
    FUZZ_CHECK(log.GetRecord(n - 1).gap == -1.0f && log.GetRecord(n - 1).accuracy == -1.0f);
  }
  for (uint32 i = 0; i < n + 2 && i < 64; ++i) {
    log.Advance(int64(i));
    const int32 q = log.GetFix().fixQuality;
    FUZZ_CHECK(q >= 0 && q <= 2);
  }
  return 0;
}
