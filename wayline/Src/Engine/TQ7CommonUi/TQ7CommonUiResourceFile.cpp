/*
 * Turns the file name from a setting into the path of an existing file, building candidates under
 * the roots for a bare name or comparing a full path with them. Existence is asked through the
 * callback, so the code touches no file system itself.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiResourceFile.h"

namespace tq7CommonUi {

namespace {

std::string Slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Compares whole components: "a/../b" has a parent step, "a..b" has none.
bool HasParentStep(const std::string& path) {
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    if (path.compare(at, end - at, "..") == 0 && end - at == 2) return true;
    at = end + 1;
  }
  return false;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool Under(const std::string& path, const std::string& root) {
  return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

}  // namespace

bool ResolveResourceFile(std::string& name, const std::string& folderIn, const std::string& extension,
                         const DataRoots& roots, const std::function<bool(const std::string&)>& exists) {
  const std::string given = Slashes(name);
  const std::string folder = Slashes(folderIn);
  // Emptied before the first test, so each false return leaves it empty; given already holds the
  // text.
  name.clear();
  if (given.empty() || HasParentStep(given)) return false;
  // The folder's text anywhere in the name marks it as a full path.
  if (given.find(folder) == std::string::npos) {
    for (const std::string* root : {&roots.type1, &roots.type0}) {
      if (root->empty()) continue;
      std::string path = *root + folder + given;
      if (!EndsWith(path, extension)) path += extension;
      if (exists(path)) {
        name = path;
        return true;
      }
    }
    return false;
  }
  if ((Under(given, roots.type1) || Under(given, roots.type0)) && exists(given)) {
    name = given;
    return true;
  }
  return false;
}

}  // namespace tq7CommonUi
