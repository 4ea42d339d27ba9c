// A caller's progress listener that records what an asynchronous operation
// tells it: the starts, the percentages, the status changes and the
// completion codes; it counts itself out in *deleted (when set) as it goes.
// The same recorder serves the listeners that are progress listeners by
// another name (the online overlays list's).
#pragma once
#include <ProgressListener.h>

#include <vector>

namespace wayline_test {

template <class Listener>
struct BasicRecordingProgress : Listener {
  ~BasicRecordingProgress() override {
    if (deleted) ++*deleted;
  }
  void NotifyStart(bool) override { ++starts; }
  void NotifyProgress(int value) override { progress.push_back(value); }
  void NotifyStatusChanged() override { ++statusChanges; }
  void NotifyComplete(int code, const tq7Api::IString*) override { codes.push_back(code); }
  int starts = 0, statusChanges = 0;
  std::vector<int> progress, codes;
  int* deleted = nullptr;
};

using RecordingProgress = BasicRecordingProgress<tq7Api::IProgressListener>;

}  // namespace wayline_test
