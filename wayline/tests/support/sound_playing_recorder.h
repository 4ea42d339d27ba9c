// A caller's listener of played sounds: the starts counted, the completion
// reasons in order and both as text ("start ", "<reason> "); given a shared
// log and a name, each completion is also noted there ("<name> <reason>").
#pragma once
#include <string>
#include <vector>

#include "Sound/SoundService.h"

namespace wayline_test {

struct SoundPlayingRecorder : tq7Api::ISoundPlayingListener {
  SoundPlayingRecorder() = default;
  SoundPlayingRecorder(std::vector<std::string>& shared, const char* listenerName) : log(&shared), name(listenerName) {}
  void NotifyStart(bool) override {
    ++starts;
    events += "start ";
  }
  void NotifyComplete(int32 reason, const tq7Api::IString*) override {
    reasons.push_back(reason);
    events += std::to_string(reason) + " ";
    if (log) log->push_back(name + " " + std::to_string(reason));
  }
  int starts = 0;
  std::vector<int32> reasons;
  std::string events;
  std::vector<std::string>* log = nullptr;
  std::string name;
};

}  // namespace wayline_test
