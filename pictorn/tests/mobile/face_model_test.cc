// The face model the engine ships (converted at build time from OpenCV's
// frontal-face cascade) through the engine's own face detection, on sample
// photos: the photo's low-resolution copy, FillInFaceData with the options
// the edit processor passes once an image is set (roll range 180 degrees).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editing/mobile/auto_enhance_processor.h"
#include "editing/mobile/face_detection/face_detection.h"
#include "editing/mobile/png_decoder.h"

namespace orvane_editing_mobile {
namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Rgba {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
};

Rgba Photo(const std::string& name) {
  Rgba p;
  unsigned w = 0, h = 0;
  EXPECT_TRUE(DecodePng(Bytes(std::string(PICTORN_PHOTO_DIR) + "/" + name), &w, &h, &p.px)) << name;
  p.w = static_cast<int>(w), p.h = static_cast<int>(h);
  return p;
}

// The photo shrunk by the factor, each pixel the mean of the source area it covers.
Rgba Shrunk(const Rgba& in, double factor) {
  Rgba out;
  out.w = static_cast<int>(in.w / factor), out.h = static_cast<int>(in.h / factor);
  out.px.assign(static_cast<size_t>(out.w) * out.h * 4, 255);
  for (int y = 0; y < out.h; ++y) {
    for (int x = 0; x < out.w; ++x) {
      const int x0 = static_cast<int>(x * factor), x1 = std::max(x0 + 1, static_cast<int>((x + 1) * factor));
      const int y0 = static_cast<int>(y * factor), y1 = std::max(y0 + 1, static_cast<int>((y + 1) * factor));
      for (int c = 0; c < 3; ++c) {
        double sum = 0;
        for (int v = y0; v < std::min(y1, in.h); ++v) {
          for (int u = x0; u < std::min(x1, in.w); ++u) sum += in.px[(static_cast<size_t>(v) * in.w + u) * 4 + c];
        }
        out.px[(static_cast<size_t>(y) * out.w + x) * 4 + c] =
            static_cast<uint8_t>(std::lround(sum / ((std::min(y1, in.h) - y0) * (std::min(x1, in.w) - x0))));
      }
    }
  }
  return out;
}

// The photo turned a quarter clockwise: (x, y) goes to (h - 1 - y, x).
Rgba QuarterTurned(const Rgba& in) {
  Rgba out;
  out.w = in.h, out.h = in.w;
  out.px.resize(in.px.size());
  for (int y = 0; y < in.h; ++y) {
    for (int x = 0; x < in.w; ++x) {
      std::copy_n(&in.px[(static_cast<size_t>(y) * in.w + x) * 4], 4,
                  &out.px[(static_cast<size_t>(x) * out.w + (in.h - 1 - y)) * 4]);
    }
  }
  return out;
}

struct Box {
  double x0, y0, x1, y1;
};

double Iou(const Box& a, const Box& b) {
  const double ix = std::max(0.0, std::min(a.x1, b.x1) - std::max(a.x0, b.x0));
  const double iy = std::max(0.0, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
  const double inter = ix * iy;
  return inter / ((a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - inter);
}

// OpenCV's face on a sample photo of one face (its boxes written at build time):
// the largest box, as the cascade may add smaller false ones (the astronaut's
// suit). Width 0 when there is none.
Box OpenCvFace(const std::string& name) {
  std::ifstream in(std::string(PICTORN_TEST_FIXTURES) + "/opencv_faces.txt");
  Box best{0, 0, 0, 0};
  std::string file;
  double x, y, w, h;
  while (in >> file >> x >> y >> w >> h) {
    if (file == name && w > best.x1 - best.x0) best = {x, y, x + w, y + h};
  }
  return best;
}

struct Face {
  Box box;
  float confidence, roll;
};

// The faces the engine finds on the photo, in the photo's pixels.
std::vector<Face> EngineFaces(const Rgba& photo) {
  const std::string model_bytes = Bytes(PICTORN_FACE_MODEL);
  EXPECT_FALSE(model_bytes.empty()) << PICTORN_FACE_MODEL;
  const std::vector<uint8_t> model(model_bytes.begin(), model_bytes.end());
  std::vector<uint8_t> px = photo.px;
  buffer_t image{};
  image.host = px.data();
  image.extent[0] = photo.w, image.extent[1] = photo.h, image.extent[2] = 4;
  image.stride[0] = 4, image.stride[1] = 4 * photo.w, image.stride[2] = 1;
  image.elem_size = 1;
  AutoEnhanceProcessor processor;
  ColorSmartSlidersData sliders;
  std::unique_ptr<PixelBytes> low, ycbcr;
  EXPECT_TRUE(processor.Initialize(image, &sliders, &low, &ycbcr));
  if (!low) return {};
  FaceDetectorOptions options;
  options.max_roll = 180.0f;
  orvane_editing_filters::EditListFaceData data;
  EXPECT_TRUE(FillInFaceData(model, low->buffer, std::max(low->width(), low->height()), options, &data));
  const double s = static_cast<double>(photo.w) / data.image_width();
  std::vector<Face> faces;
  for (const auto& f : data.compact_face_params()) {
    const auto& b = f.detector_bounding_box();
    faces.push_back({{b.corner1().x() * s, b.corner1().y() * s, b.corner2().x() * s, b.corner2().y() * s},
                     f.detection_confidence(),
                     f.roll_angle()});
  }
  return faces;
}

TEST(ShippedFaceModel, OneBoxOnTheAstronautsFace) {
  const std::vector<Box> cv{OpenCvFace("astronaut.png")};
  ASSERT_GT(cv[0].x1, cv[0].x0);
  const std::vector<Face> faces = EngineFaces(Photo("astronaut.png"));
  ASSERT_EQ(faces.size(), 1u);
  // the merged box, its raw hits weighed by their confidence, runs about a
  // seventh wider than OpenCV's
  EXPECT_GE(Iou(faces[0].box, cv[0]), 0.75);
  EXPECT_EQ(faces[0].roll, 0.0f);
  // confident enough for the orientation from faces
  EXPECT_GT(faces[0].confidence, 0.6f);
}

TEST(ShippedFaceModel, NoBoxOnFaceFreePhotos) {
  // face-free sample photos of the evaluation set (scripts/face_eval)
  for (const char* name : {"coffee.png", "text.png", "brick.png"}) {
    const std::vector<Face> faces = EngineFaces(Photo(name));
    EXPECT_TRUE(faces.empty()) << name << ": " << faces.size() << " faces, the first at " << faces[0].box.x0 << ","
                               << faces[0].box.y0 << " roll " << faces[0].roll;
  }
}

TEST(ShippedFaceModel, AFaceOf33PixelsIsFoundUprightAndTurned) {
  const std::vector<Box> cv{OpenCvFace("astronaut.png")};
  ASSERT_GT(cv[0].x1, cv[0].x0);
  // OpenCV's 95-pixel box shrunk to 33 pixels
  const double factor = (cv[0].x1 - cv[0].x0) / 33.0;
  const Rgba small = Shrunk(Photo("astronaut.png"), factor);
  const Box face{cv[0].x0 / factor, cv[0].y0 / factor, cv[0].x1 / factor, cv[0].y1 / factor};
  const struct {
    const char* name;
    Rgba photo;
    Box box;
    float roll;
  } cases[] = {{"upright", small, face, 0.0f},
               {"quarter turn", QuarterTurned(small), {small.h - face.y1, face.x0, small.h - face.y0, face.x1}, 90.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Face> faces = EngineFaces(c.photo);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_GE(Iou(faces[0].box, c.box), 0.5) << faces[0].box.x0 << "," << faces[0].box.y0 << " - " << faces[0].box.x1
                                             << "," << faces[0].box.y1;
    EXPECT_LE(std::fabs(std::remainder(faces[0].roll - c.roll, 360.0f)), 1.0f) << faces[0].roll;
  }
}

}  // namespace
}  // namespace orvane_editing_mobile
