// The online marker overlays the engine's online overlay client offers.
#pragma once
#include "ProgressListener.h"

namespace tq7Api {

class IMarkerOverlayInfo;
// Hears the end of a list request (NotifyComplete with its result).
class IOverlaysListListener : public IProgressListener {};

class IOnlineMarkerOverlays {
 public:
  virtual ~IOnlineMarkerOverlays() {}                                   // 0, 1
  // Asks the online overlay client for its list: its result, -1 without a
  // client.
  virtual int RequestOverlaysList(IOverlaysListListener* listener) = 0;  // 2
  // The client's current list; 0 and null without one.
  virtual int GetOverlayCount() = 0;                                     // 3
  virtual IMarkerOverlayInfo* GetOverlayInfo(int index) = 0;             // 4
};

}  // namespace tq7Api
