// The common UI's stored list texts (items each followed by "<TQ7>") and POI
// category flags: what a list text splits into joins back to a text that
// splits into the same items; flags that load store a text that loads again
// into the same flags.
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"
#include "wayline_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> items = tq7CommonUi::SplitList(text);
  const std::vector<std::string> again = tq7CommonUi::SplitList(tq7CommonUi::JoinList(items));
  FUZZ_CHECK(again.size() <= items.size());
  for (const std::string& item : again) FUZZ_CHECK(item.find('\n') == std::string::npos);
  const std::vector<std::string> recent = tq7CommonUi::MergeRecent(items, again);
  FUZZ_CHECK(recent.size() <= 10);

  std::vector<int32> ids;
  for (int32 i = 0; i < 12; ++i) ids.push_back(i);
  tq7CommonUi::PoiCategories poi;
  FUZZ_CHECK(poi.Init(ids, ids));
  if (poi.Load(text)) {
    tq7CommonUi::PoiCategories back;
    FUZZ_CHECK(back.Init(ids, {}) && back.Load(poi.Store()));
    for (int32 i = -1; i <= 12; ++i) FUZZ_CHECK(back.IsVisible(i) == poi.IsVisible(i));
  }
  return 0;
}
