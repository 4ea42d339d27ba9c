// The public API's progress listener and text value as the platform layer
// calls them (the API layer implements them).
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IString;

class IProgressListener {
 public:
  virtual ~IProgressListener() {}
  virtual void NotifyStart(bool value) = 0;
  virtual void NotifyCancelled() {}
  // Milliseconds between two progress deliveries.
  virtual int32 GetProgressInterval() { return 200; }
  virtual void NotifyProgress(int32 value) = 0;
  virtual void NotifyStatusChanged() = 0;
  virtual void NotifyComplete(int32 code, const IString* message) = 0;
};

}  // namespace tq7Api
