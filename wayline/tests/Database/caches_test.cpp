// The node cache ring and the chain cache of list cells.
#include "db_fixture.h"
#include "support/busy_aware_list.h"

namespace db_test {
namespace {

struct Item {
  int id;
  bool busy;
};

using CountingList = wayline_test::BusyAwareList<Item>;

class Caches : public DatabaseTest {};

TEST_F(Caches, ByteBudgetSizesTheRingWithASpare) {
  const uint32 s = sizeof(mru_lru_list<Item>::Element);
  CountingList list(10 * s + s / 2, false);
  EXPECT_EQ(11u, list.capacity());  // 1 + B / s
  EXPECT_EQ(12u, list.size());      // and the spare
  // The least recently used element is the one created second-last; the
  // spare (created last) is never handed out.
  EXPECT_EQ(list.at(10), list.GetFree());
  EXPECT_EQ(list.at(11), list.spare());
  // Never shrinks; a count of 0 empties it.
  EXPECT_EQ(1, list.SetCapacity(3, true));
  EXPECT_EQ(12u, list.size());
  EXPECT_EQ(1, list.SetCapacity(0, true));
  EXPECT_EQ(0u, list.size());
  EXPECT_EQ(nullptr, list.head());
}

TEST_F(Caches, RecyclingTestsAtMostTenThenGrowsByTheStep) {
  for (uint32 cap : {4u, 30u}) {
    CountingList list(cap, true);
    for (uint32 i = 0; i < list.size(); ++i) *list.at(i) = Item{int(i), true};
    Item* spare = list.spare();
    Item* fresh = list.GetFree();
    EXPECT_EQ(int(std::min(cap, 10u)), list.asked) << cap;
    EXPECT_EQ(cap + 10, list.capacity());
    ASSERT_NE(nullptr, fresh);
    EXPECT_FALSE(fresh->busy);
    EXPECT_NE(spare, list.spare());
    EXPECT_NE(fresh, list.spare());
    // The fresh elements sit at the least recently used end.
    list.asked = 0;
    EXPECT_EQ(fresh, list.GetFree());
    EXPECT_EQ(1, list.asked);
  }
}

TEST_F(Caches, MoveToFrontReordersTheCandidates) {
  CountingList list(5, true);
  for (uint32 i = 0; i < list.size(); ++i) *list.at(i) = Item{int(i), false};
  Item* head = list.head();
  list.MoveToFront(head);
  EXPECT_EQ(head, list.head());
  Item* lru = list.GetFree();
  Item* next = list.prev_of(lru);
  list.MoveToFront(lru);
  EXPECT_EQ(lru, list.head());
  EXPECT_EQ(next, list.GetFree());
  list.MoveToBack(lru);
  EXPECT_EQ(lru, list.GetFree());
}

TEST_F(Caches, ChainCacheGrowsByItsStepAndTakesListsBackWhole) {
  ChainCache<int32> cache(128);
  ASSERT_EQ(1, cache.Grow(1));
  EXPECT_EQ(128u, cache.size());
  EXPECT_EQ(128u, cache.free_size());

  ChainCache<int32>::Cell* one = nullptr;
  ChainCache<int32>::Cell* three = nullptr;
  cache.Append(one, cache.Take());
  for (int v : {10, 20, 30}) {
    ChainCache<int32>::Cell* c = cache.Take();
    c->value = v;
    cache.Append(three, c);
  }
  EXPECT_EQ(124u, cache.free_size());
  EXPECT_EQ(3u, cache.Count(three));
  EXPECT_EQ(30, ChainCache<int32>::Last(three)->value);
  cache.GiveList(one, 1);
  cache.GiveList(three, 3);
  EXPECT_EQ(cache.size(), cache.free_size());
  // The last list returned is on top, in its own order.
  ChainCache<int32>::Cell* top = cache.free_head();
  EXPECT_EQ(10, top->value);
  EXPECT_EQ(20, top->next->value);
  EXPECT_EQ(30, top->next->next->value);

  // Removing cells from the middle, the front and the back of a list.
  ChainCache<int32>::Cell* list = nullptr;
  std::vector<ChainCache<int32>::Cell*> cells;
  for (int v = 0; v < 5; ++v) {
    cells.push_back(cache.Take());
    cells.back()->value = v;
    cache.Append(list, cells.back());
  }
  cache.Remove(list, cells[2]);
  cache.Remove(list, cells[0]);
  cache.Remove(list, cells[4]);
  std::vector<int> left;
  for (auto* c = list; c; c = cache.Next(c)) left.push_back(c->value);
  EXPECT_EQ((std::vector<int>{1, 3}), left);
  EXPECT_EQ(3, ChainCache<int32>::Last(list)->value);
  cache.GiveList(list, 0);
  EXPECT_EQ(cache.size(), cache.free_size());

  // A pool that would grow by one cell at a time is reported.
  ChainCache<int32> tiny(1);
  EXPECT_EQ(1, tiny.Grow(1));
  EXPECT_EQ(1, log->Count("nobjs > 1"));
}

}  // namespace
}  // namespace db_test
