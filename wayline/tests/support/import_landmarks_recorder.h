// The caller's listener of a landmarks import: each import's file name and
// result ("places.lmx 0"), in order.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStoreHost.h"
#include "Platform/Periphery/ApiString.h"

namespace wayline_test {

struct ImportLandmarksRecorder : tq7CommonUi::IImportLandmarksListener {
  void OnImportLandmarksList(const tq7PWString& path, int32 result) override {
    const std::filesystem::path file(std::string(tq7PAString(path.GetString()).GetString()));
    calls.push_back(file.filename().string() + " " + std::to_string(result));
  }
  std::vector<std::string> calls;
};

}  // namespace wayline_test
