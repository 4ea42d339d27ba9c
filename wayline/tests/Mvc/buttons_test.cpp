// Buttons of the button bars and the busy indicator on the timer service.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Engine/TQ7CommonUi/mvc/GenericButtons.h"
#include "Engine/TQ7CommonUi/mvc/IconPixels.h"
#include "Engine/TQ7CommonUi/mvc/Views.h"
#include "mvc_fixture.h"
#include "support/generated_icons.h"
#include "support/ui_views.h"

namespace {

using mvc::IGenericButton;
using mvc::IGenericButtonsArray;

// These tests pin down when buttons report a change, which icon a button hands out, how a button
// array selects and removes, and when the busy indicator reaches its view. Time passes only where
// a test calls Tick, so the delays are checked to the millisecond. Icon pixels fetched by the
// buttons are released in BeforeShutdown.
class ButtonsTest : public mvc_test::MvcTest {
 protected:
  void BeforeShutdown() override { ReleaseIconPixels(); }
};

TEST_F(ButtonsTest, AButtonRecordsItsChanges) {
  tq7ApiImpl::TStringImpl label("Cafe"), accented(u"Caf\u00e9"), upper("CAFE");
  std::unique_ptr<IGenericButton> b(mvc::createGenericButton(label, 10, 11));
  EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(b->isSelected());
  EXPECT_FALSE(b->takeChanged());
  b->setEnabled(false);
  EXPECT_TRUE(b->takeChanged());
  // Reading the flag also clears it, so a second read without a new change gives false.
  EXPECT_FALSE(b->takeChanged());
  b->setEnabled(false);
  EXPECT_FALSE(b->takeChanged());
  // The stored ids clear a pending change.
  b->setSelected(true);
  b->setIcons(10, 11);
  EXPECT_FALSE(b->takeChanged());
  // One differing id is enough: 12 replaces 11 while the first id stays 10.
  b->setIcons(10, 12);
  EXPECT_TRUE(b->takeChanged());
  // A change of accents or case alone is a new label.
  b->setLabel(label);
  EXPECT_FALSE(b->takeChanged());
  b->setLabel(accented);
  EXPECT_TRUE(b->takeChanged());
  EXPECT_EQ(std::u16string(u"Caf\u00e9"), std::u16string(b->getLabel()->GetBuffer()));
  b->setLabel(upper);
  EXPECT_TRUE(b->takeChanged());
}

TEST_F(ButtonsTest, TheButtonIconIsTheSelectedOneWhileSelected) {
  wayline_test::GeneratedIcons icons({22150, 22151});
  ASSERT_TRUE(icons.ok);
  tq7ApiImpl::TStringImpl empty;
  std::unique_ptr<IGenericButton> b(mvc::createGenericButton(empty, 22150, 22151));
  uint32* normal = b->getIcon(8, 8);
  ASSERT_NE(nullptr, normal);
  // An 8 by 8 icon has 64 pixels, so index 63 is the last one and shows that the icon is filled to
  // its end.
  EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22150), normal[63]);
  b->setSelected(true);
  uint32* selected = b->getIcon(8, 8);
  ASSERT_NE(nullptr, selected);
  EXPECT_EQ(wayline_test::GeneratedIcons::PixelOf(22151), selected[0]);
  // The button is still selected, so the missing selected icon gives null; it does not fall back
  // to 22150.
  b->setIcons(22150, -1);
  EXPECT_EQ(nullptr, b->getIcon(8, 8));
  b->setIcons(999, 999);
  EXPECT_EQ(nullptr, b->getIcon(8, 8));
}

TEST_F(ButtonsTest, TheArraySelectsAndRemoves) {
  std::unique_ptr<IGenericButtonsArray> bar(mvc::createGenericButtonsArray());
  EXPECT_FALSE(bar->hasUniqueSelection());
  tq7ApiImpl::TStringImpl l0("0"), l1("1"), l2("2");
  bar->addButton(mvc::createGenericButton(l0, -1, -1));
  bar->addButton(mvc::createGenericButton(l1, -1, -1));
  bar->addButton(mvc::createGenericButton(l2, -1, -1));
  // Index -1 selects every button instead of none.
  bar->setUniqueSelectionIndex(-1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(bar->getButtonAt(i)->isSelected()) << i;
  bar->setUniqueSelectionIndex(1);
  EXPECT_TRUE(bar->hasUniqueSelection());
  EXPECT_EQ(1, bar->getUniqueSelectionIndex());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i == 1, bar->getButtonAt(i)->isSelected()) << i;
  // With three buttons the valid indices are 0 to 2; -1 and 3 lie just outside and must leave the
  // array as it is.
  bar->removeButtonAt(-1);
  bar->removeButtonAt(3);
  // It carries the same label as the first button, so the count staying at 3 shows that removal
  // goes by the object and not by its text.
  std::unique_ptr<IGenericButton> stranger(mvc::createGenericButton(l0, -1, -1));
  bar->removeButton(stranger.get());
  EXPECT_EQ(3, bar->getCount());
  bar->removeButton(bar->getButtonAt(0));
  EXPECT_EQ(2, bar->getCount());
  EXPECT_EQ(u'1', bar->getButtonAt(0)->getLabel()->GetBuffer()[0]);
  EXPECT_FALSE(bar->takeChanged());
}

TEST_F(ButtonsTest, TheBusyIndicatorShowsOnlyAfterItsDelay) {
  wayline_test::BusyCountingView view;
  std::unique_ptr<BusyIndicatorControllerImpl> busy(
      static_cast<BusyIndicatorControllerImpl*>(createBusyIndicatorController(&view)));
  EXPECT_EQ(1000u, busy->getDelay());
  // Shown and hidden within a second: never shown.
  busy->show();
  busy->show();
  EXPECT_TRUE(busy->isWaiting());
  Tick(999);
  busy->hide();
  EXPECT_FALSE(busy->isWaiting());
  // Runs well past the moment the first show would have fallen due, which would expose a timer
  // that outlived hide.
  Tick(2000);
  EXPECT_EQ(0, view.shows);
  EXPECT_EQ(0, view.hides);
  // Waited out: shown once.
  busy->show();
  Tick(1000);
  EXPECT_EQ(1, view.shows);
  EXPECT_TRUE(busy->isShown());
  // A restart while shown withdraws it until the next hide and show.
  busy->restartDelay();
  EXPECT_EQ(1, view.hides);
  EXPECT_TRUE(busy->isShowRequested());
  // The earlier request still stands, so this show starts no new wait, even over 3000 ms.
  busy->show();
  Tick(3000);
  EXPECT_EQ(1, view.shows);
  busy->hide();
  EXPECT_EQ(1, view.hides);
  busy->show();
  Tick(1000);
  EXPECT_EQ(2, view.shows);
  busy->hide();
  EXPECT_EQ(2, view.hides);
  // A restart while waiting postpones by a full delay.
  busy->show();
  Tick(600);
  busy->restartDelay();
  // Now 1200 ms have passed since show but only 600 since the restart; the next 400 complete the
  // full 1000.
  Tick(600);
  EXPECT_EQ(2, view.shows);
  Tick(400);
  EXPECT_EQ(3, view.shows);
  busy->hide();
}

TEST_F(ButtonsTest, ShortDelaysAndTheGlobalIndicator) {
  wayline_test::RecordingViewFactory factory;
  mvc::SetViewFactory(&factory);
  BusyIndicatorController* busy = createBusyIndicatorController(nullptr);
  // Delay 0: at once, no timer.
  busy->setDelay(0);
  busy->show();
  EXPECT_EQ(1, factory.busyShows);
  busy->hide();
  EXPECT_EQ(1, factory.busyHides);
  // Below 100 ms a restart only records the time.
  busy->setDelay(50);
  busy->show();
  Tick(20);
  auto* impl = static_cast<BusyIndicatorControllerImpl*>(busy);
  const int64 before = impl->getLastRestart().GetValue();
  busy->restartDelay();
  EXPECT_GE(impl->getLastRestart().GetValue(), before);
  // 20 and 30 make the 50 ms counted from show; a postponed delay would have ended only at 70.
  Tick(30);
  EXPECT_EQ(2, factory.busyShows);
  busy->restartDelay();
  EXPECT_TRUE(impl->isShown());
  BusyIndicatorController::release(busy);
  BusyIndicatorController::release(nullptr);
  // The factory is local to this test, so the global pointer must be cleared before it goes out of
  // scope.
  mvc::SetViewFactory(nullptr);
}

}  // namespace
