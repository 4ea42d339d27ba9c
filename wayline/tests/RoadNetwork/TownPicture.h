// Draws a road-network double into a PNG in the build folder for a person
// to look at: links grey, arrows on one-way links, nodes, and each matched
// waypoint with a line to its projected point. Later tests add routes.
#pragma once
#include <string>
#include <vector>

#include "RoadNetwork/RoadNetworkDouble.h"

namespace roadnet_test {

struct PictureMark {
  vec2i local;      // the waypoint (local units)
  vec2i projected;  // its matched point
};

struct PicturePath {
  std::vector<vec2i> points;  // local units
  uint32 colour = 0x000000FF;
};

// Returns the path of the written file, or "" when it could not be written.
std::string DrawTown(const RoadNetworkDouble& net, const std::string& name,
                     const std::vector<PictureMark>& marks = {}, const std::vector<PicturePath>& paths = {});

}  // namespace roadnet_test
