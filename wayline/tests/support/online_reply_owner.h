// The search object an online locations reply streams into: it hands every
// piece to the model, on the HTTP worker, as the geocoding object does, and
// keeps the error it is told of.
#pragma once
#include <atomic>

#include "Engine/ApiImpl/OnlineMapLocationsSearchModel.h"
#include "Engine/JSR293/Geocoding/AtomicSearch.h"

namespace wayline_test {

class OnlineReplyOwner : public CAtomicOfflineSearchObj {
 public:
  OnlineReplyOwner() : CAtomicOfflineSearchObj(nullptr, nullptr, 1) {}
  bool OnOnlineData(const uint8* data, uint32 size) override { return model ? model->FeedReply(data, size) : false; }
  void SetOnlineError(int32 code) override { error.store(code); }
  COnlineMapLocationsSearchModel* model = nullptr;
  std::atomic<int32> error{0};
};

}  // namespace wayline_test
