// Names of the map's search locations made into search results: the input
// is UTF-16 (little-endian pairs); its first unit gives the location's kind
// and subtype, the rest is the name with its administrative part
// ("name [a; b; c]"). The landmark's name never holds the bracket part, and
// the address fields filled are the city, county, state and country ones,
// the street or place name, and the house number of a label that begins
// "<number>".
#include <vector>

#include "Engine/ApiImpl/MapLocationsSearchModel.h"
#include "SearchSys/inc/Location/SearchResults.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  if (size < 2 || size > 8192) return 0;
  std::vector<wchar> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i) units[i] = wchar(data[2 * i] | data[2 * i + 1] << 8);
  TLocationData item = TLocationData::Blank();
  item.SetType(uint8(units[0]));
  item.SetSubType(uint8(units[0] >> 8));
  item.name.Assign(tq7PWString(units.data() + 1, uint32(units.size() - 1)).GetString());
  item.SetPosition(152180, 4250630);
  for (int32 level : {-1, int32(units[0] >> 8)}) {
    CJSRLandmark l;
    search_results::FillLandmark(item, 5 | 20 << 8, l, 255, level);
    FUZZ_CHECK(l.GetQualifiedCoordinates().GetCoordinates().IsValid());
    const tq7Api::IString& name = l.GetName();
    for (int32 i = 0; i < name.GetLength(); ++i) FUZZ_CHECK(name.GetBuffer()[i] != 0);
    static const uint32 kFilled[] = {5, 6, 8, 9, 10, 11, 13, 14};
    for (uint32 f = 0; f < 19; ++f) {
      bool filled = false;
      for (uint32 k : kFilled) filled |= k == f;
      FUZZ_CHECK(filled || l.GetAddressInfo().GetField(f).GetLength() == 0);
    }
    const bool numbered = name.GetLength() > 0 && name.GetBuffer()[0] == u'<';
    FUZZ_CHECK(numbered || l.GetAddressInfo().GetField(6).GetLength() == 0);
  }
  return 0;
}
