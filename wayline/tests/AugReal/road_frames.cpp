/*
 * Draws grey road pictures whose lines meet at a known point, turns pictures and points from the
 * display into a rotated camera frame, and writes pictures as PNG. DrawRoad aims its lines at the
 * point VanishingOf returns, so a test can compare a result with the exact point used for drawing.
 * CameraFrame and DisplayToFrame apply the same rotation from opposite directions, so a change to
 * one needs the matching change in the other.
 */
#include "road_frames.h"

#include <png.h>

#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace augreal_test {

cv::Point2f VanishingOf(const RoadScene& scene, int i) {
  // With panPerFrame 30 and x 320, frame 0 gives 230, frame 3 gives 320, frame 6 gives 410, and
  // frame 7 is back at 230.
  const int swing = (i % 7) - 3;  // -3 .. 3, a turn to and fro
  return cv::Point2f(scene.vanishing.x + scene.panPerFrame * swing, scene.vanishing.y);
}

namespace {

// The point of the line from the vanishing point v through the bottom point b at row y.
cv::Point2f AtRow(cv::Point2f v, cv::Point2f b, float y) {
  // t is 0 at v and 1 at b, so b must lie on another row than v. From (320, 200) to (80, 479), row
  // 250 gives t = 0.179 and x = 277.
  const float t = (y - v.y) / (b.y - v.y);
  return cv::Point2f(v.x + (b.x - v.x) * t, y);
}

}  // namespace

cv::Mat DrawRoad(const RoadScene& scene, int i) {
  cv::Mat frame(scene.height, scene.width, CV_8UC1, cv::Scalar(40));
  // Signed 16-bit, so that negative noise survives the sum; the conversion back to 8 bits clamps
  // instead of wrapping.
  cv::Mat noise(scene.height, scene.width, CV_16SC1);
  cv::RNG rng(0x5EED0000u + unsigned(i));
  rng.fill(noise, cv::RNG::NORMAL, 0, 8);
  cv::Mat grey;
  frame.convertTo(grey, CV_16SC1);
  grey += noise;
  grey.convertTo(frame, CV_8UC1);

  const float bottom = float(scene.height - 1);
  const float top = scene.vanishing.y + 50;  // the far road is too small to see
  if (scene.road) {
    const cv::Point2f v = VanishingOf(scene, i);
    // The bottom ends move by the same shift as the meeting point, so the road slides sideways
    // without changing its slopes.
    const float shift = v.x - scene.vanishing.x;
    const cv::Point2f leftEdge(80 + shift, bottom), rightEdge(scene.width - 80 + shift, bottom),
        lane(scene.width * 0.3f + shift, bottom);
    for (const cv::Point2f& b : {leftEdge, rightEdge})
      cv::line(frame, AtRow(v, b, top), b, cv::Scalar(200), 3, cv::LINE_AA);
    // Dashes of 100 rows with gaps of 40, moving down the road from frame to frame.
    for (float y = top + float((i * 35) % 140); y < bottom; y += 140)
      cv::line(frame, AtRow(v, lane, y), AtRow(v, lane, std::min(y + 100, bottom)), cv::Scalar(220), 3,
               cv::LINE_AA);
  }
  if (scene.pillar) cv::line(frame, cv::Point(0, 320), cv::Point(60, int(bottom)), cv::Scalar(170), 4, cv::LINE_AA);
  // The bonnet: a brighter band along the bottom with a nearly level edge.
  std::vector<cv::Point> bonnet = {{0, scene.height - 1}, {0, scene.height - 28}, {scene.width / 2, scene.height - 36},
                                   {scene.width - 1, scene.height - 28}, {scene.width - 1, scene.height - 1}};
  // Painted last, so it covers the lower ends of the road and pillar lines.
  cv::fillConvexPoly(frame, bonnet, cv::Scalar(90), cv::LINE_AA);
  return frame;
}

cv::Mat CameraFrame(const cv::Mat& display, int rotation) {
  if (rotation == 0) return display.clone();
  const bool turned = rotation == 90 || rotation == 270;
  const int wf = turned ? display.rows : display.cols, hf = turned ? display.cols : display.rows;
  cv::Mat frame(hf, wf, CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < hf; ++y)
    for (int x = 0; x < wf; ++x) {
      int dx = x, dy = y;
      // Looks up the display pixel for each frame pixel, which leaves no holes. At 90, frame row 0
      // asks for column display.cols, one past the end, so the bounds check is needed and that row
      // stays black.
      if (rotation == 90) dx = hf - y, dy = x;
      if (rotation == 180) dx = wf - x, dy = hf - y;
      if (rotation == 270) dx = y, dy = wf - x;
      if (dx >= 0 && dy >= 0 && dx < display.cols && dy < display.rows) frame.at<uint8_t>(y, x) = display.at<uint8_t>(dy, dx);
    }
  return frame;
}

// For a 640 x 480 frame at 90, display (100, 50) becomes (50, 380); CameraFrame reads that pixel
// from (480 - 380, 50), the same point.
cv::Point DisplayToFrame(cv::Point p, int rotation, int wf, int hf) {
  switch (rotation) {
    case 90:
      return cv::Point(p.y, hf - p.x);
    case 180:
      return cv::Point(wf - p.x, hf - p.y);
    case 270:
      return cv::Point(wf - p.y, p.x);
    default:
      return p;
  }
}

bool WritePng(const std::string& path, const cv::Mat& image) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here, so a failure in any later png call also frees the
  // structs and closes the file.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  const bool colour = image.channels() == 3;
  png_set_IHDR(png, info, image.cols, image.rows, 8, colour ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  if (colour) png_set_bgr(png);
  for (int y = 0; y < image.rows; ++y) png_write_row(png, const_cast<png_bytep>(image.ptr<uint8_t>(y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may only reach the disk on closing, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}

}  // namespace augreal_test
