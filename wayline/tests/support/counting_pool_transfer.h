// The accounting side of a pooled transfer: counts the requests started and
// finished and the bytes sent and received.
#pragma once
#include <atomic>

#include "Platform/Internet/HTTPConnectionPool.h"

namespace wayline_test {

class CountingPoolTransfer : public HTTPConnectionPool::ITransfer {
 public:
  void RequestStarted() override { ++started; }
  void AddSentBytes(uint32 n) override { sent += n; }
  void RequestFinished() override { ++finished; }
  void AddReceivedBytes(uint32 n) override { received += n; }
  std::atomic<int> started{0}, finished{0};
  std::atomic<uint32> sent{0}, received{0};
};

}  // namespace wayline_test
