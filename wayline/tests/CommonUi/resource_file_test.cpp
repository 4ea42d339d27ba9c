// Resource files named by the settings, looked for in two data roots on disk.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiResourceFile.h"

using namespace tq7CommonUi;
namespace fs = std::filesystem;

namespace {

// Builds a small tree of one-byte files under two roots, so that every lookup is answered by the
// real disk. No file is put under both roots, so the root in a result shows where it was found.
class ResourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's tree, and
    // clearing it first drops what an aborted run left behind.
    base = fs::temp_directory_path() / ("commonui_res_" + std::to_string(::getpid()));
    fs::remove_all(base);
    // Both roots end in "/" because the paths below are appended to them directly.
    roots.type0 = (base / "res0").string() + "/";
    roots.type1 = (base / "res1").string() + "/";
    Touch(roots.type1 + "Data/ColorSchemes/Dusk.lgd");
    Touch(roots.type0 + "Data/ColorSchemes/Dawn.lgd");
    Touch(roots.type0 + "Data/Sounds/speed_camera.mp3");
    // This file really exists beside the roots, so a name climbing three folders up to it must be
    // refused for the climb and not for a missing file.
    Touch((base / "outside.lgd").string());
  }
  void TearDown() override { fs::remove_all(base); }
  static void Touch(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path).put('x');
  }
  // The name is input and result at once: the full path after success, empty after a failure. A
  // directory of the right name does not count as found.
  bool Resolve(std::string& name, const std::string& folder, const std::string& ext) {
    return ResolveResourceFile(name, folder, ext, roots,
                               [](const std::string& p) { return fs::is_regular_file(p); });
  }
  fs::path base;
  DataRoots roots;
};

}  // namespace

TEST_F(ResourceFileTest, BareNamesAreLookedForUnderTypeOneThenTypeZero) {
  std::string name = "Dusk";
  // The folder may be written with backslashes, yet the path found has forward slashes.
  ASSERT_TRUE(Resolve(name, "Data\\ColorSchemes\\", ".lgd"));
  EXPECT_EQ(name, roots.type1 + "Data/ColorSchemes/Dusk.lgd");
  name = "Dawn.lgd";  // already carrying the extension
  ASSERT_TRUE(Resolve(name, "Data/ColorSchemes/", ".lgd"));
  EXPECT_EQ(name, roots.type0 + "Data/ColorSchemes/Dawn.lgd");
  name = "speed_camera";
  ASSERT_TRUE(Resolve(name, "Data/Sounds/", ".mp3"));
  EXPECT_EQ(name, roots.type0 + "Data/Sounds/speed_camera.mp3");
  name = "Night";
  EXPECT_FALSE(Resolve(name, "Data/ColorSchemes/", ".lgd"));
  EXPECT_EQ(name, "");
}

TEST_F(ResourceFileTest, FullPathsCountOnlyUnderTheRootsAndParentStepsAreRefused) {
  std::string name = roots.type1 + "Data/ColorSchemes/Dusk.lgd";
  ASSERT_TRUE(Resolve(name, "Data/ColorSchemes/", ".lgd"));
  EXPECT_EQ(name, roots.type1 + "Data/ColorSchemes/Dusk.lgd");
  // A name holding the folder text but lying elsewhere.
  Touch((base / "Data/ColorSchemes/Dusk.lgd").string());
  name = (base / "Data/ColorSchemes/Dusk.lgd").string();
  EXPECT_FALSE(Resolve(name, "Data/ColorSchemes/", ".lgd"));
  EXPECT_EQ(name, "");
  for (const std::string& bad : {std::string("../../outside"), std::string("..\\..\\..\\outside"),
                                roots.type1 + "Data/ColorSchemes/../../../outside.lgd"}) {
    name = bad;
    EXPECT_FALSE(Resolve(name, "Data/ColorSchemes/", ".lgd")) << bad;
    EXPECT_EQ(name, "");
  }
  // Dots inside a name are a name.
  Touch(roots.type1 + "Data/ColorSchemes/a..b.lgd");
  name = "a..b";
  EXPECT_TRUE(Resolve(name, "Data/ColorSchemes/", ".lgd"));
}
