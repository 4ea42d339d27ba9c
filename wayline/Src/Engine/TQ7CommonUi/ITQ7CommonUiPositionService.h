// The common UI's position service as the screens and the Java bridge use
// it: the host's source handed over, the demonstration log's state, the
// engine position service, and the user's last known position kept with
// the host.
#pragma once
#include <PositionApi.h>

#include "Platform/TQ7Types.h"

namespace tq7Api {

class IPosition;
class IPositionService;
class ITQ7CommonUIListener;

class ITQ7CommonUiPositionService {
 public:
  virtual ~ITQ7CommonUiPositionService() {}  // 0, 1
  // Records the host's source and the engine flag and chooses the source
  // again; false when no engine position service results.
  virtual bool InitPositionService(IPositionSource* externalSource, int32 engineFlag) = 0;  // 2
  // The demonstration log is the active source.
  virtual bool IsGpsLogActive() const = 0;  // 3
  virtual IPositionService* GetEnginePositionService() = 0;  // 4
  // The host's location (time in seconds since 1970; the accuracy is both
  // the horizontal and the vertical one).
  virtual void SetLastKnownLocation(double latitude, double longitude, double altitude, double accuracy, int64 time,
                                    int32 state) = 0;  // 5
  // The last known position written to the host as its text; false
  // without a host.
  virtual bool SaveLastKnownPosition(ITQ7CommonUIListener* host) = 0;  // 6
  // The last known position (read from the host once); null without a host.
  virtual const IPosition* GetLastKnownPosition(ITQ7CommonUIListener* host) = 0;  // 7
};

}  // namespace tq7Api
