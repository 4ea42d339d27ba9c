// The online services' transfer totals: bytes sent, transfers started,
// bytes received, transfers completed; the pool reports into them through
// its transfer side, the application reads them through the public side.
#pragma once
#include <atomic>

#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
// The public side of a service's transfer counters: kilobytes sent and
// received (rounded down), requests sent and responses received, and their
// updates.
class ITransferStatistics {
 public:
  virtual ~ITransferStatistics() {}
  virtual uint32 GetSentKilobytes() const = 0;
  virtual uint32 GetReceivedKilobytes() const = 0;
  virtual uint32 GetSentCount() const = 0;
  virtual uint32 GetReceivedCount() const = 0;
  virtual void CountSent() = 0;
  virtual void AddSentBytes(int32 bytes) = 0;
  virtual void CountReceived() = 0;
  virtual void AddReceivedBytes(int32 bytes) = 0;
};
}  // namespace tq7Api

struct TOffboardDataTransferStatistics : public tq7Api::ITransferStatistics, public HTTPConnectionPool::ITransfer {
  std::atomic<uint32> counters[4] = {{0}, {0}, {0}, {0}};
  void AddSentBytes(uint32 bytes) override { counters[0].fetch_add(bytes); }
  void RequestStarted() override { counters[1].fetch_add(1); }
  void AddReceivedBytes(uint32 bytes) override { counters[2].fetch_add(bytes); }
  void RequestFinished() override { counters[3].fetch_add(1); }
  uint32 GetSentKilobytes() const override { return counters[0].load() / 1024; }
  uint32 GetReceivedKilobytes() const override { return counters[2].load() / 1024; }
  uint32 GetSentCount() const override { return counters[1].load(); }
  uint32 GetReceivedCount() const override { return counters[3].load(); }
  void CountSent() override { RequestStarted(); }
  void AddSentBytes(int32 bytes) override { AddSentBytes(uint32(bytes)); }
  void CountReceived() override { RequestFinished(); }
  void AddReceivedBytes(int32 bytes) override { AddReceivedBytes(uint32(bytes)); }
};
