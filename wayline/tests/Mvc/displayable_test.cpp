// Displayables on the platform's timer service: the sorted list of live
// displayables, parent and child links, destruction on the next tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "mvc_fixture.h"
#include "support/plain_screen.h"

namespace {

using mvc::Displayable;
using wayline_test::PlainScreen;

// Checks the bookkeeping that lets code ask whether a displayable pointer still refers to a live
// object. Screens enter the list when they are constructed and leave it when they are destroyed,
// and the tests follow this through the active count, the look-up and the log. Asynchronous
// destruction is driven by hand with Tick, so the state before and after the tick can both be
// seen. The list is emptied after each test, before the base fixture goes.
class DisplayableTest : public mvc_test::MvcTest {
 protected:
  void TearDown() override {
    Displayable::cleanActiveViewsList();
    mvc_test::MvcTest::TearDown();
  }
};

TEST_F(DisplayableTest, LiveDisplayablesAreValidInAscendingOrderOnce) {
  EXPECT_FALSE(Displayable::isValidDisplayable(nullptr));
  EXPECT_EQ(0, log->Count("isValidDisplayable"));
  std::vector<std::unique_ptr<PlainScreen>> screens;
  for (int i = 0; i < 20; ++i) screens.emplace_back(new PlainScreen());
  EXPECT_EQ(20u, Displayable::getActiveViewsCount());
  // Added again: one entry each.
  for (auto& s : screens) Displayable::addDisplayableToActiveViewsList(s.get());
  EXPECT_EQ(20u, Displayable::getActiveViewsCount());
  for (auto& s : screens) EXPECT_TRUE(Displayable::isValidDisplayable(s.get()));
  // Twenty look-ups make twenty lines; the null pointer asked about at the start left none.
  EXPECT_EQ(20, log->Count("mvc::Displayable::isValidDisplayable(): view 0x"));
  // Kept as an address to look up after erase has deleted the screen; it must not be dereferenced
  // then.
  PlainScreen* gone = screens[7].get();
  screens.erase(screens.begin() + 7);
  EXPECT_FALSE(Displayable::isValidDisplayable(gone));
  EXPECT_EQ(1, log->Count("is invalid"));
  EXPECT_EQ(1, log->Count("was removed from list"));
  EXPECT_EQ(1, log->Count("activeViews.size = 19"));
  // Both an append and an insert happened (the addresses are not in order).
  EXPECT_GE(log->Count("addDisplayableToActiveViewsList(): append view"), 1);
}

TEST_F(DisplayableTest, AsyncDestroyTwiceDestroysOnceOnTheNextTick) {
  int destroyed = 0;
  PlainScreen* s = new PlainScreen(nullptr, &destroyed);
  s->asyncDestroy();
  s->asyncDestroy();
  EXPECT_EQ(1, log->Count("mvc::Displayable::asyncDestroy(): m_asyncOp = EDestroy!"));
  EXPECT_EQ(0, destroyed);
  EXPECT_TRUE(Displayable::isValidDisplayable(s));
  Tick(1);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(1, log->Count("~~~:Displayable::TimerEvent destrouy"));
  EXPECT_FALSE(Displayable::isValidDisplayable(s));
  // More ticks would show a timer event left over from the second request as another destruction.
  Tick(5);
  EXPECT_EQ(1, destroyed);
}

TEST_F(DisplayableTest, ATimerEventWithoutAPendingDestroyDestroysNothing) {
  int destroyed = 0;
  PlainScreen* s = new PlainScreen(nullptr, &destroyed);
  s->TimerEvent();
  EXPECT_EQ(1, log->Count("~~~:Displayable::TimerEvent assert(false)"));
  EXPECT_EQ(0, destroyed);
  EXPECT_TRUE(Displayable::isValidDisplayable(s));
  // The stray event left the screen alive, so the test still owns it.
  delete s;
}

TEST_F(DisplayableTest, AScreenOpenedWhileItsSiblingDiesKeepsTheLinks) {
  int destroyed = 0;
  PlainScreen a;
  PlainScreen* b = new PlainScreen(&a, &destroyed);
  EXPECT_EQ(b, a.getChild());
  EXPECT_EQ(&a, b->getParent());
  b->asyncDestroy();
  // Opening c under the same parent takes the child link from b while b waits for its tick. With
  // b's parent already null, b's later destruction cannot clear the link from a to c.
  PlainScreen c(&a);
  EXPECT_EQ(&a, c.getParent());
  EXPECT_EQ(&c, a.getChild());
  EXPECT_EQ(nullptr, b->getParent());
  Tick(1);
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(&c, a.getChild());
  EXPECT_EQ(&a, c.getParent());
}

TEST_F(DisplayableTest, DestroyingAParentClearsTheChildsLink) {
  PlainScreen* parent = new PlainScreen();
  PlainScreen child(parent);
  delete parent;
  EXPECT_EQ(nullptr, child.getParent());
  // Detaching a screen that has no parent left must change nothing.
  child.detachFromParent();
  EXPECT_EQ(nullptr, child.getParent());
  // setParent and setChild keep the links two-way.
  PlainScreen p, first(&p);
  PlainScreen second;
  // A parent has one child link, so taking it for second also clears the parent of first.
  second.setParent(&p);
  EXPECT_EQ(&second, p.getChild());
  EXPECT_EQ(nullptr, first.getParent());
  second.setParent(nullptr);
  EXPECT_EQ(nullptr, p.getChild());
  p.setChild(&first);
  // Repeats a link that already exists, which must not break it.
  first.setParent(&p);
  p.setChild(&second);
  EXPECT_EQ(nullptr, first.getParent());
  EXPECT_EQ(&second, p.getChild());
}

TEST_F(DisplayableTest, AfterCleaningNothingIsValid) {
  int destroyed = 0;
  PlainScreen* a = new PlainScreen(nullptr, &destroyed);
  PlainScreen* b = new PlainScreen(a, &destroyed);
  // Emptying the list destroys no screens, so both are still deleted through destroy below.
  Displayable::cleanActiveViewsList();
  EXPECT_EQ(1, log->Count("mvc::Displayable::cleanActiveViewsList(): activeViews.size() = 2"));
  EXPECT_FALSE(Displayable::isValidDisplayable(a));
  EXPECT_FALSE(Displayable::isValidDisplayable(b));
  b->destroy();
  EXPECT_EQ(1, log->Count("was not found in list"));
  EXPECT_EQ(1, log->Count("activeViews.size = 0"));
  // The parent was not valid either: its child link was left alone.
  EXPECT_EQ(b, a->getChild());
  a->destroy();
  EXPECT_EQ(2, destroyed);
}

}  // namespace
