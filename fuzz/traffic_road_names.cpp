// Raw road names of traffic details (UTF-16, little-endian pairs; the first
// byte chooses the short-number mode) formatted into display text: the
// result never grows past the input, and holds at most one line feed more
// than the input.
#include <vector>

#include "SearchSys/src/TMC/TrafficMapData.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 1 || size > 20000) return 0;
  TTrafficNameSettings settings;
  settings.shortNumbers = data[0] & 1;
  std::vector<wchar> units((size - 1) / 2 + 1, 0);
  for (size_t i = 0; i + 1 < units.size(); ++i) units[i] = wchar(data[1 + 2 * i] | data[2 + 2 * i] << 8);
  tq7PWString out;
  FUZZ_CHECK(FormatTrafficRoadName(settings, units.data(), out));
  uint32 in = 0, inFeeds = 0;
  while (units[in]) inFeeds += units[in++] == u'\n';
  if (in > 4095) in = 4095;
  FUZZ_CHECK(out.GetLength() <= in);
  uint32 feeds = 0;
  for (uint32 i = 0; i < out.GetLength(); ++i) feeds += out.GetString()[i] == u'\n';
  FUZZ_CHECK(feeds <= inFeeds + 1);
  return 0;
}
