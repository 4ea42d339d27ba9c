// Replies of the online local search: the fuzzed bytes cut by the line
// reader as the search's polling step cuts a reply (lines ended by '\n',
// fields by '\t') and turned into landmarks by its parser; each landmark
// kept has valid coordinates and the icon of the local search.
#include <cmath>
#include <vector>

#include "Engine/ZembraSearch/ZembraLocalSearch.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size > CZembraLocalSearch::kMaxReply) return 0;
  std::vector<char> text(data, data + size);
  text.push_back(0);
  CZembraLocalSearch::TResults results;
  zls_parser::CZlsParser parser(&results);
  ParseM1(text.data(), '\n', '\t', parser);
  for (int i = 0; i < results.Count(); ++i) {
    const tq7Api::ILandmark* m = results.GetAt(i);
    FUZZ_CHECK(m != nullptr);
    const double lat = m->GetQualifiedCoordinates().GetCoordinates().GetLatitude(), lon = m->GetQualifiedCoordinates().GetCoordinates().GetLongitude();
    FUZZ_CHECK(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0);
    FUZZ_CHECK(m->GetIcon().GetId() == 6005u);
    (void)m->GetName().GetLength();
  }
  return 0;
}
