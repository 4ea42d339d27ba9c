// The search object an online search hands its reply to: it records what it
// is told (the reply's blocks, the end, the errors) and accepts blocks and
// the end as a test sets.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "Engine/JSR293/Geocoding/AtomicSearch.h"
#include "Engine/Utils/HTTPOffboardSearch.h"

namespace wayline_test {

class OnlineReplySearchObj : public CAtomicOfflineSearchObj {
 public:
  OnlineReplySearchObj() : CAtomicOfflineSearchObj(nullptr, nullptr, 1) {}
  bool OnOnlineData(const uint8* data, uint32 size) override {
    std::lock_guard<std::mutex> g(m);
    if (!data && size == 0) {
      ++ends;
      return acceptEnd;
    }
    reply.append(reinterpret_cast<const char*>(data), size);
    return acceptBlocks;
  }
  void SetOnlineError(int32 code) override {
    std::lock_guard<std::mutex> g(m);
    errors.push_back(code);
  }
  int Ends() {
    std::lock_guard<std::mutex> g(m);
    return ends;
  }
  std::mutex m;
  bool acceptBlocks = true, acceptEnd = true;
  std::string reply;
  int ends = 0;
  std::vector<int32> errors;
};

}  // namespace wayline_test
