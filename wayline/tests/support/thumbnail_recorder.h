// A caller's listener of saved map thumbnails: each result and path, in
// order (a null path kept as empty).
#pragma once
#include <CommonUiApi.h>

#include <string>
#include <vector>

namespace wayline_test {

struct ThumbnailRecorder : tq7Api::ITQ7SaveThumbnailListener {
  void OnThumbnailSaved(int result, const char* path) override {
    results.push_back(result);
    paths.push_back(path ? path : "");
  }
  // Every result told, one line each: "<result> <path>".
  std::string Told() const {
    std::string out;
    for (size_t i = 0; i < results.size(); ++i) out += std::to_string(results[i]) + " " + paths[i] + "\n";
    return out;
  }
  std::vector<int> results;
  std::vector<std::string> paths;
};

}  // namespace wayline_test
