// A user of the online data storage that owns the files of one extension:
// it keeps them, or deletes them itself; each offer may move the fake clock
// on. It records the files offered and the sizes the storage reports ready.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "Engine/Utils/OnlineDataStorage.h"
#include "Platform/DString.h"
#include "support/fake_clock.h"

namespace wayline_test {

class OnlineStorageUser : public COnlineDataStorage::TStorage {
 public:
  explicit OnlineStorageUser(const std::string& ext, bool deletes) : owned(ext), deletes(deletes) {}
  bool CanDeleteFile(const tq7PWString& name, bool* cont) override {
    std::string path(tq7PAString(name).GetString());
    offered.push_back(path.substr(path.rfind('/') + 1));
    EXPECT_TRUE(*cont);
    if (advanceMs) wayline_test::FakeClock::Advance(advanceMs);
    if (path.size() < owned.size() || path.compare(path.size() - owned.size(), owned.size(), owned) != 0)
      return false;
    *cont = false;
    return deletes && unlink(path.c_str()) == 0;
  }
  void OnStorageReady(int64* bytes) override { ready.push_back(*bytes); }
  std::string owned;
  bool deletes;
  uint64 advanceMs = 0;
  std::vector<std::string> offered;
  std::vector<int64> ready;
};

}  // namespace wayline_test
