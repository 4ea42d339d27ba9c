// Signpost texts of the map: the input is UTF-16 (little-endian pairs); its
// first unit gives how many of the following units are the phoneme text,
// the rest is the sign text. Both are parsed into a signpost record, and
// the route-number flags of the record are composed against no road
// numbers and against shield 3.
#include <cstring>
#include <vector>

#include "SearchSys/inc/Routing/PRRouting.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WaylinePlatform();
  static CRoutingEngine* engine = CRoutingEngine::Create();
  if (size < 2 || size > 8192) return 0;
  std::vector<wchar> units(size / 2);
  for (size_t i = 0; i < units.size(); ++i) units[i] = wchar(data[2 * i] | data[2 * i + 1] << 8);
  size_t split = units[0] % units.size();
  if (split == 0) split = 1;
  tq7PWString phonemes(units.data() + 1, uint32(split - 1));
  tq7PWString sign(units.data() + split, uint32(units.size() - split));

  CSignDetailRecord record;
  engine->ParseSignpostInformation(phonemes, sign, record);
  for (uint32 i = 0; i < record.arrItems.size(); ++i) {
    const TSignDetailItem& it = record.arrItems[i];
    FUZZ_CHECK(it.nIndex == uint8(i));
    FUZZ_CHECK(it.nShieldLevel <= 1);
    FUZZ_CHECK(it.nPictogram <= 255);
    FUZZ_CHECK(it.nType <= 15 && it.nConnection <= 3);
    FUZZ_CHECK(it.nType != TSignDetailItem::eRouteNumber || it.nShieldType <= 9);
  }
  FUZZ_CHECK((record.nColor1 & 0xFF000000u) == 0xFF000000u);
  FUZZ_CHECK(record.wszText.GetLength() > 0 && record.wszText[record.wszText.GetLength() - 1] == u'.');

  tq7std::vector<CRoadInfoRecord> numbers;
  tq7PWString text(sign), joined;
  engine->ComposeSignRouteFlags(text, joined, record, numbers);
  CRoadInfoRecord road;
  road.m_nOrder = 3;
  numbers.push_back(road);
  engine->ComposeSignRouteFlags(text, joined, record, numbers);
  // The sign text with its flags parses again.
  engine->ParseSignpostInformation(phonemes, text, record);
  return 0;
}
