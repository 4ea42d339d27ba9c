// The multiple-landmarks list that the common UI's notifications open for
// ShowMultipleLandmarks, on the engine started through the common UI: the
// places ordered by name, an empty list, no view, and a tap that shows the
// place on the map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/ui_views.h"

namespace {

using tq7ApiImpl::TStringImpl;
using wayline_test::ListScreensScope;

class MultipleLandmarksTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{40, u"Places"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    scope.reset(new ListScreensScope());
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    if (scope) {
      scope->CloseOpenViews();
      timer.Tick(5);
    }
    scope.reset();
    CommonUiHost::TearDown();
  }
  // The notifications' call with these places.
  void Show(const std::vector<const char*>& names) {
    tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark> list;
    double lat = 42.50;
    for (const char* n : names) {
      CJSRLandmark l;
      l.SetName(TStringImpl(n));
      l.SetPosition(lat, 1.52);
      lat += 0.01;
      list.Add(l);
    }
    notifications.ShowMultipleLandmarks(&list);
  }
  std::unique_ptr<ListScreensScope> scope;
  // The engine's UI listener (the top-level controller does not own it yet).
  CTQ7CommonUiNotifications notifications;
};

// The places by name whatever their case; the rows keep their own copies
// (the list is gone when they are read); a tap shows the place's details.
TEST_F(MultipleLandmarksTest, ThePlacesAreListedByNameAndATapShowsOne) {
  Show({"b", "A", "c"});
  ASSERT_FALSE(HasFatalFailure());
  wayline_test::RecordingListView* v = scope->factory.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("Places", v->title);
  ASSERT_EQ(1u, v->chapters.size());
  std::vector<std::string> texts;
  for (const auto& r : v->chapters[0].rows) texts.push_back(r.text);
  EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), texts);
  EXPECT_FALSE(v->data->supportsFiltering());
  const int pops = scope->factory.popsToMap;
  v->Tap(0, 1);
  EXPECT_EQ(0, v->closeRequests) << "the list stays";
  // Shown on the map: back to the map, the place's bubble.
  EXPECT_EQ(pops + 1, scope->factory.popsToMap);
  const TStoredLandmark& shown = CNavInstructionsRenderer::GetInstance()->GetBubblePlace();
  EXPECT_EQ("b", std::string(tq7PAString(shown.name.GetString()).GetString()));
  EXPECT_NEAR(42.50, shown.latitude, 1e-9);
}

// An empty list: one empty chapter under the title; without a view nothing
// stays behind.
TEST_F(MultipleLandmarksTest, AnEmptyListAndNoView) {
  Show({});
  ASSERT_FALSE(HasFatalFailure());
  wayline_test::RecordingListView* v = scope->factory.Last();
  ASSERT_NE(nullptr, v);
  v->Read();
  EXPECT_EQ("Places", v->title);
  ASSERT_EQ(1u, v->chapters.size());
  EXPECT_TRUE(v->chapters[0].rows.empty());
  v->Close();
  timer.Tick(5);
  const uint32 live = mvc::Displayable::getActiveViewsCount();
  scope->factory.refuse = true;
  Show({"a"});
  EXPECT_EQ(live, mvc::Displayable::getActiveViewsCount());
}

}  // namespace
