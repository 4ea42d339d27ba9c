// The host application's init listener: every start-up event it hears, in
// order, as text; the last question's answer listener, which a test answers.
#pragma once
#include <CommonUiApi.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_clock.h"

namespace wayline_test {

// The host's init listener: every event in order; answers are scripted.
class InitListenerRecorder : public tq7Api::ITQ7CommonUiInitListener {
 public:
  void OnResourcesDownloadConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* l) override {
    Note("OnResourcesDownloadConfirmation");
    asker = l;
  }
  void OnStartupNetworkConnectionRequest(tq7Api::ITQ7CommonUiConfirmationListener* l) override {
    Note("OnStartupNetworkConnectionRequest");
    asker = l;
  }
  void OnResourcesDownloadStarted(bool b) override {
    Note("OnResourcesDownloadStarted(" + std::string(b ? "true" : "false") + ")");
    if (whileDownloading) whileDownloading();
  }
  void OnResourcesDownloadProgress(int p) override { Note("OnResourcesDownloadProgress(" + std::to_string(p) + ")"); }
  void OnResourcesDownloadFinished(int r) override { Note("OnResourcesDownloadFinished(" + std::to_string(r) + ")"); }
  void OnInitFinished(int r) override { Note("OnInitFinished(" + std::to_string(r) + ")"); }

  void Note(const std::string& e) {
    events.push_back(e);
    // (The demonstration prints what the host hears, at its fake-clock time.)
    if (getenv("DEMO_OUTPUT"))
      printf("start-up event at %llu ms: %s\n",
             static_cast<unsigned long long>((wayline_test::FakeClock::Read() - t0) / 1000), e.c_str());
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
  std::vector<std::string> events;
  tq7Api::ITQ7CommonUiConfirmationListener* asker = nullptr;
  std::function<void()> whileDownloading;
  uint64 t0 = 0;  // the fake clock at the test's start
};

}  // namespace wayline_test
