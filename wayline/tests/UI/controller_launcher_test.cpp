// The launcher's screens by screen id: a registered maker's answer, 0 for a
// screen without one, ids outside 0..63 ignored, a null maker forgetting; a
// screen without a maker opened as the list screen of that feature.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/TQ7CommonUi/mvc/ControllerLauncher.h"

namespace {

using mvc::ControllerLauncher;

std::vector<int32> g_made;
int32 Maker(int32 id) {
  g_made.push_back(id);
  return 7;
}

TEST(ControllerLauncherTest, ScreensAreMadeByTheirRegisteredMakers) {
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  EXPECT_EQ(&launcher, &ControllerLauncher::Instance()) << "one launcher";
  g_made.clear();
  EXPECT_EQ(0, launcher.CreateController(40)) << "no maker";
  launcher.SetScreenMaker(40, &Maker);
  launcher.SetScreenMaker(64, &Maker);
  launcher.SetScreenMaker(-1, &Maker);
  EXPECT_EQ(7, launcher.CreateController(40));
  EXPECT_EQ(0, launcher.CreateController(64));
  EXPECT_EQ(0, launcher.CreateController(-1));
  EXPECT_EQ(std::vector<int32>{40}, g_made);
  launcher.SetScreenMaker(40, nullptr);
  EXPECT_EQ(0, launcher.CreateController(40));
  EXPECT_EQ(std::vector<int32>{40}, g_made);
}

std::vector<int32> g_features;
void Opener(int32 feature) { g_features.push_back(feature); }

TEST(ControllerLauncherTest, AScreenWithoutAMakerIsItsFeaturesListScreen) {
  ControllerLauncher& launcher = ControllerLauncher::Instance();
  g_made.clear();
  g_features.clear();
  launcher.SetFeatureOpener(&Opener);
  launcher.SetScreenMaker(41, &Maker);
  EXPECT_EQ(0, launcher.CreateController(8)) << "the main menu, feature 8";
  EXPECT_EQ(7, launcher.CreateController(41));
  EXPECT_EQ(std::vector<int32>{8}, g_features);
  EXPECT_EQ(std::vector<int32>{41}, g_made);
  launcher.SetScreenMaker(41, nullptr);
  launcher.SetFeatureOpener(nullptr);
  EXPECT_EQ(0, launcher.CreateController(8));
  EXPECT_EQ(std::vector<int32>{8}, g_features);
}

}  // namespace
