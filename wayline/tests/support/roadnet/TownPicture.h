// Draws a road-network double into a PNG in the build folder for a person
// to look at: links grey, arrows on one-way links, nodes, and each matched
// waypoint with a line to its projected point. Later tests add routes.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "support/roadnet/RoadNetworkDouble.h"

class CRoutingEngine;

namespace roadnet_test {

struct PictureMark {
  vec2i local;      // the waypoint (local units)
  vec2i projected;  // its matched point
  uint32 colour = 0x002020D0;  // of the waypoint's square (0x00BBGGRR)
};

struct PicturePath {
  std::vector<vec2i> points;  // local units
  uint32 colour = 0x000000FF;
  int32 width = 5;      // pixels
  bool dashed = false;  // drawn as 12-pixel dashes with 8-pixel gaps
};

// One link of a picture: its points (local units) and its one-way code
// (1 along the points, 2 against them).
struct PictureLink {
  std::vector<vec2i> points;
  uint8 oneWay = 0;
  uint32 colour = 0x00909090;  // 0x00BBGGRR
};

// An area under the roads: a filled polygon (closing point not needed) or,
// when not a polygon, a line of width 2.
struct PictureArea {
  std::vector<vec2i> points;
  uint32 colour = 0x00C0E0C0;
  bool polygon = true;
};

// A text at a place of the picture, in a box beside a dot at the place:
// words when given (drawn in the tests' sans-serif font), else text (the
// digits, '-' and ' ' of a small block font, other characters left blank).
// placed receives the picture position of the dot, box the box (x, y,
// width, height).
struct PictureLabel {
  vec2i local;  // local units
  std::string text;
  uint32 colour = 0x00202020;
  vec2i placed;
  std::string words;
  std::array<int32, 4> box = {0, 0, 0, 0};
};

// A colour per road class 0..10 (major roads warm, minor ones grey).
uint32 RoadClassColour(uint8 roadClass);

// Returns the path of the written file, or "" when it could not be written.
// frame (when given) receives the picture position of each local point.
std::string DrawNetwork(const std::vector<PictureLink>& links, const std::vector<vec2i>& nodes,
                        const std::string& name, const std::vector<PictureMark>& marks = {},
                        const std::vector<PicturePath>& paths = {}, std::vector<vec2i>* placed = nullptr,
                        const std::vector<PictureArea>& areas = {}, std::vector<PictureLabel>* labels = nullptr);
// Whether every placed point of a written picture lies on a drawn (not
// white) pixel.
bool OnDrawnPixels(const std::string& path, const std::vector<vec2i>& placed);
// A written picture read back: RGB bytes row by row; false when unreadable.
bool ReadPicture(const std::string& path, uint32& width, uint32& height, std::vector<uint8>& rgb);
// The route of a routing engine over the network as a path (driving order,
// local units); false when a path link is not one of the network's.
bool RoutePath(const RoadNetworkDouble& net, CRoutingEngine& e, PicturePath& path);
// The links of the network with a point in the box of the points, grown by
// a third of its size on every side; ends receives their end points.
std::vector<PictureLink> LinksNear(const RoadNetworkDouble& net, const std::vector<vec2i>& points,
                                   std::vector<vec2i>* ends = nullptr);
std::string DrawTown(const RoadNetworkDouble& net, const std::string& name,
                     const std::vector<PictureMark>& marks = {}, const std::vector<PicturePath>& paths = {},
                     std::vector<PictureLabel>* labels = nullptr);

}  // namespace roadnet_test
