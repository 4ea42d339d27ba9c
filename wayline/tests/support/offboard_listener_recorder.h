// The application's online listener: it notes the transfer totals it is
// told (from any thread), the online mode's failures and the actions it is
// asked about with the alpha-3 codes of the maps concerned, answers the
// questions as the test says (no by default), and keeps whether every call
// came inside a callback of the engine it is given.
#pragma once
#include <OffboardListener.h>

#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Managers/Engine.h"

namespace wayline_test {

struct OffboardListenerRecorder : tq7Api::IOffboardListener {
  void OnTrafficTotals(int32_t sent, int32_t received) override {
    std::lock_guard<std::mutex> lock(mutex);
    totals.emplace_back(sent, received);
  }
  void OnOnlineModeFailed(TOnlineFailReason reason) override {
    reasons.push_back(int32_t(reason));
    NoteCallback();
  }
  bool OnlineModeAction(TOnlineModeAction action, const tq7Api::IList<tq7Api::IString>& maps) override {
    actions.push_back(action);
    for (int i = 0; i < maps.Count(); ++i) {
      std::string code;
      for (const char16_t* c = maps.GetAt(i)->GetBuffer(); c && *c; ++c) code += char(*c);
      codes.insert(code);
    }
    NoteCallback();
    return answer;
  }
  std::vector<std::pair<int32_t, int32_t>> Totals() {
    std::lock_guard<std::mutex> lock(mutex);
    return totals;
  }

  CEngine* engine = nullptr;
  bool answer = false, inCallback = true;
  std::vector<int32_t> reasons, actions;
  std::set<std::string> codes;
  std::mutex mutex;
  std::vector<std::pair<int32_t, int32_t>> totals;

 private:
  void NoteCallback() { inCallback = inCallback && engine && !engine->NoCallbackInProgress(); }
};

}  // namespace wayline_test
