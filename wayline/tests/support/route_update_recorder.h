// A route drawing update's listener that counts the updates it is told of
// and records, as the progress recorder does, what the route animation
// tells it (starts, percentages, status changes, completion codes).
#pragma once
#include "Engine/MapRes/RouteDrawingData.h"
#include "support/recording_progress.h"

namespace wayline_test {

struct RouteUpdateRecorder : IRouteUpdateListener, RecordingProgress {
  void RouteUpdated() override { ++updates; }
  int updates = 0;
};

}  // namespace wayline_test
