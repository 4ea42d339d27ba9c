// A download of the download manager: the remaining size, state and metered
// permission a test sets; pausing and starting move the state as a real
// download's does; records the pauses, starts and suspension reasons.
#pragma once
#include <vector>

#include "Platform/Internet/DownloadManager.h"

namespace wayline_test {

class ScriptedDownloader : public TQ7Downloader {
 public:
  ScriptedDownloader(int64 remaining, bool permission = false) : remaining(remaining), permission(permission) {}
  int64 GetRemainingSize() override { return remaining; }
  int32 GetState() override { return state; }
  bool HasMeteredPermission() override { return permission; }
  void SetSuspensionReason(int32 r) override {
    reason = r;
    reasons.push_back(r);
  }
  void Pause() override {
    ++pauses;
    if (state == 2 || state == 4) state = 3;
  }
  void Start() override {
    ++starts;
    state = 2;
  }
  int64 remaining;
  bool permission;
  int32 state = 1;
  int32 reason = -1;
  std::vector<int32> reasons;
  int starts = 0, pauses = 0;
};

}  // namespace wayline_test
