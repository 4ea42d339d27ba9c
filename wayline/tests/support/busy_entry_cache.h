// A data cache of entries that a holder may mark busy: a busy entry is not
// taken for another key, as a cache whose entries are still in use keeps
// them.
#pragma once
#include "Platform/stl/data_cache.h"

namespace wayline_test {

struct BusyEntry {
  int value = 0;
  bool busy = false;
};
class BusyEntryCache : public tq7std::data_cache<BusyEntry> {
 protected:
  bool CanReuse(const BusyEntry& s) override { return !s.busy; }
};

}  // namespace wayline_test
