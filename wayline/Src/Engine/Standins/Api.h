// Stand-in of the public API implementation: the common settings and the
// transfer statistics (the services manager is Engine/ApiImpl's).
#pragma once
#include <atomic>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/Standins/Standins.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class IScreenOverlays;

namespace tq7Api {

// The public byte buffer.
class IDataBuffer {
 public:
  virtual ~IDataBuffer() {}
  virtual uint32 GetSize() const = 0;
  virtual const uint8* GetData() const = 0;
  virtual int32 SetData(const uint8* data, uint32 size) = 0;
  virtual void Release() = 0;
};

}  // namespace tq7Api

class CCommonSettingsImpl {
 public:
  void SetAllowOffboardServices(bool allow) {
    standin::Record("CCommonSettingsImpl::SetAllowOffboardServices %d", allow ? 1 : 0);
    allowOffboard = allow;
  }
  // The base address every online service is reached at ("http://host:port"),
  // until the services list names the servers; empty (the default): none, so
  // the connection stays offline.
  void SetOffboardServiceAddress(const char* address) { offboardServiceAddress = address ? address : ""; }
  bool allowOffboard = true;
  tq7PAString offboardServiceAddress;
};

// Bytes sent, transfers started, bytes received, transfers completed; the
// pool reports into it through its transfer side.
struct TOffboardDataTransferStatistics : public HTTPConnectionPool::ITransfer {
  std::atomic<uint32> counters[4] = {{0}, {0}, {0}, {0}};
  void AddSentBytes(uint32 bytes) override { counters[0].fetch_add(bytes); }
  void RequestStarted() override { counters[1].fetch_add(1); }
  void AddReceivedBytes(uint32 bytes) override { counters[2].fetch_add(bytes); }
  void RequestFinished() override { counters[3].fetch_add(1); }
};
