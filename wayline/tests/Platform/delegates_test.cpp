/*
 * Binds methods and free functions to counted handles and checks the handles' lifetime, their
 * stored and passed arguments, and what is left when memory runs out. Handles copied from one
 * another share one call object, so the tests watch both use_count() and the memory manager's
 * usage. A return to the starting usage shows that the call and its stored arguments were given
 * back.
 */
#include <algorithm>
#include <array>
#include <thread>
#include <vector>

#include "Platform/DString.h"
#include "Platform/stl_bind.h"
#include "platform_fixture.h"

using testing_platform::FailingHeap;
using testing_platform::PlatformTest;

using DelegateTest = PlatformTest;

namespace {

struct Counter {
  int calls = 0;
  int last = 0;
  void Bump() { ++calls; }
  void Add(int a, int b) {
    ++calls;
    last = a + b;
  }
  int Times(int a, int b) { return a * b; }
  void Take(tq7PWString s) { last = int(s.GetLength()); }
};

int g_freeCalls = 0;
// Weighs both arguments so that a lost or swapped one shows: (4, true) adds 8, (3, false) adds 3.
void FreeBump(uint32 n, bool twice) { g_freeCalls += int(n) * (twice ? 2 : 1); }

}  // namespace

TEST_F(DelegateTest, LastReleaseDeletesTheBoundCallOnce) {
  Counter c;
  uint32 base = mm()->GetUsage();
  // Release the three handles in every order.
  std::array<int, 3> order = {0, 1, 2};
  // Starting from sorted order, next_permutation visits 3! = 6 orders and then returns false,
  // hence six calls at the end.
  do {
    auto* h0 = new tq7std::procedure<void>(&c, &Counter::Bump);
    auto* h1 = new tq7std::procedure<void>(*h0);
    auto* h2 = new tq7std::procedure<void>(*h1);
    EXPECT_EQ(3u, h0->use_count());
    tq7std::procedure<void>* hs[3] = {h0, h1, h2};
    // Usage must stay level while two handles go, so it has to be the shared call that is counted
    // here, not the handle objects.
    uint32 held = mm()->GetUsage();
    delete hs[order[0]];
    delete hs[order[1]];
    EXPECT_EQ(held, mm()->GetUsage());  // still alive
    (*hs[order[2]])();
    delete hs[order[2]];
    EXPECT_EQ(base, mm()->GetUsage());
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(6, c.calls);
}

TEST_F(DelegateTest, AssignmentAndSelfAssignmentKeepCounts) {
  Counter c;
  tq7std::procedure<void> a(&c, &Counter::Bump);
  // Assigning a handle to itself must not release the call before taking it again, since its count
  // of 1 would drop to zero.
  const tq7std::procedure<void>& itself = a;
  a = itself;
  EXPECT_EQ(1u, a.use_count());
  tq7std::procedure<void> b;
  EXPECT_TRUE(b.empty());
  EXPECT_EQ(nullptr, b.GetKey());
  b = a;
  EXPECT_EQ(2u, a.use_count());
  EXPECT_EQ(&c, b.GetKey());
  b = tq7std::procedure<void>();
  EXPECT_EQ(1u, a.use_count());
  b();  // an empty handle does nothing
  EXPECT_EQ(0, tq7std::procedure<int>()());
  EXPECT_EQ(0, c.calls);
}

TEST_F(DelegateTest, BoundArgumentsAreCopiedAndFreedWithTheCall) {
  Counter c;
  uint32 base = mm()->GetUsage();
  {
    tq7std::procedure<void> p;
    {
      tq7PWString text(u"twelve chars");
      // text dies at the inner brace, so the later p() works only if the call holds its own copy.
      p = tq7std::bind(&c, &Counter::Take, text);
    }
    p();
    EXPECT_EQ(12, c.last);
  }
  EXPECT_EQ(base, mm()->GetUsage());

  tq7std::procedure<void> add(&c, &Counter::Add, 2, 3);
  add();
  EXPECT_EQ(5, c.last);
  tq7std::procedure<int> times(&c, &Counter::Times, 6, 7);
  EXPECT_EQ(42, times());

  g_freeCalls = 0;
  tq7std::procedure<void> f(&FreeBump, 4u, true);
  // A free function has no target object, so the key is null.
  EXPECT_EQ(nullptr, f.GetKey());
  f();
  EXPECT_EQ(8, g_freeCalls);
}

TEST_F(DelegateTest, FunctionsReceiveTheirArgumentsAtInvocation) {
  Counter c;
  tq7std::function<void, int, int> add(&c, &Counter::Add);
  add(10, 5);
  EXPECT_EQ(15, c.last);
  tq7std::function<int, int, int> times(&c, &Counter::Times);
  tq7std::function<int, int, int> copy = times;
  EXPECT_EQ(2u, times.use_count());
  EXPECT_EQ(12, copy(3, 4));
  EXPECT_EQ(&c, copy.GetKey());
  tq7std::function<void, uint32, bool> fn(&FreeBump);
  g_freeCalls = 0;
  fn(3, false);
  EXPECT_EQ(3, g_freeCalls);
}

TEST_F(DelegateTest, AllocationFailureGivesAnEmptyHandle) {
  Counter c;
  uint32 base = mm()->GetUsage();
  for (int skip = 0; skip < 2; ++skip) {  // the call itself, then its counter
    FailingHeap::Install(1);
    // With 0 the first allocation fails; with 1 the first succeeds and the second fails, so the
    // first block must be given back for usage to equal base.
    FailingHeap::Skip() = skip;
    tq7std::procedure<void> p(&c, &Counter::Bump);
    FailingHeap::Remove();
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(nullptr, p.GetKey());
    EXPECT_EQ(base, mm()->GetUsage());
  }
}

TEST_F(DelegateTest, HandlesCopiedAndReleasedOnManyThreads) {
  Counter c;
  uint32 base = mm()->GetUsage();
  {
    tq7std::procedure<void> shared(&c, &Counter::Bump);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&shared] {
        for (int i = 0; i < 5000; ++i) {
          // Two shares are taken and dropped per pass, 80000 over the eight threads. One lost
          // update would leave a final count other than 1.
          tq7std::procedure<void> copy(shared);
          tq7std::procedure<void> other;
          other = copy;
        }
      });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(1u, shared.use_count());
  }
  EXPECT_EQ(base, mm()->GetUsage());
}
