// Prints the automatic values of a photo and writes sheets of what the
// estimators saw on its low-resolution copy: the face boxes (red), the
// suggested crop (green), the vignette centre (blue) and the straighten
// angle (yellow line); the detail mask; the pop face protection as grey.
//
//   pictorn_estimates_sheet PHOTO.png OUT_DIR NAME [X0 Y0 X1 Y1]
//
// The optional box (photo pixels) is what a scripted face finder reports.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "editing/algorithms/content_detection/detail_mask.h"
#include "editing/mobile/auto_enhance_processor.h"
#include "editing/mobile/face_detection/face_detection.h"
#include "editing/mobile/png_decoder.h"
#include "editing/mobile/pop_face_protection.h"
#include "png.h"
#include "png_fixtures.h"
#include "scripted_toolkit.h"

using namespace orvane_editing_mobile;

namespace {

// A packed RGB canvas, row by row with no padding. px must already hold w * h * 3 bytes, because
// Put only checks coordinates against w and h.
struct Rgb {
  int w, h;
  std::vector<uint8_t> px;
  void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Points outside the canvas are dropped, so the drawing code below can run past the edges
    // without checks of its own.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = r, p[1] = g, p[2] = b;
  }
  // Draws a one-pixel outline with both corners included; the corners are expected in ascending
  // order.
  void Rect(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
    for (int x = x0; x <= x1; ++x) Put(x, y0, r, g, b), Put(x, y1, r, g, b);
    for (int y = y0; y <= y1; ++y) Put(x0, y, r, g, b), Put(x1, y, r, g, b);
  }
};

// The data must be packed rows that match the colour type: three bytes a pixel for RGB, one for
// grey.
bool Write(const std::string& path, int w, int h, int colour_type, const std::vector<uint8_t>& data) {
  pictorn_test::PngImage image;
  image.width = w;
  image.height = h;
  image.color_type = colour_type;
  image.data = data;
  std::ofstream(path, std::ios::binary) << pictorn_test::EncodePng(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Either the three names alone or the names with all four box numbers. Wrong usage exits with 2,
  // a failure later on with 1.
  if (argc != 4 && argc != 8) {
    std::fprintf(stderr, "usage: %s PHOTO.png OUT_DIR NAME [X0 Y0 X1 Y1]\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  unsigned pw = 0, ph = 0;
  std::vector<uint8_t> rgba;
  if (!DecodePng(bytes.str(), &pw, &ph, &rgba)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  // The buffer describes the decoded pixels without copying them, so rgba has to stay alive and
  // unresized while photo is used. Channels are interleaved: 4 bytes to the next pixel, 1 to the
  // next channel.
  buffer_t photo{};
  photo.host = rgba.data();
  photo.extent[0] = pw, photo.extent[1] = ph, photo.extent[2] = 4;
  photo.stride[0] = 4, photo.stride[1] = 4 * pw, photo.stride[2] = 1;
  photo.elem_size = 1;
  AutoEnhanceProcessor processor;
  ColorSmartSlidersData sliders;
  std::unique_ptr<PixelBytes> low, ycbcr;
  // This one call yields the low-resolution copy, its YCbCr version and the slider data, all of
  // which EstimateParams needs later.
  if (!processor.Initialize(photo, &sliders, &low, &ycbcr)) return 1;
  const int lw = low->width(), lh = low->height();

  // Without a box the script has no face line, so the finder reports nothing and the estimates are
  // made for a photo without faces.
  std::string script = "module finder\n";
  if (argc == 8) {
    // The finder works on the low-resolution copy, so the box has to be scaled down. One factor
    // serves both axes: with a 4000-pixel photo and an 800-pixel copy it is 0.2, and x = 1000
    // becomes 200.
    const double s = static_cast<double>(lw) / pw;
    std::ostringstream face;
    face << "face box " << std::atof(argv[4]) * s << " " << std::atof(argv[5]) * s << " " << std::atof(argv[6]) * s
         << " " << std::atof(argv[7]) * s << " confidence 0.9 pose 0 0 0\n";
    script += face.str();
  }
  FaceModuleData modules;
  // Only the finder is supplied. With no landmarker, a face gets its detector box and no
  // landmarks, and that box is the one drawn below.
  modules.blobs[FaceModuleData::kFaceFinder] = pictorn_scripted_toolkit::Blob(script);
  orvane_editing_filters::EditListFaceData faces;
  // Passing the longer side as the maximum leaves the detection image at the size of the copy, so
  // the face boxes come back in the sheet's own pixels.
  if (!FillInFaceData(modules, low->buffer, std::max(lw, lh), FaceDetectorOptions(), &faces)) return 1;
  PipelineParams params;
  // Has to be set before the estimation, which reads it to decide whether a quarter turn is
  // estimated.
  processor.SetComputeAutoOrientation(true);
  if (!processor.EstimateParams(sliders, low->buffer, ycbcr->buffer, faces, false, &params)) return 1;
  // The angle is in radians; the factor is 180 divided by pi.
  const float degrees = params.straightenAngle * 57.29578f;
  std::printf("%s: %u x %u, low resolution %d x %d, %d face(s)\n", argv[3], pw, ph, lw, lh,
              faces.compact_face_params_size());
  std::printf("  light %.4f  colour %.4f  pop %.4f\n", params.lightStrength, params.colorStrength,
              params.popStrength);
  std::printf("  vignette strength %.4f centre (%.4f, %.4f)\n", params.vignetteStrength, params.vignetteCenterX,
              params.vignetteCenterY);
  std::printf("  quarter turn %.0f deg, straighten %.2f deg, crop (%.4f, %.4f)-(%.4f, %.4f)\n",
              params.rotateAngle * 57.29578f, degrees, params.cropLeft, params.cropTop, params.cropRight,
              params.cropBottom);

  // The low-resolution copy with the estimates drawn on it.
  Rgb sheet{lw, lh, std::vector<uint8_t>(static_cast<size_t>(lw) * lh * 3)};
  const buffer_t& b = low->buffer;
  for (int y = 0; y < lh; ++y) {
    for (int x = 0; x < lw; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Going through all three strides makes this right for planar and interleaved buffers
        // alike, while the sheet itself is packed RGB.
        sheet.px[(static_cast<size_t>(y) * lw + x) * 3 + c] = b.host[x * b.stride[0] + y * b.stride[1] + c * b.stride[2]];
      }
    }
  }
  for (const auto& face : faces.compact_face_params()) {
    const auto& box = face.detector_bounding_box();
    sheet.Rect(box.corner1().x(), box.corner1().y(), box.corner2().x(), box.corner2().y(), 255, 0, 0);
  }
  // Crop and vignette positions are fractions of the image size. Marks drawn later cover earlier
  // ones, so green hides red where the crop and a face box coincide.
  sheet.Rect(static_cast<int>(params.cropLeft * lw), static_cast<int>(params.cropTop * lh),
             static_cast<int>(params.cropRight * lw), static_cast<int>(params.cropBottom * lh), 0, 255, 0);
  const int vx = static_cast<int>(params.vignetteCenterX * lw), vy = static_cast<int>(params.vignetteCenterY * lh);
  for (int d = -6; d <= 6; ++d) sheet.Put(vx + d, vy, 0, 0, 255), sheet.Put(vx, vy + d, 0, 0, 255);
  const float a = params.straightenAngle;
  for (int t = -lw / 2; t <= lw / 2; ++t) {
    // Image rows grow downwards, so subtracting the sine makes a positive angle rise to the right.
    // The line turns about the centre of the image.
    sheet.Put(lw / 2 + static_cast<int>(t * std::cos(a)), lh / 2 - static_cast<int>(t * std::sin(a)), 255, 255, 0);
  }
  const std::string out = std::string(argv[2]) + "/pictorn-estimates-" + argv[3];
  Write(out + ".png", lw, lh, PNG_COLOR_TYPE_RGB, sheet.px);

  std::vector<uint8_t> mask;
  ComputeDetailMask(*low, &mask);
  // The mask has one value for each 4 x 4 block of the copy, so 800 x 600 gives 200 x 150. A copy
  // with a side under 4 pixels has no mask to write.
  const int mw = lw / 4, mh = lh / 4;
  if (mw > 0 && mh > 0) Write(out + "-detail.png", mw, mh, PNG_COLOR_TYPE_GRAY, mask);

  FaceBoundingBoxes boxes;
  PixelBytes pop;
  // The protection sheet is written only if both the boxes and the mask could be computed.
  if (ComputeFaceBoundingBoxes(&boxes, faces) && ComputeFaceProtectionMask(low->buffer, boxes.boxes->buffer, &pop)) {
    std::vector<uint8_t> alpha(static_cast<size_t>(lw) * lh);
    const buffer_t& p = pop.buffer;
    for (int y = 0; y < lh; ++y) {
      // The protection is in the fourth channel, so it is copied into a packed array that can be
      // written as a grey image.
      for (int x = 0; x < lw; ++x) alpha[static_cast<size_t>(y) * lw + x] = p.host[x * p.stride[0] + y * p.stride[1] + 3 * p.stride[2]];
    }
    Write(out + "-face-protection.png", lw, lh, PNG_COLOR_TYPE_GRAY, alpha);
  }
  std::printf("  sheets %s.png, %s-detail.png, %s-face-protection.png\n", out.c_str(), out.c_str(), out.c_str());
  return 0;
}
