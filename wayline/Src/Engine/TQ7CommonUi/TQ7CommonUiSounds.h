// The warning sounds the common UI offers (setting 99): the ".mp3" files of
// "Data/Sounds/" under the data roots, and the check that keeps a stored
// warning sound one of them.
#pragma once
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiResourceFile.h"

namespace tq7CommonUi {

// Full paths: the sounds of resource type 1 (sorted), then those of type 0
// whose file name is not yet listed (the whole name: "camera.mp3" is not
// hidden by "speed_camera.mp3").
std::vector<std::string> ListWarningSounds(const DataRoots& roots);
// A path reduced to the file name without folder and extension.
std::string SoundName(const std::string& path);
// The stored sound name kept when it is empty or one of the sounds (ASCII
// case-insensitive); otherwise the first sound's name, or empty without sounds.
std::string CheckedSound(const std::string& stored, const std::vector<std::string>& sounds);

}  // namespace tq7CommonUi
