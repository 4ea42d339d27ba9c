// A caller's listener of the online overlays list that records what the
// request tells it: the starts, the percentages, the status changes and the
// completion codes.
#pragma once
#include <OnlineOverlaysApi.h>

#include <vector>

namespace wayline_test {

struct OverlaysListRecorder : tq7Api::IOverlaysListListener {
  void NotifyStart(bool) override { ++starts; }
  void NotifyProgress(int value) override { progress.push_back(value); }
  void NotifyStatusChanged() override { ++statusChanges; }
  void NotifyComplete(int code, const tq7Api::IString*) override { codes.push_back(code); }
  int starts = 0, statusChanges = 0;
  std::vector<int> progress, codes;
};

}  // namespace wayline_test
