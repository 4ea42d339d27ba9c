// The drawing animation of a displayed route on a map view: the route is
// drawn out from its start over the duration given, the listener told of
// the progress and of the end.
#pragma once
#include "Platform/TQ7Types.h"

namespace tq7Api {

class IRoute;
class IProgressListener;

class IRouteAnimation {
 public:
  virtual ~IRouteAnimation() {}
  // Nothing without a rendering area; a route no navigation service owns
  // is logged and not animated. The route's drawing takes mode as the
  // animation's duration in milliseconds.
  virtual void StartRouteAnimation(const IRoute& route, int32 mode, IProgressListener* listener) = 0;
  virtual void StopRouteAnimation() = 0;
};

}  // namespace tq7Api
