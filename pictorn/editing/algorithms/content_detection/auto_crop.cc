/*
 * Turns a photo's fine detail and its face boxes into crop boxes in image pixels. AutoCropHaar
 * shrinks the image, gets a detail mask from ComputeDetailMask, boosts the cells under faces, and
 * hands the mask to GrowRegions. The labels and region list that come back are tied by index, so
 * regions stay in place until MergeTouchingRegions has run. Boxes are in mask cells up to that
 * point and are scaled to pixels afterwards, then filtered.
 */
#include "editing/algorithms/content_detection/auto_crop.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "editing/algorithms/content_detection/detail_mask.h"
#include "editing/mobile/image_buffer_util.h"
#include "editing/mobile/log_message.h"
#include "editing/mobile/pixel_bytes.h"

namespace orvane_editing_mobile {

namespace {

struct FaceBox {
  int left, top, right, bottom;
};

// The region growing over the mask: labels per cell (-1 below the threshold)
// and the regions in creation order. An explicit stack, no recursion.
void GrowRegions(const std::vector<uint8_t>& mask, int mw, int mh, int threshold, std::vector<int32_t>* labels,
                 std::vector<ContentBox>* regions) {
  // A cell is visited once, with the budget of whichever path pops it first, so the regions depend
  // on the scan and push order.
  labels->assign(mask.size(), 0);
  std::vector<bool> visited(mask.size(), false);
  std::vector<std::tuple<int, int, int>> stack;
  for (int sy = 0; sy < mh; ++sy) {
    for (int sx = 0; sx < mw; ++sx) {
      int current = -1;
      // The budget of -1 stops a seed below the threshold at once, so a region always starts at a
      // cell above it.
      stack.assign(1, {sx, sy, -1});
      while (!stack.empty()) {
        auto [x, y, budget] = stack.back();
        stack.pop_back();
        const size_t i = static_cast<size_t>(y) * mw + x;
        if (visited[i]) continue;
        visited[i] = true;
        if (mask[i] > threshold) {
          if (current < 0) {
            regions->push_back(ContentBox{x, y, x, y, 1});
            current = static_cast<int>(regions->size()) - 1;
          } else {
            ContentBox& r = (*regions)[current];
            ++r.pixel_count;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x);
            r.bottom = std::max(r.bottom, y);
          }
          (*labels)[i] = current;
          // Neighbours get 5, then 4, and so on down to 0, so a path can cross five weak cells and
          // still join a strong sixth one. Each strong cell renews the budget.
          budget = 6;
        } else {
          (*labels)[i] = -1;
          if (budget <= 0) continue;
        }
        if (x > 0) stack.emplace_back(x - 1, y, budget - 1);
        if (y > 0) stack.emplace_back(x, y - 1, budget - 1);
        if (x + 1 < mw) stack.emplace_back(x + 1, y, budget - 1);
        if (y + 1 < mh) stack.emplace_back(x, y + 1, budget - 1);
      }
    }
  }
}

// Grows each box to the union with every region whose label shows on its border, and looks again
// along the new border until no new label turns up. Boxes must lie inside the mask, since the
// border cells are read unchecked. Absorbed regions keep their own entries, so near-equal boxes
// can result; AutoCropHaar compares them later.
void MergeTouchingRegions(const std::vector<int32_t>& labels, int mw, std::vector<ContentBox>* regions) {
  for (size_t i = 0; i < regions->size(); ++i) {
    std::set<int32_t> seen = {-1, static_cast<int32_t>(i)};
    for (;;) {
      const ContentBox b = (*regions)[i];
      std::set<int32_t> found;
      auto look = [&](int x, int y) {
        const int32_t label = labels[static_cast<size_t>(y) * mw + x];
        if (!seen.count(label)) found.insert(label);
      };
      for (int x = b.left; x <= b.right; ++x) {
        look(x, b.top);
        look(x, b.bottom);
      }
      for (int y = b.top + 1; y < b.bottom; ++y) {
        look(b.left, y);
        look(b.right, y);
      }
      if (found.empty()) break;
      ContentBox& r = (*regions)[i];
      for (int32_t j : found) {
        const ContentBox& o = (*regions)[j];
        r.left = std::min(r.left, o.left);
        r.top = std::min(r.top, o.top);
        r.right = std::max(r.right, o.right);
        r.bottom = std::max(r.bottom, o.bottom);
      }
      seen.insert(found.begin(), found.end());
    }
  }
}

bool Inside(int v, int lo, int hi) { return lo <= v && v <= hi; }

// True when a corner of either box lies in the other, edges included. Testing one direction alone
// would miss a box that lies wholly inside the other.
bool Touches(const ContentBox& b, const FaceBox& f) {
  return ((Inside(f.left, b.left, b.right) || Inside(f.right, b.left, b.right)) &&
          (Inside(f.top, b.top, b.bottom) || Inside(f.bottom, b.top, b.bottom))) ||
         ((Inside(b.left, f.left, f.right) || Inside(b.right, f.left, f.right)) &&
          (Inside(b.top, f.top, f.bottom) || Inside(b.bottom, f.top, f.bottom)));
}

int Clamp64(int64_t v, int lo, int hi) { return static_cast<int>(std::clamp<int64_t>(v, lo, hi)); }

}  // namespace

bool AutoCropHaar(const buffer_t* image, const std::vector<orvane_editing_core::CompactFaceParams>& faces,
                  bool single_box, std::vector<ContentBox>* boxes) {
  const int w = image->extent[0], h = image->extent[1], channels = image->extent[2];
  int aw = 0, ah = 0;
  // The long side is capped at 800 and never enlarged: 4000 x 3000 becomes 800 x 600. A very thin
  // image can round to nothing, as 8000 x 9 does (7200 / 8000 = 0), and is refused below.
  if (w > h) {
    aw = std::min(w, 800);
    ah = static_cast<int>(static_cast<int64_t>(aw) * h / w);
  } else {
    ah = std::min(h, 800);
    aw = h > 0 ? static_cast<int>(static_cast<int64_t>(ah) * w / h) : 0;
  }
  if (aw <= 0 || ah <= 0) return false;

  // Face boxes in image pixels, clamped to the image; coordinates from
  // stored edit lists may be anything, so the margins are formed in 64 bits.
  std::vector<FaceBox> face_boxes;
  const int n = static_cast<int>(faces.size());
  for (int i = 0; i < n; ++i) {
    const auto& face = faces[i];
    if (!face.has_bounding_box() && !face.has_detector_bounding_box()) {
      PICTORN_LOG_ERROR << "No bounding box: " << i << " of " << n;
      continue;
    }
    const bool landmark_box = face.has_bounding_box();
    const auto& box = landmark_box ? face.bounding_box() : face.detector_bounding_box();
    const int64_t x1 = box.corner1().x(), y1 = box.corner1().y(), x2 = box.corner2().x(), y2 = box.corner2().y();
    // A detector box is widened by a quarter of its size on each side, so x from 100 to 300
    // becomes 50 to 350; the other kind is used as it is.
    const int64_t mx = landmark_box ? 0 : (x2 - x1) / 4, my = landmark_box ? 0 : (y2 - y1) / 4;
    face_boxes.push_back(FaceBox{Clamp64(x1 - mx, 0, w), Clamp64(y1 - my, 0, h), Clamp64(x2 + mx, 0, w),
                                 Clamp64(y2 + my, 0, h)});
  }

  PixelBytes analysis;
  if (!analysis.InitFromDimensions(aw, ah, channels, 1, 32)) {
    PICTORN_LOG_ERROR << "PixelBytesFromDimensions failed";
    return false;
  }
  if (!ResizeBilinear(*image, analysis.buffer)) {
    PICTORN_LOG_ERROR << "ResizeBilinear failed";
    return false;
  }
  std::vector<uint8_t> mask;
  ComputeDetailMask(analysis, &mask);  // a failed transform leaves the mask zero
  const int mw = aw / 4, mh = ah / 4;
  mask.resize(static_cast<size_t>(mw) * mh, 0);

  // Image pixels per mask cell: 4000 pixels over 200 cells give 20. An analysis side under four
  // pixels has no cells, hence the guard against dividing by zero.
  const float sx = mw > 0 ? static_cast<float>(w) / static_cast<float>(mw) : 1.0f;
  const float sy = mh > 0 ? static_cast<float>(h) / static_cast<float>(mh) : 1.0f;
  for (const FaceBox& f : face_boxes) {
    const int y0 = static_cast<int>(f.top / sy), y1 = std::min(static_cast<int>(f.bottom / sy), mh);
    const int x0 = static_cast<int>(f.left / sx), x1 = std::min(static_cast<int>(f.right / sx), mw);
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        uint8_t& cell = mask[static_cast<size_t>(y) * mw + x];
        // Capped because the cast would otherwise wrap: 60 gives 255, not 300 modulo 256. Where
        // two face boxes overlap the cell is multiplied twice, so 2 becomes 50.
        cell = static_cast<uint8_t>(std::min(5 * cell, 255));
      }
    }
  }

  std::vector<int32_t> labels;
  std::vector<ContentBox> regions;
  GrowRegions(mask, mw, mh, single_box ? 24 : 32, &labels, &regions);
  for (ContentBox& r : regions) {
    // Small regions are marked with a zero count instead of being erased, because the labels index
    // this vector by position.
    if (r.pixel_count <= 3) {
      r.pixel_count = 0;
      continue;
    }
    // The margin of three cells lets nearby regions meet in the merge; the clamping keeps its
    // border reads inside the mask.
    r.left = std::max(r.left - 3, 0);
    r.top = std::max(r.top - 3, 0);
    r.right = std::min(r.right + 3, mw - 1);
    r.bottom = std::min(r.bottom + 3, mh - 1);
  }
  MergeTouchingRegions(labels, mw, &regions);
  for (ContentBox& r : regions) {
    r.left = static_cast<int>(static_cast<float>(r.left) * sx);
    r.top = static_cast<int>(static_cast<float>(r.top) * sy);
    // The last pixel of the cell, as the box is inclusive: at 20 pixels per cell, right = 9 gives
    // 200 - 0.5, truncated to 199.
    r.right = std::min(static_cast<int>(static_cast<double>(static_cast<float>(r.right + 1) * sx) - 0.5), w - 1);
    r.bottom = std::min(static_cast<int>(static_cast<double>(static_cast<float>(r.bottom + 1) * sy) - 0.5), h - 1);
  }

  const ContentBox full{0, 0, w - 1, h - 1, 0};
  std::vector<ContentBox> candidates;
  // The full box goes first, so a region nearly as large as the image is dropped as its duplicate.
  if (!single_box) candidates.push_back(full);
  for (const ContentBox& r : regions) {
    if (r.pixel_count == 0) continue;
    const int bw = r.right - r.left + 1, bh = r.bottom - r.top + 1;
    // On a 3000 x 3000 image a box must exceed 200 pixels both ways and 600 in at least one.
    if (bw > w / 15 && bh > h / 15 && (bw > w / 5 || bh > h / 5)) candidates.push_back(r);
  }
  std::vector<ContentBox> kept;
  for (const ContentBox& c : candidates) {
    // All four edges must be close, under 40 pixels apart horizontally at a width of 4000. The
    // earlier candidate wins.
    const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const ContentBox& k) {
      return std::abs(k.left - c.left) < w / 100 && std::abs(k.right - c.right) < w / 100 &&
             std::abs(k.top - c.top) < h / 100 && std::abs(k.bottom - c.bottom) < h / 100;
    });
    if (!duplicate) kept.push_back(c);
  }
  std::vector<ContentBox> result;
  for (const ContentBox& k : kept) {
    if (std::any_of(face_boxes.begin(), face_boxes.end(), [&](const FaceBox& f) { return Touches(k, f); })) {
      result.push_back(k);
    }
  }
  // Reached without faces, or when no box touches one: the face filter is then dropped rather than
  // leaving nothing.
  if (result.empty()) result = kept;
  if (single_box) {
    // With no candidate left, the whole image is the single box; otherwise the remaining boxes are
    // joined into one.
    if (result.empty()) result.push_back(full);
    ContentBox merged = result[0];
    for (const ContentBox& r : result) {
      merged.left = std::min(merged.left, r.left);
      merged.top = std::min(merged.top, r.top);
      merged.right = std::max(merged.right, r.right);
      merged.bottom = std::max(merged.bottom, r.bottom);
    }
    result.assign(1, merged);
  }
  *boxes = std::move(result);
  return true;
}

}  // namespace orvane_editing_mobile
