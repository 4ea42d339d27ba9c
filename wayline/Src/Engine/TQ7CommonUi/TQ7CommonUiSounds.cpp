/*
 * Collects the ".mp3" files of two data roots into one list of paths and checks a stored sound
 * name against such a list. Stored names have neither folder nor extension, so SoundName reduces a
 * path before the comparison.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiSounds.h"

#include "Engine/TQ7CommonUi/TQ7CommonUiSettingTable.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tq7CommonUi {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Mp3Files(const std::string& root) {
  std::vector<std::string> files;
  if (root.empty()) return files;
  // With an error code, a missing folder yields an empty list instead of an exception.
  std::error_code ec;
  fs::directory_iterator it(root + "Data/Sounds/", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The ending is compared case-sensitively, and a file named just ".mp3" is left out.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0 && it->is_regular_file(ec))
      files.push_back(root + "Data/Sounds/" + name);
  }
  // Directory order is unspecified; sorting keeps the fallback in CheckedSound stable.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

std::vector<std::string> ListWarningSounds(const DataRoots& roots) {
  std::vector<std::string> list = Mp3Files(roots.type1);
  for (const std::string& path : Mp3Files(roots.type0)) {
    const std::string file = path.substr(path.rfind('/') + 1);
    const bool known = std::any_of(list.begin(), list.end(),
                                   [&](const std::string& item) { return item.compare(item.rfind('/') + 1, std::string::npos, file) == 0; });
    if (!known) list.push_back(path);
  }
  return list;
}

std::string SoundName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // "camera.old.mp3" becomes "camera.old", while ".mp3" keeps its leading dot and stays whole.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::string CheckedSound(const std::string& stored, const std::vector<std::string>& sounds) {
  if (stored.empty()) return stored;
  for (const std::string& s : sounds)
    if (SameNoCase(SoundName(s), stored)) return stored;
  return sounds.empty() ? std::string() : SoundName(sounds.front());
}

}  // namespace tq7CommonUi
