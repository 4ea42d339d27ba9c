// What the running test asked of the camera controller and the scene on the
// way to them (they answer as they would without the count): flights along
// route points, follow steps, and redraw requests.
#pragma once
#include <cstdint>
#include <vector>

namespace wayline_test {

struct CameraCalls {
  int flights = 0;          // flights along route points started
  int lastFlightPoints = 0; // the point count of the last one
  int follows = 0;          // follow steps (the vehicle under the pivot)
  std::vector<uint32_t> redraws;  // the scene's redraw requests, in order
};
const CameraCalls& SeenCameraCalls();

}  // namespace wayline_test
