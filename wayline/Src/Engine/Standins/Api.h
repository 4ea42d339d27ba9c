// Stand-in of the public API implementation: the services manager as the
// engine sees it, the common settings and the transfer statistics.
#pragma once
#include <atomic>

#include "Engine/Standins/Standins.h"
#include "Platform/Internet/HTTPConnectionPool.h"
#include "Platform/DString.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class IScreenOverlays;

namespace tq7Api {

class IOpenGLContext;
class ISoundPlayer;
class ISoundPlayingService;

// The public byte buffer.
class IDataBuffer {
 public:
  virtual ~IDataBuffer() {}
  virtual uint32 GetSize() const = 0;
  virtual const uint8* GetData() const = 0;
  virtual int32 SetData(const uint8* data, uint32 size) = 0;
  virtual void Release() = 0;
};

// One OpenGL requirement of the host's drawing surface.
struct IOpenGLRequirements {
  uint32 id = 0;
  int32 wanted[3] = {0, 0, 0};
  bool flag = false;
  bool granted = false;
  int32 grantedValue = 0;
};

class CServicesManager {
 public:
  int32 GetState() const { return state; }
  // Progress reports; dropped once reporting has finished.
  void ReportProgress(int32 value) {
    if (!reportingDone) standin::Record("progress %d", value);
  }
  const IOpenGLRequirements* FindRequirement(uint32 id) const {
    for (uint32 i = 0; i < requirements.size(); ++i)
      if (requirements[i].id == id) return &requirements[i];
    return nullptr;
  }
  uint32 GetAppVariant() const { return variant; }
  // Sound players and the sound service (made by the sound library, which
  // defines these): kind is a sound's MIME kind (0 recorded, 1 speech).
  // Kind 0 gives a recorded-sound player whose audio output has started,
  // else -14; speech players come from the Java side (-4); other kinds -14.
  int32 Produce(ISoundPlayer*& out, int32 kind);
  // 0, or -14 when the service cannot be made.
  int32 Produce(ISoundPlayingService*& out);

  // The owner id the manager was created with (a fixed one until the
  // services manager lands).
  int32 GetOwnerId() const { return ownerId; }
  int32 ownerId = 0;
  int32 state = 2;
  bool reportingDone = false;
  // The screen overlays of the host's GL surface, handed to the scene when
  // the engine makes it (none: the overlay pass draws no overlays).
  IScreenOverlays* screenOverlays = nullptr;
  // The GL context of the host's drawing surface, handed to the scene when
  // the engine makes it (the GL renderer starts on it).
  IOpenGLContext* glContext = nullptr;
  uint32 variant = 0;
  tq7std::vector<IOpenGLRequirements> requirements;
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
