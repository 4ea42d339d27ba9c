// A least-recently-used cache of entries with an id that never evicts the
// entries holding the pinned id, as a cache whose entries are still drawn
// keeps them.
#pragma once
#include "Platform/stl/lru_data_cache.h"

namespace wayline_test {

template <typename Entry>
class PinnedIdCache : public tq7std_ex::data_cache<Entry, 1, uint32> {
 public:
  PinnedIdCache(uint32 capacity, int32 mode, float ratio, int32 pinnedId)
      : tq7std_ex::data_cache<Entry, 1, uint32>(capacity, mode, ratio), m_pinned(pinnedId) {}
  bool CanEvict(const Entry& e) override { return e.id != m_pinned; }

 private:
  int32 m_pinned;
};

}  // namespace wayline_test
