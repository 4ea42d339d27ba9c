// Trips of the public interface: a waypoint list saved as a trip file
// ("*.wpt") and loaded back as landmarks.
#pragma once
#include "LandmarkApi.h"

namespace tq7Api {

class IRoutesUtils {
 public:
  virtual ~IRoutesUtils() {}
  // Appends the trip's waypoints to out (not emptied first): 0, or -15 when
  // the file cannot be loaded (out unchanged).
  virtual int32 LoadTrip(ILandmarkList& out, const IString& path) = 0;
  // A new list the caller releases; -14 when it cannot be made.
  virtual int32 LoadTrip(ILandmarkList*& out, const IString& path) = 0;
  // 0; -5 when the file exists and overwrite is false (the file is not
  // touched); -9 or -6 when the trip cannot be written. The old trip stays
  // whole until the new one is complete.
  virtual int32 SaveTrip(const IString& path, const ILandmarkList& waypoints, bool overwrite) = 0;
};

}  // namespace tq7Api
