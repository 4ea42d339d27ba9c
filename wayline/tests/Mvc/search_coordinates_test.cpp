// The coordinates form of screen 17 on the engine started through the
// common UI: its title, rows and fixed footers, the typed texts checked by
// the common UI's coordinate parser, and the submit that shows the point on
// the map or tells that the pair is not complete.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"
#include "Engine/TQ7CommonUi/mvc/Value.h"
#include "Engine/TQ7CommonUi/mvc/menu/MenuController.h"
#include "Engine/TQ7CommonUi/mvc/search/SearchCoordinates.h"
#include "support/ui_views.h"
#include "support/common_ui_host.h"

namespace {

using wayline_test::UiText;

class SearchCoordinatesTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{530, u"Coordinates"}, {94, u"Latitude"}, {95, u"Longitude"}, {531, u"Not a position"}});
    ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
    ASSERT_EQ(0, StartCommonUi());
    // (The screen controller outlives each test: no bubble of an earlier
    // test's place stays shown.)
    CNavInstructionsRenderer::GetInstance()->HideBubble(true);
    mvc::SetViewFactory(&views);
    mvc::RegisterMenuScreens();
  }
  void TearDown() override {
    for (auto& f : views.forms)
      if (!f->released && f->delegate) f->delegate->notifyCloseView();
    timer.Tick(5);
    views.DestroyOpenDialogs();
    mvc::SetViewFactory(nullptr);
    CommonUiHost::TearDown();
  }
  // The form opened through the launcher.
  mvc::GenericFormViewData* Open() {
    const size_t before = views.forms.size();
    EXPECT_EQ(1, mvc::ControllerLauncher::Instance().CreateController(17));
    if (views.forms.size() != before + 1) return nullptr;
    delegate = views.forms.back()->delegate;
    return views.formData.back();
  }
  bool Allowed(int32 g, const char16_t* text) {
    mvc::CValue v(text);
    return delegate->checkIsValueAllowed(g, 0, &v);
  }
  void Type(int32 g, const char16_t* text) {
    mvc::CValue v(text);
    delegate->didChangeValue(g, 0, &v);
  }
  mvc::GenericFormViewDelegate* delegate = nullptr;
  wayline_test::RecordingViewFactory views;
};

TEST_F(SearchCoordinatesTest, TheFormShowsItsTwoRowsWithTheFixedFooters) {
  mvc::GenericFormViewData* d = Open();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ("Coordinates", UiText(d->getTitle()));
  ASSERT_EQ(2, d->getGroupsCount());
  EXPECT_EQ("E.g. 24.42505, 24d25.500', N24d25'30''", UiText(d->getGroupFooter(0)));
  EXPECT_EQ("E.g. 122.64457, 122d38.666', E122d38'40''", UiText(d->getGroupFooter(1)));
  EXPECT_EQ("Latitude", UiText(d->getLabel(0, 0)));
  EXPECT_EQ("Longitude", UiText(d->getLabel(1, 0)));
  EXPECT_EQ("", UiText(d->getValue(0, 0)->getValueAsString()));
  EXPECT_TRUE(d->isRowEnabled(1, 0));
  EXPECT_EQ(5, d->getKeyboardType(0, 0));
  EXPECT_EQ(5, d->getKeyboardType(1, 0));
}

// The launcher answers what the form's display did: a UI that cannot make
// the form's view gets 0 from the screen, and the form does not stay open.
TEST_F(SearchCoordinatesTest, TheScreenAnswersWhetherTheFormViewWasMade) {
  views.makeForms = false;
  const uint32 before = mvc::Displayable::getActiveViewsCount();
  EXPECT_EQ(0, mvc::ControllerLauncher::Instance().CreateController(17));
  timer.Tick(5);
  EXPECT_EQ(before, mvc::Displayable::getActiveViewsCount());
  views.makeForms = true;
  EXPECT_NE(nullptr, Open());
}

// The parser decides what may be typed: out of range refused, an
// incomplete number accepted.
TEST_F(SearchCoordinatesTest, TheTypedTextsAreCheckedByTheParser) {
  ASSERT_NE(nullptr, Open());
  struct Case {
    int32 group;
    const char16_t* text;
    bool allowed;
  } cases[] = {{0, u"45.5", true}, {0, u"91", false}, {0, u"45.", true}, {0, u"-90", true},
               {1, u"12.25", true}, {1, u"181", false}, {1, u"179.9", true}, {1, u"x", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.group) + " " + std::string(tq7PAString(k.text).GetString()));
    EXPECT_EQ(k.allowed, Allowed(k.group, k.text));
  }
}

// A complete pair is shown on the map (the form stays open); an incomplete
// or empty one gives the message and shows nothing.
TEST_F(SearchCoordinatesTest, TheSubmitShowsThePointOrTellsItIsIncomplete) {
  ASSERT_NE(nullptr, Open());
  CNavInstructionsRenderer* r = CNavInstructionsRenderer::GetInstance();
  // (The controller outlives each case: a bubble an earlier case showed goes.)
  r->CloseOverlay(0);
  delegate->notifySubmitButtonPressed();
  ASSERT_EQ(std::vector<std::string>{"Not a position"}, views.messages) << "both empty";
  Type(0, u"45.");
  Type(1, u"12.25");
  delegate->notifySubmitButtonPressed();
  EXPECT_EQ(2u, views.messages.size()) << "an incomplete latitude";
  EXPECT_FALSE(r->IsBubbleShown(0));
  Type(0, u"45.5");
  delegate->notifySubmitButtonPressed();
  EXPECT_EQ(2u, views.messages.size());
  EXPECT_NEAR(45.5, r->GetBubblePlace().latitude, 1e-9);
  EXPECT_NEAR(12.25, r->GetBubblePlace().longitude, 1e-9);
  EXPECT_EQ(0, views.forms.back()->closeRequests) << "the form stays open";
}

}  // namespace
