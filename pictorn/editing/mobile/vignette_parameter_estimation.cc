/*
 * Proposes an automatic vignette from face boxes and from how brightness already falls off towards
 * the corners. EstimateVignetteParams writes neutral defaults, turns the boxes into image
 * fractions, merges the large ones into a clamped centre and a joint extent, then lets
 * ComputeVignetteScore decide whether the photo suits a vignette there. The score compares a
 * central mean with the four corners of a small, blurred grey copy. Several early exits also
 * return true, so true does not mean that faces shaped the result.
 */
#include "editing/mobile/vignette_parameter_estimation.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <vector>

#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "pictorn_halide/pipelines.h"

namespace orvane_editing_mobile {

namespace {

// Longest side, in pixels, of the copy that is scored. The 100.0f factors in ComputeVignetteScore
// must stay equal to it, or the shrunk copy loses the aspect ratio.
constexpr int kWorkingSide = 100;

struct VignetteFaceBox {
  float left, top, right, bottom, area;
};

uint8_t ReadPixel(const buffer_t& view, int x, int y, int c) {
  return view.host[static_cast<int64_t>(x) * view.stride[0] + static_cast<int64_t>(y) * view.stride[1] +
                   static_cast<int64_t>(c) * view.stride[2]];
}

}  // namespace

bool ComputeVignetteScore(const buffer_t* image, const float* center, float* score) {
  const int w = image->extent[0], h = image->extent[1];
  if (w == 0 || h == 0) {
    PICTORN_LOG_ERROR << "ComputeVignetteScore failed: image width or height is zero.";
    return false;
  }
  int ww = w, wh = h;
  if (std::max(w, h) > kWorkingSide) {
    // The longer side becomes 100 and the other follows the aspect ratio, truncated: 400 x 300
    // becomes 100 x 75. Images within the limit keep their size and skip the resize.
    if (w >= h) {
      ww = kWorkingSide;
      wh = static_cast<int>(100.0f * (static_cast<float>(h) / static_cast<float>(w)));
    } else {
      ww = static_cast<int>(100.0f * (static_cast<float>(w) / static_cast<float>(h)));
      wh = kWorkingSide;
    }
  }
  PixelBytes shrunk, grey;
  buffer_t source = *image;
  if (ww != w || wh != h) {
    if (!shrunk.InitFromDimensions(ww, wh, image->extent[2], 1, 32)) {
      PICTORN_LOG_ERROR << "ComputeVignetteScore failed at InitFromDimensions.";
      return false;
    }
    if (!ResizeBilinear(*image, shrunk.buffer)) {
      PICTORN_LOG_ERROR << "ComputeVignetteScore failed at bilinear_resizer.";
      return false;
    }
    source = shrunk.buffer;
  }
  if (!grey.InitFromDimensions(ww, wh, 1, 1, 32)) {
    PICTORN_LOG_ERROR << "ComputeVignetteScore failed at InitFromDimensions.";
    return false;
  }
  buffer_t grey_view = grey.buffer;
  if (grayscale_filter(&source, &grey_view) != 0) {
    PICTORN_LOG_ERROR << "ComputeVignetteScore failed at grayscale_filter.";
    return false;
  }
  // Input and output are the same buffer, so each pass blurs the previous result; repeated box
  // filters come close to a Gaussian. This keeps noise in a single corner pixel from deciding the
  // score.
  for (int i = 0; i < 3; ++i) {
    buffer_t in = grey.buffer, out = grey.buffer;
    if (box_filter_grayscale(&in, 5, &out) != 0) {
      PICTORN_LOG_ERROR << "ComputeVignetteScore failed at box_filter_grayscale.";
      return false;
    }
  }
  {
    buffer_t in = grey.buffer, out = grey.buffer;
    if (normalize_filter(&in, &out) != 0) {
      PICTORN_LOG_ERROR << "ComputeVignetteScore failed at normalize_filter.";
      return false;
    }
  }
  if (!score) return true;
  float mean_x = 0.0f, mean_y = 0.0f;
  if (center) {
    // ww - 1 maps fraction 1 to the last pixel: at width 100 the fraction 0.5 gives 49.5.
    mean_x = static_cast<float>(ww - 1) * center[0];
    mean_y = static_cast<float>(wh - 1) * center[1];
  } else {
    mean_x = static_cast<float>((ww - 1) * 0.5);
    mean_y = static_cast<float>((wh - 1) * 0.5);
  }
  float mean = 0.0f;
  // Wraps the local float as a one-element buffer, so the pipeline can write its scalar result
  // into mean.
  buffer_t mean_view;
  std::memset(&mean_view, 0, sizeof(mean_view));
  mean_view.host = reinterpret_cast<uint8_t*>(&mean);
  mean_view.extent[0] = 1;
  mean_view.stride[0] = 1;
  mean_view.elem_size = sizeof(float);
  buffer_t in = grey.buffer;
  if (gaussian_weighted_mean(&in, mean_x, mean_y, &mean_view) != 0) {
    PICTORN_LOG_ERROR << "ComputeVignetteScore failed at gaussian_weighted_mean.";
    return false;
  }
  const buffer_t& g = grey.buffer;
  // Read after blurring and normalising, so mean and corners share one scale. The divisor 1020 is
  // 4 * 255: a mean of 200 against four corners of 98 gives 408 / 1020 = 0.4.
  const float c1 = ReadPixel(g, 0, 0, 0), c2 = ReadPixel(g, ww - 1, 0, 0);
  const float c3 = ReadPixel(g, 0, wh - 1, 0), c4 = ReadPixel(g, ww - 1, wh - 1, 0);
  *score = (mean - c1 + mean - c2 + mean - c3 + mean - c4) / 1020.0f;
  return true;
}

bool EstimateVignetteParams(const buffer_t& image, const FaceList& faces, float* center_x, float* center_y,
                            float* size, float* reserved, float* strength) {
  *center_x = 0.5f;
  *center_y = 0.5f;
  *size = 0.55f;
  *reserved = 0.0f;
  *strength = 0.0f;
  if (faces.empty()) {
    *size = 0.6f;
    *strength = -0.05f;
    return true;
  }
  const int n = static_cast<int>(faces.size());
  std::vector<VignetteFaceBox> boxes;
  for (int i = 0; i < n; ++i) {
    const auto& face = faces[i];
    const int width = face.image_width(), height = face.image_height();
    if (width == 0 || height == 0) {
      PICTORN_LOG_ERROR << "Illegal image size: " << i << " of " << n << " image dimension: " << width << " "
                        << height;
      continue;
    }
    if (!face.has_bounding_box() && !face.has_detector_bounding_box()) {
      PICTORN_LOG_ERROR << "No bounding box: " << i << " of " << n;
      continue;
    }
    const auto& box = face.has_detector_bounding_box() ? face.detector_bounding_box() : face.bounding_box();
    // Differences in 64 bits: boxes from stored lists may hold any values.
    const float bw = static_cast<float>(static_cast<int64_t>(box.corner2().x()) - box.corner1().x());
    const float bh = static_cast<float>(static_cast<int64_t>(box.corner2().y()) - box.corner1().y());
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    // Drops boxes of at most a thousandth of the image side, and with them empty or reversed ones,
    // whose difference is zero or negative.
    if (bw <= 0.001f * fw || bh <= 0.001f * fh) continue;
    VignetteFaceBox b;
    b.left = static_cast<float>(box.corner1().x()) / fw;
    b.top = static_cast<float>(box.corner1().y()) / fh;
    b.right = b.left + bw / fw;
    b.bottom = b.top + bh / fh;
    b.area = (b.right - b.left) * (b.bottom - b.top);
    boxes.push_back(b);
  }
  if (boxes.empty()) {
    PICTORN_LOG_ERROR << "No faces found; so returning early from vignette estimation";
    *strength = -0.05f;
    return true;
  }
  // Largest first, so boxes[0] is the reference below and the loop can stop at the first box that
  // is too small: areas 0.10, 0.05 and 0.03 keep two, as the limit is 0.04.
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const VignetteFaceBox& a, const VignetteFaceBox& b) { return a.area > b.area; });
  double sum_x = 0.0, sum_y = 0.0, sum_area = 0.0;
  float left = FLT_MAX, top = FLT_MAX, right = -FLT_MAX, bottom = -FLT_MAX;
  for (const VignetteFaceBox& b : boxes) {
    if (!(b.area >= 0.4f * boxes[0].area)) break;
    const float cx = b.left + (b.right - b.left) * 0.5f;
    const float cy = b.top + (b.bottom - b.top) * 0.5f;
    sum_x += static_cast<double>(cx * b.area);
    sum_y += static_cast<double>(cy * b.area);
    sum_area += b.area;
    left = std::min(left, b.left);
    top = std::min(top, b.top);
    right = std::max(right, b.right);
    bottom = std::max(bottom, b.bottom);
  }
  auto limit = [](float v) { return v <= 0.33f ? 0.33f : (v > 0.66f ? 0.66f : v); };
  // Area weighting pulls the centre towards the larger faces; the limit keeps it within 0.33 to
  // 0.66 of the image.
  const float cx = limit(static_cast<float>(sum_x / sum_area));
  const float cy = limit(static_cast<float>(sum_y / sum_area));
  const float centre[2] = {cx, cy};
  float score = 0.0f;
  if (!ComputeVignetteScore(&image, centre, &score)) {
    PICTORN_LOG_ERROR << "EstimateVignetteParams failed at ComputeVignetteScore.";
    return false;
  }
  // A middle already much brighter or darker than the corners gets no vignette: the defaults stay,
  // with strength 0.
  if (score < -0.35f || score > 0.3f) {
    PICTORN_LOG_ERROR << "vignette estimation returning early";
    return true;
  }
  // The extent spans the kept boxes. Up to 0.9 it gives size 0.9 and strength -1.5 * 0.1 = -0.15;
  // from 1 upwards the strength is 0.
  const float extent = std::max(right - left, bottom - top);
  *size = std::max(extent, 0.9f);
  *center_x = cx;
  *center_y = cy;
  *strength = -1.5f * std::min(std::max(1.0f - *size, 0.0f), 1.0f);
  return true;
}

}  // namespace orvane_editing_mobile
