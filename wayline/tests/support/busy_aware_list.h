// The database's most/least recently used list of elements of a type that
// has a busy flag: an element may be recycled when it is not busy; it counts
// how often the list asked.
#pragma once
#include "Platform/Database/mru_lru_list.h"

namespace wayline_test {

template <typename Item>
class BusyAwareList : public mru_lru_list<Item> {
 public:
  using mru_lru_list<Item>::mru_lru_list;
  int CanRecycle(Item* e) override {
    ++asked;
    return e->busy ? 0 : 1;
  }
  int asked = 0;
};

}  // namespace wayline_test
