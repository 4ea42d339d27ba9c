// The installed maps list's host that names only the online data folder
// (a test sets it, ending in '/'); no map is shown, as the interface's
// own default answers.
#pragma once
#include <string>

#include "Engine/MapRes/ListInstalledMaps.h"

namespace wayline_test {

struct OnlineFolderHost : CInstalledMapsList::IHost {
  const wchar* GetOnlineFolder() override { return folder.c_str(); }
  std::u16string folder;
};

}  // namespace wayline_test
