// Resource files the common UI's settings name (colour schemes, car models,
// sounds): a bare name is looked for in a folder under the two data roots
// (resource type 1 first, then type 0), a full path is taken as it stands.
// Names come from the settings file and from downloads, so a name with a
// ".." component is refused, and a full path only counts under one of the
// two roots.
#pragma once
#include <functional>
#include <string>

namespace tq7CommonUi {

struct DataRoots {
  std::string type0;  // each ending in "/"
  std::string type1;
};

// True with the full path in name when the file exists; false with name
// emptied otherwise. folder ("Data/ColorSchemes/") and the roots end in "/";
// "\" in folder or name counts as "/". extension (".lgd") is added to a bare
// name that does not end with it.
bool ResolveResourceFile(std::string& name, const std::string& folder, const std::string& extension,
                         const DataRoots& roots, const std::function<bool(const std::string&)>& exists);

}  // namespace tq7CommonUi
