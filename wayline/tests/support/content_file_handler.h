// The content item's side of a content download: the old file is deleted
// (and the path noted) before the finished one takes its place; the
// download's total size is the catalogue's, as the test sets it (0
// unknown).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Extras/ContentDownloader.h"
#include "Platform/DString.h"

namespace wayline_test {

class ContentFileHandler : public DownloaderHandler {
 public:
  void DeleteContentFile(const tq7PWString& path) override {
    deleted.push_back(tq7PAString(path).GetString());
    std::remove(deleted.back().c_str());
  }
  int64 GetDownloadTotal() override { return total; }
  std::vector<std::string> deleted;
  int64 total = 0;
};

}  // namespace wayline_test
