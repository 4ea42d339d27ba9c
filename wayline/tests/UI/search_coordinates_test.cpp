// The coordinates search form made and launched by its screen id: the
// launch's result is the form view factory's, the form joins the active
// views until they are cleaned, and its title and two groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/UI/SearchCoordinatesController.h"

namespace {

using mvc::ControllerLauncher;
using mvc::Displayable;
using mvc::SearchCoordinatesController;

struct Factory : mvc::IFormViewFactory {
  int32 CreateFormView(Displayable& c) override {
    forms.push_back(&c);
    return 7;
  }
  std::vector<Displayable*> forms;
};

class SearchCoordinatesTest : public testing_platform::PlatformTest {
 protected:
  void TearDown() override {
    // (The list forgets the displayables: they are deleted first.)
    while (Displayable* d = Displayable::getActiveViewAt(0)) delete d;
    Displayable::cleanActiveViewsList();
    ControllerLauncher::Instance().SetFormViewFactory(nullptr);
    testing_platform::PlatformTest::TearDown();
  }
};

TEST_F(SearchCoordinatesTest, ScreenSeventeenLaunchesTheFormThroughTheViewFactory) {
  Factory factory;
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  EXPECT_EQ(&launcher, &ControllerLauncher::Instance()) << "one launcher";
  launcher.SetFormViewFactory(&factory);
  EXPECT_EQ(0, launcher.CreateController(16)) << "no controller of that screen";
  EXPECT_EQ(0u, Displayable::getActiveViewsCount());
  EXPECT_EQ(7, launcher.CreateController(17));
  ASSERT_EQ(1u, factory.forms.size());
  ASSERT_EQ(1u, Displayable::getActiveViewsCount());
  EXPECT_EQ(factory.forms[0], Displayable::getActiveViewAt(0)) << "the form is an active view";
  auto* form = dynamic_cast<SearchCoordinatesController*>(factory.forms[0]);
  ASSERT_NE(nullptr, form);
  EXPECT_EQ(530, form->GetTitleText());
  ASSERT_EQ(2u, form->GetGroupCount());
  EXPECT_EQ("E.g. 24.42505, 24d25.500', N24d25'30''", std::string(form->GetGroup(0).hint));
  EXPECT_EQ(94, form->GetGroup(0).rowLabelText);
  EXPECT_EQ("E.g. 122.64457, 122d38.666', E122d38'40''", std::string(form->GetGroup(1).hint));
  EXPECT_EQ(95, form->GetGroup(1).rowLabelText);
  EXPECT_EQ(1, form->GetGroup(1).rowKind);
  // without a view factory the launch gives 0; the form is listed all the same
  launcher.SetFormViewFactory(nullptr);
  EXPECT_EQ(0, SearchCoordinatesController::Create());
  EXPECT_EQ(2u, Displayable::getActiveViewsCount());
  // Cleaning forgets the forms without deleting them.
  std::vector<Displayable*> listed{Displayable::getActiveViewAt(0), Displayable::getActiveViewAt(1)};
  Displayable::cleanActiveViewsList();
  EXPECT_EQ(0u, Displayable::getActiveViewsCount());
  for (Displayable* d : listed) {
    EXPECT_FALSE(Displayable::isValidDisplayable(d));
    delete d;
  }
}

}  // namespace
