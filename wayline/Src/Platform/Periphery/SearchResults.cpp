/*
 * Thins the result list to one item per run of equal names, noting the surplus indices first and
 * erasing them afterwards.
 */
#include "Platform/Periphery/SearchResults.h"

#include "Platform/StrOps.h"
#include "Platform/stl/vector.h"

void CSearchResults::RemoveDuplicates() {
  const uint32 n = results.size();
  tq7std::vector<uint32> removals;
  uint32 i = 0;
  while (i + 1 < n) {
    TLocationData& first = results[i];
    uint32 j = i + 1;
    for (; j < n; ++j) {
      TLocationData& item = results[j];
      if (TQ7StrCmp(first.name.GetString(), item.name.GetString()) != 0) break;
      if (item.order < first.order && !first.Keep()) first = item;
      removals.push_back(j);
    }
    i = j;
  }
  // Erasing from the highest index down keeps the smaller noted indices valid.
  for (uint32 k = removals.size(); k-- > 0;) results.erase(removals[k]);
}
