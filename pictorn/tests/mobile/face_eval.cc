// Runs the engine's face detection on photos as computing the editing data
// does: the photo's low-resolution copy (at most 800 pixels on its longer
// side), the face model the engine ships, the options the edit processor
// passes once an image is set (roll up to 180 degrees, or 45 with --upright).
// Prints one line per photo and one per face, and writes the scanned copy
// beside it so that another detector can be run on the same pixels.
//
//   pictorn_face_eval [--upright] MODEL OUT_DIR PHOTO.png...
//
//   photo NAME LOW_WIDTH LOW_HEIGHT
//   face X0 Y0 X1 Y1 CONFIDENCE ROLL
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "editing/mobile/auto_enhance_processor.h"
#include "editing/mobile/face_detection/face_detection.h"
#include "editing/mobile/png_decoder.h"
#include "png.h"
#include "png_fixtures.h"

using namespace orvane_editing_mobile;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  FaceDetectorOptions options;
  options.max_roll = 180.0f;
  if (argc > 1 && std::strcmp(argv[1], "--upright") == 0) {
    options.max_roll = 45.0f;
    first = 2;
  }
  if (argc - first < 3) {
    std::fprintf(stderr, "usage: %s [--upright] MODEL OUT_DIR PHOTO.png...\n", argv[0]);
    return 2;
  }
  const std::string model_bytes = Bytes(argv[first]);
  if (model_bytes.empty()) {
    std::fprintf(stderr, "cannot read the model %s\n", argv[first]);
    return 1;
  }
  const std::vector<uint8_t> model(model_bytes.begin(), model_bytes.end());
  const std::string out_dir = argv[first + 1];
  for (int i = first + 2; i < argc; ++i) {
    unsigned pw = 0, ph = 0;
    std::vector<uint8_t> rgba;
    if (!DecodePng(Bytes(argv[i]), &pw, &ph, &rgba)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    buffer_t photo{};
    photo.host = rgba.data();
    photo.extent[0] = static_cast<int32_t>(pw), photo.extent[1] = static_cast<int32_t>(ph), photo.extent[2] = 4;
    photo.stride[0] = 4, photo.stride[1] = static_cast<int32_t>(4 * pw), photo.stride[2] = 1;
    photo.elem_size = 1;
    AutoEnhanceProcessor processor;
    ColorSmartSlidersData sliders;
    std::unique_ptr<PixelBytes> low, ycbcr;
    if (!processor.Initialize(photo, &sliders, &low, &ycbcr)) {
      std::fprintf(stderr, "%s: no low-resolution copy\n", argv[i]);
      return 1;
    }
    const buffer_t& b = low->buffer;
    const int lw = b.extent[0], lh = b.extent[1];
    orvane_editing_filters::EditListFaceData faces;
    if (!FillInFaceData(model, b, std::max(lw, lh), options, &faces)) {
      std::fprintf(stderr, "%s: face detection failed\n", argv[i]);
      return 1;
    }
    pictorn_test::PngImage copy;
    copy.width = static_cast<uint32_t>(lw);
    copy.height = static_cast<uint32_t>(lh);
    copy.color_type = PNG_COLOR_TYPE_RGB;
    copy.data.resize(static_cast<size_t>(lw) * lh * 3);
    for (int y = 0; y < lh; ++y) {
      for (int x = 0; x < lw; ++x) {
        for (int c = 0; c < 3; ++c) {
          copy.data[(static_cast<size_t>(y) * lw + x) * 3 + c] =
              b.host[x * b.stride[0] + y * b.stride[1] + c * b.stride[2]];
        }
      }
    }
    const std::string name = BaseName(argv[i]);
    std::ofstream(out_dir + "/" + name + "-scanned.png", std::ios::binary) << pictorn_test::EncodePng(copy);
    std::printf("photo %s %d %d\n", name.c_str(), lw, lh);
    for (const auto& face : faces.compact_face_params()) {
      const auto& box = face.detector_bounding_box();
      std::printf("face %d %d %d %d %.4f %.1f\n", box.corner1().x(), box.corner1().y(), box.corner2().x(),
                  box.corner2().y(), face.detection_confidence(), face.roll_angle());
    }
  }
  return 0;
}
