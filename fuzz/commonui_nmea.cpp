// The common UI's NMEA log reader: the input is cut into sentences in slices
// that the input's first byte chooses (a kept piece continued by the next
// slice), and every checked sentence is dispatched into one record. A
// sentence is never longer than its room, and its fields lie inside it.
#include <cstring>
#include <string>

#include "Engine/TQ7CommonUi/TQ7CommonUiNmea.h"
#include "fuzz_support.h"

using namespace tq7CommonUi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t slice = size_t(data[0] % 64) + 1;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  TNmeaSentence s;
  NmeaReset(s);
  TNmeaSatelliteState state;
  TNmeaPosition position;
  for (size_t at = 0; at < text.size(); at += slice) {
    std::string piece = text.substr(at, slice);
    const char* cursor = piece.c_str();
    int64 time = int64(at);
    while (TNmeaSentence* got = NmeaNextSentence(s, cursor)) {
      FUZZ_CHECK(got->length <= kNmeaLongestSentence);
      FUZZ_CHECK(got->fieldCount >= 2);
      for (int32 i = 0; i < got->fieldCount; ++i) {
        const char* f = NmeaField(*got, i);
        FUZZ_CHECK(f >= got->text && f + std::strlen(f) < got->text + kNmeaSentenceRoom);
      }
      NmeaDispatch(state, *got, position, time);
      for (const TNmeaSatellite& sat : position.satellites) FUZZ_CHECK(sat.elevation <= 90 && sat.azimuth < 361);
    }
    FUZZ_CHECK(cursor == nullptr);
  }
  return 0;
}
