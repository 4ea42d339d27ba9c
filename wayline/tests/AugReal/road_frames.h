// Synthetic road frames for the vanishing-point tests: a dark, noisy picture
// with two road edges and a dashed lane line that converge to a known point,
// a static windscreen-pillar edge and a bonnet edge that stay in place.
#pragma once
#include <opencv2/core.hpp>

#include <string>

namespace augreal_test {

struct RoadScene {
  int width = 640, height = 480;
  cv::Point2f vanishing{320, 200};
  // Lateral shift of the whole road per frame (a turn pans the view).
  float panPerFrame = 0;
  bool pillar = true;
  bool road = true;
};

// Frame i of the scene as seen on the display (8-bit, row stride = width).
// The noise is seeded by i, so the same frame is the same bytes every time.
cv::Mat DrawRoad(const RoadScene& scene, int i);

// Where the road of frame i meets (display coordinates).
cv::Point2f VanishingOf(const RoadScene& scene, int i);

// The camera frame whose display picture at rotation is `display`
// (frame (x, y) shows display point 90: (Hf - y, x), 180: (Wf - x, Hf - y),
// 270: (y, Wf - x)).
cv::Mat CameraFrame(const cv::Mat& display, int rotation);
// A display point in frame coordinates of that camera frame.
cv::Point DisplayToFrame(cv::Point p, int rotation, int frameWidth, int frameHeight);

// An 8-bit grey or 24-bit BGR picture as PNG; false when it could not be written.
bool WritePng(const std::string& path, const cv::Mat& image);

}  // namespace augreal_test
