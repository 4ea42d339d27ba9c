// The warning sounds offered, from the sound folders of two data roots on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Engine/TQ7CommonUi/TQ7CommonUiSounds.h"

using namespace tq7CommonUi;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {
// Parent folders are made first because an ofstream cannot create them. The one byte written
// leaves a file that is not empty.
void Touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path).put('x');
}
}  // namespace

TEST(CommonUiSounds, TypeOneSoundsFirstThenTheOthersOfTypeZero) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  const fs::path base = fs::temp_directory_path() / ("commonui_snd_" + std::to_string(::getpid()));
  fs::remove_all(base);
  DataRoots roots{(base / "res0").string() + "/", (base / "res1").string() + "/"};
  // The text file must not be listed, and speed_camera.mp3 lies under both roots so that the list
  // has to choose one.
  for (const char* f : {"speed_camera.mp3", "speeding_warning.mp3", "bell.mp3", "camera.mp3", "notes.txt"})
    Touch(roots.type0 + "Data/Sounds/" + f);
  for (const char* f : {"speed_camera.mp3", "horn.mp3"}) Touch(roots.type1 + "Data/Sounds/" + f);
  // A folder whose name ends in .mp3 must not be taken for a sound.
  fs::create_directories(roots.type1 + "Data/Sounds/folder.mp3");

  const Names list = ListWarningSounds(roots);
  // Names are in alphabetical order within each root, and the shared speed_camera appears once,
  // from type1.
  EXPECT_EQ(list, (Names{roots.type1 + "Data/Sounds/horn.mp3", roots.type1 + "Data/Sounds/speed_camera.mp3",
                         roots.type0 + "Data/Sounds/bell.mp3",
                         roots.type0 + "Data/Sounds/camera.mp3", roots.type0 + "Data/Sounds/speeding_warning.mp3"}));
  Names names;
  for (const std::string& p : list) names.push_back(SoundName(p));
  EXPECT_EQ(names, (Names{"horn", "speed_camera", "bell", "camera", "speeding_warning"}));

  // The match ignores case, and the name comes back spelled as it was given.
  EXPECT_EQ(CheckedSound("SPEED_camera", list), "SPEED_camera");
  EXPECT_EQ(CheckedSound("siren", list), "horn");  // an unknown sound becomes the first one
  EXPECT_EQ(CheckedSound("", list), "");
  EXPECT_EQ(CheckedSound("siren", {}), "");
  EXPECT_TRUE(ListWarningSounds(DataRoots{(base / "none").string() + "/", ""}).empty());
  fs::remove_all(base);
}
